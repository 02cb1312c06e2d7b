/*
 * Turns annotations into SVM feature vectors by running a list of extractors over each one. The
 * classifier builds one vector per annotation from its model and hands it to the SVMClassifier
 * vector overloads. The loader gathers labelled annotations, either added directly or read from a
 * file and run through a Krestal pipeline. releaseData then gives all extractors a preprocess pass
 * over every annotation before it extracts any vector.
 */
#include "Lumivex/AnnotationBasedClassifier.h"

#include "LumivexLog.h"
#include "TrainDataLoader.h"

namespace Lumivex {

// ---------------------------------------------------------------- classifier

AnnotationBasedClassifier::AnnotationBasedClassifier() = default;

AnnotationBasedClassifier::AnnotationBasedClassifier(
    std::shared_ptr<AnnotationBasedFeatureExtractor> extractor) {
  // This goes through addFeatureExtractor, so an empty pointer leaves the list empty.
  addFeatureExtractor(std::move(extractor));
}

void AnnotationBasedClassifier::addFeatureExtractor(
    std::shared_ptr<AnnotationBasedFeatureExtractor> extractor) {
  if (extractor) extractors.push_back(std::move(extractor));
}

void AnnotationBasedClassifier::extract(const Annotation& annotation,
                                        SVMFeatureVector& vector) const {
  for (const auto& extractor : extractors) extractor->extract(annotation, vector);
}

std::shared_ptr<SVMFeatureVector> AnnotationBasedClassifier::featuresOf(
    const Annotation& annotation) const {
  std::shared_ptr<SVMFeatureVector> vector = getModel()->makeFeatureVector();
  // The call goes through the extractor base, where extract is virtual, so it runs the override
  // above that walks the list.
  const AnnotationBasedFeatureExtractor& self = *this;
  self.extract(annotation, *vector);
  return vector;
}

std::map<std::string, double> AnnotationBasedClassifier::classify(
    const Annotation& annotation) const {
  // The qualified call picks the base overload that takes a vector, not this overload that takes
  // an annotation.
  return SVMClassifier::classify(*featuresOf(annotation));
}

std::string AnnotationBasedClassifier::predict(const Annotation& annotation) const {
  return SVMClassifier::predict(*featuresOf(annotation));
}

// ---------------------------------------------------------------- loader

AnnotationBasedLoader::AnnotationBasedLoader()
    : AnnotationBasedLoader(std::make_shared<SVMFeatureIndex>(1)) {}

AnnotationBasedLoader::AnnotationBasedLoader(std::shared_ptr<SVMFeatureIndex> index)
    : featureIndex(std::move(index)) {}

void AnnotationBasedLoader::addFeatureExtractor(
    std::shared_ptr<AnnotationBasedFeatureExtractor> extractor) {
  if (extractor) extractors.push_back(std::move(extractor));
}

bool AnnotationBasedLoader::setLineProcessor(LineProcessor processor) {
  if (processor == nullptr) return false;
  // A refused null leaves any earlier processor in place.
  lineProcessor = processor;
  return true;
}

bool AnnotationBasedLoader::addTrainData(const std::string& label, Annotation annotation) {
  labels.push_back(label);
  annotations.push_back(std::move(annotation));
  // Marks the cache stale so the next releaseData rebuilds every vector.
  changes = true;
  return true;
}

bool AnnotationBasedLoader::addTrainData(const std::string& path, Krestal& krestal,
                                         LanguageType language) {
  std::vector<std::vector<std::string>> rows;
  // A file that reads but gives no rows is also treated as a failure.
  if (!TrainDataLoader::load(path, rows) || rows.empty()) {
    lumivex_print_log(LogError, __FILE__, "Can't load data from file: %s", path.c_str());
    return false;
  }
  // A failed row is only logged, so once rows were read the result is true even if every row was
  // skipped.
  for (const auto& row : rows) processLine(row, krestal, language);
  return true;
}

bool AnnotationBasedLoader::processLine(const std::vector<std::string>& row, Krestal& krestal,
                                        LanguageType language) {
  Annotation annotation;
  std::string label;
  // When a processor is set, it alone decides the row, and the two-field rule below does not
  // apply.
  if (lineProcessor != nullptr) {
    if (lineProcessor(row, krestal, language, annotation, label))
      return addTrainData(label, annotation);
    lumivex_print_log(LogInfo, __FILE__, "load line failed with custom processor");
    return false;
  }
  if (row.size() != 2) {
    lumivex_print_log(LogWarning, __FILE__,
                      "number arguments in data file [%d] in line is not matched requirements "
                      "[2]. SKIPPED",
                      static_cast<int>(row.size()));
    return false;
  }
  annotation.setText(row[1]);
  // The pipeline fills the annotation from its text before it is stored. The label is the first
  // field.
  krestal.process(language, annotation);
  label = row[0];
  return addTrainData(label, annotation);
}

std::pair<std::vector<std::string>, std::vector<std::shared_ptr<SVMFeatureVector>>>
AnnotationBasedLoader::releaseData() {
  // The rebuild runs only after items were added; otherwise the cached vectors are returned
  // unchanged.
  if (changes) {
    releasedLabels.clear();
    releasedVectors.clear();
    // The steps must run in this order: every preprocess, then each finish_preprocess, then
    // extraction. With 3 annotations and 2 extractors that is 6 preprocess calls, 2 finish calls
    // and 3 vectors, each filled by 2 extract calls.
    for (const Annotation& annotation : annotations)
      for (const auto& extractor : extractors) extractor->preprocess(annotation);
    for (const auto& extractor : extractors) extractor->finish_preprocess();
    for (size_t i = 0; i < annotations.size(); ++i) {
      // Each vector shares the loader's feature index.
      auto vector = std::make_shared<SVMFeatureVector>(featureIndex);
      for (const auto& extractor : extractors) extractor->extract(annotations[i], *vector);
      vector->setText(annotations[i].getText());
      releasedVectors.push_back(vector);
      releasedLabels.push_back(labels[i]);
    }
    changes = false;
  }
  // The pointers are copied out, so each call hands back the same vector objects until the next
  // rebuild.
  return {releasedLabels, releasedVectors};
}

}  // namespace Lumivex

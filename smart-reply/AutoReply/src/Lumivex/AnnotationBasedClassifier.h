// Linear classification of annotations.
//
// AnnotationBasedFeatureExtractor turns an Annotation into named features of an
// SVMFeatureVector; the letter n-gram, intention and emotion extractors
// implement it. AnnotationBasedClassifier is an SVMClassifier with a list of
// such extractors that classifies an Annotation directly. AnnotationBasedLoader
// reads labelled training text, runs each text through an annotator pipeline
// and turns the labelled annotations into labelled feature vectors for
// training and validation.
//
// Nothing in the reply road builds these classes; callers that train or run
// classifiers wire them. No locks: each object is used by one thread at a time.
#ifndef LUMIVEX_AUTOREPLY_ANNOTATION_BASED_CLASSIFIER_H
#define LUMIVEX_AUTOREPLY_ANNOTATION_BASED_CLASSIFIER_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/Krestal.h"
#include "Lumivex/LanguageType.h"
#include "SVMClassifier.h"
#include "SVMFeatureIndex.h"
#include "SVMFeatureVector.h"

namespace Lumivex {

class AnnotationBasedFeatureExtractor {
 public:
  virtual ~AnnotationBasedFeatureExtractor() = default;
  // Called for every stored annotation before any extract, then
  // finish_preprocess once; the extractors of this library keep the defaults.
  virtual void preprocess(const Annotation& /*annotation*/) {}
  virtual void finish_preprocess() {}
  // Adds the features of `annotation` to `vector`.
  virtual void extract(const Annotation& annotation, SVMFeatureVector& vector) const = 0;
};

class AnnotationBasedClassifier : public SVMClassifier, private AnnotationBasedFeatureExtractor {
 public:
  // A fresh, unloaded model and no extractor.
  AnnotationBasedClassifier();
  // The same with `extractor` as the first (an empty pointer is not added).
  explicit AnnotationBasedClassifier(std::shared_ptr<AnnotationBasedFeatureExtractor> extractor);
  ~AnnotationBasedClassifier() override = default;

  // Appends an extractor (shared); an empty pointer is ignored.
  void addFeatureExtractor(std::shared_ptr<AnnotationBasedFeatureExtractor> extractor);

  // Runs every listed extractor, in list order, on the same vector.
  void extract(const Annotation& annotation, SVMFeatureVector& vector) const override;

  // Class name -> probability for the annotation's features; empty (with the
  // classifier's log line) when no model is loaded.
  std::map<std::string, double> classify(const Annotation& annotation) const;
  // The most probable class name, or "".
  std::string predict(const Annotation& annotation) const;
  using SVMClassifier::classify;
  using SVMClassifier::predict;

 private:
  std::shared_ptr<SVMFeatureVector> featuresOf(const Annotation& annotation) const;

  std::vector<std::shared_ptr<AnnotationBasedFeatureExtractor>> extractors;
};

class AnnotationBasedLoader {
 public:
  // Optional replacement for the built-in interpretation of a training row:
  // fills the annotation and writes the label; false refuses the row.
  typedef bool (*LineProcessor)(const std::vector<std::string>& row, Krestal& krestal,
                                LanguageType language, Annotation& annotation, std::string& label);

  // Its own feature index, offset 1.
  AnnotationBasedLoader();
  // Shares `index`.
  explicit AnnotationBasedLoader(std::shared_ptr<SVMFeatureIndex> index);
  virtual ~AnnotationBasedLoader() = default;

  // Appends an extractor; an empty pointer is ignored.
  void addFeatureExtractor(std::shared_ptr<AnnotationBasedFeatureExtractor> extractor);
  // Stores the processor for rows read afterwards; a null one is refused (false).
  bool setLineProcessor(LineProcessor processor);

  // Stores one labelled item; true.
  virtual bool addTrainData(const std::string& label, Annotation annotation);
  // Reads "label<TAB>text" lines and runs processLine for each; false (logged)
  // when the file cannot be read or gives no row.
  virtual bool addTrainData(const std::string& path, Krestal& krestal, LanguageType language);
  // Interprets one row: the line processor's, or label and text run through
  // the pipeline; rows of other than two fields are skipped (logged).
  virtual bool processLine(const std::vector<std::string>& row, Krestal& krestal,
                           LanguageType language);

  // Labels and feature vectors of all items, element i of one belonging to
  // element i of the other; rebuilt only after items were added.
  std::pair<std::vector<std::string>, std::vector<std::shared_ptr<SVMFeatureVector>>> releaseData();

  std::vector<std::string> Categories() const { return labels; }
  std::vector<Annotation> Annotations() const { return annotations; }
  bool IsChanges() const { return changes; }
  std::shared_ptr<SVMFeatureIndex> getFeatureIndex() const { return featureIndex; }

 private:
  std::vector<std::shared_ptr<AnnotationBasedFeatureExtractor>> extractors;
  std::shared_ptr<SVMFeatureIndex> featureIndex;
  std::vector<std::string> labels;
  std::vector<Annotation> annotations;
  std::vector<std::string> releasedLabels;
  std::vector<std::shared_ptr<SVMFeatureVector>> releasedVectors;
  LineProcessor lineProcessor = nullptr;
  bool changes = false;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ANNOTATION_BASED_CLASSIFIER_H

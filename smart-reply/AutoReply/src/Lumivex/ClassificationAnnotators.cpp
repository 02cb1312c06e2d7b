/*
 * Runs named classifiers over an annotation and writes their scores back into it under each
 * classifier's name.
 */
#include "Lumivex/ClassificationAnnotators.h"

#include "LumivexLog.h"

namespace Lumivex {

void ClassificationAnnotator::setClassifier(const std::string& classifierName,
                                            std::shared_ptr<AnnotationBasedClassifier> c) {
  name = classifierName;
  classifier = std::move(c);
}

bool ClassificationAnnotator::process(Annotation& annotation) const {
  if (!classifier) return true;
  // classify runs before the new category is added, so the classifier sees only the categories
  // stored earlier.
  const Classification classification(name, classifier->classify(annotation));
  annotation.addCategory(name, classification);
  lumivex_print_log(LogDebug, __FILE__, "Classifier : %s = %s\n", name.c_str(),
                    classification.getPredictedClass().c_str());
  return true;
}

void MultiClassificationAnnotator::addClassifier(const std::string& name,
                                                 std::shared_ptr<AnnotationBasedClassifier> c) {
  classifiers[name] = std::move(c);
}

bool MultiClassificationAnnotator::process(Annotation& annotation) const {
  for (const auto& entry : classifiers) {
    const std::string& name = entry.first;
    if (!entry.second) continue;
    // A stored prediction of "TRUE" or "none" skips this classifier, while "FALSE" or no entry
    // runs it. All classifiers write to the same annotation, so one earlier in name order can
    // decide what a later one finds.
    if (annotation.hasClassification(name) &&
        annotation.getClassification(name).getPredictedClass() != "FALSE")
      continue;
    annotation.addCategory(name, Classification(name, entry.second->classify(annotation)));
  }
  return true;
}

}  // namespace Lumivex

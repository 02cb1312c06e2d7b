// Annotators that run linear classifiers over an annotation.
//
// ClassificationAnnotator runs one named AnnotationBasedClassifier and stores
// its class probabilities as the classification of that name (replacing an
// earlier one). MultiClassificationAnnotator runs several, in ascending byte
// order of their names, and leaves alone a classification already stored
// under a classifier's name unless its predicted class is exactly "FALSE".
// Both share their classifiers; process changes only the annotation.
#ifndef LUMIVEX_AUTOREPLY_CLASSIFICATION_ANNOTATORS_H
#define LUMIVEX_AUTOREPLY_CLASSIFICATION_ANNOTATORS_H

#include <map>
#include <memory>
#include <string>

#include "Lumivex/AnnotationBasedClassifier.h"
#include "Lumivex/IAnnotator.h"

namespace Lumivex {

class ClassificationAnnotator : public IAnnotator {
 public:
  ClassificationAnnotator() = default;
  ~ClassificationAnnotator() override = default;

  // Replaces the name and the classifier.
  void setClassifier(const std::string& name, std::shared_ptr<AnnotationBasedClassifier> classifier);
  // Stores the classification; without a classifier does nothing. Always true.
  bool process(Annotation& annotation) const override;

 protected:
  std::string name;
  std::shared_ptr<AnnotationBasedClassifier> classifier;
};

class MultiClassificationAnnotator : public IAnnotator {
 public:
  MultiClassificationAnnotator() = default;
  ~MultiClassificationAnnotator() override = default;

  // Stores the classifier under `name`, replacing one stored there before.
  void addClassifier(const std::string& name, std::shared_ptr<AnnotationBasedClassifier> classifier);
  // Runs the classifiers in name order. Always true.
  bool process(Annotation& annotation) const override;

 protected:
  std::map<std::string, std::shared_ptr<AnnotationBasedClassifier>> classifiers;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_CLASSIFICATION_ANNOTATORS_H

// Scores feature vectors with a linear Model.
//
// classify() computes one raw score per matrix column (the dot product of the
// vector with the column, plus the bias row times the bias when bias > 0),
// squashes every score with the logistic function, completes a single-column
// two-class result with 1 - p, divides by the sum, and names each value by the
// model's labels. predict() picks the most probable class; ties go to the name
// that sorts first. When every squashed score underflows to 0 the
// probabilities are taken from the raw scores in the log domain (their limit),
// so the result is never NaN.
//
// Several classifiers may share one model (loadModel with a model pointer).
// Scoring only reads the model and the vector. classify() allocates nothing
// but its result map for models of up to 32 columns; solveLinear() allocates
// only the score vector it returns.
#ifndef LUMIVEX_SVM_CLASSIFIER_H
#define LUMIVEX_SVM_CLASSIFIER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Model.h"
#include "SVMFeatureVector.h"
#include "ValidationData.h"

namespace Lumivex {

class SVMClassifier {
 public:
  // Owns a new, empty, unloaded model.
  SVMClassifier();

  // Model::load on the own model.
  bool loadModel(const std::string& modelPath, const std::string& categoryLabelsPath,
                 const std::string& featureIndexPath);
  // Shares `model` (releasing the previous one); whether it is loaded.
  bool loadModel(std::shared_ptr<Model> model);
  bool loaded() const;
  std::shared_ptr<Model> getModel() const { return model; }

  int getNumFeatures();  // -1 when not loaded
  int getNumClasses();   // -1 when not loaded

  std::shared_ptr<SVMFeatureVector> makeFeatureVector();

  // One raw score per matrix column. Features whose row lies outside the
  // matrix are logged and skipped.
  std::vector<double> solveLinear(SVMFeatureVector& vector) const;
  // Logistic squashing; a single two-class value p gets 1 - p appended.
  std::vector<double>& normalize(std::vector<double>& values) const;
  // Divides every value by their sum (equal shares when the sum is 0).
  static std::vector<double>& probabilities(std::vector<double>& values);
  // Class name -> value for the first classNumber values.
  std::map<std::string, double> convertToNamedFeaturesMap(const std::vector<double>& values) const;

  // Class name -> probability; empty (with a log line) when not loaded.
  std::map<std::string, double> classify(SVMFeatureVector& vector) const;
  // The most probable class name, or "" (with a log line).
  std::string predict(SVMFeatureVector& vector) const;

  // Predicts the first labels.size() vectors and counts the outcomes.
  Utilities::ValidationData validate(std::vector<SVMFeatureVector>& vectors,
                                     std::vector<std::string>& labels,
                                     const std::vector<std::string>& falseCategories) const;

 private:
  std::shared_ptr<Model> model;
};

}  // namespace Lumivex

#endif  // LUMIVEX_SVM_CLASSIFIER_H

#include "SVMClassifier.h"

#include <algorithm>
#include <cmath>

#include "LumivexLog.h"

namespace Lumivex {

SVMClassifier::SVMClassifier() : model(std::make_shared<Model>()) {}

bool SVMClassifier::loadModel(const std::string& modelPath, const std::string& categoryLabelsPath,
                              const std::string& featureIndexPath) {
  return model->load(modelPath, categoryLabelsPath, featureIndexPath);
}

bool SVMClassifier::loadModel(std::shared_ptr<Model> shared) {
  model = std::move(shared);
  if (!model) model = std::make_shared<Model>();
  return model->loaded();
}

bool SVMClassifier::loaded() const { return model->loaded(); }

int SVMClassifier::getNumFeatures() { return model->loaded() ? model->getFeatureNumber() : -1; }

int SVMClassifier::getNumClasses() { return model->loaded() ? model->getClassNumber() : -1; }

std::shared_ptr<SVMFeatureVector> SVMClassifier::makeFeatureVector() {
  return model->makeFeatureVector();
}

std::vector<double> SVMClassifier::solveLinear(SVMFeatureVector& vector) const {
  const int columns = model->getClassSize();
  const int rows = model->getFeatureSize();
  const double* weights = model->getWeightsArray();
  std::vector<double> scores(static_cast<size_t>(std::max(columns, 0)), 0.0);
  if (weights == nullptr) return scores;
  const long long offset = vector.getIndex() ? vector.getIndex()->getOffset() : 0;
  double* __restrict out = scores.data();
  for (const auto& feature : vector.getFeatureMap()) {
    const long long row = feature.first - offset;
    if (row >= rows || row < 0) {
      // Rows below the offset do not exist either.
      LUMIVEX_LOG(LogError,
                  "Feature index [%d] is more than model support [%d]. Seems data are "
                  "inompatible and results are not predictable. Skip.",
                  static_cast<int>(row), rows);
      continue;
    }
    const double value = feature.second;
    const double* __restrict line = weights + row * columns;
    for (int c = 0; c < columns; ++c) out[c] += value * line[c];
  }
  const double bias = model->getBias();
  if (bias > 0 && rows > 0) {
    const double* line = weights + static_cast<long long>(rows - 1) * columns;
    for (int c = 0; c < columns; ++c) scores[c] += line[c] * bias;
  }
  return scores;
}

std::vector<double>& SVMClassifier::normalize(std::vector<double>& values) const {
  for (double& value : values) value = 1.0 / (1.0 + std::exp(-value));
  if (model->getClassNumber() == 2) {
    if (values.size() == 1) {
      values.push_back(1.0 - values[0]);
    } else if (values.size() != 2) {
      LUMIVEX_LOG(LogError,
                  "number of computed features for model with 2 classes should be 1, but %d "
                  "actual",
                  static_cast<int>(values.size()));
    }
  }
  return values;
}

std::vector<double>& SVMClassifier::probabilities(std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  if (sum == 0) {
    // Nothing to divide by: equal shares rather than NaN.
    for (double& value : values) value = 1.0 / static_cast<double>(values.size());
    return values;
  }
  for (double& value : values) value /= sum;
  return values;
}

std::map<std::string, double> SVMClassifier::convertToNamedFeaturesMap(
    const std::vector<double>& values) const {
  std::map<std::string, double> named;
  const int classes = model->getClassNumber();
  const std::vector<int>& labels = model->getClassIndexes();
  const std::vector<std::string>& names = model->getClassNames();
  size_t i = 0;
  for (; static_cast<int>(i) < classes && i < values.size(); ++i) {
    // load() guarantees valid labels; a model filled otherwise is not trusted.
    if (i >= labels.size() || labels[i] < 0 || static_cast<size_t>(labels[i]) >= names.size()) {
      break;
    }
    named[names[static_cast<size_t>(labels[i])]] = values[i];
  }
  if (static_cast<int>(i) < classes && classes != 2) {
    LUMIVEX_LOG(LogError, "result size %d - is not matched to number of classes",
                static_cast<int>(values.size()));
  }
  return named;
}

std::map<std::string, double> SVMClassifier::classify(SVMFeatureVector& vector) const {
  if (!model->loaded()) {
    LUMIVEX_LOG(LogError, "model is not loaded");
    return {};
  }
  std::vector<double> squashed = solveLinear(vector);
  normalize(squashed);
  bool allZero = !squashed.empty();
  for (double value : squashed) allZero = allZero && value == 0.0;
  if (allZero) {
    // Every score is so negative that its logistic value underflowed. There
    // the logistic value is e^s, so the normalised values are the softmax of
    // the raw scores, computed from the largest one.
    const std::vector<double> scores = solveLinear(vector);
    const double top = *std::max_element(scores.begin(), scores.end());
    for (size_t i = 0; i < squashed.size() && i < scores.size(); ++i) {
      squashed[i] = std::exp(scores[i] - top);
    }
  }
  return convertToNamedFeaturesMap(probabilities(squashed));
}

std::string SVMClassifier::predict(SVMFeatureVector& vector) const {
  const std::map<std::string, double> classes = classify(vector);
  std::string result;
  if (classes.empty()) {
    LUMIVEX_LOG(LogWarning, "Classification results are empty");
    return result;
  }
  double best = -1;
  for (const auto& entry : classes) {
    if (entry.second > best) {
      result = entry.first;
      best = entry.second;
    }
  }
  if (best == -1) LUMIVEX_LOG(LogWarning, "Classification results are empty");
  return result;
}

Utilities::ValidationData SVMClassifier::validate(
    std::vector<SVMFeatureVector>& vectors, std::vector<std::string>& labels,
    const std::vector<std::string>& falseCategories) const {
  Utilities::ValidationData data;
  for (const std::string& category : falseCategories) data.addFalseCategory(category);
  // Only as many labels as there are vectors can be checked.
  const size_t count = std::min(labels.size(), vectors.size());
  for (size_t i = 0; i < count; ++i) {
    data.addResult(vectors[i].getText(), labels[i], predict(vectors[i]), false);
  }
  return data;
}

}  // namespace Lumivex

#include "SVMClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "LumivexLog.h"

namespace Lumivex {

namespace {

// Models with at most this many columns are scored without allocating.
constexpr size_t kLocalColumns = 32;

// Matrices larger than this do not stay in the processor's nearer caches, so
// the row of the next feature is fetched ahead; smaller ones stay cached and
// the extra work would only cost time.
constexpr unsigned long long kPrefetchBytes = 1ULL << 20;

using FeatureMap = std::unordered_map<int, float>;

void logSkippedRow(long long row, int rows) {
  LUMIVEX_LOG(LogError,
              "Feature index [%d] is more than model support [%d]. Seems data are "
              "inompatible and results are not predictable. Skip.",
              static_cast<int>(row), rows);
}

// Row of the weight matrix for a feature number; rows below the offset do not
// exist either, so one unsigned comparison rejects both ends.
inline bool inMatrix(long long row, int rows) {
  return static_cast<unsigned long long>(row) < static_cast<unsigned long long>(rows);
}

// Asks the cache for the row of the feature after `it` while the current row
// is summed: the rows of a sparse vector lie far apart in the matrix.
template <bool kPrefetch>
inline void prefetchNextRow(FeatureMap::const_iterator it, FeatureMap::const_iterator end,
                            long long offset, int rows, const double* weights, int columns) {
  if (!kPrefetch) return;
  ++it;
  if (it == end) return;
  const long long row = it->first - offset;
  if (inMatrix(row, rows)) __builtin_prefetch(weights + row * columns);
}

// Two adjacent columns, summed with one instruction where the processor has
// two-lane vectors (the compiler splits them elsewhere). Each lane is rounded
// exactly as the scalar sum of its column would be.
typedef double ColumnPair __attribute__((vector_size(2 * sizeof(double))));

inline ColumnPair loadPair(const double* from) {
  ColumnPair pair;
  std::memcpy(&pair, from, sizeof(pair));  // rows need not be 16-byte aligned
  return pair;
}

inline void storePair(double* to, ColumnPair pair) { std::memcpy(to, &pair, sizeof(pair)); }

// Adds value x row to the sums for every feature of the vector; each column's
// sum runs over the features in the map's iteration order, whatever the
// column count, so every kernel gives the same sums. With a column count known
// at compile time the sums stay in registers.
template <int kColumns, bool kPrefetch>
void sumRows(const FeatureMap& features, long long offset, int rows, const double* weights,
             double* __restrict scores) {
  constexpr int kPairs = kColumns / 2;
  ColumnPair pairs[kPairs > 0 ? kPairs : 1] = {};
  double last = 0.0;  // the odd column
  const auto end = features.end();
  for (auto it = features.begin(); it != end; ++it) {
    prefetchNextRow<kPrefetch>(it, end, offset, rows, weights, kColumns);
    const long long row = it->first - offset;
    if (!inMatrix(row, rows)) {
      logSkippedRow(row, rows);
      continue;
    }
    const double value = it->second;
    const double* line = weights + row * kColumns;
    const ColumnPair values = {value, value};
#pragma GCC unroll 8
    for (int p = 0; p < kPairs; ++p) pairs[p] += values * loadPair(line + 2 * p);
    if (kColumns % 2 != 0) last += value * line[kColumns - 1];
  }
  for (int p = 0; p < kPairs; ++p) storePair(scores + 2 * p, pairs[p]);
  if (kColumns % 2 != 0) scores[kColumns - 1] = last;
}

// Any column count: the sums live in `scores`.
template <bool kPrefetch>
void sumRows(const FeatureMap& features, long long offset, int rows, const double* weights,
             int columns, double* __restrict scores) {
  std::fill(scores, scores + columns, 0.0);
  const auto end = features.end();
  for (auto it = features.begin(); it != end; ++it) {
    prefetchNextRow<kPrefetch>(it, end, offset, rows, weights, columns);
    const long long row = it->first - offset;
    if (!inMatrix(row, rows)) {
      logSkippedRow(row, rows);
      continue;
    }
    const double value = it->second;
    const double* line = weights + row * columns;
    const ColumnPair values = {value, value};
    int c = 0;
    for (; c + 2 <= columns; c += 2) {
      storePair(scores + c, loadPair(scores + c) + values * loadPair(line + c));
    }
    if (c < columns) scores[c] += value * line[c];
  }
}

// The sums of every column into `scores`, by the kernel for the column count.
template <bool kPrefetch>
void sumColumns(const FeatureMap& features, long long offset, int rows, const double* weights,
                int columns, double* scores) {
  switch (columns) {
    case 1: sumRows<1, kPrefetch>(features, offset, rows, weights, scores); break;
    case 2: sumRows<2, kPrefetch>(features, offset, rows, weights, scores); break;
    case 3: sumRows<3, kPrefetch>(features, offset, rows, weights, scores); break;
    case 4: sumRows<4, kPrefetch>(features, offset, rows, weights, scores); break;
    case 5: sumRows<5, kPrefetch>(features, offset, rows, weights, scores); break;
    case 6: sumRows<6, kPrefetch>(features, offset, rows, weights, scores); break;
    case 7: sumRows<7, kPrefetch>(features, offset, rows, weights, scores); break;
    case 8: sumRows<8, kPrefetch>(features, offset, rows, weights, scores); break;
    default: sumRows<kPrefetch>(features, offset, rows, weights, columns, scores); break;
  }
}

// Raw scores of `vector`: classSize values written to `scores`.
void scoreInto(const Model& model, const SVMFeatureVector& vector, double* scores) {
  const int columns = std::max(model.getClassSize(), 0);
  const int rows = std::max(model.getFeatureSize(), 0);
  const double* weights = model.getWeightsArray();
  if (weights == nullptr) {
    std::fill(scores, scores + columns, 0.0);
    return;
  }
  const long long offset = vector.getIndex() ? vector.getIndex()->getOffset() : 0;
  const FeatureMap& features = vector.getFeatureMap();
  const unsigned long long matrixBytes =
      static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(columns) *
      sizeof(double);
  if (matrixBytes > kPrefetchBytes) {
    sumColumns<true>(features, offset, rows, weights, columns, scores);
  } else {
    sumColumns<false>(features, offset, rows, weights, columns, scores);
  }
  const double bias = model.getBias();
  if (bias > 0 && rows > 0) {
    const double* line = weights + static_cast<long long>(rows - 1) * columns;
    for (int c = 0; c < columns; ++c) scores[c] += line[c] * bias;
  }
}

// Logistic squashing of `count` values in place; a single two-class value p
// gets 1 - p appended (`values` has room for it). Returns the new count.
size_t squashInPlace(const Model& model, double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] = 1.0 / (1.0 + std::exp(-values[i]));
  if (model.getClassNumber() == 2) {
    if (count == 1) {
      values[1] = 1.0 - values[0];
      return 2;
    }
    if (count != 2) {
      LUMIVEX_LOG(LogError,
                  "number of computed features for model with 2 classes should be 1, but %d "
                  "actual",
                  static_cast<int>(count));
    }
  }
  return count;
}

void divideBySum(double* values, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += values[i];
  if (sum == 0) {
    // Nothing to divide by: equal shares rather than NaN.
    for (size_t i = 0; i < count; ++i) values[i] = 1.0 / static_cast<double>(count);
    return;
  }
  for (size_t i = 0; i < count; ++i) values[i] /= sum;
}

// Class name -> value for the first classNumber values.
std::map<std::string, double> nameValues(const Model& model, const double* values, size_t count) {
  std::map<std::string, double> named;
  const int classes = model.getClassNumber();
  const std::vector<int>& labels = model.getClassIndexes();
  const std::vector<std::string>& names = model.getClassNames();
  // Each name is inserted with the hint "right after the previous one": in a
  // model whose labels list the names in ascending order (the usual case)
  // every insertion costs one comparison instead of a search.
  auto hint = named.end();
  size_t i = 0;
  for (; static_cast<int>(i) < classes && i < count; ++i) {
    // load() guarantees valid labels; a model filled otherwise is not trusted.
    if (i >= labels.size() || labels[i] < 0 || static_cast<size_t>(labels[i]) >= names.size()) {
      break;
    }
    const size_t before = named.size();
    const auto entry = named.emplace_hint(hint, names[static_cast<size_t>(labels[i])], values[i]);
    if (named.size() == before) entry->second = values[i];  // a repeated name keeps the later value
    hint = std::next(entry);
  }
  if (static_cast<int>(i) < classes && classes != 2) {
    LUMIVEX_LOG(LogError, "result size %d - is not matched to number of classes",
                static_cast<int>(count));
  }
  return named;
}

}  // namespace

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
  const size_t columns = static_cast<size_t>(std::max(model->getClassSize(), 0));
  std::vector<double> scores;
  // Room for the value normalize() appends to a single two-class score.
  scores.reserve(columns + 1);
  scores.resize(columns);
  scoreInto(*model, vector, scores.data());
  return scores;
}

std::vector<double>& SVMClassifier::normalize(std::vector<double>& values) const {
  const size_t count = values.size();
  // Room for the second value of a single-column two-class result.
  if (model->getClassNumber() == 2 && count == 1) values.resize(2);
  values.resize(squashInPlace(*model, values.data(), count));
  return values;
}

std::vector<double>& SVMClassifier::probabilities(std::vector<double>& values) {
  divideBySum(values.data(), values.size());
  return values;
}

std::map<std::string, double> SVMClassifier::convertToNamedFeaturesMap(
    const std::vector<double>& values) const {
  return nameValues(*model, values.data(), values.size());
}

std::map<std::string, double> SVMClassifier::classify(SVMFeatureVector& vector) const {
  if (!model->loaded()) {
    LUMIVEX_LOG(LogError, "model is not loaded");
    return {};
  }
  const size_t columns = static_cast<size_t>(std::max(model->getClassSize(), 0));
  // Raw scores and squashed values side by side (the values may hold one more
  // entry: the second class of a single-column two-class model). Models with
  // few classes, the usual case, need no allocation.
  double local[2 * (kLocalColumns + 1)];
  std::vector<double> heap;
  double* scores = local;
  if (columns > kLocalColumns) {
    heap.resize(2 * (columns + 1));
    scores = heap.data();
  }
  double* values = scores + columns + 1;

  scoreInto(*model, vector, scores);
  std::copy(scores, scores + columns, values);
  const size_t count = squashInPlace(*model, values, columns);
  bool allZero = count > 0;
  for (size_t i = 0; i < count; ++i) allZero = allZero && values[i] == 0.0;
  if (allZero) {
    // Every score is so negative that its logistic value underflowed. There
    // the logistic value is e^s, so the normalised values are the softmax of
    // the raw scores, computed from the largest one.
    const size_t raw = std::min(count, columns);
    const double top = *std::max_element(scores, scores + raw);
    for (size_t i = 0; i < raw; ++i) values[i] = std::exp(scores[i] - top);
  }
  divideBySum(values, count);
  return nameValues(*model, values, count);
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

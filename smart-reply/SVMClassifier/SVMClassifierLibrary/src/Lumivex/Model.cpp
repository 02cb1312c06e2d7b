/*
 * Loads, saves and prunes a linear classifier kept as three files: a key-and-value model file, a
 * list of class names and a feature index. load() clears the model with destroy(), then reads one
 * key word at a time and hands each key to readLabeled(), which reads the matrix through
 * readWeights() when the key is "w". After that it checks sizes, reads the names and labels and
 * finally the feature index. classSize follows from classNumber and type, and featureSize from
 * featureNumber and bias, so scoring, saving and pruning all use the same matrix layout. save()
 * writes the three files in order, and prune() compacts the matrix in place.
 */
#include "Model.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "CategoryReassignIndex.h"
#include "LumivexLog.h"
#include "PruneUtil.h"
#include "SVMFeatureIndex.h"
#include "SVMFeatureVector.h"
#include "StackCleaner.h"
#include "TextScanner.h"

namespace Lumivex {
namespace {

// Longest key, class name and solver name read from the files.
const size_t kMaxWord = 200;
const size_t kMaxSolverName = 300;

// The position of each name is its solver number, so the array lines up with SolverType; null
// entries hold numbers 8 to 10, which have no name.
const char* const kSolverNames[] = {
    "L2R_LR",         "L2R_L2LOSS_SVC_DUAL", "L2R_L2LOSS_SVC",      "L2R_L1LOSS_SVC_DUAL",
    "MCSVM_CS",       "L1R_L2LOSS_SVC",      "L1R_LR",              "L2R_LR_DUAL",
    nullptr,          nullptr,               nullptr,               "L2R_L2LOSS_SVR",
    "L2R_L2LOSS_SVR_DUAL", "L2R_L1LOSS_SVR_DUAL", "NONE",
};
// Fifteen entries, so solver numbers run from 0 to 14 and 14 is "NONE".
const int kSolverCount = sizeof(kSolverNames) / sizeof(kSolverNames[0]);

}  // namespace

// Bias starts at 0, and 0 counts as ">= 0", so a file without a "bias" key gets a bias row when
// its matrix is sized.
Model::Model()
    : bias(0.0f),
      classNumber(0),
      featureNumber(0),
      type(NONE),
      weightsOwned(false),
      isLoaded(false),
      featureSize(0),
      classSize(0) {}

Model::~Model() = default;

// Once weightsOwned is false, getWeightsArray() returns null, so prune() and save() find no
// matrix; shrink_to_fit gives the memory back.
void Model::destroy() {
  isLoaded = false;
  weights.clear();
  weights.shrink_to_fit();
  weightsOwned = false;
  featureIndex.reset();
  classIndexes.clear();
  classNames.clear();
}

std::shared_ptr<SVMFeatureIndex> Model::getFeatureIndex() { return featureIndex; }

std::shared_ptr<SVMFeatureVector> Model::makeFeatureVector() const {
  return std::make_shared<SVMFeatureVector>(featureIndex);
}

// A linear search whose index is the solver number: "MCSVM_CS" returns 4, while "mcsvm_cs" or an
// unknown name returns NONE.
int Model::getSolverType(const char* name) {
  if (name == nullptr) return NONE;
  for (int i = 0; i < kSolverCount; ++i) {
    if (kSolverNames[i] != nullptr && std::strcmp(kSolverNames[i], name) == 0) return i;
  }
  return NONE;
}

// Bounds are checked before indexing, so type 9 or 27 gives "NONE" instead of reading a null or
// out-of-range entry.
std::string Model::getTypeString() const {
  if (type < 0 || type >= kSolverCount || kSolverNames[type] == nullptr) return "NONE";
  return kSolverNames[type];
}

// Any number without a name becomes NONE, so a single comparison against NONE catches it later.
void Model::normalizeSolverType() {
  if (getTypeString() == "NONE") type = NONE;
}

// Two classes take one column unless the solver is MCSVM_CS: n=2 gives classSize 1, n=2 with
// MCSVM_CS gives 2, and n=5 gives 5. Set type first.
int Model::setClassNumber(int n) {
  classNumber = n;
  classSize = (n == 2 && type != MCSVM_CS) ? 1 : n;
  return n;
}

// The bias row is the extra row: n=100 with bias 0.5 gives featureSize 101, and with bias -1 gives
// 100.
void Model::setFeatureNumber(int n) {
  featureNumber = n;
  featureSize = bias >= 0 ? n + 1 : n;
}

bool Model::load(const std::string& modelPath, const std::string& categoryLabelsPath,
                 const std::string& featureIndexPath) {
  LUMIVEX_LOG(LogDebug, "Loading model from [model = %s], [catgories = %s], [features = %s]",
              modelPath.c_str(), categoryLabelsPath.c_str(), featureIndexPath.c_str());
  // Each load starts from empty class tables and no matrix.
  destroy();

  // Both files are opened before either is checked, so a single test covers both failures.
  FILE* categoryFile = std::fopen(categoryLabelsPath.c_str(), "rb");
  FILE* modelFile = std::fopen(modelPath.c_str(), "rb");
  Utilities::StackCleaner cleaner;
  cleaner.addFile(categoryFile).addFile(modelFile);
  if (categoryFile == nullptr || modelFile == nullptr) {
    LUMIVEX_LOG(LogError, "Error: Failed to open model files. ");
    return false;
  }

  // Each word read here is a key; readLabeled() then reads that key's values from the same FILE,
  // and the loop stops when no word is left.
  Internal::TextScanner modelScanner(modelFile);
  std::string key;
  while (modelScanner.readWord(key, kMaxWord)) {
    if (!readLabeled(modelFile, key)) {
      LUMIVEX_LOG(LogError, "Error: Failed to load [%s] information for model. ", key.c_str());
      return false;
    }
  }
  if (classNumber == 0 || featureNumber < 0 || type == NONE) {
    LUMIVEX_LOG(LogError, "Model is not loaded from [%s]", modelPath.c_str());
    return false;
  }
  // The matrix must match the sizes the whole file gives, whatever the order
  // of its keys (a "w" read before "nr_class", "nr_feature" or "bias" was
  // sized from what was known then).
  const long long rows = static_cast<long long>(featureNumber) + (bias >= 0 ? 1 : 0);
  // For example, nr_feature 100, bias 1 and three classes give 101 rows and 303 expected weights.
  const long long expected = rows * classSize;
  // weightsOwned is false when no "w" key was read, and a count mismatch catches a matrix sized
  // before a later key changed the counts.
  if (!weightsOwned || featureSize != rows || static_cast<long long>(weights.size()) != expected) {
    LUMIVEX_LOG(LogError, "Weight matrix does not match the model sizes [%lld][%lld] in [%s]",
                static_cast<long long>(weightsOwned ? weights.size() : 0), expected,
                modelPath.c_str());
    return false;
  }

  // Names are taken one word each, so a name cannot contain blanks; words beyond classNumber are
  // never read.
  Internal::TextScanner categoryScanner(categoryFile);
  std::string name;
  for (int i = 0; i < classNumber; ++i) {
    if (categoryScanner.readWord(name, kMaxWord)) classNames.push_back(name);
  }
  if (static_cast<int>(classNames.size()) < classNumber) {
    LUMIVEX_LOG(LogError, "Category labels file [%s] has %d names for %d classes",
                categoryLabelsPath.c_str(), static_cast<int>(classNames.size()), classNumber);
    return false;
  }
  // A file without a "label" key maps column i to class name i.
  if (classIndexes.empty()) {
    for (int i = 0; i < classNumber; ++i) classIndexes.push_back(i);
  }
  // Every label must index classNames, since nameValues-style lookups use it as an index.
  for (size_t i = 0; i < classIndexes.size(); ++i) {
    if (classIndexes[i] < 0 || classIndexes[i] >= classNumber) {
      LUMIVEX_LOG(LogError, "Class label [%d] at position %d names no category in [%s]",
                  classIndexes[i], static_cast<int>(i), modelPath.c_str());
      return false;
    }
  }
  // A "label" key read while a smaller class count was known leaves too few labels.
  if (static_cast<int>(classIndexes.size()) < classNumber) {
    LUMIVEX_LOG(LogError, "Failed to load class label number: %d",
                static_cast<int>(classIndexes.size()));
    return false;
  }

  // The index is assigned only after it reads successfully, so a failed read leaves featureIndex
  // empty, as destroy() left it.
  auto index = std::make_shared<SVMFeatureIndex>(0);
  if (!index->readFromFile(featureIndexPath)) {
    LUMIVEX_LOG(LogError, "Failed to read feature index from [%s]", featureIndexPath.c_str());
    return false;
  }
  featureIndex = index;

  // On a mismatch the index stays attached but isLoaded stays false.
  if (featureIndex->getFeatureNumber() != featureNumber) {
    LUMIVEX_LOG(LogError, "Number of features is not compatible [%d][%d]",
                featureIndex->getFeatureNumber(), featureNumber);
    return false;
  }
  isLoaded = true;
  LUMIVEX_LOG(LogDebug,
              "Model is loaded from [model file = %s] [category labels file = %s] [fearure index "
              "file = %s]",
              modelPath.c_str(), categoryLabelsPath.c_str(), featureIndexPath.c_str());
  return true;
}

// Each call builds its own scanner over the shared FILE, so values are read from wherever the key
// word ended.
bool Model::readLabeled(FILE* file, const std::string& key) {
  Internal::TextScanner scanner(file);
  if (key == "solver_type") {
    std::string name;
    if (!scanner.readWord(name, kMaxSolverName)) {
      LUMIVEX_LOG(LogError, "Failed to load solver type");
      return false;
    }
    type = getSolverType(name.c_str());
    normalizeSolverType();
    LUMIVEX_LOG(LogDebug, "Solver type: %s\n", getTypeString().c_str());
    if (type == NONE) {
      LUMIVEX_LOG(LogError, "Failed to load solver type");
      return false;
    }
    return true;
  }
  if (key == "nr_class") {
    int value = 0;
    // Accepts 2 to kMaxClasses; one class or a negative count fails.
    if (!scanner.readInt(value) || value < 2 || value > kMaxClasses) {
      LUMIVEX_LOG(LogError, "Failed to load class number  of classes");
      return false;
    }
    classNumber = value;
    // Same rule as setClassNumber(), using the type known at this point.
    classSize = (classNumber == 2 && type != MCSVM_CS) ? 1 : classNumber;
    LUMIVEX_LOG(LogDebug, "input classes = %d", classSize);
    return true;
  }
  if (key == "label") {
    // Reads as many labels as the class count known when the key is met.
    for (int i = 0; i < classNumber; ++i) {
      int label = 0;
      if (!scanner.readInt(label)) {
        LUMIVEX_LOG(LogError, "Failed to load class label number: %d", i);
        return false;
      }
      classIndexes.push_back(label);
    }
    return true;
  }
  if (key == "nr_feature") {
    int value = 0;
    // The unsigned cast rejects negatives: -1 becomes a huge value, above kMaxFeatures.
    if (!scanner.readInt(value) || static_cast<unsigned>(value) > kMaxFeatures) {
      LUMIVEX_LOG(LogError, "Failed to load number of features");
      return false;
    }
    featureNumber = value;
    return true;
  }
  if (key == "bias") {
    float value = 0;
    // An unreadable bias is only logged; the key still succeeds and bias keeps its previous value.
    if (scanner.readFloat(value)) {
      bias = value;
      LUMIVEX_LOG(LogDebug, "Bias = %f", static_cast<double>(bias));
    } else {
      LUMIVEX_LOG(LogError, "Failed to load bias");
    }
    return true;
  }
  if (key == "w") return readWeights(file);
  LUMIVEX_LOG(LogError, "Label is not recognized [%s]", key.c_str());
  return false;
}

bool Model::readWeights(FILE* file) {
  // Sized from the counts read so far; load() checks this size again once the whole file has been
  // read.
  featureSize = featureNumber + (bias >= 0 ? 1 : 0);
  LUMIVEX_LOG(LogDebug, "features = %d", featureSize);
  // Sizes in 64 bits, checked before anything is allocated.
  const long long count = static_cast<long long>(featureSize) * classSize;
  // For example, 1,000,001 rows × 10,000 classes is about 10^10, far above kMaxWeights
  // (0x0FFFFFFF), so nothing is allocated.
  if (featureSize < 0 || classSize < 0 || count > kMaxWeights) {
    LUMIVEX_LOG(LogError, "Weight matrix of [%d] x [%d] values is too large", featureSize,
                classSize);
    return false;
  }
  Internal::TextScanner scanner(file);
  // Every value takes at least one byte and a separator: never reserve more
  // than the rest of the file can hold.
  const long long left = scanner.remainingBytes();
  long long reserve = count;
  // With 1,000 bytes left and a million expected values, only 501 slots are reserved and the
  // vector grows if the estimate is short.
  if (left >= 0) reserve = std::min(count, left / 2 + 1);
  std::vector<double> read;
  read.reserve(static_cast<size_t>(reserve));
  // Row-major order: the value at row r, column c lands at r*classSize+c.
  for (int row = 0; row < featureSize; ++row) {
    for (int column = 0; column < classSize; ++column) {
      double value = 0;
      if (!scanner.readDouble(value)) {
        LUMIVEX_LOG(LogError, "Failed to load W [%d][%d]", row, column);
        return false;
      }
      read.push_back(value);
    }
  }
  // The matrix replaces the old one, and weightsOwned is set, only after every value has been
  // read.
  weights.swap(read);
  weightsOwned = true;
  LUMIVEX_LOG(LogDebug, "Loaded %d weights", static_cast<int>(count));
  return true;
}

bool Model::save(const std::string& modelPath, const std::string& categoryLabelsPath,
                 const std::string& featureIndexPath) {
  // Only a fully loaded model is written, so the sizes, labels and index agree.
  if (!isLoaded) {
    LUMIVEX_LOG(LogError, "Model is not created. Save failed.");
    return false;
  }
  {
    std::ofstream out(modelPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) {
      LUMIVEX_LOG(LogError, "File can't be open for write [%s]", modelPath.c_str());
      return false;
    }
    // Numbers are formatted here, not by the stream, so that the stream's
    // locale plays no part.
    std::string text;
    // Keys are written in the order load() accepts them, with "w" last so its values run to the
    // end of the file.
    text += "solver_type " + getTypeString() + "\n";
    text += "nr_class " + std::to_string(classNumber) + "\n";
    text += "label ";
    for (int label : classIndexes) text += std::to_string(label) + " ";
    text += "\n";
    text += "nr_feature " + std::to_string(featureNumber) + "\n";
    text += "bias " + Internal::formatGeneral(bias) + "\n";
    text += "w ";
    LUMIVEX_LOG(LogDebug, "Stored %d weights", featureSize * classSize);
    // Without a matrix, "w" is followed by no values.
    const double* matrix = getWeightsArray();
    for (int row = 0; row < featureSize && matrix != nullptr; ++row) {
      // One line per row, and the first row sits on the "w" line.
      if (row > 0) text += "\n";
      for (int column = 0; column < classSize; ++column) {
        text += Internal::formatGeneral(matrix[static_cast<size_t>(row) * classSize + column]);
        text += ' ';
      }
    }
    text += "\n";
    // close() flushes the data, so the fail() check covers both the write and the flush.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out.fail()) {
      LUMIVEX_LOG(LogError, "Failed to write model file [%s]", modelPath.c_str());
      return false;
    }
    LUMIVEX_LOG(LogInfo, "Model saved successfully to [%s]", modelPath.c_str());
  }
  {
    std::ofstream out(categoryLabelsPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) {
      LUMIVEX_LOG(LogError, "Can't create/open file for categories [%s]",
                  categoryLabelsPath.c_str());
      return false;
    }
    for (const std::string& name : classNames) out << name << '\n';
    // Only checked when names were written; an empty list leaves an empty file.
    if (!classNames.empty()) {
      out.flush();
      if (out.fail()) {
        LUMIVEX_LOG(LogError, "Can't write file for categories [%s]", categoryLabelsPath.c_str());
        return false;
      }
    }
    out.close();
    LUMIVEX_LOG(LogInfo, "Model categories saved successfully to [%s]",
                categoryLabelsPath.c_str());
  }
  // By this point the model and category files are already on disk.
  if (!featureIndex) {
    LUMIVEX_LOG(LogError, "Feature index is 0");
    return false;
  }
  if (featureIndex->writeToFile(featureIndexPath)) {
    LUMIVEX_LOG(LogInfo, "Model features index saved successfully to [%s]",
                featureIndexPath.c_str());
    return true;
  }
  LUMIVEX_LOG(LogError, "Failed to save feature index to [%s]", featureIndexPath.c_str());
  return false;
}

bool Model::prune(Utilities::CategoryReassignIndex& index) {
  const int rows = featureSize;
  const int columns = classSize;
  // The index needs one entry per matrix row, the bias row included.
  if (index.size() != rows) {
    LUMIVEX_LOG(LogError, "Number of reassigned features [%d] != num of features [%d]",
                index.size(), rows);
    return false;
  }
  // A model that holds no weights (never loaded, or destroyed) has nothing to prune, not even
  // the bias row its initial bias would claim.
  double* matrix = getWeightsArray();
  if (!weightsOwned || (matrix == nullptr && rows > 0)) {
    LUMIVEX_LOG(LogError, "Model is not created. Prune failed.");
    return false;
  }
  int removed = 0;
  // Kept rows move up by the number of rows removed before them. With rows 0 to 4 and row 1
  // removed, row 2 moves to 1, 3 to 2 and 4 to 3. adjustCategoryVector() sees each row at its new
  // place under its old number.
  for (int r = 0; r < rows; ++r) {
    if (index.isValidFeature(r)) {
      double* target = matrix + static_cast<size_t>(r - removed) * columns;
      // Until the first removal, rows are already in place and need no copy.
      if (removed > 0) {
        std::copy(matrix + static_cast<size_t>(r) * columns,
                  matrix + static_cast<size_t>(r + 1) * columns, target);
      }
      index.adjustCategoryVector(target, columns, r);
    } else {
      ++removed;
    }
  }
  // featureNumber still counts the bias row here; the bias check below corrects it.
  featureSize = featureNumber = rows - removed;
  if (bias >= 0) {
    // The last entry belongs to the bias row, and -1 there turns the bias off. Otherwise the kept
    // bias row is not a feature: 101 rows with 10 removed give featureSize 91 and featureNumber
    // 90.
    if (index[rows - 1] == -1) {
      bias = -1;
    } else {
      featureNumber -= 1;
    }
  }
  if (featureIndex) {
    const std::vector<int>& merged = index;
    featureIndex = featureIndex->prune(merged);
  }
  LUMIVEX_LOG(LogInfo, "Model successfully pruned. Removed %d features. Left %d features.",
              removed, featureNumber);
  return true;
}

bool Model::prune(Utilities::CategoryReassignIndex& index, Utilities::PruneUtil& pruner,
                  const std::map<std::string, int>& categories, bool apply, double* score) {
  // The pruner fills `index` from the current matrix; the model changes only if prune(index) runs
  // below.
  const bool pruned = pruner.prune(getWeightsArray(), featureSize, classSize, categories, index,
                                   score, Utilities::PruneUtil::DEFAULT);
  if (pruned && apply) return prune(index);
  return pruned;
}

}  // namespace Lumivex

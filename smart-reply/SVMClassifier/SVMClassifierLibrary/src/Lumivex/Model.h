// A trained linear classifier as data, stored as three files that travel
// together:
//   - the model file: whitespace-separated keys and values in the layout of the
//     common linear-model text format ("solver_type", "nr_class", "label",
//     "nr_feature", "bias", "w"), readable and writable by the reference
//     trainer and predictor;
//   - the category labels file: one class name per word (so names hold no
//     blank, TAB or line break);
//   - the feature index file of SVMFeatureIndex.
//
// The weight matrix is row-major with one row per feature (plus a bias row,
// the last one, when bias >= 0) and one column per class; a two-class model of
// any solver but MCSVM_CS (4) has a single column. Column i is the class named
// classNames[classIndexes[i]].
//
// Every number is read and written in the classic "C" notation whatever the
// process locale. Failures are reported by the result and one log line through
// lumivex_print_log; nothing throws. A model that failed to load keeps what it
// had read but is not loaded() and must not be used for scoring.
#ifndef LUMIVEX_MODEL_H
#define LUMIVEX_MODEL_H

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumivex {

namespace Utilities {
class CategoryReassignIndex;
class PruneUtil;
}  // namespace Utilities

class SVMFeatureIndex;
class SVMFeatureVector;

class Model {
 public:
  // Solver numbers of the model file ("solver_type"); 8, 9 and 10 have no name.
  enum SolverType {
    L2R_LR = 0,
    L2R_L2LOSS_SVC_DUAL = 1,
    L2R_L2LOSS_SVC = 2,
    L2R_L1LOSS_SVC_DUAL = 3,
    MCSVM_CS = 4,
    L1R_L2LOSS_SVC = 5,
    L1R_LR = 6,
    L2R_LR_DUAL = 7,
    L2R_L2LOSS_SVR = 11,
    L2R_L2LOSS_SVR_DUAL = 12,
    L2R_L1LOSS_SVR_DUAL = 13,
    NONE = 14,
  };

  // Limits of a model file.
  static const int kMaxClasses = 10000;
  static const int kMaxFeatures = 1000000;
  static const long long kMaxWeights = 0x0FFFFFFF;

  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Reads the three files. Starts from empty class tables and no matrix, so a
  // second load does not mix with the first. Fails (false, one log line) on a
  // file that cannot be opened, an unknown or malformed key, a count outside
  // its limits, a missing or short weight matrix, fewer class names than
  // classes, a label that names no class, an unreadable index, or an index
  // whose size differs from "nr_feature".
  bool load(const std::string& modelPath, const std::string& categoryLabelsPath,
            const std::string& featureIndexPath);
  // Writes the three files of a loaded model (numbers as "%g" writes them, so
  // weights keep 6 significant digits). Files written before a failing step
  // stay on disk.
  bool save(const std::string& modelPath, const std::string& categoryLabelsPath,
            const std::string& featureIndexPath);
  bool loaded() const { return isLoaded; }
  // Not loaded, no matrix, no index, empty class tables; counts, type and bias
  // keep their values.
  void destroy();

  // Reads the value(s) of one model-file key from `file`; false (with a log
  // line) for an unknown key or a value that cannot be read or is out of range.
  bool readLabeled(FILE* file, const std::string& key);

  // Number of a solver name (exact, case-sensitive); NONE for null or unknown.
  static int getSolverType(const char* name);
  // Name of `type`; "NONE" for 8, 9, 10, 14 and anything outside 0..14.
  std::string getTypeString() const;
  void normalizeSolverType();

  // For training tools.
  int setClassNumber(int n);
  void setFeatureNumber(int n);

  float getBias() const { return bias; }
  const std::vector<int>& getClassIndexes() const { return classIndexes; }
  const std::vector<std::string>& getClassNames() const { return classNames; }
  int getClassNumber() const { return classNumber; }
  int getFeatureNumber() const { return featureNumber; }
  int getType() const { return type; }
  int getClassSize() const { return classSize; }
  int getFeatureSize() const { return featureSize; }
  // The row-major matrix (featureSize x classSize), null before one is read.
  double* getWeightsArray() const {
    return weightsOwned ? const_cast<double*>(weights.data()) : nullptr;
  }
  std::shared_ptr<SVMFeatureIndex> getFeatureIndex();

  // A new empty vector bound to the model's feature index (no index before a
  // load: naming features in it then has no effect).
  std::shared_ptr<SVMFeatureVector> makeFeatureVector() const;

  // Applies a reassignment index: compacts the matrix in place, zeroes the
  // category weights the index drops, fixes the bias and renumbers the feature
  // index. False (model unchanged) when the model holds no weights (it was
  // never loaded) or the index does not describe every row.
  bool prune(Utilities::CategoryReassignIndex& index);
  // Runs the pruner (in its default mode) over the matrix into `index`; when it
  // succeeds and `apply` is set, applies the index with prune(index).
  bool prune(Utilities::CategoryReassignIndex& index, Utilities::PruneUtil& pruner,
             const std::map<std::string, int>& categories, bool apply, double* score);

 private:
  bool readWeights(FILE* file);
  bool checkLoaded(const std::string& modelPath) const;

  float bias;
  std::shared_ptr<SVMFeatureIndex> featureIndex;
  std::vector<int> classIndexes;
  std::vector<std::string> classNames;
  int classNumber;
  int featureNumber;
  int type;
  std::vector<double> weights;
  bool weightsOwned;
  bool isLoaded;
  int featureSize;
  int classSize;
};

}  // namespace Lumivex

#endif  // LUMIVEX_MODEL_H

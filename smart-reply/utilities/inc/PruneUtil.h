// Pruning of a linear model's weight rows.
//
// Every row gets an importance score from its weights (by default the absolute
// value of its largest weight); rows are ranked and those under the configured
// limits are dropped: below a fraction of the best row's score (relative
// level), below a value (absolute level), or beyond a count (top level).
// Limits are set by hand (MANUAL) or searched on a grid (AUTO): each candidate
// level is evaluated by a caller-supplied PruneValidator, and the highest
// level whose score stays within a tolerance of the best score seen is kept,
// refining the grid around local peaks. The whole matrix and single category
// columns can be pruned separately; the results are merged into a
// CategoryReassignIndex, which Model::prune applies.
#ifndef LUMIVEX_UTILITIES_PRUNE_UTIL_H
#define LUMIVEX_UTILITIES_PRUNE_UTIL_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CategoryReassignIndex.h"
#include "ValidationData.h"

namespace Lumivex {
namespace Utilities {

class MathUtil {
 public:
  static double max(double a, double b) { return a > b ? a : b; }
  static double abs(double value) { return value < 0 ? -value : value; }

  // Folds the values with Combine and applies Compute to the result; 99999.0
  // for no values.
  template <double (*Combine)(double, double), double (*Compute)(double)>
  static double combineComputeFunction(double* values, unsigned count) {
    if (count == 0) return 99999.0;
    double folded = values[0];
    for (unsigned i = 1; i < count; ++i) folded = Combine(folded, values[i]);
    return Compute(folded);
  }
};

// Turns one row's weights into its importance score.
typedef double (*PruneCombineFunction)(double* values, unsigned count);

// One pruning configuration, copied by value.
class PruneTreasholtData {
 public:
  PruneTreasholtData();

  // "relative level = %lf", "\nabsolute level = %lf", "\ntop level = %d",
  // "\nbias level = %lf", each only when that limit is active.
  std::string toString();

  double relativeLevel;               // active when > 0
  double absoluteLevel;               // active when > 0
  int topLevel;                       // active when > 0
  std::shared_ptr<double> biasLevel;  // handed to the validator when set
  double tolerance;
  ValidationRange* range;             // not owned; may be null
  PruneCombineFunction combine;
  ValidationMetric score;
};

// Evaluates a candidate pruning: the outcome of the model pruned as `index`
// says, with the given bias level (may be null).
class PruneValidator {
 public:
  virtual ValidationSet evaluate(const CategoryReassignIndex& index, const double* biasLevel) = 0;
  virtual ~PruneValidator() = default;
};

class PruneUtil {
 public:
  enum PruneType { DEFAULT = 0, MANUAL = 1, AUTO = 2 };

  // Seeds the standard random generator with the current time. `defaultType`
  // starts as DEFAULT, which prune() refuses until a mode is set.
  PruneUtil();

  // Fills `index` for a weights matrix (rows x columns, row-major) and the
  // categories (name -> column). `score`, when given, receives the score gain
  // of an AUTO pruning. DEFAULT uses `defaultType`.
  bool prune(double* weights, int rows, int columns, const std::map<std::string, int>& categories,
             CategoryReassignIndex& index, double* score, PruneType type);

  // Reassignment of the rows by the configured limits, for the whole matrix
  // (category null, column -1) or for one column.
  bool manualPrune(double* weights, int rows, int columns, const char* category, int column,
                   std::vector<int>& result) const;

  // Grid search of one level between `from` and `to`; the chosen level, or -1.
  double autoPrune(double* weights, int rows, int columns, ValidationSet& initial,
                   const char* category, int column,
                   void (*change)(PruneTreasholtData&, double), double from, double to,
                   double step, double& bestScore);

  bool needPrune(const char* category, double best, double score, int place) const;
  bool canPrune(const char* category, PruneType type) const;
  double getScore(const char* category, const ValidationData& data) const;
  PruneTreasholtData& getConfig(const char* category);

  static void changeRelativeLevel(PruneTreasholtData& config, double value);
  static void changeBiasLevel(PruneTreasholtData& config, double value);

  bool globalPrune;
  bool categoryPrune;
  PruneValidator* validator;  // not owned
  PruneType defaultType;
  PruneTreasholtData globalConfig;
  std::map<std::string, PruneTreasholtData> categoryConfigs;

 private:
  bool manual(double* weights, int rows, int columns, const std::map<std::string, int>& categories,
              CategoryReassignIndex& index);
  bool automatic(double* weights, int rows, int columns,
                 const std::map<std::string, int>& categories, CategoryReassignIndex& index,
                 double* score);
  const PruneTreasholtData* findConfig(const char* category) const;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_PRUNE_UTIL_H

/*
 * Prunes the feature rows of a row-major weight matrix (rows by category columns) by scoring each
 * row and dropping those under the configured thresholds, and records the outcome in a
 * CategoryReassignIndex. Thresholds live in PruneTreasholtData: one global config plus optional
 * per-category configs found by name. Manual mode applies the thresholds as set, with a global
 * pass over all columns and, when enabled, one pass per category over its own column. Auto mode
 * first searches for levels with autoPrune, scoring each candidate through the validator, then
 * writes the chosen levels into the configs and reruns the manual path on them.
 */
#include "PruneUtil.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

// ---------------------------------------------------------------- configuration

PruneTreasholtData::PruneTreasholtData()
    : relativeLevel(-1.0),
      absoluteLevel(-1.0),
      topLevel(-1),
      tolerance(0.005),
      range(nullptr),
      combine(&MathUtil::combineComputeFunction<MathUtil::max, MathUtil::abs>),
      score(&ValidationData::accuracy) {}

// Only levels above zero are printed, plus the bias once it has been allocated; each later entry
// opens with a newline, so an unset relative level leaves a leading newline.
std::string PruneTreasholtData::toString() {
  std::string out;
  char buffer[128];
  if (relativeLevel > 0) {
    std::snprintf(buffer, sizeof(buffer), "relative level = %lf", relativeLevel);
    out += buffer;
  }
  if (absoluteLevel > 0) {
    std::snprintf(buffer, sizeof(buffer), "\nabsolute level = %lf", absoluteLevel);
    out += buffer;
  }
  if (topLevel > 0) {
    std::snprintf(buffer, sizeof(buffer), "\ntop level = %d", topLevel);
    out += buffer;
  }
  if (biasLevel) {
    std::snprintf(buffer, sizeof(buffer), "\nbias level = %lf", *biasLevel);
    out += buffer;
  }
  return out;
}

// ---------------------------------------------------------------- pruner

PruneUtil::PruneUtil()
    : globalPrune(true), categoryPrune(false), validator(nullptr), defaultType(DEFAULT) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

// Returns a pointer into categoryConfigs, or null for a null or unknown name; unlike getConfig it
// never falls back to globalConfig.
const PruneTreasholtData* PruneUtil::findConfig(const char* category) const {
  if (category == nullptr) return nullptr;
  auto found = categoryConfigs.find(category);
  return found == categoryConfigs.end() ? nullptr : &found->second;
}

// Null or unknown names yield globalConfig itself, so a caller that changes the result edits the
// global settings.
PruneTreasholtData& PruneUtil::getConfig(const char* category) {
  if (category != nullptr) {
    auto found = categoryConfigs.find(category);
    if (found != categoryConfigs.end()) return found->second;
  }
  return globalConfig;
}

void PruneUtil::changeRelativeLevel(PruneTreasholtData& config, double value) {
  config.relativeLevel = value;
}

void PruneUtil::changeBiasLevel(PruneTreasholtData& config, double value) {
  // Writes through the shared pointer, so config copies made once the pointer existed share this
  // double and see the new value; copies made while it was null keep their own null.
  if (config.biasLevel) {
    *config.biasLevel = value;
  } else {
    config.biasLevel = std::make_shared<double>(value);
  }
}

// A named category without its own config is never pruned. Example: best 2.0 with relativeLevel
// 0.3 drops rows scoring under 0.6, and topLevel 5 drops every row ranked after the fifth kept
// one.
bool PruneUtil::needPrune(const char* category, double best, double score, int place) const {
  const PruneTreasholtData* config = &globalConfig;
  if (category != nullptr) {
    config = findConfig(category);
    if (config == nullptr) return false;
  }
  if (config->relativeLevel > 0 && score < best * config->relativeLevel) return true;
  if (config->absoluteLevel > 0 && score < config->absoluteLevel) return true;
  if (config->topLevel > 0 && place > config->topLevel) return true;
  return false;
}

bool PruneUtil::canPrune(const char* category, PruneType type) const {
  // If defaultType is itself DEFAULT the type stays DEFAULT and the answer is false.
  if (type == DEFAULT) type = defaultType;
  if (type == AUTO) return validator != nullptr;
  if (type != MANUAL) return false;
  const PruneTreasholtData* config = findConfig(category);
  if (config == nullptr) config = &globalConfig;
  // MANUAL is possible once any one threshold is positive, read from the category config or else
  // from the global one.
  return config->relativeLevel > 0 || config->absoluteLevel > 0 || config->topLevel > 0;
}

double PruneUtil::getScore(const char* category, const ValidationData& data) const {
  const PruneTreasholtData* config = findConfig(category);
  ValidationMetric metric = globalConfig.score;
  if (config != nullptr && config->score != nullptr) metric = config->score;
  // The category's metric is used when it sets one, else the global metric; it is applied to data
  // as a member-function pointer.
  return (data.*metric)();
}

bool PruneUtil::manualPrune(double* weights, int rows, int columns, const char* category,
                            int column, std::vector<int>& result) const {
  // column -1 scores whole rows; 0..columns-1 scores that single category column.
  if (column < -1 || (column != -1 && column >= columns)) {
    LUMIVEX_LOG(LogError, "category index more that number of categories.");
    return false;
  }
  if (rows > 0 && (weights == nullptr || columns <= 0)) {
    LUMIVEX_LOG(LogError, "Prunner got no weights to prune.");
    return false;
  }
  PruneCombineFunction combine = globalConfig.combine;
  const PruneTreasholtData* own = findConfig(category);
  if (own != nullptr && own->combine != nullptr) combine = own->combine;

  // result starts as the identity; pruned rows become -1 and the survivors are renumbered at the
  // end.
  result.resize(rows > 0 ? static_cast<size_t>(rows) : 0);
  for (int i = 0; i < rows; ++i) result[static_cast<size_t>(i)] = i;

  std::multimap<double, int> ranked;
  // The first row's score replaces this start value unless it is lower still; with rows <= 0 the
  // result is empty and true is returned.
  double best = -99999999.0;
  for (int i = 0; i < rows; ++i) {
    double* row = weights + static_cast<size_t>(i) * columns;
    // Row i starts at weights + i*columns; a global pass combines all columns of the row, a
    // category pass only the one cell.
    const double score = column == -1 ? combine(row, static_cast<unsigned>(columns))
                                      : combine(row + column, 1);
    ranked.emplace(score, i);  // equal scores go after earlier ones
    if (score > best) best = score;
  }
  int place = 1;
  // Walking from the highest score down, place counts only rows kept so far. Example: topLevel 2
  // and scores [0.9, 0.5, 0.7] keep rows 0 and 2 at places 1 and 2 and drop row 1, giving [0,-1,1]
  // after renumbering; among equal scores the later row is ranked first.
  for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) {
    if (needPrune(category, best, it->first, place)) {
      result[static_cast<size_t>(it->second)] = -1;
    } else {
      ++place;
    }
  }
  int next = 0;
  for (int& entry : result) {
    if (entry != -1) entry = next++;
  }
  return true;
}

bool PruneUtil::prune(double* weights, int rows, int columns,
                      const std::map<std::string, int>& categories, CategoryReassignIndex& index,
                      double* score, PruneType type) {
  // Categories are stored before dispatch, so the index has them even when pruning fails.
  index.setCategories(categories);
  if (type == DEFAULT) type = defaultType;
  // score is zeroed up front, and only the automatic path later writes the measured gain into it.
  if (score != nullptr) *score = 0;
  switch (type) {
    case MANUAL:
      return manual(weights, rows, columns, categories, index);
    case AUTO:
      return automatic(weights, rows, columns, categories, index, score);
    case DEFAULT:
      LUMIVEX_LOG(LogError, "Prunner mode is not set. Set defaultType or pass a mode.");
      return false;
    default:
      LUMIVEX_LOG(LogError,
                  "Prunner internal error. This path is not possible logically. Please contact "
                  "developers.");
      return false;
  }
}

bool PruneUtil::manual(double* weights, int rows, int columns,
                       const std::map<std::string, int>& categories,
                       CategoryReassignIndex& index) {
  std::vector<int> reassignment;
  // reassignment is reused across passes; manualPrune resizes and fills it on success, and returns
  // before touching it on failure.
  if (globalPrune && manualPrune(weights, rows, columns, nullptr, -1, reassignment)) {
    index.addReassignIndex(-1, reassignment);
  }
  if (categoryPrune) {
    for (const auto& category : categories) {
      if (manualPrune(weights, rows, columns, category.first.c_str(), category.second,
                      reassignment)) {
        index.addReassignIndex(category.second, reassignment);
      } else {
        LUMIVEX_LOG(LogInfo, "Manual was not success. For category: %s", category.first.c_str());
      }
    }
  }
  // Because the index keeps a row if any added vector keeps it, a row is dropped only when every
  // pass drops it; success means the merged vector is non-empty.
  return !index.empty();
}

bool PruneUtil::automatic(double* weights, int rows, int columns,
                          const std::map<std::string, int>& categories,
                          CategoryReassignIndex& index, double* score) {
  if (validator == nullptr) {
    LUMIVEX_LOG(LogError, "Prunner validator is not set. Auto prune is not possible.");
    return false;
  }
  static const char* const kNotFound = "Prunner configuration not found. Check limitations.";
  bool found = false;
  // The baseline is evaluated on the index as passed in, with no bias.
  const ValidationSet initial = validator->evaluate(index, nullptr);
  ValidationSet initialCopy = initial;
  double best = -1.0;
  const bool withCategories = categoryPrune && !categories.empty();
  bool searchGlobal = true;

  if (categoryPrune) {
    for (const auto& category : categories) {
      if (categoryConfigs.count(category.first) == 0) {
        // Each copy takes the global settings as they are now, sharing the range pointer and any
        // already allocated bias value with globalConfig.
        categoryConfigs[category.first] = globalConfig;
      }
    }
    // With category pruning on, the global search runs only if globalPrune is also set.
    searchGlobal = globalPrune;
  } else if (!globalPrune) {
    LUMIVEX_LOG(LogError, "%s", kNotFound);
    return false;
  }

  bool skipCategories = false;
  if (searchGlobal) {
    // A negative relative level means unset, so only then is it searched, over 0.0001..0.999 with
    // a finest spacing of 0.05.
    if (globalConfig.relativeLevel < 0) {
      LUMIVEX_LOG(LogInfo, "***Auto prune global level***");
      const double r = autoPrune(weights, rows, columns, initialCopy, nullptr, -1,
                                 &PruneUtil::changeRelativeLevel, 0.0001, 0.999, 0.05, best);
      // autoPrune returns -1 when no level qualifies and writes every level it tries into the
      // config, so the chosen level is written back here.
      if (r > 0) {
        changeRelativeLevel(globalConfig, r);
        LUMIVEX_LOG(LogInfo,
                    "\n****************************************\nConfigure global "
                    "[RelativeLevel] = %.4lf\n****************************************",
                    r);
        found = true;
      } else {
        LUMIVEX_LOG(LogInfo, "***Auto prune global level: FAILED ***");
        found = false;
      }
    } else {
      // found is reset when the global level was preset; unless a later search succeeds, the call
      // then fails with the not-found message.
      found = false;
    }
    if (!globalConfig.biasLevel) {
      LUMIVEX_LOG(LogInfo, "***Auto prune bias level***");
      // The bias grid -0.001..1.999 has spacing 2/9 (about 0.222), already below its step of 0.5,
      // so it is scanned once with no refinement, and a level can be accepted only when a range is
      // configured.
      const double r = autoPrune(weights, rows, columns, initialCopy, nullptr, -1,
                                 &PruneUtil::changeBiasLevel, -0.001, 1.999, 0.5, best);
      if (r > 0) {
        changeBiasLevel(globalConfig, r);
        LUMIVEX_LOG(LogInfo,
                    "\n****************************************\nConfigure global [bias] = "
                    "%.4lf\n****************************************",
                    r);
        if (withCategories) {
          found = true;
        } else {
          skipCategories = true;  // straight to applying
          found = true;
        }
      } else {
        LUMIVEX_LOG(LogInfo, "***Auto prune bias level: FAILED ***");
      }
    }
  }

  if (!skipCategories && withCategories) {
    for (const auto& category : categories) {
      const char* name = category.first.c_str();
      LUMIVEX_LOG(LogInfo, "***Auto prune [%s] level***", name);
      const double r = autoPrune(weights, rows, columns, initialCopy, name, category.second,
                                 &PruneUtil::changeRelativeLevel, 0.0001, 0.999, 0.05, best);
      if (r > 0) {
        // getConfig finds the entry seeded above, so only this category's relative level changes.
        changeRelativeLevel(getConfig(name), r);
        LUMIVEX_LOG(LogInfo,
                    "\n****************************************\nConfigure [%s] [RelativeLevel] "
                    "= %.4lf\n****************************************",
                    name, r);
        found = true;
      } else {
        LUMIVEX_LOG(LogWarning,
                    "***Catefory %s was not pruned successfully. Please check config.***", name);
      }
    }
  }

  if (!found) {
    LUMIVEX_LOG(LogError, "%s", kNotFound);
    return false;
  }
  // Applies the chosen levels through the manual path on the same index; the nullptr score leaves
  // the caller's score to be set below.
  if (!prune(weights, rows, columns, categories, index, nullptr, MANUAL)) {
    LUMIVEX_LOG(LogError, "%s", kNotFound);
    return false;
  }
  // The final evaluation applies the global bias, or none if it was never allocated.
  const ValidationSet final = validator->evaluate(index, globalConfig.biasLevel.get());
  const double s0 = getScore(nullptr, initial.forCategory(nullptr));
  const double s1 = getScore(nullptr, final.forCategory(nullptr));
  LUMIVEX_LOG(LogInfo,
              "\n*********************************************\nFinal gloabal config: "
              "\n%s\n*********************************************",
              globalConfig.toString().c_str());
  LUMIVEX_LOG(LogInfo, "Initial score = %.4lf, best found = %.4lf", s0, s1);
  // gain is the change in overall score between the starting index and the pruned one, and it is
  // reported through score even when negative.
  const double gain = s1 - s0;
  if (score != nullptr) *score = gain;
  if (gain > 0.0001) {
    LUMIVEX_LOG(LogInfo,
                "\n*********************************************\n* IMPROVED score for "
                "%.4lf\n*********************************************",
                gain);
  }
  if (globalConfig.range != nullptr) {
    // With a range set, the call succeeds only if the overall score fell by no more than
    // range.value.
    return initial.forCategory(nullptr).sattisfyRange(final.forCategory(nullptr),
                                                      *globalConfig.range, globalConfig.score);
  }
  return true;
}

double PruneUtil::autoPrune(double* weights, int rows, int columns, ValidationSet& initial,
                            const char* category, int column,
                            void (*change)(PruneTreasholtData&, double), double from, double to,
                            double step, double& bestScore) {
  if (validator == nullptr) {
    LUMIVEX_LOG(LogError, "Prunner validator is not set. Auto prune is not possible.");
    return -1;
  }
  // Settings come from globalConfig unless the category has its own entry, whose non-null metric
  // and range and positive tolerance override them.
  PruneTreasholtData* config = &globalConfig;
  ValidationMetric metric = globalConfig.score;
  ValidationRange* range = globalConfig.range;
  double tolerance = globalConfig.tolerance;
  if (category != nullptr) {
    auto found = categoryConfigs.find(category);
    if (found != categoryConfigs.end()) {
      config = &found->second;
      if (config->score != nullptr) metric = config->score;
      if (config->range != nullptr) range = config->range;
      if (config->tolerance > 0) tolerance = config->tolerance;
    }
  }
  bool shortcut = true;
  // Pruning never reads the bias, so a bias search must re-evaluate at every step, and with zero
  // tolerance it accepts no score below the best seen.
  if (change == &PruneUtil::changeBiasLevel) {
    tolerance = 0;
    shortcut = false;
  }
  LUMIVEX_LOG(LogInfo, "Auto prune from %.5lf to %.5lf", from, to);

  // Ten levels with both ends included; e.g. 0.0001..0.999 gives a spacing of about 0.111, above
  // step 0.05, so this pass only records scores and the refinement below chooses among them.
  const double spacing = (to - from) / 9;
  bestScore = -1;
  // baseline starts at the initial score for this category and rises with every better score, so
  // an accepted level must stay within tolerance of the best score seen.
  double baseline = (initial.forCategory(category).*metric)();
  double bestLevel = -1;
  std::map<double, double> scores;
  int count = -1;
  ValidationSet evaluation;

  for (int i = 0; i <= 9; ++i) {
    const double level = static_cast<double>(static_cast<long double>(from) +
                                             i * static_cast<long double>(spacing));
    // The level is written into the live config, where manualPrune reads it, and the last one
    // stays there after the loop.
    change(*config, level);
    std::vector<int> reassignment;
    if (!manualPrune(weights, rows, columns, category, column, reassignment)) continue;
    CategoryReassignIndex candidate;
    candidate.addReassignIndex(column, reassignment);
    const int remaining = candidate.getResultFeatureNum();
    // With the shortcut on, an unchanged count of kept rows reuses the previous evaluation.
    if (remaining != count || !shortcut) {
      evaluation = validator->evaluate(candidate, globalConfig.biasLevel.get());
    }
    const ValidationData data = evaluation.forCategory(category);
    const double s = (data.*metric)();
    scores[level] = s;
    LUMIVEX_LOG(LogInfo, "Local result treashold = %.5lf, value = %.5lf", level, s);
    // Direct acceptance happens only on a fine grid and only with a range, and a later, higher
    // level overwrites an earlier one. Example: baseline 0.90 and tolerance 0.005 accept 0.897 and
    // keep the baseline at 0.90, while a later 0.91 raises it.
    if (spacing <= step && range != nullptr) {
      if (initial.forCategory(nullptr).sattisfyRange(data, *range, metric) &&
          s + tolerance >= baseline) {
        bestLevel = level;
        bestScore = s;
        if (s > baseline) baseline = s;
      }
    }
    count = remaining;
  }

  // Coarse pass: levels are walked in ascending order with a and b the two before c, and each
  // point is either taken as it is or, around a drop or a rise at the end, searched again over a
  // narrower range.
  if (spacing > step && !scores.empty()) {
    double a = 0;
    double b = 0;
    int position = 0;
    for (const auto& entry : scores) {
      const double c = entry.first;
      const double sc = entry.second;
      double level = -1;
      double levelScore = -1;
      bool refine = false;
      double low = 0;
      double high = 0;
      if (position == 0) {
        level = c;
        levelScore = sc;
      } else if (position == 1) {
        // The score fell from the first level to the second, so the range between them is refined.
        if (scores[b] > sc) {
          refine = true, low = b, high = c;
        } else if (c == to) {
          if (sc > scores[b]) refine = true, low = b, high = c;
        } else {
          level = c;
          levelScore = sc;
        }
      } else {
        // At the last level with a rising score, the final interval is refined.
        if (c == to) {
          if (sc > scores[b]) refine = true, low = b, high = c;
        } else if (scores[a] <= scores[b] && scores[b] > sc) {
          refine = true, low = a, high = c;
        } else {
          level = c;
          levelScore = sc;
        }
      }
      if (refine) {
        double refinedScore = -1;
        // The inner call computes its own baseline from initial and returns -1 with a score of -1
        // when nothing qualifies.
        level = autoPrune(weights, rows, columns, initial, category, column, change, low, high,
                          step, refinedScore);
        levelScore = refinedScore;
      }
      // Same tolerance test as on the fine grid, without the range check.
      if (levelScore + tolerance >= baseline) {
        bestScore = levelScore;
        if (levelScore > baseline) baseline = levelScore;
        bestLevel = level;
      }
      a = b;
      b = c;
      ++position;
    }
  }
  // -1 when no level passed, otherwise the last accepted level.
  return bestLevel;
}

}  // namespace Utilities
}  // namespace Lumivex

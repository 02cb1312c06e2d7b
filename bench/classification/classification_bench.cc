// Scores the same linear model and vectors with the project's classifier and
// with the reference linear-model library, and loads a large model with both.
// Each pair of benchmarks is named <case>_Ours and <case>_Reference (with the
// class count as argument); after the runs the program prints the time ratio
// ours / reference of every pair.
//
// Both sides do the same work: the reference's feature lists carry the bias
// feature (as its own predictor adds it), and the setup checks that both give
// the same scores and probabilities. The cases:
//   DecisionValues     raw scores: solveLinear vs predict_values
//   ProbabilityArray   probabilities in an array: normalize + probabilities on
//                      the raw scores vs predict_probability
//   Probabilities      the full call: classify (a map from class name) vs
//                      predict_probability (an array, no names)
//   NamedProbabilities the full job on both sides: classify vs
//                      predict_probability followed by naming the values in
//                      the same kind of map
// The machine may be shared: prefer repetitions in random order, whose ratios
// are taken from the medians, on one pinned core:
//   taskset -c N classification_bench --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <linear.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "LumivexLog.h"
#include "Model.h"
#include "SVMClassifier.h"
#include "SVMFeatureIndex.h"

namespace {

// A model in the common text layout with its category and index files.
struct ModelOnDisk {
  std::string dir;
  std::string model, categories, index;

  ModelOnDisk(int features, int classes, unsigned seed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cls-bench-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) std::abort();
    dir = pattern;
    model = dir + "/model";
    categories = dir + "/categories";
    index = dir + "/index";
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> weight(-1.0, 1.0);
    std::string text = "solver_type L2R_LR\nnr_class " + std::to_string(classes) + "\nlabel";
    for (int c = 0; c < classes; ++c) text += " " + std::to_string(c);
    text += "\nnr_feature " + std::to_string(features) + "\nbias 1\nw\n";
    char number[32];
    // A two-class model of this solver has a single column.
    const int columns = classes == 2 ? 1 : classes;
    for (int r = 0; r <= features; ++r) {
      for (int c = 0; c < columns; ++c) {
        std::snprintf(number, sizeof(number), "%.17g ", weight(rng));
        text += number;
      }
      text += "\n";
    }
    std::ofstream(model) << text;
    std::string names;
    for (int c = 0; c < classes; ++c) names += "class" + std::to_string(c) + "\n";
    std::ofstream(categories) << names;
    // One entry per row; names would collide now and then at this size, so the
    // hashes are made up.
    std::unordered_map<int, int> entries;
    for (int f = 1; f <= features; ++f) entries[f * 7919] = f;
    Lumivex::SVMFeatureIndex(entries, 1).writeToFile(index);
  }
  ~ModelOnDisk() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const int kFeatures = 20000;
const int kVectorFeatures = 40;
const int kVectors = 256;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "classification_bench: %s\n", what);
  std::abort();
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// One model with `classes` classes and the same vectors for both sides.
struct Scoring {
  const int classes;
  ModelOnDisk files;
  Lumivex::SVMClassifier ours;
  struct model* reference = nullptr;
  std::vector<std::shared_ptr<Lumivex::SVMFeatureVector>> vectors;
  std::vector<std::vector<feature_node>> nodes;

  explicit Scoring(int classCount) : classes(classCount), files(kFeatures, classCount, 1) {
    if (!ours.loadModel(files.model, files.categories, files.index)) fail("model not loaded");
    reference = load_model(files.model.c_str());
    if (reference == nullptr) fail("reference model not loaded");
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> feature(1, kFeatures);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    for (int i = 0; i < kVectors; ++i) {
      std::map<int, float> sparse;
      while (static_cast<int>(sparse.size()) < kVectorFeatures) sparse[feature(rng)] = value(rng);
      auto vector = ours.makeFeatureVector();
      std::vector<feature_node> line;
      for (const auto& entry : sparse) {
        vector->insert(entry.first, entry.second);
        line.push_back({entry.first, entry.second});
      }
      // The bias feature, as the reference's predictor appends it (bias 1).
      line.push_back({kFeatures + 1, 1.0});
      line.push_back({-1, 0.0});
      vectors.push_back(vector);
      nodes.push_back(line);
    }
    check();
  }
  ~Scoring() { free_and_destroy_model(&reference); }

  // Both sides must compute the same thing for the times to compare.
  void check() {
    const int columns = classes == 2 ? 1 : classes;
    std::vector<double> values(static_cast<size_t>(classes));
    for (int i = 0; i < kVectors; ++i) {
      const std::vector<double> scores = ours.solveLinear(*vectors[i]);
      predict_values(reference, nodes[i].data(), values.data());
      if (static_cast<int>(scores.size()) != columns) fail("score count differs");
      for (int c = 0; c < columns; ++c) {
        if (!near(scores[c], values[c])) fail("scores differ from the reference");
      }
      const std::map<std::string, double> named = ours.classify(*vectors[i]);
      predict_probability(reference, nodes[i].data(), values.data());
      if (static_cast<int>(named.size()) != classes) fail("class count differs");
      for (int c = 0; c < classes; ++c) {
        // Column c is labelled c and named "class<c>" in both models.
        if (reference->label[c] != c) fail("unexpected reference label");
        if (!near(named.at("class" + std::to_string(c)), values[c])) {
          fail("probabilities differ from the reference");
        }
      }
    }
  }
};

Scoring& scoring(int classes) {
  static std::map<int, std::unique_ptr<Scoring>> models;
  std::unique_ptr<Scoring>& s = models[classes];
  if (!s) s.reset(new Scoring(classes));
  return *s;
}

void BM_DecisionValues_Ours(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    std::vector<double> scores = s.ours.solveLinear(*s.vectors[i++ % kVectors]);
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecisionValues_Reference(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  std::vector<double> values(static_cast<size_t>(s.classes));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(predict_values(s.reference, s.nodes[i++ % kVectors].data(),
                                            values.data()));
  }
  state.SetItemsProcessed(state.iterations());
}

// Probabilities in an array, without names, on both sides.
void BM_ProbabilityArray_Ours(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    std::vector<double> values = s.ours.solveLinear(*s.vectors[i++ % kVectors]);
    Lumivex::SVMClassifier::probabilities(s.ours.normalize(values));
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ProbabilityArray_Reference(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  std::vector<double> probabilities(static_cast<size_t>(s.classes));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(predict_probability(s.reference, s.nodes[i++ % kVectors].data(),
                                                 probabilities.data()));
  }
  state.SetItemsProcessed(state.iterations());
}

// Probabilities by class: ours names them in a map, the reference fills an array.
void BM_Probabilities_Ours(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    std::map<std::string, double> classes = s.ours.classify(*s.vectors[i++ % kVectors]);
    benchmark::DoNotOptimize(classes.size());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Probabilities_Reference(benchmark::State& state) {
  BM_ProbabilityArray_Reference(state);
}

// The same map on both sides: the reference's array named by its labels.
void BM_NamedProbabilities_Ours(benchmark::State& state) { BM_Probabilities_Ours(state); }

void BM_NamedProbabilities_Reference(benchmark::State& state) {
  Scoring& s = scoring(static_cast<int>(state.range(0)));
  const std::vector<std::string>& names = s.ours.getModel()->getClassNames();
  std::vector<double> probabilities(static_cast<size_t>(s.classes));
  size_t i = 0;
  for (auto _ : state) {
    predict_probability(s.reference, s.nodes[i++ % kVectors].data(), probabilities.data());
    std::map<std::string, double> classes;
    for (int c = 0; c < s.classes; ++c) {
      classes.emplace_hint(classes.end(), names[static_cast<size_t>(s.reference->label[c])],
                           probabilities[static_cast<size_t>(c)]);
    }
    benchmark::DoNotOptimize(classes.size());
  }
  state.SetItemsProcessed(state.iterations());
}

// A large model: 200000 features, 5 classes (a million weights).
ModelOnDisk& largeModel() {
  static ModelOnDisk files(200000, 5, 3);
  return files;
}

void BM_LoadLargeModel_Ours(benchmark::State& state) {
  ModelOnDisk& files = largeModel();
  for (auto _ : state) {
    Lumivex::Model model;
    if (!model.load(files.model, files.categories, files.index)) std::abort();
    benchmark::DoNotOptimize(model.getWeightsArray());
  }
}

void BM_LoadLargeModel_Reference(benchmark::State& state) {
  ModelOnDisk& files = largeModel();
  for (auto _ : state) {
    struct model* loaded = load_model(files.model.c_str());
    if (loaded == nullptr) std::abort();
    benchmark::DoNotOptimize(loaded->w);
    free_and_destroy_model(&loaded);
  }
}

// Prints the run lines as the console does, then ours / reference per pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or the median of repetitions when only aggregates are shown.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const size_t cut = name.rfind('_');
      if (cut == std::string::npos) continue;
      std::string pair = name.substr(0, cut);
      if (!run.run_name.args.empty()) pair += "/" + run.run_name.args;
      times[pair][name.substr(cut + 1)] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& pair : times) {
      auto ours = pair.second.find("Ours");
      auto reference = pair.second.find("Reference");
      if (ours == pair.second.end() || reference == pair.second.end()) continue;
      std::printf("%-28s ours / reference = %.3f (CPU time)\n", pair.first.c_str(),
                  ours->second / reference->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times;
};

}  // namespace

// Class counts: two classes (one column), a few, and more than the unrolled
// column counts.
#define CLASS_COUNTS ArgName("classes")->Arg(2)->Arg(8)->Arg(24)
BENCHMARK(BM_DecisionValues_Ours)->CLASS_COUNTS;
BENCHMARK(BM_DecisionValues_Reference)->CLASS_COUNTS;
BENCHMARK(BM_ProbabilityArray_Ours)->CLASS_COUNTS;
BENCHMARK(BM_ProbabilityArray_Reference)->CLASS_COUNTS;
BENCHMARK(BM_Probabilities_Ours)->CLASS_COUNTS;
BENCHMARK(BM_Probabilities_Reference)->CLASS_COUNTS;
BENCHMARK(BM_NamedProbabilities_Ours)->CLASS_COUNTS;
BENCHMARK(BM_NamedProbabilities_Reference)->CLASS_COUNTS;
BENCHMARK(BM_LoadLargeModel_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeModel_Reference)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Lumivex::setLogLevel(Lumivex::LogError);
  set_print_string_function([](const char*) {});  // the reference library's progress lines
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

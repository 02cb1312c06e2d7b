// Scores the same linear model and vectors with the project's classifier and
// with the reference linear-model library, and loads a large model with both.
// Each pair of benchmarks is named <case>/ours and <case>/reference; after the
// runs the program prints the time ratio ours / reference of every pair.
//   build/bench/classification/classification_bench
#include <benchmark/benchmark.h>
#include <linear.h>
#include <unistd.h>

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
    for (int r = 0; r <= features; ++r) {
      for (int c = 0; c < classes; ++c) {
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
const int kClasses = 8;
const int kVectorFeatures = 40;
const int kVectors = 256;

struct Scoring {
  ModelOnDisk files{kFeatures, kClasses, 1};
  Lumivex::SVMClassifier ours;
  struct model* reference = nullptr;
  std::vector<std::shared_ptr<Lumivex::SVMFeatureVector>> vectors;
  std::vector<std::vector<feature_node>> nodes;

  Scoring() {
    if (!ours.loadModel(files.model, files.categories, files.index)) std::abort();
    reference = load_model(files.model.c_str());
    if (reference == nullptr) std::abort();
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
      line.push_back({-1, 0.0});
      vectors.push_back(vector);
      nodes.push_back(line);
    }
  }
  ~Scoring() { free_and_destroy_model(&reference); }
};

Scoring& scoring() {
  static Scoring s;
  return s;
}

void BM_DecisionValues_Ours(benchmark::State& state) {
  Scoring& s = scoring();
  size_t i = 0;
  for (auto _ : state) {
    std::vector<double> scores = s.ours.solveLinear(*s.vectors[i++ % kVectors]);
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecisionValues_Reference(benchmark::State& state) {
  Scoring& s = scoring();
  std::vector<double> values(kClasses);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(predict_values(s.reference, s.nodes[i++ % kVectors].data(),
                                            values.data()));
  }
  state.SetItemsProcessed(state.iterations());
}

// Probabilities by class: ours names them, the reference fills an array.
void BM_Probabilities_Ours(benchmark::State& state) {
  Scoring& s = scoring();
  size_t i = 0;
  for (auto _ : state) {
    std::map<std::string, double> classes = s.ours.classify(*s.vectors[i++ % kVectors]);
    benchmark::DoNotOptimize(classes.size());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Probabilities_Reference(benchmark::State& state) {
  Scoring& s = scoring();
  std::vector<double> probabilities(kClasses);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(predict_probability(s.reference, s.nodes[i++ % kVectors].data(),
                                                 probabilities.data()));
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
      times[name.substr(0, cut)][name.substr(cut + 1)] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& pair : times) {
      auto ours = pair.second.find("Ours");
      auto reference = pair.second.find("Reference");
      if (ours == pair.second.end() || reference == pair.second.end()) continue;
      std::printf("%-24s ours / reference = %.3f (CPU time)\n", pair.first.c_str(),
                  ours->second / reference->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times;
};

}  // namespace

BENCHMARK(BM_DecisionValues_Ours);
BENCHMARK(BM_DecisionValues_Reference);
BENCHMARK(BM_Probabilities_Ours);
BENCHMARK(BM_Probabilities_Reference);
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

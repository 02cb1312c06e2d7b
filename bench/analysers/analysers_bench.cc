// Emotion and intention analysis per short message on the sample models
// (goal: under 50 µs a message), beside the reference linear-model library's
// probability estimate on the same, already extracted features: the ratio
// shows what tokenizing and feature extraction add to scoring.
#include <linear.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Lumivex/EnglishIntentionDetector.h"
#include "Lumivex/EuropeanEmotionAnalyzer.h"
#include "word_tokenizer.h"

namespace {

// Directory of the sample models, from the NEROVA_SAMPLE_MODELS macro; each file path below
// appends a file name to it.
const std::string kModels = NEROVA_SAMPLE_MODELS;

// Built on first use as a function-local static and shared by all three benchmarks. Each benchmark
// steps through it with a counter modulo its size, so with eight messages the ninth iteration
// (counter 8) takes the first message again.
const std::vector<std::string>& messages() {
  static const std::vector<std::string> kMessages = {
      "Hello, how are you?",      "Thanks a lot for the flowers!", "Are you free tonight?",
      "Sorry I am late, traffic", "I HATE waiting like this!!",    "I'm so happy today :)",
      "The meeting is at 3 pm",   "I miss you so much :("};
  return kMessages;
}

// Returns the text's annotation after the sample word tokenizer has processed it; the reference
// benchmark extracts features from it before timing starts.
Lumivex::Annotation tokenized(const std::string& text) {
  Lumivex::Annotation annotation(text);
  classifier_samples::WordTokenizer().process(annotation);
  return annotation;
}

// The six paths share one stem and differ only in suffix; whether they loaded is learned from
// init, which the caller checks before timing.
std::shared_ptr<Lumivex::EuropeanEmotionAnalyzer> emotionAnalyser() {
  return std::make_shared<Lumivex::EuropeanEmotionAnalyzer>(
      kModels + "/emotion.model", kModels + "/emotion.index", kModels + "/emotion.category",
      kModels + "/emotion.dictionary", kModels + "/emotion.stopwords",
      kModels + "/emotion.regexes");
}

void BM_EmotionAnalysis(benchmark::State& state) {
  auto analyser = emotionAnalyser();
  if (!analyser->init()) state.SkipWithError("sample emotion model not loaded");
  size_t i = 0;
  for (auto _ : state) {
    // A fresh annotation for each iteration, so every pass starts from the raw text and its
    // construction counts in the time. No tokenizer runs here, unlike in the intention benchmark.
    Lumivex::Annotation annotation(messages()[i++ % messages().size()]);
    analyser->process(annotation);
    benchmark::DoNotOptimize(annotation);
  }
}
BENCHMARK(BM_EmotionAnalysis);

void BM_IntentionAnalysis(benchmark::State& state) {
  const std::vector<std::string> names(std::begin(classifier_samples::kSampleIntentions),
                                       std::end(classifier_samples::kSampleIntentions));
  Lumivex::EnglishIntentionDetector detector(kModels, names, 2);
  if (!detector.init()) state.SkipWithError("sample intention models not loaded");
  classifier_samples::WordTokenizer tokenizer;
  size_t i = 0;
  for (auto _ : state) {
    Lumivex::Annotation annotation(messages()[i++ % messages().size()]);
    // Tokenizing is inside the timed loop, so this time covers tokens and detection together.
    tokenizer.process(annotation);
    detector.process(annotation);
    benchmark::DoNotOptimize(annotation);
  }
}
BENCHMARK(BM_IntentionAnalysis);

// The reference: liblinear's predict_probability with the emotion model on the
// features our extractor produced, extracted once before timing.
void BM_ReferenceEmotionScoring(benchmark::State& state) {
  const std::string path = kModels + "/emotion.model";
  model* reference = load_model(path.c_str());
  if (reference == nullptr) {
    state.SkipWithError("reference could not load the sample emotion model");
    return;
  }
  Lumivex::EuropeanEmotionFeatureExtractor extractor(kModels + "/emotion.dictionary",
                                                     kModels + "/emotion.stopwords",
                                                     kModels + "/emotion.regexes");
  extractor.init();
  auto index = std::make_shared<Lumivex::SVMFeatureIndex>(kModels + "/emotion.index");
  // One row per message, all built before the timed loop so that only predict_probability is
  // measured.
  std::vector<std::vector<feature_node>> nodes;
  for (const std::string& m : messages()) {
    Lumivex::SVMFeatureVector vector(index);
    extractor.extract(tokenized(m), vector);
    std::vector<feature_node> row;
    for (const auto& f : vector.getFeatureMap()) row.push_back({f.first, f.second});
    // Sorted by ascending index, the order the reference library reads feature lists in.
    std::sort(row.begin(), row.end(),
              [](const feature_node& a, const feature_node& b) { return a.index < b.index; });
    // Index -1 marks the end of a feature list for the reference library.
    row.push_back({-1, 0});
    nodes.push_back(row);
  }
  // One slot per class; predict_probability fills it and returns the predicted label, which
  // DoNotOptimize keeps alive.
  std::vector<double> probabilities(static_cast<size_t>(get_nr_class(reference)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        predict_probability(reference, nodes[i++ % nodes.size()].data(), probabilities.data()));
  }
  free_and_destroy_model(&reference);
}
BENCHMARK(BM_ReferenceEmotionScoring);

}  // namespace

BENCHMARK_MAIN();

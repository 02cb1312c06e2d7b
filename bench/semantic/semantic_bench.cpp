// Recognition speed of the reply engine's pipeline with semantic extraction, over the synthetic
// rule set of the test fixtures (SyntheticRecognizer.h). The "messages/s" counter is per core
// (CPU time). The field has no reference implementation to run beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SyntheticRecognizer.h"
#include "Token/DetachedToken.h"

namespace se = qzu::vrmal::oxa::SemanticExtraction;
using krestal_fixtures::adversarial_text;
using krestal_fixtures::build_synthetic_recognizer;
using krestal_fixtures::synthetic_message;
typedef krestal_fixtures::SyntheticRecognizer BenchRecognizer;

namespace {

void recognize_and_free(BenchRecognizer* recognizer, const std::string& text,
                        benchmark::State& state) {
  std::vector<se::Result> results = recognizer->recognize(text, "");
  benchmark::DoNotOptimize(results.data());
  state.counters["results"] = static_cast<double>(results.size());
  for (auto& result : results) delete result.token;
}

void BM_RecognizeMessage(benchmark::State& state) {
  auto recognizer = build_synthetic_recognizer();
  std::vector<std::string> messages;
  for (unsigned i = 0; i < 16; ++i) messages.push_back(synthetic_message(static_cast<size_t>(state.range(0)), i));
  size_t i = 0;
  for (auto _ : state) recognize_and_free(recognizer.get(), messages[i++ % messages.size()], state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["messages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecognizeMessage)->Arg(20)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

// Adversarial: a long text in which every word is a rule word, in rule order, with emoticons and
// times glued to the words, so every module and every automaton finds work everywhere.
void BM_RecognizeAdversarialLongText(benchmark::State& state) {
  auto recognizer = build_synthetic_recognizer();
  const std::string text = adversarial_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) recognize_and_free(recognizer.get(), text, state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RecognizeAdversarialLongText)->Arg(16 << 10)->Unit(benchmark::kMillisecond);

// Text that is not valid UTF-8 skips the regular expressions instead of feeding them bad bytes.
void BM_RecognizeInvalidUtf8(benchmark::State& state) {
  auto recognizer = build_synthetic_recognizer();
  std::string text = synthetic_message(500, 7);
  text[250] = '\xff';
  for (auto _ : state) recognize_and_free(recognizer.get(), text, state);
}
BENCHMARK(BM_RecognizeInvalidUtf8)->Unit(benchmark::kMicrosecond);

void BM_BuildRecognizer(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(build_synthetic_recognizer().get());
}
BENCHMARK(BM_BuildRecognizer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

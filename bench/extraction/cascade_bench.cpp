// Measures the transducer cascade over a synthetic rule set of three automata (hundreds of
// states) on messages of 20 to 500 bytes: time per message, tokens in each layer and the number
// of final tokens.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AutomatonsCascade/TokenSource.h"
#include "AutomatonsCascade/TransducerCascadeRunner.h"
#include "AutomatonsCascade/TransducersCascadeModuleAdapter.h"
#include "Modules/GapFiller.h"
#include "Modules/TokensFilter.h"
#include "NLPPipeline/NLPPipeline.h"
#include "NLPPipeline/Tokenizer.h"
#include "RulesFileBuilder.h"

namespace {

using namespace qzu::vrmal::oxa;

// The same attribute count is given to the rules builder, each rule token and each TokenFactory;
// they have to agree.
const int kAttributes = 3;
// Put in a step position to match any value; the third automaton uses it as the token id.
const int kAny = -1;
const int kClasses = 24;        // word classes, symbols 1000 + class at position "cls"
const int kFirstLevelRules = 90;
const int kSecondLevelRules = 40;

// Hashes the word's bytes (xor each byte in, then multiply) and folds the result into 24 classes,
// giving symbols 1000 to 1023. The same word gets the same class on every run, so the rules'
// random classes can match repeated words.
int word_class(const std::string& word) {
  uint32_t h = 2166136261u;
  for (unsigned char c : word) h = (h ^ c) * 16777619u;
  return 1000 + static_cast<int>(h % kClasses);
}

// Gives every word token its class, as a plain-pattern augmenter would.
class WordClasses : public NLPModule {
 public:
  // Only word tokens get a class. The word is cut from the document text by the token's begin and
  // end offsets.
  void run(TokenFactory*, TokenDoc_ptr doc) const override {
    for (Token* t : doc->tokens) {
      if (t->id_symbol() != TokenFactory::word_token) continue;
      t->add_feature_value(FeatureSet::CLS,
                           word_class(doc->text.substr(t->begin, t->end - t->begin)));
    }
  }
};

// One step as {token id, class, any}.
std::vector<int> token_step(int id, int cls) { return {id, cls, kAny}; }

// Three levels: word-class sequences (one to three words with separators between), pairs of
// first-level results, and wildcard-led rules over second-level results.
struct SyntheticRules {
  // The fixed seed makes every run build the same rules, so timings are comparable between runs.
  SyntheticRules() {
    std::mt19937 random(7);
    krestal_fixtures::RulesFileBuilder builder(kAttributes);
    krestal_fixtures::AutomatonBuilder first = builder.add_automaton();
    for (int r = 0; r < kFirstLevelRules; ++r) {
      std::vector<std::vector<int>> steps;
      const int words = 1 + static_cast<int>(random() % 3);
      for (int w = 0; w < words; ++w) {
        // A separator step sits between words, so a three-word rule has five steps.
        if (w > 0) steps.push_back(token_step(TokenFactory::separator_token, kAny));
        steps.push_back(token_step(TokenFactory::word_token, 1000 + static_cast<int>(random() % kClasses)));
      }
      // Outputs are named L1_0 to L1_9 with ids 2000 to 2029; for example r = 37 gives "L1_7" with
      // id 2007.
      first.exit_token(first.token_path(0, steps),
                       krestal_fixtures::rule_token("L1_" + std::to_string(r % 10), 2000 + r % 30, kAttributes));
    }
    krestal_fixtures::AutomatonBuilder second = builder.add_automaton();
    for (int r = 0; r < kSecondLevelRules; ++r) {
      // Drawn from the same 2000 to 2029 range that the first level emits, so that second-level
      // rules can fire on its results.
      const int a = 2000 + static_cast<int>(random() % 30);
      const int b = 2000 + static_cast<int>(random() % 30);
      second.exit_token(second.token_path(0, {token_step(a, kAny),
                                              token_step(TokenFactory::separator_token, kAny),
                                              token_step(b, kAny)}),
                        krestal_fixtures::rule_token("L2_" + std::to_string(r % 5), 3000 + r, kAttributes));
    }
    krestal_fixtures::AutomatonBuilder third = builder.add_automaton();
    // Ids 3000 + r meet only the second-level outputs 3000 to 3009; those from rules 10 to 39 (ids
    // 3010 to 3039) match no third-level rule.
    for (int r = 0; r < 10; ++r) {
      third.exit_token(third.token_path(0, {token_step(kAny, kAny),
                                            token_step(TokenFactory::separator_token, kAny),
                                            token_step(3000 + r, kAny)}),
                       krestal_fixtures::rule_token("L3", 4000 + r, kAttributes));
    }
    // The builder writes the rules under dir and loads them back. The state count is summed over
    // all automata and reported as a counter.
    automata = builder.load(dir)->get_transducers();
    for (const auto& a : *automata) states += a->states.size();
  }

  // Declared before automata, so the directory exists when the constructor body loads from it, and
  // it lasts as long as the static instance.
  krestal_fixtures::TempDir dir;
  Automatons_ptr automata;
  size_t states = 0;
};

// Built once, on first call, outside any timed loop; both benchmarks share these automata.
const SyntheticRules& rules() {
  static const SyntheticRules instance;
  return instance;
}

// A message of about length bytes of words from a small vocabulary.
std::string message(size_t length, unsigned seed) {
  static const char* const words[] = {"see",  "you",   "at",   "the",    "station", "tomorrow",
                                      "call", "me",    "when", "ready",  "lunch",   "meeting",
                                      "ok",   "thanks", "sure", "friday", "noon",    "bring",
                                      "the",  "docs",  "later", "home",  "soon",    "great"};
  std::mt19937 random(seed);
  std::string text;
  // Words joined by a space, or by ", " one time in seven, until the text reaches the length. The
  // resize then cuts it to exactly that many bytes, so the last word may be cut.
  while (text.size() < length) {
    if (!text.empty()) text += random() % 7 == 0 ? ", " : " ";
    text += words[random() % (sizeof(words) / sizeof(words[0]))];
  }
  text.resize(length);
  return text;
}

// Tokenizer, word classes and gap filler, then each automaton by hand so that the layer sizes can
// be counted, then the final filter.
void BM_CascadeLayers(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const std::string text = message(length, 11);
  const Automatons_ptr& automata = rules().automata;
  // One slot per automaton plus a final one for the tokens left after the last automaton.
  std::vector<double> layer_tokens(automata->size() + 1, 0.0);
  double final_tokens = 0;
  for (auto _ : state) {
    TokenFactory factory(kAttributes);
    TokenDoc_ptr doc = std::make_shared<TokenDoc>(text);
    Tokenizer().run(&factory, doc);
    WordClasses().run(&factory, doc);
    GapFiller().run(&factory, doc);
    TokenSource source(&factory);
    source.initial_tokens(&factory, doc);
    TransducerCascadeRunner runner(&source, &factory);
    for (size_t layer = 0; layer < automata->size(); ++layer) {
      // Each count is the size of the layer that is about to enter the automaton.
      source.next_layer();
      layer_tokens[layer] += static_cast<double>(source.get_tokens().size());
      runner.transduce((*automata)[layer]);
    }
    layer_tokens.back() += static_cast<double>(source.get_tokens().size());
    // The filter works on the document, so the cascade's last layer is copied back into it.
    doc->tokens = source.get_tokens();
    TokensFilter().run(&factory, doc);
    final_tokens += static_cast<double>(doc->tokens.size());
    benchmark::DoNotOptimize(doc->tokens.data());
  }
  for (size_t layer = 0; layer < layer_tokens.size(); ++layer) {
    // The slots are named layer0, layer1, …, and after_last for the final one.
    const std::string name = layer + 1 < layer_tokens.size() ? "layer" + std::to_string(layer)
                                                             : "after_last";
    // kAvgIterations divides each sum by the iteration count, giving tokens per message.
    state.counters[name] = benchmark::Counter(layer_tokens[layer], benchmark::Counter::kAvgIterations);
  }
  state.counters["final"] = benchmark::Counter(final_tokens, benchmark::Counter::kAvgIterations);
  state.counters["states"] = static_cast<double>(rules().states);
  // Throughput in bytes uses the exact message length, since message() resizes to it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
  state.SetLabel("per message");
}
BENCHMARK(BM_CascadeLayers)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Arg(500);

// The same work through a pipeline with the cascade module, as the recognizer runs it.
void BM_CascadePipeline(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  // The pipeline is assembled once, outside timing; the module order matches the steps of
  // BM_CascadeLayers.
  NLPPipeline pipeline;
  pipeline.addModule(std::make_shared<Tokenizer>());
  pipeline.addModule(std::make_shared<WordClasses>());
  pipeline.addModule(std::make_shared<GapFiller>());
  pipeline.addModule(std::make_shared<TransducersCascadeModuleAdapter>(rules().automata));
  pipeline.addModule(std::make_shared<TokensFilter>());
  std::vector<std::string> texts;
  // Sixteen messages from seeds 0 to 15 are cycled through, whereas BM_CascadeLayers repeats one
  // text.
  for (unsigned seed = 0; seed < 16; ++seed) texts.push_back(message(length, seed));
  size_t i = 0;
  for (auto _ : state) {
    // A new factory per message, so no tokens carry over from earlier iterations.
    TokenFactory factory(kAttributes);
    TokenDoc_ptr doc = std::make_shared<TokenDoc>(texts[i++ % texts.size()]);
    pipeline.run(&factory, doc);
    benchmark::DoNotOptimize(doc->tokens.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_CascadePipeline)->Arg(20)->Arg(100)->Arg(500);

}  // namespace

BENCHMARK_MAIN();

// Recognition speed of the reply engine's pipeline with semantic extraction.
//
// The synthetic rules: 300 plain patterns (made-up words), 30 regular expressions, and 20
// automata of 5 rules each: every automaton joins two plain words around a separator, and every
// fifth one also builds on the tokens of the automaton before it. Every rule has a program that
// reads its children.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RecognizerBuilder/RecognizerBuilder.h"
#include "RulesFileBuilder.h"
#include "TempDir.h"
#include "Token/DetachedToken.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::token_template;

namespace {

struct In {};
struct Out {};
typedef oxa::Recognizer<In, Out> BenchRecognizer;

const int kPlainWords = 300;
const int kRegexps = 30;
const int kAutomata = 20;
const int kRulesPerAutomaton = 5;
const int kPlainBase = 1000, kRegexpBase = 2000, kRuleBase = 5000;

std::string word(int i) {
  std::string w = "w";
  do {
    w += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i > 0);
  return w + "o";
}

machines::Token emits(const std::string& type, int id) { return token_template(type, {{id}, {-1}}); }

RulesFileBuilder synthetic_rules() {
  RulesFileBuilder rules(2);
  for (int i = 0; i < kPlainWords; ++i) rules.plaintext_pattern(word(i), {emits("", kPlainBase + i)});
  const char* shapes[] = {"\\d{1,2}:\\d\\d", "\\d+(?:st|nd|rd|th)", "[a-z]+@[a-z]+\\.com",
                          "(?:mon|tues|wednes|thurs|fri|satur|sun)day", "\\$\\d+(?:\\.\\d\\d)?"};
  for (int i = 0; i < kRegexps; ++i) {
    std::string pattern = i < 5 ? shapes[i] : "\\bw" + std::string(1, static_cast<char>('a' + i % 26)) + "[a-z]*o\\b";
    rules.regexp_pattern(pattern, {emits("", kRegexpBase + i)});
  }
  for (int k = 0; k < kAutomata; ++k) {
    auto automaton = rules.add_automaton();
    for (int j = 0; j < kRulesPerAutomaton; ++j) {
      const int id = kRuleBase + k * 10 + j;
      const int a = kPlainBase + (k * kRulesPerAutomaton + j) % kPlainWords;
      const int b = kPlainBase + (k * kRulesPerAutomaton + j + 1) % kPlainWords;
      int state = automaton.token_path(0, {{a, -1}, {-20, -1}, {b, -1}});
      automaton.exit_token(state, emits("PAIR", id));
      rules.extractor(id, "t", {{{"text"}, {"0", "RV", "raw", "RF", "2", "RV", "raw", "RF", "&"}}});
      if (k > 0 && k % 5 == 0) {
        const int lifted = kRuleBase + k * 10 + 5 + j;
        int up = automaton.token_path(0, {{kRuleBase + (k - 1) * 10 + j, -1}});
        automaton.exit_token(up, emits("LIFTED", lifted));
        rules.extractor(lifted, "t", {{{"inner"}, {"0", "RV"}}});
      }
    }
  }
  return rules;
}

std::shared_ptr<BenchRecognizer> build_recognizer() {
  static krestal_fixtures::TempDir dir;
  oxa::RecognizerBuilder builder(synthetic_rules().load(dir));
  builder.add_tokenizer();
  builder.add_emoticon_annotator();
  builder.add_cascades();
  builder.add_semantic_extractors();
  return builder.build<In, Out>();
}

// A message of about `bytes` bytes: made-up words (half of them rule words, in rule order so
// pairs occur), times, ordinals, emoticons and plain filler words.
std::string message(size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  const char* extras[] = {"10:30", "3rd", "friday", ":)", "<3", "meet", "me", "at", "$20.50"};
  std::string text;
  int next_rule_word = static_cast<int>(rng() % kPlainWords);
  while (text.size() < bytes) {
    if (!text.empty()) text += ' ';
    if (rng() % 2 == 0) {
      text += word(next_rule_word);
      next_rule_word = (next_rule_word + 1) % kPlainWords;
    } else {
      text += extras[rng() % (sizeof extras / sizeof extras[0])];
    }
  }
  return text;
}

void recognize_and_free(BenchRecognizer* recognizer, const std::string& text,
                        benchmark::State& state) {
  std::vector<se::Result> results = recognizer->recognize(text, "");
  benchmark::DoNotOptimize(results.data());
  state.counters["results"] = static_cast<double>(results.size());
  for (auto& result : results) delete result.token;
}

void BM_RecognizeMessage(benchmark::State& state) {
  auto recognizer = build_recognizer();
  std::vector<std::string> messages;
  for (unsigned i = 0; i < 16; ++i) messages.push_back(message(static_cast<size_t>(state.range(0)), i));
  size_t i = 0;
  for (auto _ : state) recognize_and_free(recognizer.get(), messages[i++ % messages.size()], state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RecognizeMessage)->Arg(20)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

// Adversarial: a long text in which every word is a rule word, in rule order, with emoticons and
// times glued to the words, so every module and every automaton finds work everywhere.
void BM_RecognizeAdversarialLongText(benchmark::State& state) {
  auto recognizer = build_recognizer();
  std::string text;
  for (int i = 0; text.size() < static_cast<size_t>(state.range(0)); ++i) {
    text += word(i % kPlainWords) + (i % 7 == 0 ? ":)" : "") + (i % 11 == 0 ? " 10:30" : "") + " ";
  }
  for (auto _ : state) recognize_and_free(recognizer.get(), text, state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RecognizeAdversarialLongText)->Arg(16 << 10)->Unit(benchmark::kMillisecond);

// Text that is not valid UTF-8 skips the regular expressions instead of feeding them bad bytes.
void BM_RecognizeInvalidUtf8(benchmark::State& state) {
  auto recognizer = build_recognizer();
  std::string text = message(500, 7);
  text[250] = '\xff';
  for (auto _ : state) recognize_and_free(recognizer.get(), text, state);
}
BENCHMARK(BM_RecognizeInvalidUtf8)->Unit(benchmark::kMicrosecond);

void BM_BuildRecognizer(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(build_recognizer().get());
}
BENCHMARK(BM_BuildRecognizer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Measures the dictionary tries' search throughput and the scrambler's speed; beside the
// unscrambling, memcpy of the same bytes into a new array (the bound for any byte transform).
//   build/bench/utilities/utilities_bench --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DoubleArrayTrie.h"
#include "Encryptor.h"
#include "Trie.h"
#include "ratio_main.h"

namespace {

// Each seed gives a repeatable word list: mt19937 draws a length of 2 to 9 and then that many
// letters from 'a' to 'z', so seed 1 builds the same dictionary on every run. Repeated words are
// possible.
std::vector<std::string> randomWords(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(2, 9);
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) {
    std::string word;
    for (int n = length(rng); n > 0; --n) word.push_back(static_cast<char>(letter(rng)));
    words.push_back(word);
  }
  return words;
}

// A text of dictionary words and other words, separated by blanks.
std::string sampleText(const std::vector<std::string>& words, size_t bytes) {
  // These are drawn with seed 99 rather than the dictionary's seed 1. The loop alternates: even i
  // takes `words[i % words.size()]` and odd i takes an `others` word. It stops at the first size
  // of `bytes` or more, so the text can run up to one word and blank past the limit. `words` must
  // not be empty, since the modulo divides by its size.
  const std::vector<std::string> others = randomWords(1000, 99);
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) {
    text += (i % 2 == 0 ? words[i % words.size()] : others[i % others.size()]) + " ";
  }
  return text;
}

// Searches at every byte position of `text`, as the reply engine's rewriting
// does, with space skipping and the start check on.
template <typename TrieType>
void searchEveryPosition(benchmark::State& state, const TrieType& trie, const std::string& text) {
  // The match count is summed over all iterations and handed to DoNotOptimize, so the search calls
  // keep an observable result.
  int matches = 0;
  for (auto _ : state) {
    for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
      // Results and length are made fresh at each position, so no search sees the previous one's
      // output.
      typename TrieType::Results results;
      int length = 0;
      if (trie.search(text, pos, results, length, true, false)) ++matches;
    }
  }
  benchmark::DoNotOptimize(matches);
  // Throughput is iterations times the text size, which is a little over 64 KiB per pass.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_DoubleArrayTrieSearch(benchmark::State& state) {
  // range(0) is the dictionary size, 1000 or 50000.
  const std::vector<std::string> words = randomWords(static_cast<size_t>(state.range(0)), 1);
  Lumivex::DoubleArrayTrie trie;
  // Every third word (i = 0, 3, 6, ...) is inserted wrapped in slashes, for example "/abc/", and
  // the rest are inserted plain. All of them carry the value "v".
  for (size_t i = 0; i < words.size(); ++i) trie.insert(i % 3 == 0 ? "/" + words[i] + "/" : words[i], "v");
  // build() runs once, after every insert and before any search.
  trie.build();
  // The text is built from the same `words`, so half of its words are dictionary entries.
  searchEveryPosition(state, trie, sampleText(words, 64 * 1024));
}
BENCHMARK(BM_DoubleArrayTrieSearch)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PointerTrieSearch(benchmark::State& state) {
  const std::vector<std::string> words = randomWords(static_cast<size_t>(state.range(0)), 1);
  Lumivex::Trie trie;
  for (const std::string& word : words) trie.insert(word, "v");
  searchEveryPosition(state, trie, sampleText(words, 64 * 1024));
}
BENCHMARK(BM_PointerTrieSearch)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DoubleArrayTrieBuild(benchmark::State& state) {
  const std::vector<std::string> words = randomWords(static_cast<size_t>(state.range(0)), 1);
  // Only construction, the inserts and build() are timed; the word list is generated outside the
  // loop.
  for (auto _ : state) {
    Lumivex::DoubleArrayTrie trie;
    for (const std::string& word : words) trie.insert(word, "v");
    trie.build();
  }
}
BENCHMARK(BM_DoubleArrayTrieBuild)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_UnscrambleOurs(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::string data(size, '\0');
  // Each byte is i*31 mod 255, so the values lie in 0..254; for example i = 9 gives 279 % 255 =
  // 24.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 31 % 255);
  const Lumivex::Utilities::Encryptor encryptor;
  for (auto _ : state) {
    // The result is held in a unique_ptr<char[]>, so each iteration frees it with delete[], as the
    // reference does with its copy.
    std::unique_ptr<char[]> plain(encryptor.decrypt(data.data(), static_cast<unsigned>(size)));
    benchmark::DoNotOptimize(plain.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_UnscrambleOurs)->Arg(4 * 1024)->Arg(1024 * 1024);

// A new array of the same size (with the terminating zero), filled by memcpy.
void BM_UnscrambleReference(benchmark::State& state) {
  // This fills the same bytes as BM_UnscrambleOurs, so both benchmarks read identical input of
  // each size.
  const size_t size = static_cast<size_t>(state.range(0));
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 31 % 255);
  for (auto _ : state) {
    // The array has size + 1 bytes so that the terminator written below fits.
    std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), data.data(), size);
    copy[size] = '\0';
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_UnscrambleReference)->Arg(4 * 1024)->Arg(1024 * 1024);

}  // namespace

NEROVA_BENCHMARK_MAIN_WITH_RATIOS()

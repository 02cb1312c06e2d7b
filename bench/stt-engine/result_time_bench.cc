// Cost of the result path of the engine service per result: building the
// framework result with its result-time text from a result map, and parsing
// the result-time text back into word timings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Zr9asrWrapper.h"
#include "dlog_testing.h"
#include "stt_engine.h"
#include "stte_testing.h"

namespace {

// A result map of `words` words with their timings, as the recognizer sends it.
std::map<std::string, std::string> ResultMap(int words) {
  std::string text, itn;
  for (int i = 0; i < words; ++i) {
    text += (i ? " " : "") + std::string("word") + std::to_string(i);
    itn += (i ? " " : "") + std::to_string(i * 40) + "_to_" + std::to_string(i * 40 + 40);
  }
  return {{"itn", itn}, {"utterance", text}, {"startSeqNum", "1"}};
}

bool Ignore(int, stte_result_time_event_e, const char*, long, long, void*) { return true; }

void BM_ParseResultTime(benchmark::State& state) {
  const auto map = ResultMap(static_cast<int>(state.range(0)));
  dlog_testing::Clear();
  const std::string text = map.at("itn") + " st:res:txt " + map.at("utterance");
  int parsed = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zr9asr_foreach_result_time(strdup(text.c_str()), Ignore, nullptr));
    if (++parsed % 1024 == 0) {  // the log stand-in keeps every line: let go of them
      state.PauseTiming();
      dlog_testing::Clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ParseResultTime)->Arg(5)->Arg(50);

// Delivery of a final result through the framework stand-in, which hands the
// result-time text straight back to the word-timing callback.
void BM_DeliverFinalResult(benchmark::State& state) {
  const auto map = ResultMap(static_cast<int>(state.range(0)));
  stte_request_callback_s table;
  zr9asr_fill_callback_table(&table);
  stte_testing::Reset();
  stte_main(0, nullptr, &table);
  dlog_testing::Clear();
  Zr9asrWrapper wrapper(stt_engine::ServerSettings::Defaults(), nullptr);
  int delivered = 0;
  for (auto _ : state) {
    wrapper.onResults(map);
    if (++delivered % 1024 == 0) {  // the stand-in keeps every result: let go of them
      state.PauseTiming();
      stte_testing::Reset();
      stte_main(0, nullptr, &table);
      dlog_testing::Clear();
      state.ResumeTiming();
    }
  }
  stte_testing::Reset();
}
BENCHMARK(BM_DeliverFinalResult)->Arg(5)->Arg(50);

}  // namespace

BENCHMARK_MAIN();

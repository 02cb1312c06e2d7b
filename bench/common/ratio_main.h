// A benchmark main that prints, after the usual table, the ratio of each of our benchmarks to
// its reference: a benchmark whose name holds "Ours" is paired with the one whose name holds
// "Reference" in its place (BM_StricmpOurs/64 with BM_StricmpReference/64); a name holding
// "Floor" is paired the same way. With
// --benchmark_repetitions the medians are compared; run with
// --benchmark_enable_random_interleaving=true so that both sides see the same machine load.
// The ratio is of real time for benchmarks that measure it (UseRealTime), else of CPU time.
#ifndef NEROVA_BENCH_COMMON_RATIO_MAIN_H
#define NEROVA_BENCH_COMMON_RATIO_MAIN_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace nerova_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const bool realTime = run.run_name.time_type == "real_time";
      const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = time;
      } else {
        singles_[name] = time;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, double>& times = medians_.empty() ? singles_ : medians_;
    bool header = false;
    for (const auto& entry : times) {
      // A floor ("Floor": the least any code doing this work can cost) is shown the same way.
      std::string::size_type at = entry.first.find("Ours");
      std::string::size_type length = 4;
      if (at == std::string::npos) {
        at = entry.first.find("Floor");
        length = 5;
      }
      if (at == std::string::npos) continue;
      std::string reference = entry.first;
      reference.replace(at, length, "Reference");
      const auto match = times.find(reference);
      if (match == times.end() || match->second <= 0) continue;
      if (!header) {
        std::printf("\n%s\n", medians_.empty() ? "ratio ours / reference"
                                                 : "ratio ours / reference (medians)");
        header = true;
      }
      std::printf("%-60s %8.2f\n", entry.first.c_str(), entry.second / match->second);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

}  // namespace nerova_bench

#define NEROVA_BENCHMARK_MAIN_WITH_RATIOS()                      \
  int main(int argc, char** argv) {                              \
    benchmark::Initialize(&argc, argv);                          \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    nerova_bench::RatioReporter reporter;                        \
    benchmark::RunSpecifiedBenchmarks(&reporter);                \
    benchmark::Shutdown();                                       \
    return 0;                                                    \
  }

#endif  // NEROVA_BENCH_COMMON_RATIO_MAIN_H

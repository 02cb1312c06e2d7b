// Speed of the reply plug-in's two host operations on the sample data (data/reply, made at build
// time), each beside a reference:
//   FindReply: our findReply (rules, scenario selection, corpus) per message, against the field's
//     usual keyword matcher: one RE2::Set over the same rule phrases (whole words, any case) and a
//     hash map from the matched intention to its reply texts.
//   Notify: our notify (analysis of message and reply, then learning into the personal database on
//     disk) per sent reply, against one keyed SQLCipher upsert of a (sender, phrase) counter per
//     reply in a database on disk.
// After the runs the program prints ours / reference of each pair. The goal for FindReply is a
// median below 0.5 ms per message.
//   build/bench/reply/reply_bench
#include <benchmark/benchmark.h>
#include <re2/re2.h>
#include <re2/set.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Lumivex/SmartReplyAPIWrapper.h"
#include "LumivexLog.h"

namespace {

const std::vector<std::string> kMessages = {
    "Hello there",
    "Thanks a lot!",
    "Are you free tonight?",
    "Do you like tea or coffee?",
    "Shall we meet at 5 tomorrow?",
    "The report is attached, have a look when you can.",
    "Good morning! How are you?",
    "Sorry, I am running late",
};

const std::vector<std::string> kSentReplies = {"yep", "k thx", "nope, gonna be late", "cya"};

// A scratch directory removed with its content.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/reply-bench-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

std::unique_ptr<Lumivex::SmartReplyAPIWrapper, void (*)(Lumivex::SmartReplyAPIWrapper*)> openApi(
    const std::string& personalDir) {
  std::unique_ptr<Lumivex::SmartReplyAPIWrapper, void (*)(Lumivex::SmartReplyAPIWrapper*)> api(
      create(), destroy);
  if (!api || api->openEngine(REPLY_SAMPLE_DATA_DIR, personalDir) != 1) std::abort();
  return api;
}

void BM_FindReply_Ours(benchmark::State& state) {
  auto api = openApi("");
  size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> replies;
    api->findReply("", "Ann", kMessages[i++ % kMessages.size()], replies);
    benchmark::DoNotOptimize(replies.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The keyword matcher: the rule phrases of data/reply/rules.txt as whole-word patterns.
class KeywordMatcher {
 public:
  KeywordMatcher() : set_(caseless(), RE2::UNANCHORED) {
    std::ifstream rules(std::string(REPLY_SAMPLE_SOURCE_DIR) + "/rules.txt");
    std::string line;
    while (std::getline(rules, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::stringstream in(line);
      std::string field;
      while (std::getline(in, field, '\t')) fields.push_back(field);
      if (fields.size() != 3) continue;
      std::string pattern = "\\b";
      std::stringstream words(fields[2]);
      std::string word;
      bool first = true;
      while (words >> word) {
        if (word == "?") {
          pattern += "\\?";
          continue;
        }
        pattern += first ? "" : "\\s+";
        pattern += word == "*" ? "\\w+" : RE2::QuoteMeta(word);
        first = false;
      }
      if (set_.Add(pattern, nullptr) < 0) std::abort();
      intentions_.push_back(fields[0]);
    }
    if (!set_.Compile()) std::abort();
    replies_["Thanks"] = {"You're welcome!", "No problem.", "Anytime."};
    replies_["QuestionYesNo"] = {"Yes", "No", "Maybe"};
    replies_["GreetingHello"] = {"Hi!", "How are you?"};
    replies_["Suggestion"] = {"Sounds good!", "OK, see you then."};
    replies_["DefaultOk"] = {"OK", "Sure", "Got it"};
  }

  std::vector<std::string> suggest(const std::string& message) const {
    std::vector<int> hits;
    set_.Match(message, &hits);
    const std::string& intention = hits.empty() ? kDefault : intentions_[hits.front()];
    auto found = replies_.find(intention);
    return found == replies_.end() ? replies_.at(kDefault) : found->second;
  }

 private:
  static RE2::Options caseless() {
    RE2::Options options;
    options.set_case_sensitive(false);
    return options;
  }

  const std::string kDefault = "DefaultOk";
  RE2::Set set_;
  std::vector<std::string> intentions_;
  std::unordered_map<std::string, std::vector<std::string>> replies_;
};

void BM_FindReply_Reference(benchmark::State& state) {
  KeywordMatcher matcher;
  size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> replies = matcher.suggest(kMessages[i++ % kMessages.size()]);
    benchmark::DoNotOptimize(replies.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Notify_Ours(benchmark::State& state) {
  Scratch personal;
  auto api = openApi(personal.path + "/");
  size_t i = 0;
  for (auto _ : state) {
    api->notify("", "Ann", "Are you free tonight?", kSentReplies[i++ % kSentReplies.size()], true);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Notify_Reference(benchmark::State& state) {
  Scratch personal;
  sqlite3* db = nullptr;
  const std::string key = "bench key";
  if (sqlite3_open((personal.path + "/reference.db").c_str(), &db) != SQLITE_OK ||
      sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE counts(sender TEXT, phrase TEXT, count INTEGER,"
                   " PRIMARY KEY(sender, phrase))",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::abort();
  }
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_prepare_v2(db,
                         // SQLCipher's SQLite (3.15) has no ON CONFLICT upsert clause.
                         "INSERT OR REPLACE INTO counts VALUES(?1, ?2, COALESCE((SELECT count + 1"
                         " FROM counts WHERE sender = ?1 AND phrase = ?2), 1))",
                         -1, &upsert, nullptr) != SQLITE_OK) {
    std::abort();
  }
  size_t i = 0;
  for (auto _ : state) {
    const std::string& reply = kSentReplies[i++ % kSentReplies.size()];
    sqlite3_bind_text(upsert, 1, "Ann", -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, reply.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(upsert) != SQLITE_DONE) std::abort();
    sqlite3_reset(upsert);
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}

// Prints the run lines as the console does, then ours / reference per pair (medians when the
// runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      const size_t cut = name.rfind('_');
      if (cut == std::string::npos) continue;
      double& slot = times_[name.substr(0, cut)][name.substr(cut + 1)];
      if (median || slot == 0) slot = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& pair : times_) {
      auto ours = pair.second.find("Ours");
      auto reference = pair.second.find("Reference");
      if (ours == pair.second.end() || reference == pair.second.end()) continue;
      std::printf("%-14s ours / reference = %.2f (ours %.1f us per call)\n", pair.first.c_str(),
                  ours->second / reference->second, ours->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

BENCHMARK(BM_FindReply_Ours)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FindReply_Reference)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Notify_Ours)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Notify_Reference)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// Learning one sent reply into the personal corpus, with the database on disk (linked into
// reply_bench, whose reporter prints ours / reference):
//   LearnReply_Ours: PersonalCorpusApplier::update, i.e. the rule tries' matching, then per
//     learnt pair an insert and a weakening statement, and the purge of both tables, each
//     statement its own transaction, as the engine stores them.
//   LearnReply_Reference: the field's usual keyed counter: the same phrases found by a plain
//     substring scan of the lower-cased reply, then one transaction of cached
//     insert-or-ignore / increment statements in an SQLCipher file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Encryptor.h"
#include "Lumivex/Annotation.h"
#include "Lumivex/PersonalCorpusApplier.h"
#include "LumivexLog.h"

namespace {

const std::vector<std::string> kReplies = {"I'm gonna be late, see u", "finna go now, u coming?",
                                           "wanna grab lunch?", "ok thx"};

// Normal-rule lines: a few real ones and filler pairs, as a rule file holds them.
std::vector<std::pair<std::string, std::string>> rules() {
  std::vector<std::pair<std::string, std::string>> out = {
      {"/gonna/", "going to"}, {"/finna/", "going to"}, {"wanna/", "want to"},
      {"/u/", "you"},          {"/thx/", "thanks"},     {"/ok/", "okay"}};
  for (int i = 0; i < 200; ++i) {
    out.emplace_back("/filler" + std::to_string(i) + "/", "normal phrase " + std::to_string(i));
  }
  return out;
}

class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/personal-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A data directory whose normal rule file holds rules(), scrambled as shipped.
void writeRuleFile(const std::string& dataDir) {
  const std::string folder = dataDir + "/1.0/personalization";
  std::filesystem::create_directories(folder);
  std::string plain;
  for (const auto& rule : rules()) plain += rule.first + "\t" + rule.second + "\n";
  std::unique_ptr<char[]> scrambled(Lumivex::Utilities::Encryptor().encrypt(
      plain.data(), static_cast<unsigned>(plain.size())));
  FILE* out = std::fopen((folder + "/normal.rule.enc").c_str(), "wb");
  if (out == nullptr || std::fwrite(scrambled.get(), 1, plain.size(), out) != plain.size()) {
    std::abort();
  }
  std::fclose(out);
}

void BM_LearnReply_Ours(benchmark::State& state) {
  Lumivex::setLogLevel(Lumivex::LogError);
  Scratch scratch;
  writeRuleFile(scratch.path());
  Lumivex::PersonalCorpusApplier applier(scratch.path(), "1.0",
                                         scratch.path() + "/personal_en_US.db");
  applier.init();
  const Lumivex::Annotation message("Are you free tonight?");
  size_t i = 0;
  for (auto _ : state) {
    const std::string& reply = kReplies[i++ % kReplies.size()];
    applier.update("Ann", message.getText(), message, reply, Lumivex::Annotation(reply));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LearnReply_Reference(benchmark::State& state) {
  Scratch scratch;
  std::vector<std::pair<std::string, std::string>> phrases;
  for (const auto& rule : rules()) {
    std::string bare;
    for (char c : rule.first) {
      if (c != '/' && c != '~') bare.push_back(c);
    }
    phrases.emplace_back(bare, rule.second);
  }
  sqlite3* db = nullptr;
  const std::string key = Lumivex::PersonalCorpusDbMgr::kDefaultPassPhrase;
  if (sqlite3_open((scratch.path() + "/reference.db").c_str(), &db) != SQLITE_OK ||
      sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE counts(sender TEXT, personal TEXT, normal TEXT, count INTEGER,"
                   " PRIMARY KEY(sender, personal, normal))",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::abort();
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* increment = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO counts VALUES(?1, ?2, ?3, 0)", -1, &insert,
                         nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "UPDATE counts SET count = count + 1"
                         " WHERE sender = ?1 AND personal = ?2 AND normal = ?3",
                         -1, &increment, nullptr) != SQLITE_OK) {
    std::abort();
  }
  size_t i = 0;
  for (auto _ : state) {
    std::string reply = kReplies[i++ % kReplies.size()];
    for (char& c : reply) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& phrase : phrases) {
      if (reply.find(phrase.first) == std::string::npos) continue;
      for (sqlite3_stmt* s : {insert, increment}) {
        sqlite3_bind_text(s, 1, "Ann", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, phrase.first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, phrase.second.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) std::abort();
        sqlite3_reset(s);
      }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(increment);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LearnReply_Ours)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_LearnReply_Reference)->Unit(benchmark::kMicrosecond)->Repetitions(3);

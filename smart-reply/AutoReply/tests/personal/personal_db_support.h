// Helpers of the personal corpus tests: a second, independent SQLCipher
// connection to inspect or lock a database file, and a stdout capture.
#ifndef LUMIVEX_AUTOREPLY_TESTS_PERSONAL_DB_SUPPORT_H
#define LUMIVEX_AUTOREPLY_TESTS_PERSONAL_DB_SUPPORT_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace personal_test {

// One stored pair as the tests compare it.
struct Row {
  std::string sender;
  std::string honorific;
  std::string personal;
  std::string normal;
  int count;

  bool operator==(const Row& o) const {
    return std::tie(sender, honorific, personal, normal, count) ==
           std::tie(o.sender, o.honorific, o.personal, o.normal, o.count);
  }
};

inline std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << ::testing::PrintToString(r.sender) << ", " << r.honorific << ", "
             << ::testing::PrintToString(r.personal) << ", "
             << ::testing::PrintToString(r.normal) << ", " << r.count << "}";
}

// A connection of its own to a database file, keyed with `passPhrase` (none
// when empty, which makes a plain SQLite file).
class RawDb {
 public:
  RawDb(const std::string& path, const std::string& passPhrase) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + path);
    }
    if (!passPhrase.empty()) {
      sqlite3_key(db_, passPhrase.data(), static_cast<int>(passPhrase.size()));
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs statements whose results are not read; SQLite's result code.
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

  // Every row of `table` in row-id order, texts read whole (zero bytes too).
  std::vector<Row> rows(const std::string& table) {
    std::vector<Row> out;
    sqlite3_stmt* s = nullptr;
    const std::string sql =
        "SELECT sender, honorific, PerRule, NorRule, count FROM " + table + " ORDER BY no;";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot read " << table << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      out.push_back(Row{column(s, 0), column(s, 1), column(s, 2), column(s, 3),
                        sqlite3_column_int(s, 4)});
    }
    sqlite3_finalize(s);
    return out;
  }

  // Calls `take` with column 0 of every row of `sql`.
  template <typename Take>
  void each(const std::string& sql, Take take) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot run " << sql << ": " << sqlite3_errmsg(db_);
      return;
    }
    while (sqlite3_step(s) == SQLITE_ROW) take(column(s, 0));
    sqlite3_finalize(s);
  }

  // Row ids of `table` in order.
  std::vector<int> ids(const std::string& table) {
    std::vector<int> out;
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT no FROM " + table + " ORDER BY no;";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    return out;
  }

  // Stores a pair directly, with a chosen count.
  void put(const std::string& table, const Row& r) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "INSERT INTO " + table +
                            " (sender, honorific, PerRule, NorRule, count) VALUES (?, ?, ?, ?, ?);";
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr))
        << sqlite3_errmsg(db_);
    const std::string* texts[] = {&r.sender, &r.honorific, &r.personal, &r.normal};
    for (int i = 0; i < 4; ++i) {
      sqlite3_bind_text64(s, i + 1, texts[i]->data(), texts[i]->size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
    }
    sqlite3_bind_int(s, 5, r.count);
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(s)) << sqlite3_errmsg(db_);
    sqlite3_finalize(s);
  }

 private:
  static std::string column(sqlite3_stmt* s, int i) {
    const void* bytes = sqlite3_column_blob(s, i);
    const int size = sqlite3_column_bytes(s, i);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
  }

  sqlite3* db_ = nullptr;
};

// Captures what the code under test writes to standard output while alive.
class StdoutCapture {
 public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  ~StdoutCapture() {
    if (!taken_) ::testing::internal::GetCapturedStdout();
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string take() {
    taken_ = true;
    return ::testing::internal::GetCapturedStdout();
  }

 private:
  bool taken_ = false;
};

}  // namespace personal_test

#endif  // LUMIVEX_AUTOREPLY_TESTS_PERSONAL_DB_SUPPORT_H

#include "Lumivex/PersonalCorpusDbMgr.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "Lumivex/Annotation.h"
#include "LumivexLog.h"
#include "StringUtil.h"

namespace Lumivex {

const char PersonalCorpusDbMgr::kDefaultPassPhrase[] = "*Qd8Nb3Kz7Wm!p2Vrx#";

const std::string& PersonalCorpusDbMgr::configuredPassPhrase() {
  static const std::string phrase = [] {
    const char* value = std::getenv("NEROVA_PERSONAL_DB_KEY");
    return std::string(value != nullptr && *value != '\0' ? value : kDefaultPassPhrase);
  }();
  return phrase;
}

namespace {

// This unit's name in the engine logger, as every unit of the engine gives it.
const char kFile[] = "AutoReply/src/Lumivex/PersonalCorpusDbMgr";

const int kBusyRetries = 7;

// The table a caller's key names, or null for a key outside the fixed set.
// Keys are compared without regard to letter case, as SQL compares names.
const char* tableName(const std::string& key) {
  if (strcasecmp(key.c_str(), "prc") == 0 && key.size() == 3) return "prc";
  if (strcasecmp(key.c_str(), "gprc") == 0 && key.size() == 4) return "gprc";
  return nullptr;
}

// One failure report on standard output: the operation and SQLite's message,
// then, when given, the statement text (placeholders only).
void reportFailure(const char* operation, const std::string& message, const std::string* sql) {
  std::cout << operation << " " << message << std::endl;
  if (sql != nullptr) std::cout << *sql << std::endl;
}

// Creates the database file empty and owner-only (0600) when nothing stands
// at its name yet. SQLite would create it readable by everyone the umask lets
// through, and its journals take the database file's mode; an empty file is
// a new database to SQLite. An existing file keeps its mode. Nothing is
// created through a link: a link whose target is missing stays as it is, and
// the open below, which never creates, then fails.
void createOwnerOnly(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return;  // it exists, or cannot be made: the open below tells
  ::fchmod(fd, S_IRUSR | S_IWUSR);  // whatever the umask took away
  ::close(fd);
}

bool isEdgeMarker(char c) { return c == '/' || c == '~'; }

// Turns a stored row "personal TAB normal" into the rule line
// "normal-with-markers TAB bare-personal"; false for a row that cannot make one.
bool toRuleLine(const std::string& row, std::string& line) {
  std::vector<std::string> fields;
  Utilities::StringUtil::split(row, '\t', fields);
  if (fields.size() != 2 || fields[0].empty() || fields[1].empty()) return false;
  std::string personal = fields[0];
  std::string normal = fields[1];
  if (isEdgeMarker(personal.front())) {
    normal.insert(normal.begin(), personal.front());
    personal.erase(0, 1);
  }
  if (!personal.empty() && isEdgeMarker(personal.back())) {
    normal.push_back(personal.back());
    personal.pop_back();
  }
  if (personal.empty()) return false;
  line = normal + "\t" + personal;
  return true;
}

}  // namespace

int step(sqlite3_stmt* statement, const BusySleeper& sleeper) {
  int result = sqlite3_step(statement);
  for (int retry = 0; result == SQLITE_BUSY && retry < kBusyRetries; ++retry) {
    sqlite3_reset(statement);
    if (sleeper) {
      sleeper(1);
    } else {
      ::sleep(1);
    }
    result = sqlite3_step(statement);
  }
  return result;
}

PersonalCorpusDbMgr::PersonalCorpusDbMgr(const std::string& path, const std::string& passPhrase,
                                         BusySleeper busySleeper)
    : database(nullptr), statement(nullptr), usable(false), sleeper(std::move(busySleeper)) {
  createOwnerOnly(path);
  // The file exists by now unless the name could not take it (a missing
  // folder, or a link to nothing): SQLite only opens, so that it never makes a
  // file with the umask's mode, here or at the end of a link.
  int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
  if (result != SQLITE_OK) {
    unusableReason = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result);
    lumivex_print_log(LogError, kFile, "Failed to open database: %s\n",
                      unusableReason.c_str());
    return;
  }
  // The key is handed over as bytes, never spliced into a statement.
  sqlite3_key(database, passPhrase.data(), static_cast<int>(passPhrase.size()));
  lumivex_print_log(LogInfo, kFile, "Opened database successfully\n");

  // A wrong key or a file that is not such a database shows at the first
  // read. The file is then left alone: nothing is created or written.
  usable = true;
  // The pragma prepares without reading the file, so a lock held by another
  // connection meets the busy retry of its step. A lock that outlasts the
  // retries says nothing about the file: it stays in use, and later
  // statements meet the lock (or its release) as usual.
  result = prepare("PRAGMA schema_version;") ? step(statement, sleeper) : SQLITE_ERROR;
  if (result != SQLITE_ROW && result != SQLITE_BUSY) {
    unusableReason = sqlite3_errmsg(database);
    usable = false;
    sqlite3_finalize(statement);
    statement = nullptr;
    lumivex_print_log(LogError, kFile, "Failed to read database: %s\n",
                      unusableReason.c_str());
    return;
  }

  createTableIfMissing("prc");
  createTableIfMissing("gprc");
  // A statement left at a row would keep the file's read lock and block the
  // writers of other connections until the next operation.
  sqlite3_finalize(statement);
  statement = nullptr;
}

PersonalCorpusDbMgr::~PersonalCorpusDbMgr() {
  sqlite3_finalize(statement);
  sqlite3_close(database);
}

bool PersonalCorpusDbMgr::prepare(const std::string& sql) {
  sqlite3_finalize(statement);
  statement = nullptr;
  if (!usable) return false;
  if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    statement = nullptr;
    return false;
  }
  return true;
}

bool PersonalCorpusDbMgr::bind(int index, const std::string& value) {
  // With its explicit length the value is stored whole, zero bytes included.
  return sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

std::string PersonalCorpusDbMgr::errorMessage() const {
  if (!usable) return unusableReason;
  return sqlite3_errmsg(database);
}

void PersonalCorpusDbMgr::runQuietly(const std::string& sql) {
  if (prepare(sql)) step(statement, sleeper);
}

void PersonalCorpusDbMgr::createTableIfMissing(const char* name) {
  const std::string table(name);
  if (!prepare("select count(type) from sqlite_master where type='table' and name='" + table +
               "';")) {
    return;
  }
  // A check that did not come to a row counts as "missing": the creation
  // then runs all the same and fails harmlessly when the table exists.
  const int found = step(statement, sleeper) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  if (found != 0) return;
  runQuietly("create table " + table +
             "(no integer primary key, sender varchar(20), honorific varchar(20), "
             "PerRule varchar(255), NorRule varchar(255), count integer, "
             "UNIQUE (sender, honorific, PerRule, NorRule) ON CONFLICT IGNORE);");
}

void PersonalCorpusDbMgr::insertRow(const std::string& sender, const std::string& table,
                                    const Annotation& annotation, const std::string& personal,
                                    const std::string& normal) {
  const char* name = tableName(table);
  if (name == nullptr) {
    reportFailure("insertRow", "unknown table", nullptr);
    return;
  }
  const std::string honorific = annotation.hasClassification("honorific")
                                    ? annotation.getClassification("honorific").getPredictedClass()
                                    : "FALSE";
  // ?1 sender, ?2 honorific, ?3 personal phrase, ?4 normal phrase.
  const std::string sql =
      std::string("INSERT OR REPLACE INTO ") + name +
      " (sender, honorific, PerRule, NorRule, count) VALUES (?1, ?2, ?3, ?4, "
      "COALESCE((SELECT count+1 FROM " + name +
      " WHERE sender = ?1 AND honorific = 'FALSE' AND PerRule = ?3 AND NorRule = ?4), 1));";
  int result = SQLITE_ERROR;
  if (prepare(sql) && bind(1, sender) && bind(2, honorific) && bind(3, personal) &&
      bind(4, normal)) {
    result = step(statement, sleeper);
  }
  if (result != SQLITE_DONE) reportFailure("insertRow", errorMessage(), &sql);
}

void PersonalCorpusDbMgr::degradeRows(const std::string& sender, const std::string& table,
                                      const Annotation& /*annotation*/,
                                      const std::string& personal, const std::string& normal) {
  const char* name = tableName(table);
  if (name == nullptr) {
    reportFailure("degradeRows", "unknown table", nullptr);
    return;
  }
  // ?1 sender, ?2 personal phrase, ?3 normal phrase.
  const std::string sql = std::string("UPDATE ") + name +
                          " SET count = CASE WHEN count <= 1 THEN 0 ELSE count-1 END WHERE "
                          "sender = ?1 AND honorific = 'FALSE' AND PerRule != ?2 AND "
                          "NorRule = ?3;";
  int result = SQLITE_ERROR;
  if (prepare(sql) && bind(1, sender) && bind(2, personal) && bind(3, normal)) {
    result = step(statement, sleeper);
  }
  if (result != SQLITE_DONE) reportFailure("degradeRows", errorMessage(), &sql);
}

void PersonalCorpusDbMgr::deleteRows(const std::string& table) {
  const char* name = tableName(table);
  if (name == nullptr) {
    reportFailure("deleteRows", "unknown table", nullptr);
    return;
  }
  int result = SQLITE_ERROR;
  if (prepare(std::string("DELETE FROM ") + name + " WHERE count = 0;")) {
    result = step(statement, sleeper);
  }
  if (result != SQLITE_DONE) reportFailure("deleteRows", errorMessage(), nullptr);
}

void PersonalCorpusDbMgr::selectRows(const std::string& sender, const std::string& table,
                                     const Annotation& /*annotation*/,
                                     std::vector<std::string>& rows) {
  const char* name = tableName(table);
  if (name == nullptr) return;
  // ?1 sender.
  const std::string sql = std::string("select PerRule || '\t'|| NorRule from (SELECT DISTINCT "
                                      "PerRule, NorRule FROM ") +
                          name +
                          " WHERE sender = ?1 AND honorific = 'FALSE' "
                          "GROUP BY NorRule ORDER BY MAX(count) DESC LIMIT 5);";
  if (!prepare(sql) || !bind(1, sender)) return;
  while (step(statement, sleeper) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text == nullptr) continue;
    const std::string row(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    std::string line;
    if (toRuleLine(row, line)) rows.push_back(line);
  }
}

void PersonalCorpusDbMgr::logging(const std::string& /*sender*/, const std::string& /*table*/,
                                  Annotation& /*annotation*/,
                                  std::vector<std::pair<std::string, std::string> >& /*pairs*/,
                                  int& /*index*/, int& /*flag*/) {}

}  // namespace Lumivex

// The personal corpus database: what the reply engine learnt about how the
// user phrases things for each correspondent.
//
// One encrypted SQLite file (SQLCipher) holds two tables of learnt phrase
// pairs with the same columns:
//   no        integer primary key
//   sender    the correspondent as the host names it
//   honorific predicted "honorific" class of the message, or "FALSE"
//   PerRule   personal phrase: a rule key as written, "/" and "~" included
//   NorRule   normal phrase: that rule's value
//   count     weight of the pair, never below 0
// with UNIQUE (sender, honorific, PerRule, NorRule) ON CONFLICT IGNORE.
// Callers name a table by its key: "PRC" (pairs of the normal rule file) or
// "GPRC" (pairs of the general rule file), in any letter case. Every lookup,
// weakening and selection only reaches rows whose honorific is 'FALSE'.
//
// Every statement binds the sender and the phrases as parameters; table names
// come from the fixed pair of tables only. Failures never throw: the open is
// logged through the engine logger, and each failed statement of insertRow,
// degradeRows and deleteRows writes "<operation> <SQLite's message>" to
// standard output (insertRow and degradeRows add the statement text, which
// holds placeholders only, never the user's phrases or senders). A table key
// outside the fixed pair changes nothing and writes "<operation> unknown table".
//
// A database file the object creates is owner-only (0600), and so are the
// journals SQLite keeps beside it; an existing file keeps its mode. The file
// is created only at the path itself: a link there leads to an existing
// database (SQLite keeps its journals beside the link's target, with the
// target's mode), but a link whose target is missing is not followed to
// create one. Such a database fails to open, as one in a missing folder does.
//
// A file that cannot be read with the pass phrase (wrong key, or not a
// database of this kind) is detected right after opening and never written:
// the object then learns nothing and finds nothing. A file that another
// connection keeps locked through the busy retry at opening stays in use.
//
// Not thread-safe: every operation replaces the one held statement.
#ifndef LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_DB_MGR_H
#define LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_DB_MGR_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Lumivex {

class Annotation;

// Waits the given number of seconds between two steps of a busy statement.
// The empty function stands for the system's sleep.
typedef std::function<void(unsigned seconds)> BusySleeper;

// Steps `statement` once; while SQLite answers SQLITE_BUSY, resets it, sleeps
// one second and steps again, at most 7 times. Returns the last result code,
// which may still be SQLITE_BUSY. A null statement gives SQLITE_MISUSE.
// Hidden from the plug-in's exports, like the private SQLCipher whose statements it takes.
__attribute__((visibility("hidden"))) int step(sqlite3_stmt* statement,
                                               const BusySleeper& sleeper = BusySleeper());

class PersonalCorpusDbMgr {
 public:
  // The pass phrase every personal database is keyed with unless the caller
  // gives another. It is never logged.
  static const char kDefaultPassPhrase[];

  // The pass phrase of the plug-in's personal databases: the environment
  // variable NEROVA_PERSONAL_DB_KEY when set and not empty, else
  // kDefaultPassPhrase. Read once, on first use.
  static const std::string& configuredPassPhrase();

  // Opens (creating when nothing stands at `path`) the database, keys it with
  // `passPhrase`, checks that it can be read and creates the missing tables.
  // `sleeper` waits between busy retries (the system's sleep when empty).
  explicit PersonalCorpusDbMgr(const std::string& path,
                               const std::string& passPhrase = kDefaultPassPhrase,
                               BusySleeper sleeper = BusySleeper());
  virtual ~PersonalCorpusDbMgr();
  PersonalCorpusDbMgr(const PersonalCorpusDbMgr&) = delete;
  PersonalCorpusDbMgr& operator=(const PersonalCorpusDbMgr&) = delete;

  // True when the file was opened and could be read with the pass phrase.
  bool isUsable() const { return usable; }

  // Adds (sender, personal, normal) with count 1, or replaces the existing
  // pair by a new row whose count is one higher. The honorific value is the
  // predicted class of the annotation's "honorific" classification, else
  // "FALSE".
  void insertRow(const std::string& sender, const std::string& table,
                 const Annotation& annotation, const std::string& personal,
                 const std::string& normal);

  // Lowers by 1, not below 0, every other personal phrase of the sender for
  // the same normal phrase. The annotation is not read.
  void degradeRows(const std::string& sender, const std::string& table,
                   const Annotation& annotation, const std::string& personal,
                   const std::string& normal);

  // Removes every row of the table whose count is 0, whatever its sender.
  void deleteRows(const std::string& table);

  // Appends at most five rule lines "normal TAB personal" of the sender, one
  // per normal phrase, highest count first. The personal phrase's edge markers
  // move onto the normal phrase ("/gonna/" for "going to" gives the line
  // "/going to/" TAB "gonna"). Rows that cannot form such a line (a phrase
  // holding a TAB, or nothing left besides markers) are left out. Errors give
  // no line and no report. The annotation is not read.
  void selectRows(const std::string& sender, const std::string& table,
                  const Annotation& annotation, std::vector<std::string>& rows);

  // A hook that does nothing: it changes neither the pairs nor the two ints.
  void logging(const std::string& sender, const std::string& table, Annotation& annotation,
               std::vector<std::pair<std::string, std::string> >& pairs, int& index,
               int& flag);

 private:
  // Finalizes the held statement and prepares `sql` in its place; false (and
  // a null statement) when it does not prepare.
  bool prepare(const std::string& sql);
  // Binds `value` to the 1-based parameter `index` of the held statement;
  // false when SQLite refuses it.
  bool bind(int index, const std::string& value);
  // The connection's current error message, or the reason the file is unusable.
  std::string errorMessage() const;
  // Runs a statement whose result is not read; a failure goes unreported.
  void runQuietly(const std::string& sql);
  void createTableIfMissing(const char* name);

  sqlite3* database;
  sqlite3_stmt* statement;
  bool usable;
  std::string unusableReason;
  BusySleeper sleeper;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_DB_MGR_H

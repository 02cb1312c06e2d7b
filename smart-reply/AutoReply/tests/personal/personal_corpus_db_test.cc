// The personal corpus database on real SQLCipher files in a temporary folder.
#include "Lumivex/PersonalCorpusDbMgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "LumivexLog.h"
#include "dlog_testing.h"
#include "personal_db_support.h"
#include "test_support.h"

namespace {

using Lumivex::Annotation;
using Lumivex::PersonalCorpusDbMgr;
using lumivex_test::TempDir;
using personal_test::RawDb;
using personal_test::Row;
using personal_test::StdoutCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kKey = PersonalCorpusDbMgr::kDefaultPassPhrase;

// The index of the first captured log line that holds `text`, or -1.
int logLine(const std::string& text) {
  const std::vector<dlog_testing::Line> lines = dlog_testing::Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// The statement that created `table`, as the file keeps it.
std::string schemaOf(RawDb& raw, const std::string& table) {
  std::string sql;
  raw.each("SELECT sql FROM sqlite_master WHERE type='table' AND name='" + table + "';",
           [&](const std::string& text) { sql = text; });
  return sql;
}

class PersonalCorpusDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lumivex::setLogLevel(Lumivex::LogDebug);
    dlog_testing::SetEchoToStderr(false);
    dlog_testing::Clear();
  }
  void TearDown() override { Lumivex::setLogLevel(Lumivex::LogError); }

  std::vector<std::string> select(PersonalCorpusDbMgr& db, const std::string& sender,
                                  const std::string& table = "PRC") {
    std::vector<std::string> rows;
    db.selectRows(sender, table, annotation, rows);
    return rows;
  }

  TempDir dir;
  std::string path = dir.file("personal_en_US.db");
  Annotation annotation{"message"};
};

TEST_F(PersonalCorpusDbTest, NewFileIsEncryptedWithBothTablesAndTheShellOpensItWithThePassPhrase) {
  {
    PersonalCorpusDbMgr db(path);
    EXPECT_TRUE(db.isUsable());
    EXPECT_THAT(select(db, "bob"), IsEmpty());
    EXPECT_THAT(select(db, "bob", "GPRC"), IsEmpty());
  }
  EXPECT_TRUE(dlog_testing::Contains("Opened database successfully\n"));
  EXPECT_FALSE(dlog_testing::Contains(kKey));
  {
    // Both tables carry the same column list and constraint, letter for letter.
    RawDb raw(path, kKey);
    const std::string columns =
        "(no integer primary key, sender varchar(20), honorific varchar(20), "
        "PerRule varchar(255), NorRule varchar(255), count integer, "
        "UNIQUE (sender, honorific, PerRule, NorRule) ON CONFLICT IGNORE)";
    EXPECT_EQ("CREATE TABLE prc" + columns, schemaOf(raw, "prc"));
    EXPECT_EQ("CREATE TABLE gprc" + columns, schemaOf(raw, "gprc"));
  }

  const std::string bytes = lumivex_test::readFile(path);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_NE(std::string("SQLite format 3\0", 16), bytes.substr(0, 16));

  // Debian's command-line shell reads the file with the pass phrase only.
  const std::string script = dir.file("script.sql");
  const std::string output = dir.file("output.txt");
  const auto shell = [&](const std::string& keyLine) {
    lumivex_test::writeFile(script,
                            keyLine + "SELECT name FROM sqlite_master WHERE type='table' "
                                      "ORDER BY name;\n");
    const std::string command =
        "/usr/bin/sqlcipher '" + path + "' < '" + script + "' > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    return std::make_pair(status, lumivex_test::readFile(output));
  };
  const auto keyed = shell("PRAGMA key='" + kKey + "';\n");
  EXPECT_EQ(0, keyed.first);
  EXPECT_EQ("gprc\nprc\n", keyed.second);
  const auto unkeyed = shell("");
  EXPECT_THAT(unkeyed.second, HasSubstr("is not a database"));
}

// The permission bits of a file, or -1 when it does not exist.
int modeOf(const std::string& file) {
  struct stat info;
  return ::stat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Sets the process's file-creation mask for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

TEST_F(PersonalCorpusDbTest, NewFileAndItsJournalsAreOwnerOnlyAndAnExistingFileKeepsItsMode) {
  // The usual mask lets everyone read what a program creates; a lax one lets them write too.
  for (mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    ScopedUmask umask(mask);
    TempDir folder;
    const std::string file = folder.file("personal_en_US.db");
    {
      PersonalCorpusDbMgr db(file);
      ASSERT_TRUE(db.isUsable());
      EXPECT_EQ(0600, modeOf(file));
    }
    // A database in write-ahead mode keeps its log and shared-memory files while the engine's
    // connection is open: they are owner-only like the database.
    ASSERT_EQ(SQLITE_OK, RawDb(file, kKey).exec("PRAGMA journal_mode=WAL;"));
    PersonalCorpusDbMgr db(file);
    db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
    EXPECT_EQ(0600, modeOf(file + "-wal"));
    EXPECT_EQ(0600, modeOf(file + "-shm"));
    EXPECT_THAT(select(db, "bob"), ElementsAre("/going to/\tgonna"));
  }

  // A database the user made readable to a group, and an empty file, stay as they are.
  const std::string shared = dir.file("shared.db");
  RawDb(shared, kKey).exec("CREATE TABLE other(x);");
  ASSERT_EQ(0, ::chmod(shared.c_str(), 0640));
  const std::string empty = dir.file("empty.db");
  lumivex_test::writeFile(empty, "");
  ASSERT_EQ(0, ::chmod(empty.c_str(), 0644));
  for (const std::string& file : {shared, empty}) {
    SCOPED_TRACE(file);
    const int before = modeOf(file);
    PersonalCorpusDbMgr db(file);
    ASSERT_TRUE(db.isUsable());
    db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
    EXPECT_THAT(select(db, "bob"), ElementsAre("/going to/\tgonna"));
    EXPECT_EQ(before, modeOf(file));
  }
}

// The names in a folder, sorted; links are listed, not followed.
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A link at the database's name whose target is missing (storage moved, then wiped): the object
// creates nothing through it, wherever it leads. The database counts as one that failed to open:
// logged, every write reported, nothing learnt.
TEST_F(PersonalCorpusDbTest, LinkToAMissingFileCreatesNothingAndFailsToOpen) {
  ScopedUmask umask(022);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // (name in the folder, target)
    std::string missing;                                     // the file at the end of the links
  };
  const std::string personal = dir.file("personal");
  const std::string elsewhere = dir.file("elsewhere");
  const Case cases[] = {
      {"into another folder", {{"personal_en_US.db", "../elsewhere/moved.db"}},
       elsewhere + "/moved.db"},
      {"absolute, into another folder", {{"personal_en_US.db", elsewhere + "/moved.db"}},
       elsewhere + "/moved.db"},
      {"beside itself", {{"personal_en_US.db", "moved.db"}}, personal + "/moved.db"},
      {"through a second link",
       {{"personal_en_US.db", "hop.db"}, {"hop.db", "../elsewhere/moved.db"}},
       elsewhere + "/moved.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(personal);
    std::filesystem::remove_all(elsewhere);
    ASSERT_EQ(0, ::mkdir(personal.c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(elsewhere.c_str(), 0700));
    for (const auto& link : c.links) {
      ASSERT_EQ(0, ::symlink(link.second.c_str(), (personal + "/" + link.first).c_str()));
    }
    const std::vector<std::string> personalBefore = entriesOf(personal);

    dlog_testing::Clear();
    StdoutCapture out;
    {
      PersonalCorpusDbMgr db(personal + "/personal_en_US.db");
      EXPECT_FALSE(db.isUsable());
      db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
      db.degradeRows("bob", "PRC", annotation, "/gonna/", "going to");
      db.deleteRows("PRC");
      EXPECT_THAT(select(db, "bob"), IsEmpty());
    }
    const std::string printed = out.take();
    EXPECT_THAT(printed, HasSubstr("insertRow unable to open database file\n"));
    EXPECT_THAT(printed, HasSubstr("degradeRows unable to open database file\n"));
    EXPECT_THAT(printed, HasSubstr("deleteRows unable to open database file\n"));
    EXPECT_TRUE(dlog_testing::Contains("Failed to open database: unable to open database file\n"));

    EXPECT_EQ(-1, modeOf(c.missing));
    EXPECT_EQ(personalBefore, entriesOf(personal));
    EXPECT_THAT(entriesOf(elsewhere), IsEmpty());
  }
}

// A link the owner placed at the name to a database elsewhere is followed: the database keeps its
// mode, and the journals SQLite keeps beside the link's target take that mode too.
TEST_F(PersonalCorpusDbTest, LinkToAnExistingDatabaseIsFollowedAndTheTargetKeepsItsMode) {
  ScopedUmask umask(022);
  for (int mode : {0600, 0640}) {
    SCOPED_TRACE(mode);
    TempDir personal;
    TempDir elsewhere;
    const std::string target = elsewhere.file("kept.db");
    {
      RawDb raw(target, kKey);
      ASSERT_EQ(SQLITE_OK, raw.exec("PRAGMA journal_mode=WAL;"));
    }
    ASSERT_EQ(0, ::chmod(target.c_str(), static_cast<mode_t>(mode)));
    const std::string link = personal.file("personal_en_US.db");
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    {
      PersonalCorpusDbMgr db(link);
      ASSERT_TRUE(db.isUsable());
      db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
      EXPECT_THAT(select(db, "bob"), ElementsAre("/going to/\tgonna"));
      EXPECT_EQ(mode, modeOf(target + "-wal"));
      EXPECT_EQ(mode, modeOf(target + "-shm"));
      EXPECT_EQ(std::vector<std::string>{"personal_en_US.db"}, entriesOf(personal.file("")));
    }
    EXPECT_EQ(mode, modeOf(target));
    EXPECT_THAT(RawDb(target, kKey).rows("prc"),
                ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1}));
  }
}

TEST_F(PersonalCorpusDbTest, LearnsRaisesAndKeepsRowsAcrossReopening) {
  {
    PersonalCorpusDbMgr db(path);
    db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
    RawDb raw(path, kKey);
    EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1}));
    const std::vector<int> firstIds = raw.ids("prc");

    db.insertRow("bob", "PRC", annotation, "/gonna/", "going to");
    EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 2}));
    EXPECT_NE(firstIds, raw.ids("prc"));  // the pair went into a replacing row
    EXPECT_THAT(raw.rows("gprc"), IsEmpty());
  }
  // The table key is a name in any letter case; reopening creates nothing anew.
  PersonalCorpusDbMgr db(path);
  db.insertRow("bob", "prc", annotation, "/gonna/", "going to");
  db.insertRow("bob", "Gprc", annotation, "wanna/", "want to");
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 3}));
  EXPECT_THAT(raw.rows("gprc"), ElementsAre(Row{"bob", "FALSE", "wanna/", "want to", 1}));
  EXPECT_THAT(select(db, "bob"), ElementsAre("/going to/\tgonna"));
  EXPECT_THAT(select(db, "bob", "GPRC"), ElementsAre("want to/\twanna"));
}

TEST_F(PersonalCorpusDbTest, HonorificOtherThanFalseIsStoredButNeverLookedUp) {
  PersonalCorpusDbMgr db(path);
  Annotation polite("message");
  polite.addCategory("honorific", "HIGH");
  db.insertRow("bob", "PRC", polite, "gonna", "going to");
  db.insertRow("bob", "PRC", polite, "gonna", "going to");
  RawDb raw(path, kKey);
  // The count lookup only matches 'FALSE', so the replacing row starts at 1 again.
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "HIGH", "gonna", "going to", 1}));
  EXPECT_THAT(select(db, "bob"), IsEmpty());
}

TEST_F(PersonalCorpusDbTest, DegradeWeakensCompetitorsAndPurgeRemovesZeroCountsOfEverySender) {
  PersonalCorpusDbMgr db(path);
  {
    RawDb raw(path, kKey);
    raw.put("prc", Row{"bob", "FALSE", "p1", "n", 3});
    raw.put("prc", Row{"bob", "FALSE", "p2", "n", 1});
    raw.put("prc", Row{"bob", "FALSE", "p3", "other", 2});
    raw.put("prc", Row{"eve", "FALSE", "p2", "n", 0});
    raw.put("prc", Row{"eve", "FALSE", "p4", "n", 5});
    raw.put("gprc", Row{"bob", "FALSE", "p2", "n", 0});
  }
  db.degradeRows("bob", "PRC", annotation, "p1", "n");
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "p1", "n", 3},
                                           Row{"bob", "FALSE", "p2", "n", 0},
                                           Row{"bob", "FALSE", "p3", "other", 2},
                                           Row{"eve", "FALSE", "p2", "n", 0},
                                           Row{"eve", "FALSE", "p4", "n", 5}));
  db.degradeRows("bob", "PRC", annotation, "p1", "n");  // never below 0
  EXPECT_EQ(0, raw.rows("prc")[1].count);

  db.deleteRows("PRC");
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "p1", "n", 3},
                                           Row{"bob", "FALSE", "p3", "other", 2},
                                           Row{"eve", "FALSE", "p4", "n", 5}));
  EXPECT_THAT(raw.rows("gprc"), ElementsAre(Row{"bob", "FALSE", "p2", "n", 0}));
}

TEST_F(PersonalCorpusDbTest, SelectGivesTheFiveStrongestNormalPhrasesAsRuleLines) {
  PersonalCorpusDbMgr db(path);
  {
    RawDb raw(path, kKey);
    raw.put("prc", Row{"bob", "FALSE", "a1", "n1", 1});
    raw.put("prc", Row{"bob", "FALSE", "/a2/", "n2", 7});
    raw.put("prc", Row{"bob", "FALSE", "~a3", "n3", 3});
    raw.put("prc", Row{"bob", "FALSE", "a4~", "n4", 6});
    raw.put("prc", Row{"bob", "FALSE", "a5", "n5", 2});
    raw.put("prc", Row{"bob", "FALSE", "a6", "n6", 5});
    raw.put("prc", Row{"eve", "FALSE", "e1", "n1", 9});
    // Rows that cannot make a rule line are left out; the others still come.
    raw.put("prc", Row{"ann", "FALSE", "//", "n1", 9});
    raw.put("prc", Row{"ann", "FALSE", "x\ty", "n2", 8});
    raw.put("prc", Row{"ann", "FALSE", "ok", "n3", 1});
  }
  EXPECT_THAT(select(db, "bob"),
              ElementsAre("/n2/\ta2", "n4~\ta4", "n6\ta6", "~n3\ta3", "n5\ta5"));
  EXPECT_THAT(select(db, "ann"), ElementsAre("n3\tok"));
  EXPECT_THAT(select(db, "nobody"), IsEmpty());

  // The output list is appended to.
  std::vector<std::string> rows{"kept"};
  db.selectRows("eve", "PRC", annotation, rows);
  EXPECT_THAT(rows, ElementsAre("kept", "n1\te1"));
}

TEST_F(PersonalCorpusDbTest, HostileSendersAndPhrasesAreStoredAsGivenAndTouchNoOtherRow) {
  const std::vector<std::string> hostile = {
      "O'Brien",
      "it''s",
      "x' OR '1'='1",
      "a'); DROP TABLE prc; --",
      "'; DELETE FROM prc; SELECT '",
      "semi;colon;",
      "\"double\" `back`",
      std::string("nul\0byte", 8),
      "bad \xff\xfe utf-8 \xc3",
      "%s%n%x",
  };
  for (const std::string& value : hostile) {
    SCOPED_TRACE(::testing::PrintToString(value));
    TempDir folder;
    const std::string file = folder.file("personal_en_US.db");
    PersonalCorpusDbMgr db(file);
    RawDb raw(file, kKey);
    raw.put("prc", Row{"bob", "FALSE", "gonna", "going to", 4});
    raw.put("prc", Row{"bob", "FALSE", "wanna", "want to", 0});

    StdoutCapture out;
    db.insertRow(value, "PRC", annotation, value, value);
    db.insertRow(value, "PRC", annotation, value, value);
    db.insertRow(value, "PRC", annotation, "/alt/", value);
    db.degradeRows(value, "PRC", annotation, "/alt/", value);
    EXPECT_EQ("", out.take());

    EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 4},
                                             Row{"bob", "FALSE", "wanna", "want to", 0},
                                             Row{value, "FALSE", value, value, 1},
                                             Row{value, "FALSE", "/alt/", value, 1}));
    // The hostile sender's selection holds only its own normal phrase.
    std::vector<std::string> rows;
    db.selectRows(value, "PRC", annotation, rows);
    EXPECT_THAT(rows, ElementsAre(::testing::AnyOf("/" + value + "/\talt", value + "\t" + value)));
    EXPECT_THAT(select(db, "bob"), ElementsAre("going to\tgonna", "want to\twanna"));
    EXPECT_THAT(raw.rows("gprc"), IsEmpty());
  }
}

TEST_F(PersonalCorpusDbTest, UnknownTableKeyChangesNothingAndIsReported) {
  PersonalCorpusDbMgr db(path);
  RawDb raw(path, kKey);
  raw.put("prc", Row{"bob", "FALSE", "gonna", "going to", 0});
  StdoutCapture out;
  db.insertRow("bob", "prc; DROP TABLE gprc", annotation, "x", "y");
  db.degradeRows("bob", "sqlite_master", annotation, "x", "y");
  db.deleteRows("'prc'");
  EXPECT_EQ("insertRow unknown table\ndegradeRows unknown table\ndeleteRows unknown table\n",
            out.take());
  EXPECT_THAT(select(db, "bob", "prc2"), IsEmpty());
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 0}));
  EXPECT_THAT(raw.rows("gprc"), IsEmpty());
}

// A file the pass phrase cannot read is detected at once and never written.
TEST_F(PersonalCorpusDbTest, UnreadableFilesAreLoggedLeftUntouchedAndLearnNothing) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"wrong key",
       [](const std::string& p) {
         RawDb other(p, "another pass phrase");
         ASSERT_EQ(SQLITE_OK, other.exec("CREATE TABLE prc(x); INSERT INTO prc VALUES (1);"));
       }},
      {"plain SQLite file",
       [](const std::string& p) {
         RawDb plain(p, "");
         ASSERT_EQ(SQLITE_OK, plain.exec("CREATE TABLE prc(x); INSERT INTO prc VALUES (1);"));
       }},
      {"random bytes",
       [](const std::string& p) {
         std::string bytes(4096, '\0');
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
         lumivex_test::writeFile(p, bytes);
       }},
      {"text file", [](const std::string& p) { lumivex_test::writeFile(p, "not a database\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string file = folder.file("personal_en_US.db");
    c.make(file);
    const std::string before = lumivex_test::readFile(file);
    dlog_testing::Clear();
    StdoutCapture out;
    {
      PersonalCorpusDbMgr db(file);
      EXPECT_FALSE(db.isUsable());
      db.insertRow("bob", "PRC", annotation, "gonna", "going to");
      db.degradeRows("bob", "PRC", annotation, "gonna", "going to");
      db.deleteRows("PRC");
      std::vector<std::string> rows;
      db.selectRows("bob", "PRC", annotation, rows);
      EXPECT_THAT(rows, IsEmpty());
    }
    const std::string printed = out.take();
    EXPECT_THAT(printed, HasSubstr("insertRow file is encrypted or is not a database\nINSERT OR REPLACE INTO prc"));
    EXPECT_THAT(printed, HasSubstr("degradeRows file is encrypted or is not a database\nUPDATE prc"));
    EXPECT_THAT(printed, HasSubstr("deleteRows file is encrypted or is not a database\n"));
    EXPECT_THAT(printed, ::testing::Not(HasSubstr("bob")));
    EXPECT_THAT(printed, ::testing::Not(HasSubstr("gonna")));
    // The open itself worked and is logged so, right after keying; the read
    // check that follows names the failure.
    const int opened = logLine("Opened database successfully\n");
    const int failed = logLine("Failed to read database: file is encrypted or is not a database\n");
    EXPECT_NE(-1, opened);
    EXPECT_NE(-1, failed);
    EXPECT_LT(opened, failed);
    EXPECT_EQ(before, lumivex_test::readFile(file));
  }
}

TEST_F(PersonalCorpusDbTest, FileThatCannotBeOpenedIsLoggedAndEveryWriteReported) {
  const std::string missing = dir.file("no-such-folder/personal_en_US.db");
  StdoutCapture out;
  {
    PersonalCorpusDbMgr db(missing);
    EXPECT_FALSE(db.isUsable());
    db.insertRow("bob", "PRC", annotation, "gonna", "going to");
    db.deleteRows("GPRC");
    EXPECT_THAT(select(db, "bob"), IsEmpty());
  }
  const std::string printed = out.take();
  EXPECT_THAT(printed, HasSubstr("insertRow unable to open database file\n"));
  EXPECT_THAT(printed, HasSubstr("deleteRows unable to open database file\n"));
  EXPECT_TRUE(dlog_testing::Contains("Failed to open database: unable to open database file\n"));
}

// A host that filters the engine log on this unit sees its lines: the unit gives its name the way
// every unit of the engine does, relative to the repository and without extension.
TEST_F(PersonalCorpusDbTest, LogLinesPassAFilterOnTheUnitsName) {
  struct Case {
    const char* name;
    std::string file;
    const char* line;
  };
  lumivex_test::writeFile(dir.file("text.db"), "not a database\n");
  const Case cases[] = {
      {"new file", path, "Opened database successfully\n"},
      {"unreadable file", dir.file("text.db"),
       "Failed to read database: file is encrypted or is not a database\n"},
      {"missing folder", dir.file("no-such-folder/personal_en_US.db"),
       "Failed to open database: unable to open database file\n"},
  };
  struct FilterReset {
    ~FilterReset() { Lumivex::enableLogFromFileOnly(""); }
  } reset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* filter : {"AutoReply/src/Lumivex/PersonalCorpusDbMgr",
                               "AutoReply/src/Lumivex/PersonalCorpusApplier"}) {
      Lumivex::enableLogFromFileOnly(filter);
      dlog_testing::Clear();
      { PersonalCorpusDbMgr db(c.file); }
      EXPECT_EQ(filter == std::string("AutoReply/src/Lumivex/PersonalCorpusDbMgr"),
                dlog_testing::Contains(c.line))
          << filter;
    }
  }
}

TEST_F(PersonalCorpusDbTest, LoggingHookChangesNothing) {
  PersonalCorpusDbMgr db(path);
  std::vector<std::pair<std::string, std::string>> pairs{{"/gonna/", "going to"}};
  int index = 4;
  int flag = 1;
  db.logging("bob", "PRC", annotation, pairs, index, flag);
  EXPECT_EQ(4, index);
  EXPECT_EQ(1, flag);
  EXPECT_EQ(1u, pairs.size());
}

// Another connection holds the write lock; the busy retry waits through the
// sleeper, one second per retry, at most seven times.
class BusyDatabaseTest : public PersonalCorpusDbTest {
 protected:
  void SetUp() override {
    PersonalCorpusDbTest::SetUp();
    { PersonalCorpusDbMgr create(path); }
    locker = std::make_unique<RawDb>(path, kKey);
  }

  void lock() { ASSERT_EQ(SQLITE_OK, locker->exec("BEGIN EXCLUSIVE;")); }
  void unlock() { ASSERT_EQ(SQLITE_OK, locker->exec("COMMIT;")); }

  std::unique_ptr<RawDb> locker;
  std::vector<unsigned> sleeps;
};

TEST_F(BusyDatabaseTest, RetriesUntilTheLockIsReleased) {
  PersonalCorpusDbMgr db(path, kKey, [this](unsigned seconds) {
    sleeps.push_back(seconds);
    if (sleeps.size() == 3) unlock();
  });
  ASSERT_TRUE(db.isUsable());
  lock();
  StdoutCapture out;
  db.insertRow("bob", "PRC", annotation, "gonna", "going to");
  EXPECT_EQ("", out.take());
  EXPECT_THAT(sleeps, ElementsAre(1u, 1u, 1u));
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 1}));
}

TEST_F(BusyDatabaseTest, GivesUpAfterSevenRetriesAndReportsTheLock) {
  PersonalCorpusDbMgr db(path, kKey, [this](unsigned seconds) { sleeps.push_back(seconds); });
  ASSERT_TRUE(db.isUsable());
  lock();
  StdoutCapture out;
  db.insertRow("bob", "PRC", annotation, "gonna", "going to");
  EXPECT_THAT(out.take(), HasSubstr("insertRow database is locked\n"));
  EXPECT_EQ(std::vector<unsigned>(7, 1u), sleeps);

  // A new start once the lock is gone works as usual.
  unlock();
  sleeps.clear();
  db.insertRow("bob", "PRC", annotation, "gonna", "going to");
  EXPECT_THAT(sleeps, IsEmpty());
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 1}));
}

TEST_F(BusyDatabaseTest, LockedWhileOpeningWaitsAndThenWorks) {
  lock();
  PersonalCorpusDbMgr db(path, kKey, [this](unsigned seconds) {
    sleeps.push_back(seconds);
    if (sleeps.size() == 2) unlock();
  });
  EXPECT_TRUE(db.isUsable());
  EXPECT_THAT(sleeps, ElementsAre(1u, 1u));
  db.insertRow("bob", "PRC", annotation, "gonna", "going to");
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 1}));
}

// A lock held through every retry of the opening's read check says nothing
// about the file: once it is gone, the object learns as usual.
TEST_F(BusyDatabaseTest, LockOutlastingTheRetriesAtOpeningDoesNotDisableTheFile) {
  lock();
  PersonalCorpusDbMgr db(path, kKey, [this](unsigned seconds) { sleeps.push_back(seconds); });
  // Only the read check steps and retries; the table checks cannot even be
  // prepared while the schema cannot be read.
  EXPECT_EQ(std::vector<unsigned>(7, 1u), sleeps);
  EXPECT_TRUE(db.isUsable());
  EXPECT_FALSE(dlog_testing::Contains("Failed to read database"));
  unlock();

  StdoutCapture out;
  db.insertRow("bob", "PRC", annotation, "gonna", "going to");
  db.insertRow("bob", "GPRC", annotation, "u", "you");
  EXPECT_EQ("", out.take());
  EXPECT_THAT(select(db, "bob"), ElementsAre("going to\tgonna"));
  RawDb raw(path, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "gonna", "going to", 1}));
  EXPECT_THAT(raw.rows("gprc"), ElementsAre(Row{"bob", "FALSE", "u", "you", 1}));
}

}  // namespace

namespace Lumivex {
namespace {

// The plug-in keys its personal databases with the configured pass phrase:
// NEROVA_PERSONAL_DB_KEY when set, else the built-in one. It is read once per
// process, so each case runs in a child process of its own.
TEST(PassPhraseSettingTest, EnvironmentReplacesTheBuiltInPassPhrase) {
  EXPECT_EXIT(
      {
        setenv("NEROVA_PERSONAL_DB_KEY", "another pass phrase", 1);
        std::exit(PersonalCorpusDbMgr::configuredPassPhrase() == "another pass phrase" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EXIT(
        {
          if (unset == nullptr)
            unsetenv("NEROVA_PERSONAL_DB_KEY");
          else
            setenv("NEROVA_PERSONAL_DB_KEY", unset, 1);
          std::exit(PersonalCorpusDbMgr::configuredPassPhrase() ==
                            PersonalCorpusDbMgr::kDefaultPassPhrase
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace Lumivex

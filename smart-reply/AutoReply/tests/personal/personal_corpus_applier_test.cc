// The personal corpus applier: rule files scrambled by the project's own
// Encryptor, rewriting, and learning into a real SQLCipher file.
#include "Lumivex/PersonalCorpusApplier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Encryptor.h"
#include "Lumivex/Annotation.h"
#include "Lumivex/ReplyScenario.h"
#include "LumivexLog.h"
#include "dlog_testing.h"
#include "personal_db_support.h"
#include "test_support.h"

namespace {

using Lumivex::Annotation;
using Lumivex::DoubleArrayTrie;
using Lumivex::PersonalCorpusApplier;
using Lumivex::PersonalCorpusDbMgr;
using Lumivex::ReplyScenario;
using lumivex_test::TempDir;
using personal_test::RawDb;
using personal_test::Row;
using personal_test::StdoutCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Pairs = PersonalCorpusApplier::Pairs;
using Strings = std::vector<std::string>;

// The default pass phrase; RawDb uses it to open the files an applier creates when no other phrase
// is given.
const std::string kKey = PersonalCorpusDbMgr::kDefaultPassPhrase;

// Every classification of the annotation as name -> predicted class.
std::map<std::string, std::string> categories(const Annotation& a) {
  std::map<std::string, std::string> out;
  // Only the predicted class of each classification is kept, keyed by classification name, so
  // whole maps can be compared at once.
  for (const auto& entry : a.getClassifications()) {
    out[entry.first] = entry.second.getPredictedClass();
  }
  return out;
}

// Writes `plain` scrambled with the engine's default key to `path`.
void writeScrambled(const std::string& path, const std::string& plain) {
  // The rule paths sit two folders below the data directory, and those folders must exist before
  // the files are written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The plain text goes to a sidecar file that is removed after encrypting, so only the scrambled
  // rule file remains.
  const std::string source = path + ".plain";
  lumivex_test::writeFile(source, plain);
  ASSERT_TRUE(Lumivex::Utilities::Encryptor().encrypt(source, path));
  std::filesystem::remove(source);
}

class ApplyRulesTest : public ::testing::Test {
 protected:
  // This applier is never initialised and its paths do not exist; makeTrie and applyRules work
  // only on the lines and tries passed to them.
  PersonalCorpusApplier applier{"/nowhere", "1.0", "/nowhere/personal_en_US.db"};
};

TEST_F(ApplyRulesTest, RewritesLeftmostLongestOnLowerCasedTextUnderEdgeMarkers) {
  // Lines are key, tab, value. The cases below show slashes requiring word edges, "~in'" matching
  // inside "Goin'" but not the word-initial "in'", and keys matched against lower-cased text.
  const std::shared_ptr<DoubleArrayTrie> trie = applier.makeTrie({
      "/gonna/\tgoing to",
      "gonna\tgon",  // strips like "/gonna/": tried after it, matches without markers
      "/gonna be/\twill be",
      "/u/\tyou u",
      "~in'\ting",
      "/LOL/\tlaughing",  // upper case never matches the lower-cased text
  });
  ASSERT_NE(nullptr, trie);
  // For "gonnabe" the "/gonna/" match ends two bytes before the end, which is no edge, so the
  // plain "gonna" rule applies and that part becomes "gon".
  struct Case {
    std::string text;
    std::string rewritten;
    Pairs pairs;
  };
  const Case cases[] = {
      {"I'm gonna call", "I'm going to call", {{"/gonna/", "going to"}}},
      {"Gonna!", "going to!", {{"/gonna/", "going to"}}},
      {"gonna", "going to", {{"/gonna/", "going to"}}},
      // A match ending one byte before the end counts as ending at the edge.
      {"gonnax", "going tox", {{"/gonna/", "going to"}}},
      {"gonnabe", "gonbe", {{"gonna", "gon"}}},
      {"I'm gonna be late", "I'm will be late", {{"/gonna be/", "will be"}}},
      {"I'm gonna  be late", "I'm will be late", {{"/gonna be/", "will be"}}},
      // A value is never rewritten again in the same pass.
      {"u and u", "you u and you u", {{"/u/", "you u"}, {"/u/", "you u"}}},
      {"Goin' HOME", "Going HOME", {{"~in'", "ing"}}},
      {"in' here", "in' here", {}},
      {"LOL", "LOL", {}},
      {"nothing to see", "nothing to see", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // pairs starts with a stale entry. A call with text and a trie replaces it, since no expected
    // list keeps it.
    Pairs pairs{{"stale", "pair"}};
    // applyRules returns the rewritten text and leaves one key and value pair per rewrite in text
    // order, with repeats kept, as "u and u" shows.
    EXPECT_EQ(c.rewritten, applier.applyRules(c.text, trie, pairs));
    EXPECT_EQ(c.pairs, pairs);
  }
}

TEST_F(ApplyRulesTest, EmptyTextOrMissingTrieLeavesTextAndPairsAlone) {
  const Pairs stale{{"stale", "pair"}};
  Pairs pairs = stale;
  // Empty text returns at once even with a valid trie, and in both calls pairs keeps its stale
  // entry.
  EXPECT_EQ("", applier.applyRules("", applier.makeTrie({"a\tb"}), pairs));
  EXPECT_EQ(stale, pairs);
  EXPECT_EQ("gonna", applier.applyRules("gonna", nullptr, pairs));
  EXPECT_EQ(stale, pairs);
}

TEST_F(ApplyRulesTest, MakeTrieSkipsMalformedLines) {
  // No lines at all gives no trie, unlike a list whose lines are all malformed.
  EXPECT_EQ(nullptr, applier.makeTrie({}));
  // Every line is skipped: the trie exists and matches nothing.
  const std::shared_ptr<DoubleArrayTrie> none =
      applier.makeTrie({"a\tb\tc", "no tab", "\tempty key", "//\tmarkers only", "~\tx", ""});
  // Every line is skipped: three fields, no tab, an empty key, markers only, a lone "~", and an
  // empty line.
  ASSERT_NE(nullptr, none);
  for (const char* text : {"a", "no tab", "empty key", "markers only", "x", "~", "/"}) {
    Pairs pairs;
    // Each text comes back as given, including texts equal to a skipped key or value.
    EXPECT_EQ(text, applier.applyRules(text, none, pairs));
    EXPECT_THAT(pairs, IsEmpty());
  }
  // Good lines around bad ones still work.
  Pairs pairs;
  // Only "b\tB" survives, and its value keeps its upper case; "c" stays unchanged because its line
  // has three fields.
  EXPECT_EQ("B c", applier.applyRules("b c", applier.makeTrie({"//\tx", "b\tB", "c\td\te"}), pairs));
}

// An applier over a data directory with both rule files and a database in a
// personal folder.
class ApplierTest : public ::testing::Test {
 protected:
  // Only errors are logged and nothing is echoed, and earlier lines are cleared so Contains sees
  // only lines from this test.
  void SetUp() override {
    Lumivex::setLogLevel(Lumivex::LogError);
    dlog_testing::SetEchoToStderr(false);
    dlog_testing::Clear();
  }

  // The data directory without a final separator.
  std::string dataDir() const {
    // data.file("") ends in a separator, and the applier inserts "/" itself when building paths,
    // as the rule-path test shows for "/data".
    std::string dir = data.file("");
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
  }

  // Writes both rule files at the paths the applier derives for version "1.0".
  void writeRules(const std::string& normal, const std::string& general) {
    writeScrambled(data.file("1.0/personalization/normal.rule.enc"), normal);
    writeScrambled(data.file("1.0/personalization/general.rule.enc"), general);
  }

  std::unique_ptr<PersonalCorpusApplier> start() {
    auto applier = std::make_unique<PersonalCorpusApplier>(dataDir(), "1.0", dbPath);
    // EXPECT rather than ASSERT, so a failed init still returns the applier and the test goes on.
    EXPECT_TRUE(applier->init());
    return applier;
  }

  void learn(PersonalCorpusApplier& applier, const std::string& sender, const std::string& reply) {
    // Only the reply text varies, and it is what the applier learns from; the message text and its
    // annotation stay fixed.
    applier.update(sender, "message", Annotation("message"), reply, Annotation(reply));
  }

  // Lists 1 and 2 of `scenarios` after apply() for `sender`.
  std::vector<Strings> suggest(PersonalCorpusApplier& applier, const std::string& sender,
                               std::vector<ReplyScenario> scenarios,
                               Annotation* annotation = nullptr) {
    Annotation local("message");
    // apply rewrites the scenarios in place. Only list1 and list2 of each scenario are returned,
    // flattened in scenario order, so list 3 never appears.
    applier.apply(sender, "message", annotation ? *annotation : local, scenarios);
    std::vector<Strings> lists;
    for (const ReplyScenario& s : scenarios) {
      lists.push_back(s.list1);
      lists.push_back(s.list2);
    }
    return lists;
  }

  TempDir data;
  TempDir personal;
  // The database lives in a folder of its own, apart from the rule files.
  std::string dbPath = personal.file("personal_en_US.db");
};

TEST_F(ApplierTest, RulePathsFollowDataDirectoryAndVersion) {
  PersonalCorpusApplier applier("/data", "1.0", "/home/personal_en_US.db");
  EXPECT_EQ("/data/1.0/personalization/normal.rule.enc", applier.normalRulePath());
  EXPECT_EQ("/data/1.0/personalization/general.rule.enc", applier.generalRulePath());
}

TEST_F(ApplierTest, LearnsFromOneSendersReplyAndRewritesOnlyThatSendersSuggestions) {
  // Scrambled files with a byte order mark, CRLF line ends and trailing blanks.
  writeRules("\xEF\xBB\xBF/gonna/\tgoing to  \r\nwanna/\twant to\r\n", "/u/\tyou\n");
  // The stored rows below show that the byte order mark, the CRLF line ends and the trailing
  // blanks were stripped: the key reads "/gonna/" and the value "going to".
  std::unique_ptr<PersonalCorpusApplier> applier = start();

  // "gonna" matches the normal rules and "u" the general ones, so each table gains one row for bob
  // with count 1; "wanna/" is loaded but never used here.
  learn(*applier, "bob", "I'm gonna be late, see u");
  RawDb raw(dbPath, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1}));
  EXPECT_THAT(raw.rows("gprc"), ElementsAre(Row{"bob", "FALSE", "/u/", "you", 1}));

  const std::vector<ReplyScenario> scenarios{
      ReplyScenario("I'm going to call you", "Thank you"),
      ReplyScenario("Going to be there", "I want to go", "going to stays in list 3")};
  // For bob the learnt pairs are applied in reverse: "going to" becomes "gonna" and "you" becomes
  // "u", ignoring case, so "Going to be there" turns into "gonna be there".
  EXPECT_THAT(suggest(*applier, "bob", scenarios),
              ElementsAre(Strings{"I'm gonna call u"}, Strings{"Thank u"},
                          Strings{"gonna be there"}, Strings{"I want to go"}));
  // Another sender, and the anonymous ones, keep the normal wording.
  for (const char* sender : {"eve", "", "anonymous"}) {
    // Only the sender who taught a pair sees it applied.
    EXPECT_THAT(suggest(*applier, sender, scenarios),
                ElementsAre(Strings{"I'm going to call you"}, Strings{"Thank you"},
                            Strings{"Going to be there"}, Strings{"I want to go"}));
  }
}

TEST_F(ApplierTest, CompetingPhrasesAgeAndTheWeakestIsPurged) {
  writeRules("/gonna/\tgoing to\n/finna/\tgoing to\n", "");
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  RawDb raw(dbPath, kKey);

  // Each occurrence in a reply counts, so two "gonna" give count 2 in a single call.
  learn(*applier, "bob", "gonna go, gonna run");  // two pairs in one reply
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 2}));

  // "finna" shares the value "going to", so learning it adds its row at 1 and lowers the competing
  // "/gonna/" row from 2 to 1.
  learn(*applier, "bob", "finna go");
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1},
                                           Row{"bob", "FALSE", "/finna/", "going to", 1}));

  // The second "finna" raises its row to 2 and brings "/gonna/" to 0, and that zero row is purged
  // in the same call.
  learn(*applier, "bob", "finna go");
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/finna/", "going to", 2}));
  // With only "finna" left for "going to", it becomes the rewrite.
  EXPECT_THAT(suggest(*applier, "bob", {ReplyScenario("going to")}),
              ElementsAre(Strings{"finna"}, IsEmpty()));
}

TEST_F(ApplierTest, ReplyWithoutRuleKeysOnlyPurgesBothTables) {
  writeRules("/gonna/\tgoing to\n", "/u/\tyou\n");
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  RawDb raw(dbPath, kKey);
  raw.put("prc", Row{"eve", "FALSE", "/gonna/", "going to", 0});
  raw.put("prc", Row{"eve", "FALSE", "wanna", "want to", 2});
  raw.put("gprc", Row{"ann", "FALSE", "/u/", "you", 0});

  // bob's reply matches no rule, yet zero-count rows of every sender leave both tables: eve's from
  // prc and ann's from gprc. eve's count-2 row stays.
  learn(*applier, "bob", "Hello there");
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"eve", "FALSE", "wanna", "want to", 2}));
  EXPECT_THAT(raw.rows("gprc"), IsEmpty());
}

TEST_F(ApplierTest, AnonymousSendersLearnNothingAndGetNoCategories) {
  writeRules("/gonna/\tgoing to\n", "/u/\tyou\n");
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  RawDb raw(dbPath, kKey);
  raw.put("prc", Row{"eve", "FALSE", "wanna", "want to", 0});
  for (const char* sender : {"", "anonymous"}) {
    // Both the empty sender and "anonymous" get no rows, no rewrite and no classifications.
    learn(*applier, sender, "gonna see u");
    Annotation annotation("message");
    EXPECT_THAT(suggest(*applier, sender, {ReplyScenario("going to")}, &annotation),
                ElementsAre(Strings{"going to"}, IsEmpty()));
    EXPECT_THAT(annotation.getClassifications(), IsEmpty());
  }
  // Not even the purge ran.
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"eve", "FALSE", "wanna", "want to", 0}));
  EXPECT_THAT(raw.rows("gprc"), IsEmpty());
}

TEST_F(ApplierTest, EveryHandledTextIsRecordedOnTheMessageAnnotation) {
  writeRules("/gonna/\tgoing to\n", "");
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  learn(*applier, "bob", "gonna");
  Annotation annotation("message");
  // first holds two texts in list1, so the handled texts are numbered across scenarios: both texts
  // of first's list1, then its list2, then the second scenario's list1 and list2, five in all.
  ReplyScenario first("going to 1", "b");
  first.list1.push_back("c");
  const std::vector<Strings> lists = suggest(
      *applier, "bob", {first, ReplyScenario("going to 2", "e", "list 3 is not handled")},
      &annotation);
  EXPECT_THAT(lists, ElementsAre(Strings{"gonna 1", "c"}, Strings{"b"}, Strings{"gonna 2"},
                                 Strings{"e"}));
  const std::map<std::string, std::string> expected{
      {"NormalReply1", "going to 1"}, {"PersonalReply1", "going to 1"}, {"i1", "0"},
      {"NormalReply2", "c"},          {"PersonalReply2", "c"},          {"i2", "0"},
      {"NormalReply3", "b"},          {"PersonalReply3", "b"},          {"i3", "0"},
      {"NormalReply4", "going to 2"}, {"PersonalReply4", "going to 2"}, {"i4", "0"},
      {"NormalReply5", "e"},          {"PersonalReply5", "e"},          {"i5", "0"},
      {"rc", "5"},  // the count after the last scenario
  };
  // Each handled text N records NormalReplyN, PersonalReplyN and iN.
  EXPECT_EQ(expected, categories(annotation));
}

TEST_F(ApplierTest, MissingRuleFilesLeaveTheirChannelWithoutRules) {
  // Only the normal rule file is written; no general one exists.
  writeScrambled(data.file("1.0/personalization/normal.rule.enc"), "/gonna/\tgoing to\n");
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  // The log line names the missing general path and ends with a newline.
  EXPECT_TRUE(dlog_testing::Contains("Load failed : " + applier->generalRulePath() + "\n"));
  learn(*applier, "bob", "gonna see u");
  RawDb raw(dbPath, kKey);
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1}));
  // With no general rules nothing matches "u", so gprc stays empty while prc still learns.
  EXPECT_THAT(raw.rows("gprc"), IsEmpty());
}

TEST_F(ApplierTest, UnreadableDatabaseLeavesTextsAndFileAloneButRecordsCategories) {
  writeRules("/gonna/\tgoing to\n", "");
  {
    // A file keyed with another phrase, which the applier's pass phrase cannot read.
    RawDb other(dbPath, "another pass phrase");
    ASSERT_EQ(SQLITE_OK, other.exec("CREATE TABLE prc(x);"));
  }
  // The bytes are kept to show that the applier never writes the unreadable file.
  const std::string before = lumivex_test::readFile(dbPath);
  // init still succeeds over the unreadable database.
  std::unique_ptr<PersonalCorpusApplier> applier = start();
  StdoutCapture out;
  learn(*applier, "bob", "gonna");
  Annotation annotation("message");
  EXPECT_THAT(suggest(*applier, "bob", {ReplyScenario("going to")}, &annotation),
              ElementsAre(Strings{"going to"}, IsEmpty()));
  // Categories are still recorded even though nothing was learnt or rewritten.
  EXPECT_EQ("going to", categories(annotation)["PersonalReply1"]);
  EXPECT_EQ("1", categories(annotation)["rc"]);
  // The failed insert is printed to stdout with SQLite's error message.
  EXPECT_THAT(out.take(), ::testing::HasSubstr("insertRow file is encrypted or is not a database\n"));
  EXPECT_EQ(before, lumivex_test::readFile(dbPath));
}

TEST_F(ApplierTest, BeforeInitNothingIsLearntRewrittenOrRecorded) {
  writeRules("/gonna/\tgoing to\n", "/u/\tyou\n");
  // Constructed but never initialised.
  PersonalCorpusApplier applier(dataDir(), "1.0", dbPath);
  StdoutCapture out;
  learn(applier, "bob", "gonna see u");
  Annotation annotation("message");
  EXPECT_THAT(suggest(applier, "bob", {ReplyScenario("going to", "you")}, &annotation),
              ElementsAre(Strings{"going to"}, Strings{"you"}));
  EXPECT_THAT(annotation.getClassifications(), IsEmpty());
  // Nothing is printed, so no database call is made before init.
  EXPECT_EQ("", out.take());
  // Without init, no database file is created.
  EXPECT_FALSE(std::filesystem::exists(dbPath));
}

TEST_F(ApplierTest, ThePassPhraseIsASetting) {
  writeRules("/gonna/\tgoing to\n", "");
  // The fourth argument replaces the default pass phrase, and the file opens only with that
  // phrase.
  PersonalCorpusApplier applier(dataDir(), "1.0", dbPath, "a pass phrase of the host");
  ASSERT_TRUE(applier.init());
  learn(applier, "bob", "gonna");
  RawDb raw(dbPath, "a pass phrase of the host");
  EXPECT_THAT(raw.rows("prc"), ElementsAre(Row{"bob", "FALSE", "/gonna/", "going to", 1}));
}

}  // namespace

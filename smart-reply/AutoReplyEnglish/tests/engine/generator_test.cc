#include "Lumivex/EnglishMLCandidateReplyGenerator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "Encryptor.h"
#include "Lumivex/EnglishAutoReplyEngine.h"
#include "Lumivex/SmartReplyAPIWrapperImpl.h"
#include "LumivexLog.h"
#include "TempDir.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace {

using krestal_fixtures::TempDir;

std::string scenarioLine(const std::string& name, const std::string& context,
                         const std::string& key) {
  return name + "\t\t" + context + "\t\t\t\t\t\t\t" + key + "\n";
}

// A versioned data path with scrambled corpus and scenario files.
class GeneratorTest : public ::testing::Test {
 protected:
  // The fixed instants below are read as UTC in every case, whichever case runs first.
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  void SetUp() override {
    dataPath_ = dir_.path() + "/";
    ::mkdir((dataPath_ + "corpus").c_str(), 0700);
    write("corpus/reply_corpus_en.txt.enc",
          "HELLO\tHi!\nMORNING\tGood morning!\nYES\tYes\nOK\tOK/Fine\nNIGHT_OK\tNight, OK\n");
    write("corpus/reply_scenarios_en.txt.enc",
          scenarioLine("R_GreetingHello", "morning", "MORNING") +
              scenarioLine("R_GreetingHello", "", "HELLO") +
              scenarioLine("R_QuestionYesNo", "", "YES") +
              scenarioLine("R_DefaultOk", "night", "NIGHT_OK") + scenarioLine("R_DefaultOk", "", "OK"));
  }

  void write(const std::string& name, const std::string& plain) {
    dir_.write_file(name, Utilities::Encryptor().encrypt(plain));
  }

  // The first texts of the scenarios generate adds for `a` at a fixed instant (UTC).
  std::string generate(const Annotation& a, std::time_t now, bool init = true) {
    _EnglishMLCandidateReplyGenerator generator(
        dataPath_, std::make_shared<ContextAnalyzer>([now] { return now; }));
    if (init) {
      EXPECT_TRUE(generator.init());
    }
    std::vector<ReplyScenario> out;
    generator.generate("Ann", a.getText(), a, out);
    std::string joined;
    for (const auto& s : out) {
      for (const auto& r : s.toReply()) joined += (joined.empty() ? "" : "|") + r.getText();
    }
    return joined;
  }

  static Annotation classified(const std::string& cls) {
    Annotation a("message");
    a.addCategory("reply_type_R", Classification("reply_type_R", std::map<std::string, double>{{cls, 1.0}}));
    return a;
  }

  TempDir dir_;
  std::string dataPath_;
};

const std::time_t kMorning = 1765528200;  // 2025-12-12 08:30 UTC, a Friday
const std::time_t kNight = 1765575000;    // 2025-12-12 21:30 UTC

TEST_F(GeneratorTest, SelectsByKeyAndTime) {
  EXPECT_EQ("Good morning!|Hi!", generate(classified("GreetingHello"), kMorning));
  EXPECT_EQ("Hi!", generate(classified("GreetingHello"), kNight));
  EXPECT_EQ("Yes", generate(classified("QuestionYesNo"), kNight));
  // Nothing selected: the default scenarios of the moment.
  EXPECT_EQ("Night, OK|OK", generate(classified("Unknown"), kNight));
  EXPECT_EQ("OK", generate(Annotation("no classification"), kMorning));
}

TEST_F(GeneratorTest, EitherOrQuestions) {
  Annotation two = classified("QuestionYesNo");
  two.addExtractedValue("ExtractedIntention", "QuestionMultiChoice", "tea");
  two.addExtractedValue("ExtractedIntention", "QuestionMultiChoice", "coffee");
  two.addExtractedValue("ExtractedIntention", "QuestionMultiChoice", "water");
  EXPECT_EQ("tea|coffee", generate(two, kMorning));

  // One choice: the selected scenarios are dropped and the default fills in.
  Annotation one = classified("QuestionYesNo");
  one.addExtractedValue("ExtractedIntention", "QuestionMultiChoice", "tea");
  EXPECT_EQ("OK", generate(one, kMorning));

  // Other extracted intentions leave the selection alone.
  Annotation other = classified("QuestionYesNo");
  other.addExtractedValue("ExtractedIntention", "QuestionYesNo", "do you");
  EXPECT_EQ("Yes", generate(other, kMorning));
}

TEST_F(GeneratorTest, UninitialisedOrWithoutFiles) {
  // The message names this source file, so a file filter on it lets it through.
  enableLogFromFileOnly("AutoReplyEnglish/src/Lumivex/EnglishMLCandidateReplyGenerator");
  dlog_testing::Clear();
  EXPECT_EQ("", generate(classified("GreetingHello"), kMorning, false));
  enableLogFromFileOnly("");
  EXPECT_TRUE(dlog_testing::Contains(
      "_EnglishMLCandidateReplyGenerator is not initialized and can not perform \"generate\""));

  _EnglishMLCandidateReplyGenerator empty(dir_.path() + "/nowhere/");
  EXPECT_TRUE(empty.init());
  std::vector<ReplyScenario> out;
  empty.generate("Ann", "hi", classified("GreetingHello"), out);
  EXPECT_TRUE(out.empty());
}

TEST(EngineFactoryTest, PersonalCorpusOnlyWithAPersonalDirectory) {
  auto plain = SmartReplyEngineFactory::createEngine(ENGLISH, "/data", "");
  ASSERT_NE(nullptr, std::dynamic_pointer_cast<EnglishAutoReplyEngine>(plain));
  EXPECT_EQ(nullptr, plain->personalCorpusApplier());
  EXPECT_FALSE(plain->isInit());
  // The language does not choose the engine.
  auto personal = SmartReplyEngineFactory::createEngine(KOREAN, "/data", "/home/me/");
  ASSERT_NE(nullptr, std::dynamic_pointer_cast<EnglishAutoReplyEngine>(personal));
  EXPECT_NE(nullptr, personal->personalCorpusApplier());
}

TEST(EnglishEngineTest, WithoutRulesInitStopsAtTheAnalyser) {
  TempDir dir;
  EnglishAutoReplyEngine engine(dir.path());
  dlog_testing::Clear();
  EXPECT_FALSE(engine.init());
  EXPECT_TRUE(dlog_testing::Contains("Failed to init MessageAnalyzer\n"));
  EXPECT_TRUE(dlog_testing::Contains("RulesData initialization error [code="));
  // The scenario generator was never initialised, so the engine finds nothing.
  dlog_testing::Clear();
  std::vector<Reply> replies;
  EXPECT_FALSE(engine.findReply("Ann", "Hello", replies, nullptr));
  EXPECT_TRUE(dlog_testing::Contains("is not initialized and can not perform"));
}

}  // namespace
}  // namespace Lumivex

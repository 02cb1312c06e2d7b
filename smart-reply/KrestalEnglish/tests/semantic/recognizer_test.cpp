#include "RecognizerBuilder/RecognizerBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RulesFileBuilder.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "TempDir.h"
#include "Token/DetachedToken.h"
#include "Token/InvariantCheck.h"
#include "Token/TokenPrinter.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::TempDir;
using krestal_fixtures::token_template;
using se::Var;
using se::Var_ptr;

namespace {

struct FromText {};
struct ToIds {};
typedef oxa::Recognizer<FromText, ToIds> TestRecognizer;

const int kAny = -1;
const int kWord = -10, kSeparator = -20, kFiller = -30, kEmoticon = -40;
enum Symbol { kTomorrow = 201, kClock = 202, kTime = 301, kSmile = 302, kDay = 303, kAppointment = 401 };

machines::Token emits(const std::string& type, int id) { return token_template(type, {{id}, {kAny}}); }

// Rules over two attribute positions (id, class) in which every module of the pipeline plays a
// part: the plain pattern "tomorrow", the regular expression "\d:\d\d" (which starts inside the
// word "10:30", so the gap filler has to connect it), emoticons, a first automaton level (TIME
// over a filler and the clock match, DAY over the plain pattern's symbol, SMILE over an emoticon)
// and a second one (APPOINTMENT over TIME, a separator and DAY), then the final filter, which keeps
// only APPOINTMENT and SMILE.
RulesFileBuilder appointment_rules() {
  RulesFileBuilder rules(2);
  rules.plaintext_pattern("tomorrow", {emits("", kTomorrow)});
  rules.regexp_pattern("\\d:\\d\\d", {emits("", kClock)});

  auto level1 = rules.add_automaton();
  int time = level1.token_path(0, {{kFiller, kAny}, {kClock, kAny}});
  level1.exit_token(time, emits("TIME", kTime));
  int day = level1.token_path(0, {{kTomorrow, kAny}});
  level1.exit_token(day, emits("DAY", kDay));
  int smile = level1.token_path(0, {{kEmoticon, kAny}});
  level1.exit_token(smile, emits("SMILE", kSmile));

  auto level2 = rules.add_automaton();
  int appointment = level2.token_path(0, {{kTime, kAny}, {kSeparator, kAny}, {kDay, kAny}});
  level2.exit_token(appointment, emits("APPOINTMENT", kAppointment));

  rules.extractor(kTime, "t", {{{"time", "text"}, {"0", "RV", "raw", "RF", "1", "RV", "raw", "RF", "&"}}});
  rules.extractor(kDay, "t", {{{"date"}, {"0", "RV", "raw", "RF"}}});
  rules.extractor(kSmile, "t", {{{"mood"}, {"happy"}}});
  rules.extractor(kAppointment, "t",
                  {{{"when"}, {"0", "RV", "2", "RV", "~"}},
                   {{"parts"}, {"[]", "0", "RV", "raw", "RF", "<<", "2", "RV", "raw", "RF", "<<"}},
                   {{"length"}, {"2", "RV", "beginIndex", "RF", "2", "RV", "endIndex", "RF", "-"}}});
  for (auto name : std::map<int, std::string>{{kTime, "TIME"}, {kDay, "DAY"}, {kSmile, "SMILE"},
                                              {kAppointment, "APPOINTMENT"}}) {
    rules.symbol_name(name.first, name.second);
  }
  return rules;
}

// Owns the detached tokens of a result list.
struct OwnedResults {
  explicit OwnedResults(std::vector<se::Result> r) : results(std::move(r)) {}
  ~OwnedResults() {
    for (auto& result : results) delete result.token;
  }
  // The values by their token's type.
  std::map<std::string, std::string> json_by_type() const {
    std::map<std::string, std::string> out;
    for (const auto& result : results) out[result.token->type] = result.var->jsonize();
    return out;
  }
  std::vector<se::Result> results;
};

class RecognizerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    oxa::TokenPrinter::global_printer = std::make_shared<oxa::SimpleTokenPritnter>();
  }

  // Loads the rules, installs their symbol names and builds the reply engine's pipeline.
  std::shared_ptr<TestRecognizer> build(const RulesFileBuilder& builder, bool with_programs = true) {
    oxa::RulesData_ptr rules = builder.load(dir_);
    oxa::TokenPrinter::init(std::make_shared<oxa::DebuggingTokenPrinter>(
        rules->get_rules()->debug_info(), rules->get_rules()->signature().any_symbol()));
    oxa::RecognizerBuilder recognizer_builder(rules);
    recognizer_builder.add_tokenizer();
    recognizer_builder.add_emoticon_annotator();
    recognizer_builder.add_cascades();
    if (with_programs) recognizer_builder.add_semantic_extractors();
    return recognizer_builder.build<FromText, ToIds>();
  }

  TempDir dir_;
};

const char kMessage[] = "Caf\xc3\xa9: meet at 10:30 tomorrow :) bye";

TEST_F(RecognizerTest, EveryModuleContributesToTheResults) {
  auto recognizer = build(appointment_rules());
  OwnedResults owned(recognizer->recognize(kMessage, ""));
  ASSERT_EQ(2u, owned.results.size());
  // Offsets count characters: the two bytes of "é" are one.
  EXPECT_EQ((std::map<std::string, std::string>{
                {"APPOINTMENT",
                 "{\"__ruleId\":\"APPOINTMENT\",\"beginIndex\":\"14\",\"endIndex\":\"28\","
                 "\"length\":\"8\",\"parts\":[\"10:30\",\"tomorrow\"],\"raw\":\"10:30 tomorrow\","
                 "\"when\":{\"__ruleId\":\"DAY\",\"beginIndex\":\"20\",\"date\":\"tomorrow\","
                 "\"endIndex\":\"28\",\"raw\":\"tomorrow\",\"time\":{\"text\":\"1 0:30\"}}}"},
                {"SMILE",
                 "{\"__ruleId\":\"SMILE\",\"beginIndex\":\"29\",\"endIndex\":\"31\","
                 "\"mood\":\"happy\",\"raw\":\":)\"}"},
            }),
            owned.json_by_type());

  // The tokens are detached copies (byte offsets) with their whole subtree.
  const oxa::Token* appointment = nullptr;
  for (const auto& r : owned.results) {
    if (r.token->type == "APPOINTMENT") appointment = r.token;
  }
  ASSERT_NE(nullptr, appointment);
  EXPECT_NE(nullptr, dynamic_cast<const oxa::DetachedToken*>(appointment));
  EXPECT_EQ(15, appointment->begin);
  EXPECT_EQ(29, appointment->end);
  ASSERT_EQ(3u, appointment->children.size());
  const oxa::Token* time = appointment->children[0];
  EXPECT_EQ("TIME", time->type);
  ASSERT_EQ(2u, time->children.size());
  EXPECT_EQ(kFiller, time->children[0]->id_symbol());  // the gap filler's "1"
  EXPECT_EQ(15, time->children[0]->begin);
  EXPECT_EQ(16, time->children[0]->end);
  EXPECT_EQ(kClock, time->children[1]->id_symbol());
  EXPECT_EQ(kSeparator, appointment->children[1]->id_symbol());
  const oxa::Token* day = appointment->children[2];
  ASSERT_EQ(1u, day->children.size());
  EXPECT_EQ((oxa::Feature{kWord, kTomorrow}), (*day->children[0]->symbols())[0]);

  // They stay readable while the recognizer handles further texts; the second text is unused.
  OwnedResults again(recognizer->recognize(kMessage, "some context"));
  EXPECT_EQ(owned.json_by_type(), again.json_by_type());
  OwnedResults other(recognizer->recognize("nothing to see", ""));
  EXPECT_TRUE(other.results.empty());
  EXPECT_EQ("TIME", appointment->children[0]->type);
  EXPECT_EQ(kClock, appointment->children[0]->children[1]->id_symbol());
}

TEST_F(RecognizerTest, TextThatIsNotUtf8SkipsOnlyTheRegularExpressions) {
  auto recognizer = build(appointment_rules());
  // A stray byte after "bye": no clock match, so no TIME and no APPOINTMENT, and DAY is a final
  // token of its own; the rest works and the offsets still count characters by their lead bytes.
  OwnedResults owned(recognizer->recognize(std::string(kMessage) + "\xff", ""));
  EXPECT_EQ((std::map<std::string, std::string>{
                {"DAY",
                 "{\"__ruleId\":\"DAY\",\"beginIndex\":\"20\",\"date\":\"tomorrow\","
                 "\"endIndex\":\"28\",\"raw\":\"tomorrow\"}"},
                {"SMILE",
                 "{\"__ruleId\":\"SMILE\",\"beginIndex\":\"29\",\"endIndex\":\"31\","
                 "\"mood\":\"happy\",\"raw\":\":)\"}"},
            }),
            owned.json_by_type());
}

TEST_F(RecognizerTest, NothingToInterpret) {
  auto recognizer = build(appointment_rules());
  EXPECT_TRUE(recognizer->recognize("", "").empty());
  auto without_programs = build(appointment_rules(), false);
  EXPECT_TRUE(without_programs->recognize(kMessage, "").empty());
}

TEST_F(RecognizerTest, ModulesRunInTheOrderOfTheAddCalls) {
  // Emoticons found after the cascade and the filter have run are never seen by the automata;
  // the emoticon token itself stays in the final list, untyped and without a program.
  oxa::RulesData_ptr rules = appointment_rules().load(dir_);
  oxa::RecognizerBuilder builder(rules);
  builder.add_tokenizer();
  builder.add_cascades();
  builder.add_emoticon_annotator();
  builder.add_semantic_extractors();
  OwnedResults owned(builder.build<FromText, ToIds>()->recognize(kMessage, ""));
  EXPECT_EQ(2u, owned.results.size());
  auto by_type = owned.json_by_type();
  EXPECT_EQ(1u, by_type.count("APPOINTMENT"));
  EXPECT_EQ("{}", by_type[""]);
}

TEST_F(RecognizerTest, PlainPatternsAreMergedBeforeTheRegularExpressionsRun) {
  // A typed regular-expression token over "tomorrow" must not receive the plain pattern's
  // symbol: the plain augmenter runs first and only sees the tokens made before it. Had it run
  // later, the token would carry the symbol and the DAY rule would swallow it.
  RulesFileBuilder rules = appointment_rules();
  rules.regexp_pattern("tomorrow", {emits("REGEX", 501)});
  OwnedResults owned(build(rules)->recognize(kMessage, ""));
  const oxa::Token* regex = nullptr;
  for (const auto& r : owned.results) {
    if (r.token->type == "REGEX") regex = r.token;
  }
  ASSERT_NE(nullptr, regex);
  EXPECT_EQ((oxa::Feature{501}), (*regex->symbols())[0]);
  EXPECT_EQ(21, regex->begin);
}

TEST_F(RecognizerTest, FailuresPassOutOfRecognize) {
  struct Case {
    const char* name;
    std::vector<std::string> program;
    std::string message;
  };
  const Case cases[] = {
      {"operator", {"1", "+"}, "not enough parameters on stack"},
      {"no result", {"1", "2"}, "program done, but stack size is: 2\t\"2\"\n\t\"1\"\n"},
  };
  for (const auto& c : cases) {
    RulesFileBuilder rules = appointment_rules();
    rules.extractor(kSmile, "t", {{{"bad"}, c.program}});
    auto recognizer = build(rules);
    try {
      recognizer->recognize(kMessage, "");
      ADD_FAILURE() << c.name;
    } catch (const se::SemanticExtractorException& e) {
      EXPECT_EQ(c.message, e.what()) << c.name;
      ASSERT_NE(nullptr, e.token);
      EXPECT_EQ("SMILE", e.token->type);
    }
  }

  // A program that writes its own offset outside the text: rejected, not read past the table.
  for (const char* offset : {"37", "999", "-1"}) {
    RulesFileBuilder rules = appointment_rules();
    rules.extractor(kSmile, "t", {{{"endIndex"}, {offset}}});
    EXPECT_THROW(build(rules)->recognize(kMessage, ""), std::out_of_range) << offset;
  }
  // The text length itself is the last entry of the table: the character count.
  RulesFileBuilder at_end = appointment_rules();
  at_end.extractor(kSmile, "t", {{{"endIndex"}, {"36"}}});
  OwnedResults owned(build(at_end)->recognize(kMessage, ""));
  EXPECT_NE(std::string::npos, owned.json_by_type()["SMILE"].find("\"endIndex\":\"35\""));
}

// Programs of a rules file that would make a value hold itself (a sequence appended to itself, a
// dictionary completed with itself) fail for their token, on every message, instead of recursing
// without end in the offset remapping and the printing, and leave no value behind.
TEST_F(RecognizerTest, ProgramsThatWouldMakeAValueHoldItselfFail) {
  const std::vector<std::vector<std::string>> programs = {
      {"0", "RV", "parts", "RF", "0", "RV", "parts", "RF", "<<"},
      {"0", "RV", "0", "RV", "time", "RF", "~"},
  };
  for (const auto& program : programs) {
    RulesFileBuilder rules = appointment_rules();
    rules.extractor(kTime, "t", {{{"parts"}, {"[]", "0", "RV", "raw", "RF", "<<"}}});
    rules.extractor(kAppointment, "t", {{{"loop"}, program}});
    auto recognizer = build(rules);
    for (int round = 0; round < 3; ++round) {
      try {
        recognizer->recognize(kMessage, "");
        ADD_FAILURE() << program.back();
      } catch (const se::SemanticExtractorException& e) {
        EXPECT_STREQ("can't put a value inside itself", e.what());
        ASSERT_NE(nullptr, e.token);
        EXPECT_EQ("APPOINTMENT", e.token->type);
      }
    }
  }
}

TEST_F(RecognizerTest, MergingValuesWithoutDateOrTimeKeepsTheMessage) {
  // Neither the emoticon's value nor the one below it has a date or a time.
  RulesFileBuilder rules = appointment_rules();
  rules.extractor(kSmile, "t", {{{"merged"}, {"0", "RV", "0", "RV", "~"}}});
  OwnedResults owned(build(rules)->recognize(kMessage, ""));
  const std::string smile = owned.json_by_type()["SMILE"];
  EXPECT_EQ(std::string::npos, smile.find("date")) << smile;
  EXPECT_EQ(std::string::npos, smile.find("time")) << smile;
  EXPECT_NE(std::string::npos, smile.find("\"merged\":{\"__ruleId\":\"\",\"beginIndex\":\"29\""))
      << smile;
}

TEST_F(RecognizerTest, BuilderChecksTheRules) {
  RulesFileBuilder wrong_any(2, 5);
  oxa::RulesData_ptr rules = wrong_any.load(dir_);
  try {
    oxa::RecognizerBuilder builder(rules);
    FAIL();
  } catch (const oxa::InvariantViolation& e) {
    EXPECT_STREQ("pb_sig.any_symbol() == Token::WILDCARD", e.what());
  }

  oxa::RecognizerBuilder once(appointment_rules().load(dir_));
  once.add_tokenizer();
  auto build_once = [&once] { return once.build<FromText, ToIds>(); };
  EXPECT_NE(nullptr, build_once());
  EXPECT_THROW(build_once(), oxa::InvariantViolation);
}

TEST(ByteToCharTable, Table) {
  struct Case {
    std::string text;
    std::vector<int> table;
  };
  const Case cases[] = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"\xc3\xa9" "1", {0, 0, 1, 2}},
      {"a\xe2\x82\xac", {0, 1, 1, 1, 2}},
      {"a\xe2\x82", {0, 1, 1, 2}},          // a character cut off by the end
      {"\x80x", {0, 0, 1}},                 // a stray continuation byte leads a two-byte character
      {"\xf0\x9f\x99\x82!", {0, 0, 0, 0, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table, oxa::byte_to_char_table(c.text)) << c.text;
}

TEST(RemapIndicesToChars, RewritesAtEveryDepthOnce) {
  const std::vector<int> table = oxa::byte_to_char_table("\xc3\xa9" "1");  // 0 0 1 2
  Var_ptr shared = Var::mk({{"beginIndex", Var::mk(2)}, {"endIndex", Var::mk(3)}});
  Var_ptr value = Var::mk({
      {"beginIndex", Var::mk(2)},
      {"endIndex", Var::mk(std::string("3"))},
      {"list", Var::mk({Var::mk({{"beginIndex", Var::mk(0)}}), Var::mk(std::string("x")), shared})},
      {"inner", Var::mk({{"deeper", Var::mk({{"endIndex", Var::mk(2)}})}, {"other", Var::mk(1)}})},
      {"again", shared},
  });
  oxa::remap_indices_to_chars(table, value);
  EXPECT_EQ(
      "{\"again\":{\"beginIndex\":\"1\",\"endIndex\":\"2\"},\"beginIndex\":\"1\",\"endIndex\":\"2\","
      "\"inner\":{\"deeper\":{\"endIndex\":\"1\"},\"other\":\"1\"},"
      "\"list\":[{\"beginIndex\":\"0\"},\"x\",{\"beginIndex\":\"1\",\"endIndex\":\"2\"}]}",
      value->jsonize());

  try {
    oxa::remap_indices_to_chars(table, Var::mk({{"a", Var::mk({Var::make_empty()})}}));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("unknown SemanticVariable type", e.what());
  }
  EXPECT_THROW(oxa::remap_indices_to_chars(table, Var::mk({{"beginIndex", Var::mk(4)}})),
               std::out_of_range);
  EXPECT_THROW(oxa::remap_indices_to_chars(table, Var::mk({{"endIndex", Var::mk(-1)}})),
               std::out_of_range);
  EXPECT_THROW(oxa::remap_indices_to_chars(table, Var::mk({{"endIndex", Var::mk(std::string("x"))}})),
               se::VarTypeException);
}

}  // namespace

/*
 * Exercises RuleEngineWrapper, which runs a compiled rules file over an annotation's text. It
 * turns each result's leaves into annotation tokens with an "ne" tag in B/I/L/U/O form and a "cls"
 * attribute, and it scores intentions from the results' values into the "reply_type_R"
 * classification while storing extracted values. The fixture drives the steps one at a time:
 * map_ne_type and map_token on tokens built by hand from a TokenFactory, and addClassifications on
 * Result values made of Var dictionaries. Whole-run tests build small rules files in code with
 * RulesFileBuilder or load the sample rules, and process fails on a wrapper whose init never
 * succeeded.
 */
#include "Lumivex/RuleEngineWrapper.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "RulesFileBuilder.h"
#include "TempDir.h"
#include "Token/FeatureSet.h"
#include "Token/TokenFactory.h"
#include "Token/TokenPrinter.h"
#include "LumivexLog.h"
#include "dlog.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace {

namespace oxa = qzu::vrmal::oxa;
using oxa::SemanticExtraction::Var;
using oxa::SemanticExtraction::Var_ptr;
using Result = RuleEngineWrapper::Result;

class BridgeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every test starts from the same global token printer, whatever an earlier test left in it.
    oxa::TokenPrinter::global_printer = std::make_shared<oxa::SimpleTokenPritnter>();
  }

  // A token over [begin, end) of the given type with the given children.
  oxa::Token* token(int begin, int end, const std::string& type = "",
                    std::vector<oxa::Token*> children = {}) {
    // Tokens come from the fixture's factory over word_symbols. begin and end are character
    // offsets into the annotation text, as the covered texts in the expectations show.
    oxa::Token* t = factory_.make_token(&factory_.word_symbols, begin, end);
    t->type = type;
    t->children = std::move(children);
    return t;
  }

  // Renders tokens as "covered/ne/cls" joined by single spaces, the form every expectation in this
  // file is written in.
  static std::string tags(const std::vector<Token>& tokens, const Annotation& a) {
    std::string out;
    for (const auto& t : tokens) {
      out += (out.empty() ? "" : " ") + a.getCoveredText(t) + "/" + t.getAttribute("ne") + "/" +
             t.getAttribute("cls");
    }
    return out;
  }

  oxa::TokenFactory factory_{2};
  // This wrapper is never initialised, so only methods that need no rules are called on it.
  RuleEngineWrapper bridge_{"unused"};
};

TEST_F(BridgeTest, NamedEntityTags) {
  struct Case {
    const char* type;
    int index, last;
    const char* tag;
  };
  // An empty type gives "O" whatever the position. Otherwise index 0 with last 0 gives "U", index
  // 0 gives "B", an index equal to last gives "L", and anything between gives "I".
  const Case cases[] = {{"", 0, 0, "O"},           {"", 2, 3, "O"},
                        {"Person", 0, 0, "U-Person"}, {"Person", 0, 2, "B-Person"},
                        {"Person", 1, 2, "I-Person"}, {"Person", 2, 2, "L-Person"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.tag, bridge_.map_ne_type(c.type, c.index, c.last)) << c.type << c.index << c.last;
  }
}

TEST_F(BridgeTest, LeavesBecomeTokensExceptPunctuation) {
  Annotation a("Ann Lee, Bob ,. x -- y");
  //            0123456789012345678901
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> leaves;
    const char* expected;
  };
  // "Ann" is [0,3), the blank [3,4) and "Lee" [4,7). The blank makes no token, so "Ann" is index 0
  // and "Lee" index 2 of last 2, giving B and L. ", " at [7,9) makes no token, while ",." at
  // [13,15) and "--" at [18,20) do. EMPTY_CLS leaves "cls" empty.
  const Case cases[] = {
      // The blank leaf is dropped but keeps its place in the numbering.
      {"three leaves", {{0, 3}, {3, 4}, {4, 7}}, "Ann/B-Person/ Lee/L-Person/"},
      {"one leaf", {{9, 12}}, "Bob/U-Person/"},
      {"comma and blank", {{7, 9}}, ""},
      {"two punctuation marks", {{13, 15}}, ",./U-Person/"},
      {"dashes", {{18, 20}}, "--/U-Person/"},
  };
  for (const auto& c : cases) {
    std::vector<oxa::Token*> leaves;
    for (const auto& l : c.leaves) leaves.push_back(token(l.first, l.second));
    // The result token spans from the first leaf's start to the last leaf's end, has type "Person"
    // and holds the leaves as children.
    oxa::Token* result = token(c.leaves.front().first, c.leaves.back().second, "Person", leaves);
    Result r{result, Var::mkd()};
    std::vector<Token> out;
    RuleEngineWrapper::ProcessContext ctx{&a, &r, &out};
    bridge_.map_token(ctx, result, RuleEngineWrapper::EMPTY_CLS, 0, 0);
    EXPECT_EQ(c.expected, tags(out, a)) << c.name;
  }

  Annotation b("x , y . z");
  Result none{token(2, 3), Var::mkd()};
  std::vector<Token> out;
  RuleEngineWrapper::ProcessContext ctx{&b, &none, &out};
  for (auto span : {std::make_pair(1, 3), std::make_pair(5, 8), std::make_pair(3, 4)}) {
    bridge_.map_token(ctx, token(span.first, span.second), "", 0, 0);
  }
  EXPECT_TRUE(out.empty());  // " ,", " . " and " " cover only punctuation and blanks
  bridge_.map_token(ctx, token(0, 1), "", 0, 0);
  EXPECT_EQ("x/O/", tags(out, b));  // a base result token without a type is tagged "O"
}

Var_ptr dict(std::initializer_list<std::pair<std::string, Var_ptr>> entries) {
  return Var::mk(entries);
}

TEST_F(BridgeTest, ClassificationsFromResultValues) {
  struct Case {
    const char* name;
    std::vector<Var_ptr> values;
    std::map<std::string, double> scores;
    std::map<std::string, std::string> rules;
  };
  // A priority of 80 becomes score 0.8, so r1 beats r2 at 0.5. The string "50" is read as 50, and
  // the later of two equal rules wins. No priority gives 1.0, and -30 gives 0.3. A missing
  // "__ruleId" stores "". Keys that are not intentions, and an empty dictionary, store no
  // classification.
  const Case cases[] = {
      {"higher priority wins",
       {dict({{"Thanks", Var::mk("thanks")}, {"priority", Var::mk(80)}, {"__ruleId", Var::mk("r1")}}),
        dict({{"Thanks", Var::mk("thx")}, {"priority", Var::mk(50)}, {"__ruleId", Var::mk("r2")}})},
       {{"Thanks", 0.8}},
       {{"Thanks", "r1"}}},
      {"equal priority: the later rule",
       {dict({{"Thanks", Var::mk("a")}, {"priority", Var::mk("50")}, {"__ruleId", Var::mk("r1")}}),
        dict({{"Thanks", Var::mk("b")}, {"priority", Var::mk("50")}, {"__ruleId", Var::mk("r2")}})},
       {{"Thanks", 0.5}},
       {{"Thanks", "r2"}}},
      {"no priority is 1.0, negative is absolute",
       {dict({{"GreetingHello", Var::mk("hi")}}),
        dict({{"Apologies", Var::mk("sorry")}, {"priority", Var::mk(-30)}})},
       {{"GreetingHello", 1.0}, {"Apologies", 0.3}},
       {{"GreetingHello", ""}, {"Apologies", ""}}},
      {"only non-intention keys", {dict({{"Person", Var::mk("Ann")}, {"raw", Var::mk("Ann")}})}, {}, {}},
      {"empty dictionary", {Var::mkd()}, {}, {}},
  };
  for (const auto& c : cases) {
    Annotation a("text");
    std::vector<Result> results;
    // These results carry no token; only their values are handed to addClassifications.
    for (const auto& v : c.values) results.push_back(Result{nullptr, v});
    bridge_.addClassifications(a, results);
    if (c.scores.empty()) {
      EXPECT_FALSE(a.hasClassification("reply_type_R")) << c.name;
      continue;
    }
    ASSERT_TRUE(a.hasClassification("reply_type_R")) << c.name;
    EXPECT_EQ(c.scores, a.getClassification("reply_type_R").scores) << c.name;
    EXPECT_EQ(c.rules, a.getClassification("reply_type_R").class2RuleIds) << c.name;
  }
}

TEST_F(BridgeTest, ExtractedValuesAndTheBestChoice) {
  Annotation a("text");
  // QuestionMultiChoice appears at priority 50 as a dictionary and at 70 as a list, and the list
  // from the higher priority is stored. Place's list goes under "ne" and Person's integer is
  // dropped. From QuestionYesNo's dictionary only the string value is kept, and QuestionYesNo is
  // the predicted class.
  std::vector<Result> results{
      Result{nullptr, dict({{"QuestionMultiChoice",
                             dict({{"a", Var::mk("tea")}, {"__ruleId", Var::mk("r")}})},
                            {"priority", Var::mk(50)}})},
      Result{nullptr, dict({{"QuestionMultiChoice", Var::mk({Var::mk("red"), Var::mk("blue")})},
                            {"priority", Var::mk(70)}})},
      Result{nullptr, dict({{"Place", Var::mk({Var::mk("Rome"), Var::mk("Oslo")})},
                            {"Person", Var::mk(7)},
                            {"QuestionYesNo", dict({{"x", Var::mk("do you")}, {"n", Var::mk(3)}})}})},
  };
  bridge_.addClassifications(a, results);
  EXPECT_EQ((std::vector<std::string>{"red", "blue"}),
            *a.getExtractedValues("ExtractedIntention", "QuestionMultiChoice"));
  EXPECT_EQ((std::vector<std::string>{"Rome", "Oslo"}), *a.getExtractedValues("ne", "Place"));
  EXPECT_EQ(nullptr, a.getExtractedValues("ne", "Person"));  // integers are not stored
  EXPECT_EQ((std::vector<std::string>{"do you"}),
            *a.getExtractedValues("ExtractedIntention", "QuestionYesNo"));
  EXPECT_EQ("QuestionYesNo", a.getClassification("reply_type_R").getPredictedClass());

  // Equal priorities: the first choice, without its rule identifier.
  Annotation b("text");
  std::vector<Result> tie{
      Result{nullptr, dict({{"QuestionMultiChoice",
                             dict({{"a", Var::mk("tea")}, {"__ruleId", Var::mk("r")}})}})},
      Result{nullptr, dict({{"QuestionMultiChoice", Var::mk({Var::mk("red")})}})},
  };
  bridge_.addClassifications(b, tie);
  EXPECT_EQ(std::vector<std::string>{"tea"},
            *b.getExtractedValues("ExtractedIntention", "QuestionMultiChoice"));
  // QuestionMultiChoice on its own adds no "reply_type_R" classification.
  EXPECT_FALSE(b.hasClassification("reply_type_R"));
}

// Rules made in code: "hello" emits a GREETING result, "it" + "question" emits QUESTION, and
// "bad" emits a result whose priority is not a number.
krestal_fixtures::RulesFileBuilder codeRules() {
  using krestal_fixtures::token_template;
  // "hello", "question" and "bad" each produce a token template carrying 501, 502 or 503. One
  // automaton level turns these into GREETING, QUESTION and BAD results, whose symbols 601, 602
  // and 603 select the extractors below. GREETING's second symbol, 77, is named "Greet" and
  // becomes its "cls".
  krestal_fixtures::RulesFileBuilder rules(2);
  rules.plaintext_pattern("hello", {token_template("", {{501}, {-1}})});
  rules.plaintext_pattern("question", {token_template("", {{502}, {-1}})});
  rules.plaintext_pattern("bad", {token_template("", {{503}, {-1}})});
  auto level = rules.add_automaton();
  level.exit_token(level.token_path(0, {{501, -1}}), token_template("GREETING", {{601}, {77}}));
  level.exit_token(level.token_path(0, {{502, -1}}), token_template("QUESTION", {{602}, {-1}}));
  level.exit_token(level.token_path(0, {{503, -1}}), token_template("BAD", {{603}, {-1}}));
  rules.extractor(601, "t", {{{"GreetingHello"}, {"hello"}}, {{"priority"}, {"90"}}});
  rules.extractor(602, "t", {{{"QuestionYesNo"}, {"q"}}});
  // The priority "lots" is not a number, which makes process fail on a text containing "bad".
  rules.extractor(603, "t", {{{"Thanks"}, {"x"}}, {{"priority"}, {"lots"}}});
  rules.symbol_name(601, "HELLO_RULE").symbol_name(602, "Q_RULE").symbol_name(77, "Greet");
  return rules;
}

TEST_F(BridgeTest, ProcessOnRulesMadeInCode) {
  krestal_fixtures::TempDir dir;
  RuleEngineWrapper bridge(codeRules().write(dir));
  ASSERT_TRUE(bridge.init());

  // Clears captured log lines so the checks below see only this process call.
  dlog_testing::Clear();
  Annotation a("Hello, a question");
  ASSERT_TRUE(bridge.process(a));
  // The GREETING result has one leaf, so its tag is U, and its "cls" is the name given to symbol
  // 77.
  EXPECT_EQ("Hello/U-GREETING/Greet", tags(a.getTokens(), a));  // the QUESTION maps no token
  const auto& replyType = a.getClassification("reply_type_R");
  // The priority "90" gives 0.9 for GreetingHello. QuestionYesNo has no priority and gets 1.0. The
  // rule id is the name given to extractor symbol 601.
  EXPECT_EQ((std::map<std::string, double>{{"GreetingHello", 0.9}, {"QuestionYesNo", 1.0}}),
            replyType.scores);
  EXPECT_EQ("HELLO_RULE", replyType.getRuleId("GreetingHello"));
  // The debug lines at debug priority, each "RuleEngineWrapper: process(<line>) > " and its text:
  // start, the text, "i = <n>" and "p" for every result and "a" for the ones that are not the
  // beginning or end token, then "m".
  const std::regex prefix("^RuleEngineWrapper: process\\([0-9]+\\) > ");
  // Every captured line must carry the prefix and debug priority. After the prefix is stripped,
  // the "i = <n>" lines must count up from 0, each followed by "p", with "a" lines skipped
  // wherever they fall.
  std::vector<std::string> debug;
  for (const auto& line : dlog_testing::LinesWithTag("SMART_ENGINE")) {
    EXPECT_EQ(DLOG_DEBUG, line.priority) << line.text;
    EXPECT_TRUE(std::regex_search(line.text, prefix)) << line.text;
    debug.push_back(std::regex_replace(line.text, prefix, ""));
  }
  ASSERT_GE(debug.size(), 5u);
  EXPECT_EQ("RuleEngineWrapper::process start", debug[0]);
  EXPECT_EQ("RuleEngineWrapper::process annotation = Hello, a question", debug[1]);
  EXPECT_EQ("RuleEngineWrapper::process m", debug.back());
  int results = 0;
  for (size_t i = 2; i + 1 < debug.size(); ++i) {
    if (debug[i] == "RuleEngineWrapper::process a") continue;
    EXPECT_EQ("RuleEngineWrapper::process i = " + std::to_string(results), debug[i]);
    // Ensures the "p" line exists and is not the closing "m".
    ASSERT_LT(i + 2, debug.size());
    EXPECT_EQ("p", debug[++i]);
    ++results;
  }
  EXPECT_GE(results, 2);

  // A failure while reading the values keeps the earlier tokens and reports false.
  Annotation b("hello bad");
  // A token set beforehand must survive the failed run, which shows the tokens are not replaced
  // when reading values fails.
  b.setTokens({Token()});
  // The error level still lets through the error line checked below.
  Lumivex::setLogLevel(LogError);
  EXPECT_FALSE(bridge.process(b));
  EXPECT_EQ(1u, b.getTokens().size());
  EXPECT_TRUE(dlog_testing::Contains("Error while processing text: 'hello bad', error code: "));

  // An empty text clears the tokens and recognizes nothing.
  Annotation empty("");
  // The token set beforehand is removed even though nothing is recognized.
  empty.setTokens({Token()});
  EXPECT_TRUE(bridge.process(empty));
  EXPECT_TRUE(empty.getTokens().empty());
  EXPECT_TRUE(empty.getClassifications().empty());
}

// Overlapping results: "hello there" (0..11) and "there you" (6..15) are both found, as is "you
// all" (12..19) beginning after the first one ends.
TEST_F(BridgeTest, ResultsStartingBeforeTheLastMappedEndAreNotMapped) {
  using krestal_fixtures::token_template;
  // Each word gets its own symbol, 501 to 504. The automaton joins word i, a separator and word
  // i+1, so results cover "hello there" [0,11), "there you" [6,15) and "you all" [12,19), each
  // with its own intention.
  krestal_fixtures::RulesFileBuilder rules(2);
  const char* words[] = {"hello", "there", "you", "all"};
  for (int i = 0; i < 4; ++i) {
    rules.plaintext_pattern(words[i], {token_template("", {{501 + i}, {-1}})});
  }
  auto level = rules.add_automaton();
  for (int i = 0; i < 3; ++i) {
    const int blank = oxa::TokenFactory::separator_token;
    level.exit_token(level.token_path(0, {{501 + i, -1}, {blank, -1}, {502 + i, -1}}),
                     token_template("G", {{601 + i}, {-1}}));
  }
  rules.extractor(601, "t", {{{"GreetingHello"}, {"a"}}});
  rules.extractor(602, "t", {{{"Thanks"}, {"b"}}});
  rules.extractor(603, "t", {{{"Apologies"}, {"c"}}});
  krestal_fixtures::TempDir dir;
  RuleEngineWrapper bridge(rules.write(dir));
  ASSERT_TRUE(bridge.init());
  Annotation a("hello there you all");
  ASSERT_TRUE(bridge.process(a));
  // One token per word leaf (the blank leaves keep their place in the numbering but make no
  // token); "there you" adds none.
  EXPECT_EQ("hello/B-G/ there/L-G/ you/B-G/ all/L-G/", tags(a.getTokens(), a));
  // The skipped result still feeds the classification.
  EXPECT_EQ(3u, a.getClassification("reply_type_R").scores.size());
}

// A missing file logs a RulesData error, a file of plain text fails, and a rules file built with
// -7 as the builder's second argument also fails init.
TEST_F(BridgeTest, InitFailures) {
  krestal_fixtures::TempDir dir;
  dlog_testing::Clear();
  RuleEngineWrapper missing(dir.file("absent.pb"));
  EXPECT_FALSE(missing.init());
  EXPECT_TRUE(dlog_testing::Contains("RulesData initialization error [code=can't open file: "));
  RuleEngineWrapper garbage(dir.write_file("garbage.pb", "not a rules file"));
  EXPECT_FALSE(garbage.init());
  krestal_fixtures::RulesFileBuilder otherAny(2, -7);
  RuleEngineWrapper wrongAny(otherAny.write(dir, "any.pb"));
  EXPECT_FALSE(wrongAny.init());
  // Never initialised: process reports a failure instead of crashing.
  Annotation a("hello");
  EXPECT_FALSE(missing.process(a));
}

// Processing must succeed for each text. The helper returns the predicted class, or "-" when no
// "reply_type_R" classification was stored.
std::string predicted(RuleEngineWrapper& bridge, const std::string& text) {
  Annotation a(text);
  EXPECT_TRUE(bridge.process(a)) << text;
  if (!a.hasClassification("reply_type_R")) return "-";
  return a.getClassification("reply_type_R").getPredictedClass();
}

TEST_F(BridgeTest, SampleRules) {
  // REPLY_SAMPLE_DATA_DIR names the sample data folder, and the rules file loaded is the one under
  // "1.0/rules".
  RuleEngineWrapper bridge(std::string(REPLY_SAMPLE_DATA_DIR) + "/1.0/rules/rules.pb");
  ASSERT_TRUE(bridge.init());
  const std::pair<const char*, const char*> cases[] = {
      {"Hi there", "GreetingHello"},
      {"Good morning!", "GreetingMorning"},
      {"Thanks a lot!", "Thanks"},
      {"thank you so much", "Thanks"},
      {"Are you free tonight?", "QuestionYesNo"},
      {"How are you?", "GreetingAskAfter"},
      {"Shall we meet at 5 tomorrow?", "Suggestion"},
      {"What time is good?", "QuestionTime"},
      {"The report is attached", "-"},
      {"", "-"},
      {"hello caf\xC3\xA9 \xFF\xFE", "GreetingHello"},  // not UTF-8: the words before still count
  };
  // "-" marks texts that produce no "reply_type_R" classification, such as the plain statement and
  // the empty text.
  for (const auto& c : cases) EXPECT_EQ(c.second, predicted(bridge, c.first)) << c.first;

  Annotation choice("Do you like tea or coffee?");
  ASSERT_TRUE(bridge.process(choice));
  EXPECT_EQ((std::vector<std::string>{"tea", "coffee"}),
            *choice.getExtractedValues("ExtractedIntention", "QuestionMultiChoice"));
  // Besides the extracted choices, the sample rules score QuestionYesNo from the rule
  // "QuestionYesNo_16", and every token they produce carries a non-empty "cls".
  EXPECT_EQ("QuestionYesNo_16", choice.getClassification("reply_type_R").getRuleId("QuestionYesNo"));
  EXPECT_FALSE(choice.getTokens().empty());
  for (const auto& t : choice.getTokens()) EXPECT_FALSE(t.getAttribute("cls").empty());
}

}  // namespace
}  // namespace Lumivex

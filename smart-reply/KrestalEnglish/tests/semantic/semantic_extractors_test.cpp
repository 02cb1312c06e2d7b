/*
 * Exercises `RpnMapSectionExecutor`, `OnlyRpmSemanticExtractor` and `SemanticExtractorsFactory`
 * over a fixed token tree for "10 March". Programs are stored per symbol id in a shared `Programs`
 * map, each as a list of mappers that pair an output path with RPN symbols. The executor evaluates
 * children depth first, runs the mappers of the token's id and stores each result under its path.
 * A failing program surfaces as a `SemanticExtractorException` holding the expression, the symbol
 * position, the trace of token ids from the failing token outward and a copy of that token. The
 * tests check its text form, its copy behaviour and the extractor types the factory hands out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Rpn/RpnMachine.h"
#include "Rpn/RpnOperators.h"
#include "SemanticExtraction/RpnMapSectionExecutor.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "SemanticExtraction/SemanticExtractors.h"
#include "SemanticExtraction/SemanticExtractorsFactory.h"
#include "Token/DetachedToken.h"
#include "Token/FeatureSet.h"
#include "Token/TokenDoc.h"
#include "Token/TokenFactory.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using se::Var;
using se::Var_ptr;
using se::RpnMachine::Program;

namespace {

// Feature sets are found with `id - kDate`, so these ids must stay consecutive and start at
// `kDate`.
enum { kDate = 100, kDay = 101, kNumber = 102, kMonth = 103, kOther = 104 };

// "10 March": a date token (id 100) over a day (101, itself over a number 102) and a month (103).
class SemanticExtractorsTest : public ::testing::Test {
 protected:
  SemanticExtractorsTest()
      : factory_(1),
        programs_(std::make_shared<se::RpnMachine::Programs>()),
        doc_(std::make_shared<oxa::TokenDoc>("10 March")) {
    // Feature sets are created in enum order so that `symbols_[id - kDate]` in `make` points at
    // the set for `id`.
    for (int id : {kDate, kDay, kNumber, kMonth, kOther}) {
      symbols_.push_back(std::unique_ptr<oxa::FeatureSet>(new oxa::FeatureSet(std::vector<int>{id})));
    }
    number_ = make(kNumber, 0, 2);
    day_ = make(kDay, 0, 2);
    day_->children = {number_};
    month_ = make(kMonth, 3, 8);
    date_ = make(kDate, 0, 8);
    date_->children = {day_, month_};
  }

  // The token's symbol is the single id in its feature set, which is what later appears as
  // "__ruleId".
  oxa::Token* make(int id, int begin, int end) {
    return factory_.make_token(symbols_[id - kDate].get(), begin, end);
  }

  // Each call appends one more mapper to the id's program; `operator[]` creates the entry on first
  // use.
  void program(int id, std::vector<std::string> output, std::vector<std::string> symbols) {
    (*programs_)[id].mappers.push_back({std::move(output), std::move(symbols)});
  }

  // Each call builds a new calculator; programs and text are passed by pointer from the fixture.
  se::RpnMapSectionExecutor executor() {
    return se::RpnMapSectionExecutor(
        std::make_shared<se::RpnMachine::RpnMachineCalculator>(se::RPN_OPERATORS), programs_.get(),
        &doc_->text);
  }

  // The caught exception is returned by value, so its copy constructor runs here as well. When
  // nothing throws, the failure is recorded and a bare exception is returned so the test can
  // continue.
  se::SemanticExtractorException executor_failure(oxa::Token* token) {
    try {
      executor().interpret(token, nullptr);
    } catch (const se::SemanticExtractorException& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return se::SemanticExtractorException("", nullptr);
  }

  oxa::TokenFactory factory_;
  std::vector<std::unique_ptr<oxa::FeatureSet>> symbols_;
  se::RpnMachine::Programs_ptr programs_;
  oxa::TokenDoc_ptr doc_;
  oxa::Token *number_, *day_, *month_, *date_;
};

TEST_F(SemanticExtractorsTest, ValuesOfTokenTrees) {
  // No program: an empty dictionary without token fields.
  EXPECT_EQ("{}", executor().interpret(date_, nullptr)->jsonize());

  // A program that stores nothing: only the four token fields.
  (*programs_)[kDate];
  EXPECT_EQ("{\"__ruleId\":\"[100]\",\"beginIndex\":\"0\",\"endIndex\":\"8\",\"raw\":\"10 March\"}",
            executor().interpret(date_, nullptr)->jsonize());

  // Children are evaluated first, depth first; a child with a program has its offsets before
  // the parent reads it, and gains "raw" and "__ruleId" when read with RV. The month has no
  // program: RV gives a new dictionary of its token fields.
  program(kNumber, {"n"}, {"0", "1", "+"});
  program(kDay, {"value"}, {"0", "RV", "n", "RF"});
  program(kDate, {"day"}, {"0", "RV"});
  program(kDate, {"month"}, {"1", "RV"});
  program(kDate, {"date", "text"}, {"0", "RV", "raw", "RF", "1", "RV", "raw", "RF", "&"});
  EXPECT_EQ(
      "{\"__ruleId\":\"[100]\",\"beginIndex\":\"0\",\"date\":{\"text\":\"10 March\"},"
      "\"day\":{\"__ruleId\":\"[101]\",\"beginIndex\":\"0\",\"endIndex\":\"2\",\"raw\":\"10\","
      "\"value\":\"1\"},"
      "\"endIndex\":\"8\","
      "\"month\":{\"__ruleId\":\"[103]\",\"beginIndex\":\"3\",\"endIndex\":\"8\",\"raw\":\"March\"},"
      "\"raw\":\"10 March\"}",
      executor().interpret(date_, nullptr)->jsonize());
}

TEST_F(SemanticExtractorsTest, ProgramFailureTraceAndItsTextForm) {
  program(kNumber, {"n"}, {"1", "x", "+"});
  program(kDay, {"v"}, {"0", "RV"});
  program(kDate, {"v"}, {"0", "RV"});
  // The number's program fails at its third symbol; the exception passes up through the day and
  // the date, and each level adds its id to the trace.
  se::SemanticExtractorException e = executor_failure(date_);
  EXPECT_STREQ("can't convert [x] to int", e.what());
  EXPECT_EQ("1 x +", e.expression);
  EXPECT_EQ(2, e.position);
  EXPECT_EQ((std::vector<int32_t>{kNumber, kDay, kDate}), e.token_trace);
  ASSERT_NE(nullptr, e.token);
  EXPECT_EQ(kNumber, e.token->id_symbol());  // the failing token's copy
  EXPECT_EQ(0, e.token->begin);

  EXPECT_EQ(
      "Token:\n[102]\n\n"
      "Normalizer error: \ncan't convert [x] to int, at position: 2\nexpression: 1 x +"
      "\n\tat token: [102]\n\n\tat token: [101]\n\n\tat token: [100]\n",
      se::to_string(e));

  // The same failure seen at the extractor keeps only the message and the top token.
  se::OnlyRpmSemanticExtractor extractor(
      std::make_shared<se::RpnMachine::RpnMachineCalculator>(se::RPN_OPERATORS), programs_.get(),
      doc_->text);
  try {
    // The extractor interprets each input token in turn; month has no program and succeeds, then
    // date fails and is the token reported.
    extractor.interpret({month_, date_}, nullptr);
    FAIL() << "no failure";
  } catch (const se::SemanticExtractorException& outer) {
    EXPECT_STREQ("can't convert [x] to int", outer.what());
    EXPECT_EQ("", outer.expression);
    EXPECT_EQ(0, outer.position);
    EXPECT_TRUE(outer.token_trace.empty());
    ASSERT_NE(nullptr, outer.token);
    EXPECT_EQ(kDate, outer.token->id_symbol());
    ASSERT_EQ(2u, outer.token->children.size());
    // The copied token's children point into its own `detached_children`, not at the fixture's
    // tokens.
    EXPECT_EQ(&outer.token->detached_children[0], outer.token->children[0]);
  }
}

TEST_F(SemanticExtractorsTest, OtherFailuresAndCopies) {
  // A failure outside any program: the token fields of a token that lies past the text.
  oxa::Token* past = make(kOther, 20, 22);
  (*programs_)[kOther];
  // The entry created for kOther makes the executor add token fields, and offset 20 lies past the
  // text, so the failure happens outside any program.
  se::SemanticExtractorException e = executor_failure(past);
  EXPECT_EQ(0u, std::string(e.what()).find("while building final result: "));
  EXPECT_EQ(0, e.position);
  EXPECT_EQ("", e.expression);
  EXPECT_TRUE(e.token_trace.empty());

  // Copies own their own token copy.
  std::unique_ptr<se::SemanticExtractorException> copy(new se::SemanticExtractorException(e));
  EXPECT_NE(e.token, copy->token);
  // Destroying the copy must leave the original's token usable, which the read of `begin` below
  // checks.
  copy.reset();
  EXPECT_EQ(20, e.token->begin);

  se::SemanticExtractorException bare("plain message", nullptr);
  EXPECT_EQ(nullptr, bare.token);
  // With no token, the text form has no "Token:" section and shows position 0 and an empty
  // expression.
  EXPECT_EQ("Normalizer error: \nplain message, at position: 0\nexpression: ", se::to_string(bare));
  se::SemanticExtractorException bare_copy(bare);
  EXPECT_EQ(nullptr, bare_copy.token);
}

TEST_F(SemanticExtractorsTest, ExtractorsAndFactory) {
  program(kMonth, {"m"}, {"March"});
  se::SemanticExtractorsFactory factory(programs_, doc_);
  auto extractor = factory.get_extractor("Event", doc_->text);
  EXPECT_EQ("OnlyRpn", extractor->getType());
  // Results come back in input order, each paired with its token. The month's program pushes the
  // literal "March" into "m", while the date has no program and gets an empty dictionary.
  auto results = extractor->interpret({month_, date_}, nullptr);
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(month_, results[0].token);
  EXPECT_EQ("March", results[0].var->get("m")->as_string());
  EXPECT_EQ(date_, results[1].token);
  EXPECT_EQ("{}", results[1].var->jsonize());
  EXPECT_TRUE(extractor->interpret({}, nullptr).empty());
  // Each `get_extractor` call builds a new extractor rather than returning a shared one.
  EXPECT_NE(extractor, factory.get_extractor("Event", doc_->text));

  auto dummy = factory.create_DummySemanticExtractor(doc_->text);
  EXPECT_EQ("Dummy", dummy->getType());
  // The dummy extractor returns no results even for non-empty input.
  EXPECT_TRUE(dummy->interpret({month_, date_, day_}, nullptr).empty());
}

}  // namespace

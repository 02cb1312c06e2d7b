// Symbol names and token printing.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataReaders/StringRepresentationMapper.h"
#include "RulesFileBuilder.h"
#include "Token/InvariantCheck.h"
#include "Token/TokenFactory.h"
#include "Token/TokenPrinter.h"

namespace {

using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::TempDir;
using qzu::vrmal::oxa::DebuggingTokenPrinter;
using qzu::vrmal::oxa::FeatureSet;
using qzu::vrmal::oxa::SimpleTokenPritnter;
using qzu::vrmal::oxa::StringRepresentationMapper;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenFactory;
using qzu::vrmal::oxa::TokenPrinter;

TEST(StringRepresentationMapperTest, NamesFromDebugInfoOrFromThePositionScheme) {
  TempDir dir;
  // These rules have no debug names, so every name comes from the type's prefix and the number, as
  // in "cls_42" and "id_-10".
  auto plain = RulesFileBuilder(7).load(dir, "plain.pb");
  auto mapper = plain->get_debugging_string_representation_mapper();
  EXPECT_EQ(mapper->str_from_id(FeatureSet::CLS, 42), "cls_42");
  EXPECT_EQ(mapper->str_from_id(FeatureSet::ID, -10), "id_-10");
  // Id -1 always prints as "*", and the text "O" maps to -1 for LEMMA and GAZETTEER.
  EXPECT_EQ(mapper->str_from_id(FeatureSet::CLS, -1), "*");
  EXPECT_EQ(mapper->id_from_str(FeatureSet::LEMMA, "O"), -1);
  EXPECT_EQ(mapper->id_from_str(FeatureSet::GAZETTEER, "O"), -1);
  EXPECT_EQ(mapper->make_name(FeatureSet::NE, "x"), "ne_x");

  RulesFileBuilder named(7);
  // Names that clash on purpose: 5 is named twice, "cls_q" is given to both 7 and 9, and -1 gets
  // the name "any", which is never printed.
  named.symbol_name(5, "a").symbol_name(5, "b").symbol_name(7, "cls_q").symbol_name(8, "gazetteer_city")
      .symbol_name(9, "cls_q").symbol_name(-1, "any").symbol_name(11, "cls_O");
  StringRepresentationMapper mapper2(named.load(dir, "named.pb").get());
  // The later name for 5 wins in this direction too.
  EXPECT_EQ(mapper2.str_from_id(FeatureSet::POS, 5), "b");
  EXPECT_EQ(mapper2.str_from_id(FeatureSet::CLS, -1), "*");
  EXPECT_EQ(mapper2.id_from_str(FeatureSet::CLS, "q"), 9);  // the later entry wins
  // For GAZETTEER, "B-city" is looked up as "gazetteer_city" (8), so the B- prefix is dropped. The
  // failures below show the same for I- ("gazetteer_town"), while NE keeps the text whole
  // ("ne_B-city").
  EXPECT_EQ(mapper2.id_from_str(FeatureSet::GAZETTEER, "B-city"), 8);
  // "O" in CLS still gives -1 even though 11 is named "cls_O"; going from id to name, 11 still
  // prints "cls_O".
  EXPECT_EQ(mapper2.id_from_str(FeatureSet::CLS, "O"), -1);
  EXPECT_EQ(mapper2.str_from_id(FeatureSet::CLS, 11), "cls_O");

  struct Unknown {
    FeatureSet::FeatureType ft;
    std::string text;
    std::string message;
  };
  for (const Unknown& u : std::vector<Unknown>{
           {FeatureSet::CLS, "zz", "unknown symbol: zz (cls_zz)"},
           {FeatureSet::GAZETTEER, "I-town", "unknown symbol: I-town (gazetteer_town)"},
           {FeatureSet::GAZETTEER, "-", "unknown symbol: - (gazetteer_-)"},
           {FeatureSet::NE, "B-city", "unknown symbol: B-city (ne_B-city)"}}) {
    try {
      mapper2.id_from_str(u.ft, u.text);
      ADD_FAILURE() << u.text;
    } catch (const StringRepresentationMapper::UnknownSymbolException& e) {
      EXPECT_EQ(std::string(e.what()), u.message);
    }
  }
  // An unknown name for ID throws InvariantViolation rather than UnknownSymbolException.
  EXPECT_THROW(mapper2.id_from_str(FeatureSet::ID, "q"), qzu::vrmal::oxa::InvariantViolation);
}

// Restores the process-wide printer after each test.
class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() : factory(3) {}
  // global_printer is shared by the whole process; resetting it here stops a test that calls init
  // from changing the output of later tests.
  ~PrinterTest() override { TokenPrinter::global_printer = std::make_shared<SimpleTokenPritnter>(); }

  std::shared_ptr<DebuggingTokenPrinter> printer(const RulesFileBuilder& rules) {
    return std::make_shared<DebuggingTokenPrinter>(rules.rules().debug_info(), -1);
  }

  // A typed token over [0,5): id 12 (greet), cls 7 (cls_q) and 9 (unnamed), pos empty.
  Token* greeting() {
    // Each FeatureSet is kept in sets so it lives as long as the fixture; the token only points to
    // it.
    sets.push_back(std::make_shared<FeatureSet>(std::vector<qzu::vrmal::oxa::Feature>{{12}, {7, 9}, {}}));
    Token* t = factory.make_token(sets.back().get(), 0, 5);
    t->type = "greeting";
    return t;
  }

  TokenFactory factory;
  std::vector<std::shared_ptr<FeatureSet>> sets;
};

TEST_F(PrinterTest, DebuggingPrinterFormats) {
  RulesFileBuilder rules(3);
  rules.symbol_name(12, "greet").symbol_name(7, "cls_q").symbol_name(-1, "anything");
  auto p = printer(rules);
  Token* token = greeting();

  std::stringstream line;
  p->token_to_str(token, &line);
  // The prefix is the name of the first id ("greet"), not the token's type. The unnamed 9 is shown
  // as "(9)" and the empty pos position as "[]".
  EXPECT_EQ(line.str(), "greet(0, 5, 1): {[greet], [cls_q, (9)], [], }");

  std::stringstream lines;
  p->token_to_str_multiline(token, &lines);
  EXPECT_EQ(lines.str(), "greet(0, 5, 1): {\n\tid: [greet], \n\tcls: [cls_q, (9)], \n\tpos: [], \n}\n");

  Token* word = factory.make_token(&factory.word_symbols, 6, 9);
  std::stringstream untyped;
  p->token_to_str(word, &untyped);
  // Id -10 has no name, so there is no prefix; the other two word_symbols positions are wildcards.
  EXPECT_EQ(untyped.str(), "(6, 9, 0): {[(-10)], [*], [*], }");  // -10 unnamed, wildcard "*"
  EXPECT_EQ(p->prv_token_id_to_id_str(-1), "*");
  // An id with no name gives an empty string, while -1 gives "*".
  EXPECT_EQ(p->prv_token_id_to_id_str(99), "");

  word->add_feature_value(FeatureSet::ID, 12);  // position 0 now {-10, 12}: the first counts
  // Only the first id decides the name, so the unnamed -10 gives "" even though 12 is named.
  EXPECT_EQ(p->prv_token_to_id_str(word), "");
  token->add_feature_value(FeatureSet::ID, 77);
  // Id 77 is appended after 12, so the name still comes from 12.
  EXPECT_EQ(p->prv_token_to_id_str(token), "greet");

  // Seven named positions; further ones get a generated name.
  TokenFactory wide(8);
  std::stringstream eight;
  // With eight positions, index 6 still has a fixed name ("gazetteer") and index 7 is named
  // "attr7".
  p->token_to_str_multiline(wide.make_token(&wide.wildcard_symbols, 0, 0), &eight);
  EXPECT_NE(eight.str().find("\tgazetteer: [*], \n\tattr7: [*], \n}\n"), std::string::npos);
}

TEST_F(PrinterTest, GlobalPrinterStartsSimpleAndInitReplacesIt) {
  Token* word = factory.make_token(&factory.word_symbols, 0, 2);
  // Before init, the simple printer gives only the bracketed id list for each of the three calls.
  EXPECT_EQ(TokenPrinter::token_to_id_str(word), "[-10]");
  EXPECT_EQ(TokenPrinter::token_id_to_id_str(-10), "[-10]");
  EXPECT_EQ(TokenPrinter::token_to_str(word), "[-10]");

  RulesFileBuilder rules(3);
  rules.symbol_name(12, "greet");
  TokenPrinter::init(printer(rules));
  EXPECT_EQ(TokenPrinter::token_to_id_str(word), "");
  EXPECT_EQ(TokenPrinter::token_id_to_id_str(12), "greet");
  // After init, token_to_str uses the debugging multiline form. These rules do not name 7, so cls
  // shows "(7)".
  EXPECT_EQ(TokenPrinter::token_to_str(greeting()),
            "greet(0, 5, 1): {\n\tid: [greet], \n\tcls: [(7), (9)], \n\tpos: [], \n}\n");
}

TEST_F(PrinterTest, TraceListsTheTreeInPreOrderWithOneTabPerLevel) {
  Token* leaf = factory.make_token(&factory.word_symbols, 0, 1);
  Token* first = factory.make_token(&factory.word_symbols, 0, 1);
  first->children = {leaf};
  Token* second = factory.make_token(&factory.separator_symbols, 1, 2);
  Token* root = greeting();
  root->children = {first, second};
  // Tokens come in pre-order, root, first, leaf, then second, one line each and one tab per depth.
  EXPECT_EQ(TokenPrinter::token_trace_to_str(root), "[12]\n\t[-10]\n\t\t[-10]\n\t[-20]\n");

  RulesFileBuilder rules(3);
  rules.symbol_name(-10, "word");
  TokenPrinter::init(printer(rules));
  std::stringstream indented;
  // The second argument sets the starting depth, so this line begins with two tabs.
  TokenPrinter::token_trace_to_str(second, 2, &indented);
  EXPECT_EQ(indented.str(), "\t\t(1, 2, 0): {[(-20)], [*], [*], }\n");
  // With -10 named "word", each trace line takes the debugging single-line form, including its
  // name prefix.
  EXPECT_EQ(TokenPrinter::token_trace_to_str(first),
            "word(0, 1, 0): {[word], [*], [*], }\n\tword(0, 1, 0): {[word], [*], [*], }\n");
}

}  // namespace

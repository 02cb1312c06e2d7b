/*
 * Tests three pattern modules that add to or change tokens of a TokenDoc. EmoticonAnnotator finds
 * emoticon spans with a fixed character pattern and appends one token for each span;
 * PlainPatternTokenAugmenter merges a prototype's symbols into existing tokens whose text matches
 * a pattern; RegexpPatternAugmenter appends one token for each regular expression match and
 * prototype. The helpers build prototypes whose feature set has two lists, an id and -1, and wrap
 * pattern and prototype pairs into PatternMappings. The plain augmenter and the annotator need the
 * Tokenizer to have run first; the regexp augmenter works on a document with no tokens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Modules/EmoticonAnnotator.h"
#include "Modules/PlainPatternTokenAugmenter.h"
#include "Modules/RegexpPatternAugmenter.h"
#include "NLPPipeline/Tokenizer.h"
#include "Token/InvariantCheck.h"
#include "Token/TokenDoc.h"
#include "Token/TokenFactory.h"

namespace oxa = qzu::vrmal::oxa;
using oxa::FeatureSet;
using oxa::TokenPrototype;
using oxa::TokenPrototypes;

namespace {

typedef std::vector<std::pair<int, int>> Spans;

// Reduces tokens to their [begin, end) pairs, in list order, so whole results compare in one
// expectation.
Spans spans_of(const std::vector<oxa::Token*>& tokens) {
  Spans spans;
  for (auto* t : tokens) spans.emplace_back(t->begin, t->end);
  return spans;
}

std::shared_ptr<TokenPrototypes> prototypes(std::vector<std::pair<int, std::string>> ids) {
  auto list = std::make_shared<TokenPrototypes>();
  // Each prototype's feature set has two lists, {id} and {-1}, so it fits a factory made with 2
  // lists.
  for (auto& id : ids) list->emplace_back(FeatureSet(std::vector<int>{id.first, -1}), id.second);
  return list;
}

oxa::PatternMappings_ptr mappings(
    std::vector<std::pair<std::string, std::shared_ptr<TokenPrototypes>>> pairs) {
  return std::make_shared<oxa::PatternMappings>(std::move(pairs));
}

TEST(EmoticonAnnotator, BoundsTable) {
  struct Case {
    std::string text;
    Spans bounds;
  };
  // Matches never overlap: in ":):" the pair at 0 is taken and the trailing ':' starts nothing.
  const Case cases[] = {
      {"hi :-) <3", {{3, 6}, {7, 9}}},
      {":):", {{0, 2}}},
      {"(:", {{0, 2}}},
      {">:)", {{0, 3}}},
      {"XD B)", {}},
      {"item 8)", {{5, 7}}},
      {";P and :\\ and =]", {{0, 2}, {7, 9}, {14, 16}}},
      {std::string("ok\0:)", 5), {}},  // searched only up to the NUL byte
      {"", {}},
      {"\xff:) \xc3", {{1, 3}}},  // bytes that are not UTF-8 do not disturb the search
  };
  oxa::EmoticonAnnotator annotator;
  for (const auto& c : cases) {
    // get_emoticons_bounds only reports spans; it adds no tokens to the document.
    EXPECT_EQ(c.bounds, annotator.get_emoticons_bounds(std::make_shared<oxa::TokenDoc>(c.text)))
        << c.text;
  }
}

TEST(EmoticonAnnotator, EveryEyeNoseMouthAndBrow) {
  // Each text is one whole emoticon: every mouth, eye, nose and brow character of the pattern,
  // forwards and backwards, and the heart.
  const std::string whole[] = {
      ":)", ":]", ":(", ":[", ":d", ":D", ":p", ":P", ":/", "::", ":}", ":{", ":@", ":|", ":*",
      ":\\", ";)", "=)", "8)", ":-)", ":o)", ":')", "<:)", ">:)", "(:", "(-:", "(o:", "(':",
      "(;", "(=", "(8", "(:<", "(:>", "D:", "P:", "\\:", "@=", "<3",
  };
  oxa::EmoticonAnnotator annotator;
  for (const auto& text : whole) {
    EXPECT_EQ((Spans{{0, static_cast<int>(text.size())}}),
              annotator.get_emoticons_bounds(std::make_shared<oxa::TokenDoc>(text)))
        << text;
  }
  // Characters outside the pattern's sets.
  const std::string none[] = {":O", ":-o", "<4", ":x", ":--)", "o:"};
  for (const auto& text : none) {
    EXPECT_TRUE(annotator.get_emoticons_bounds(std::make_shared<oxa::TokenDoc>(text)).empty())
        << text;
  }
}

TEST(EmoticonAnnotator, TokensOwnTheirSymbols) {
  oxa::TokenFactory factory(3);
  auto doc = std::make_shared<oxa::TokenDoc>("a :) b");
  oxa::Tokenizer().run(&factory, doc);
  // Tokens from the Tokenizer are counted first so that exactly one appended token can be checked.
  const size_t base = doc->tokens.size();
  oxa::EmoticonAnnotator().run(&factory, doc);
  ASSERT_EQ(base + 1, doc->tokens.size());
  oxa::Token* emoticon = doc->tokens.back();
  EXPECT_EQ(2, emoticon->begin);
  EXPECT_EQ(4, emoticon->end);
  // The emoticon token holds its own set with -40 in the first list, while the factory's wildcard
  // set is still all -1, so the shared set is never written to.
  EXPECT_EQ(FeatureSet(std::vector<oxa::Feature>{{-40}, {-1}, {-1}}), *emoticon->symbols());
  EXPECT_NE(&factory.wildcard_symbols, emoticon->symbols());
  EXPECT_EQ(FeatureSet(3, -1), factory.wildcard_symbols);
  EXPECT_TRUE(emoticon->type.empty());
  EXPECT_TRUE(emoticon->children.empty());
}

TEST(PlainPatternTokenAugmenter, MergesIntoMatchingTokens) {
  oxa::TokenFactory factory(2);
  auto doc = std::make_shared<oxa::TokenDoc>("Hello HELLO Hi hello");
  oxa::Tokenizer().run(&factory, doc);
  auto augmenter = oxa::PlainPatternTokenAugmenter::from_plaintext_patterns(mappings({
      {"hello", prototypes({{17, "greet"}})},
      {"Hi", prototypes({{18, "never"}})},  // upper case: never matches
  }));
  // Hello, HELLO and hello all get 17 while Hi does not, so the token text is compared in lower
  // case with the pattern.
  augmenter->run(&factory, doc);
  // A second merge adds nothing because the id lists keep no duplicates.
  augmenter->run(&factory, doc);  // merging twice changes nothing
  std::vector<std::vector<int>> ids;
  for (auto* t : doc->tokens) {
    // Only tokens whose first list starts with -10, the first value of the factory's word set, are
    // collected; separators drop out.
    if ((*t->symbols())[0][0] == -10) ids.push_back((*t->symbols())[0]);
  }
  EXPECT_EQ((std::vector<std::vector<int>>{{-10, 17}, {-10, 17}, {-10}, {-10, 17}}), ids);
  // The ids went into each token's own copy; the factory's shared word set is unchanged.
  EXPECT_EQ(FeatureSet(2, -10), factory.word_symbols);

  // A wildcard list becomes the prototype's symbols.
  oxa::Token* wild = factory.make_token(&factory.wildcard_symbols, 0, 5);
  TokenPrototype two(FeatureSet(std::vector<oxa::Feature>{{5, 6}, {7}}), "t");
  // A token whose lists are all -1 simply takes the prototype's lists, both values of the first
  // list included.
  oxa::merge_features(two, wild);
  EXPECT_EQ(FeatureSet(std::vector<oxa::Feature>{{5, 6}, {7}}), *wild->symbols());
}

TEST(PlainPatternTokenAugmenter, RulesDataErrors) {
  oxa::TokenFactory factory(2);
  auto doc = std::make_shared<oxa::TokenDoc>("hello");
  oxa::Tokenizer().run(&factory, doc);
  auto two = oxa::PlainPatternTokenAugmenter::from_plaintext_patterns(
      mappings({{"hello", prototypes({{1, "a"}, {2, "b"}})}}));
  try {
    // Building the augmenter with two prototypes for one pattern succeeds; the single-prototype
    // rule is checked only when a token matches during run.
    two->run(&factory, doc);
    FAIL();
  } catch (const oxa::InvariantViolation& e) {
    EXPECT_STREQ("r->second->size() == 1", e.what());
  }
  auto wide = std::make_shared<TokenPrototypes>();
  // Three lists against tokens that have two, so merging breaks the size rule when "hello"
  // matches.
  wide->emplace_back(FeatureSet(3, 4), "w");
  auto mismatch = oxa::PlainPatternTokenAugmenter::from_plaintext_patterns(mappings({{"hello", wide}}));
  try {
    mismatch->run(&factory, doc);
    FAIL();
  } catch (const oxa::InvariantViolation& e) {
    EXPECT_STREQ("s.get_features_size() == t->symbols()->get_features_size()", e.what());
  }
  doc->tokens.push_back(factory.make_token(&factory.word_symbols, 9, 10));
  auto fine = oxa::PlainPatternTokenAugmenter::from_plaintext_patterns(
      mappings({{"x", prototypes({{1, "a"}})}}));
  // The token [9,10) lies past the end of the 5-byte text, and reading its text throws
  // std::out_of_range even though no pattern would match it.
  EXPECT_THROW(fine->run(&factory, doc), std::out_of_range);
}

class RegexpAugmenterTest : public ::testing::Test {
 protected:
  // Two lists, matching the size of the feature sets that prototypes() builds.
  RegexpAugmenterTest() : factory_(2) {}
  std::vector<oxa::Token*> run(const std::string& text,
                               std::vector<std::pair<std::string, std::shared_ptr<TokenPrototypes>>> pairs) {
    auto doc = std::make_shared<oxa::TokenDoc>(text);
    // The document has no tokens before the run, so every token returned was added by the
    // augmenter.
    oxa::RegexpPatternAugmenter::from_regexp_patterns(mappings(std::move(pairs)))->run(&factory_, doc);
    return doc->tokens;
  }
  oxa::TokenFactory factory_;
};

TEST_F(RegexpAugmenterTest, MatchesTable) {
  struct Case {
    std::string pattern;
    std::string text;
    Spans spans;
  };
  const Case cases[] = {
      {"abc", "xx ABC", {{3, 6}}},                // caseless
      {"bc", "abcd", {{1, 3}}},                   // inside a word
      {"aa", "aaa", {{0, 2}}},                    // no overlap
      {"a*", "bab", {{1, 2}, {3, 3}}},            // empty match past the start; the loop ends
      {"\\d+", "10 and 200", {{0, 2}, {7, 10}}},
      {"\\w+", "\xc3\xa9t\xc3\xa9", {{0, 5}}},     // Unicode word characters
      {"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", {{0, 5}}},  // caseless beyond ASCII
      {"x", "", {}},
  };
  for (const auto& c : cases) {
    // One prototype, so each match adds exactly one token.
    EXPECT_EQ(c.spans, spans_of(run(c.text, {{c.pattern, prototypes({{9, "T"}})}}))) << c.pattern;
  }
}

TEST_F(RegexpAugmenterTest, TokensByPatternMatchAndPrototype) {
  auto p1 = prototypes({{1, "first"}, {2, "second"}});
  auto p2 = prototypes({{3, "third"}});
  auto tokens = run("ab ab", {{"b", p1}, {"", prototypes({{4, "empty"}})}, {"(", p2},
                              {"a", std::make_shared<TokenPrototypes>()}, {"ab", p2}});
  // "" and "(" add nothing and stop no other pattern; "a" has no prototype.
  ASSERT_EQ(6u, tokens.size());
  std::vector<std::string> types;
  for (auto* t : tokens) types.push_back(t->type);
  // Order is pattern by pattern in mapping order, then match by match, then prototype by
  // prototype: "b" matches [1,2) and [4,5), giving first, second, first, second; then "ab" matches
  // [0,2) and [3,5), giving third twice.
  EXPECT_EQ((std::vector<std::string>{"first", "second", "first", "second", "third", "third"}), types);
  EXPECT_EQ((Spans{{1, 2}, {1, 2}, {4, 5}, {4, 5}, {0, 2}, {3, 5}}), spans_of(tokens));
  // The token points at the prototype's own set, so the prototype list must stay alive for as long
  // as the tokens are used.
  EXPECT_EQ(&(*p1)[1].symbols, tokens[1]->symbols());  // points into the prototype
}

TEST_F(RegexpAugmenterTest, InvalidUtf8GivesNoMatch) {
  auto only = prototypes({{9, "T"}});
  const std::string broken[] = {
      "abc \xff abc", "abc \xc3", "abc \xed\xa0\x80", "\xc0\xaf abc", "abc \xf4\x90\x80\x80",
  };
  for (const auto& text : broken) {
    // A text with any invalid byte sequence gives no tokens at all, not even for its valid "abc"
    // parts.
    EXPECT_TRUE(run(text, {{"abc", only}, {".", only}}).empty()) << text.size();
  }
  // A pattern that is not valid UTF-8 is left out; the others work.
  EXPECT_EQ((Spans{{0, 3}}), spans_of(run("abc", {{"a\xff", only}, {"abc", only}})));
  auto augmenter = oxa::RegexpPatternAugmenter::from_regexp_patterns(
      mappings({{"a\xff", only}, {"abc", only}, {"", only}, {"(", only}}));
  // Of four patterns only "abc" is kept: invalid UTF-8, the empty pattern and the unbalanced "("
  // are all left out.
  EXPECT_EQ(1u, augmenter->size());
}

}  // namespace

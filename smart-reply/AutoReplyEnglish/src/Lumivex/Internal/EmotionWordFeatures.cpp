/*
 * Turns token lists into string feature names for an emotion classifier: single words and adjacent
 * word pairs carrying a "_neg" mark, and emotion-dictionary categories with their pairwise
 * combinations. EuropeanBigramExtractor and NgramsExtractor share one walk, applyWordPairRules,
 * which gets a WordPairRules bundle built per call from the extractor's expressions and loaded
 * word set. The two differ only in which set is skipped and in how far tokens are cut.
 * EuropeanDictionaryMatcher looks tokens up in a multimap filled by its init, and the two
 * uppercase extractors only recombine dictionary names produced elsewhere. Until init has loaded a
 * list, the set is empty, so nothing is skipped and no dictionary word is found.
 */
#include "Lumivex/Internal/EmotionWordFeatures.h"

#include <algorithm>
#include <functional>

#include "StringUtil.h"

namespace Lumivex {
namespace Internal {

using Utilities::StringUtil;

namespace {

// Adds every line of the file to the set, so repeated lines collapse into one entry. A second call
// adds to what is already there. On a failed read it returns false and leaves the set untouched.
bool loadWordSet(const std::string& path, std::set<std::string>& words) {
  std::vector<std::string> lines;
  if (!StringUtil::load(path, lines, false)) return false;
  words.insert(lines.begin(), lines.end());
  return true;
}

// The expressions and cuts of one run of the word and word-pair rules.
struct WordPairRules {
  // A token found here is dropped before any other rule, so it emits nothing, keeps the pending
  // mark and does not break the current word pair.
  const std::set<std::string>& skipped;
  const EmotionExpression& negation;      // sets the mark "_neg"
  const EmotionExpression& person;        // clears the mark
  const EmotionExpression& punctuation;   // token, and the pair with the previous word
  const EmotionExpression& emoticon;      // token alone
  // std::string::npos keeps the whole token, because substr(0, npos) returns the full string.
  std::string::size_type word_length;     // cut of single-word features
  std::string::size_type pair_length;     // cut of a token inside a pair
};

// The mark lasts for exactly one following word, and previous holds the last emitted word for
// pairing. For tokens "not", "happy", "today", with "not" matching negation: "not" only sets the
// mark; "happy" emits "_neghappy" and becomes previous; "today" emits "today" and the pair
// "_neghappytoday". Negation and person tokens leave previous alone, so a pair can span them.
void applyWordPairRules(const WordPairRules& rules, const std::vector<std::string>& tokens,
                        std::vector<std::string>& out) {
  std::string mark;
  std::string previous;
  for (const std::string& token : tokens) {
    if (rules.skipped.count(token) > 0) continue;
    // Negation is tested before person, so a token accepted by both expressions sets the mark
    // instead of clearing it.
    if (rules.negation.partialMatch(token)) {
      mark = "_neg";
      continue;
    }
    if (rules.person.partialMatch(token)) {
      mark.clear();
      continue;
    }
    const std::string word = token.substr(0, rules.word_length);
    const std::string paired = token.substr(0, rules.pair_length);
    // After punctuation, previous is cleared, so the next word starts a new pair instead of
    // pairing across the punctuation.
    if (rules.punctuation.partialMatch(token)) {
      out.push_back(word);
      if (!previous.empty()) out.push_back(previous + paired);
      previous.clear();
      mark.clear();
    } else if (rules.emoticon.partialMatch(token)) {
      out.push_back(word);
      previous.clear();
      mark.clear();
    } else {
      // The pending mark is glued to this word and to its pair, and previous keeps the marked
      // form, so the mark also shows up in the next pair.
      out.push_back(mark + word);
      if (!previous.empty()) out.push_back(previous + mark + paired);
      previous = mark + paired;
      mark.clear();
    }
  }
}

// A negative length becomes 0, so substr(0, 0) yields an empty string. For example, -1 makes every
// word feature just the mark.
std::string::size_type cutLength(int length) {
  return static_cast<std::string::size_type>(std::max(length, 0));
}

// True when no two neighbours differ, which also holds for an empty or one-element list.
bool allEqual(const std::vector<std::string>& names) {
  return std::adjacent_find(names.begin(), names.end(), std::not_equal_to<std::string>()) ==
         names.end();
}

}  // namespace

// ---------------------------------------------------------------- word pairs

EuropeanBigramExtractor::EuropeanBigramExtractor(const std::string& personExpression,
                                                 const std::string& emoticonExpression,
                                                 const std::string& negationExpression,
                                                 const std::string& simplePunctExpression,
                                                 const std::string& stopWordsPath)
    : person_(personExpression),
      emoticon_(emoticonExpression),
      negation_(negationExpression),
      simple_punct_(simplePunctExpression),
      stop_words_path_(stopWordsPath) {}

bool EuropeanBigramExtractor::init() { return loadWordSet(stop_words_path_, stop_words_); }

void EuropeanBigramExtractor::getFeatures(const std::vector<std::string>& tokens,
                                          std::vector<std::string>& out) const {
  // Tokens stay whole because both cuts are npos, and stop words are the skipped set.
  const WordPairRules rules{stop_words_, negation_,          person_, simple_punct_,
                            emoticon_,   std::string::npos, std::string::npos};
  applyWordPairRules(rules, tokens, out);
}

NgramsExtractor::NgramsExtractor(const std::string& personExpression,
                                 const std::string& negationExpression,
                                 const std::string& emoticonExpression,
                                 const std::string& simplePunctExpression,
                                 const std::string& wordListPath, int pairLength, int wordLength)
    : pair_length_(pairLength),
      word_length_(wordLength),
      word_list_path_(wordListPath),
      person_(personExpression),
      negation_(negationExpression),
      emoticon_(emoticonExpression),
      simple_punct_(simplePunctExpression) {}

bool NgramsExtractor::init() { return loadWordSet(word_list_path_, words_); }

void NgramsExtractor::getFeatures(const std::string& /*text*/, std::vector<std::string>& out,
                                  const std::vector<std::string>& tokens) const {
  // Here the loaded word list is the skipped set. Word features are cut to word_length_ and paired
  // tokens to pair_length_.
  const WordPairRules rules{words_,    negation_,
                            person_,   simple_punct_,
                            emoticon_, cutLength(word_length_),
                            cutLength(pair_length_)};
  applyWordPairRules(rules, tokens, out);
}

// ---------------------------------------------------------------- dictionary

EuropeanDictionaryMatcher::EuropeanDictionaryMatcher(const std::string& personExpression,
                                                     const std::string& negationExpression,
                                                     const std::string& dictionaryPath)
    : dictionary_path_(dictionaryPath), person_(personExpression), negation_(negationExpression) {}

// Only lines that split into exactly two tab-separated fields are used. For "joy<TAB>happy", the
// key is "happy" and the value is "%%dict_joy". The multimap keeps repeated words, so a word
// listed under two categories gives two hits. Malformed lines are skipped without failing init.
bool EuropeanDictionaryMatcher::init() {
  std::vector<std::string> lines;
  if (!StringUtil::load(dictionary_path_, lines, false)) return false;
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    StringUtil::split(line, '\t', fields);
    if (fields.size() != 2) continue;
    dictionary_.emplace(fields[1], "%%dict_" + fields[0]);
  }
  return true;
}

void EuropeanDictionaryMatcher::getFeatures(const std::vector<std::string>& tokens,
                                            std::vector<std::string>& out) const {
  // Positions count every token, including those with no hit. The seen flags keep the initial -1
  // from being mistaken for a real position.
  int last_negation = -1;
  int last_person = -1;
  bool negation_seen = false;
  bool person_seen = false;
  std::vector<std::string> names;
  int position = 0;
  for (const std::string& token : tokens) {
    // A negation or person token is never looked up in the dictionary. Negation is tested first.
    if (negation_.findsMatch(token)) {
      last_negation = position;
      negation_seen = true;
    } else if (person_.findsMatch(token)) {
      last_person = position;
      person_seen = true;
    } else {
      const auto range = dictionary_.equal_range(token);
      for (auto it = range.first; it != range.second; ++it) {
        // A distance of at most 1 means the negation or person word is the token right before this
        // one. Only one token can be there, so "_neg" and "_person" never compete.
        if (negation_seen && position - last_negation <= 1)
          names.push_back(it->second + "_neg");
        else if (person_seen && position - last_person <= 1)
          names.push_back(it->second + "_person");
        else
          names.push_back(it->second);
      }
    }
    ++position;
  }

  // Sorting first makes each pair name independent of text order. Hits "%%dict_joy" and
  // "%%dict_anger" give "%%dict_anger", "%%dict_anger_%%dict_joy", "%%dict_joy". Repeated hits
  // produce pairs such as "x_x".
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    out.push_back(names[i]);
    for (size_t j = i + 1; j < names.size(); ++j) out.push_back(names[i] + "_" + names[j]);
  }
  // Two hits of "%%dict_joy" add "%%dict_joy_only". A "_neg" or "_person" variant counts as a
  // different name, so it blocks "_only".
  if (!names.empty() && allEqual(names)) out.push_back(names.front() + "_only");
}

// ---------------------------------------------------------------- combinations

void UppercaseEmotionLexiconExtractor::getFeatures(
    const std::string& /*text*/, std::vector<std::string>& out,
    const std::vector<std::string>& uppercaseFeatures,
    const std::vector<std::string>& dictionaryFeatures) const {
  // The uppercase list is only tested for emptiness; none of its names reach the output.
  if (uppercaseFeatures.empty() || dictionaryFeatures.empty()) return;
  for (const std::string& name : dictionaryFeatures) out.push_back(name + "_uppercase");
}

void DoubleUppercaseEmotionLexiconExtractor::getFeatures(
    const std::string& /*text*/, std::vector<std::string>& out,
    const std::vector<std::string>& dictionaryFeatures) const {
  // The copy is sorted so the input list stays as given. Pairs are concatenated with no separator.
  // A single name gives no pairs but does get "_only".
  if (dictionaryFeatures.empty()) return;
  std::vector<std::string> sorted = dictionaryFeatures;
  std::sort(sorted.begin(), sorted.end());
  for (size_t a = 0; a < sorted.size(); ++a)
    for (size_t b = a + 1; b < sorted.size(); ++b) out.push_back(sorted[a] + sorted[b]);
  if (allEqual(sorted)) out.push_back(sorted.front() + "_only");
}

}  // namespace Internal
}  // namespace Lumivex

// Word and dictionary features of the emotion classifier.
//
// Token-level helpers of the emotion feature extractor; tokens are those of
// EuropeanEmotionTokenizer (pieces of the lower-cased, normalised text):
//  - EuropeanBigramExtractor: words and word pairs, skipping stop words and
//    marking the word after a negation with "_neg";
//  - EuropeanDictionaryMatcher: "%%dict_<category>" for words of the emotion
//    dictionary, marked "_neg" or "_person" right after such a word, with
//    their pairs and an "_only" name when all hits share one category;
//  - UppercaseEmotionLexiconExtractor, DoubleUppercaseEmotionLexiconExtractor:
//    combinations of the dictionary features;
//  - NgramsExtractor: a variant of the word-pair helper with cut tokens.
//
// Stop-word and word lists: plain UTF-8 text, one entry per line (an empty
// line is the empty word). Emotion dictionary: "category<TAB>word" per line;
// other lines are ignored. Lists are read by init() and only read afterwards.
// Every getFeatures appends to its output list.
#ifndef LUMIVEX_INTERNAL_EMOTION_WORD_FEATURES_H
#define LUMIVEX_INTERNAL_EMOTION_WORD_FEATURES_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Lumivex/Internal/EmotionExpression.h"

namespace Lumivex {
namespace Internal {

class EuropeanBigramExtractor {
 public:
  EuropeanBigramExtractor(const std::string& personExpression, const std::string& emoticonExpression,
                          const std::string& negationExpression,
                          const std::string& simplePunctExpression, const std::string& stopWordsPath);

  // Loads the stop-word list; false when the file cannot be read.
  bool init();
  void getFeatures(const std::vector<std::string>& tokens, std::vector<std::string>& out) const;

 private:
  EmotionExpression person_;
  EmotionExpression emoticon_;
  EmotionExpression negation_;
  EmotionExpression simple_punct_;
  std::string stop_words_path_;
  std::set<std::string> stop_words_;
};

class EuropeanDictionaryMatcher {
 public:
  EuropeanDictionaryMatcher(const std::string& personExpression,
                            const std::string& negationExpression, const std::string& dictionaryPath);

  // Loads the dictionary; false when the file cannot be read.
  bool init();
  void getFeatures(const std::vector<std::string>& tokens, std::vector<std::string>& out) const;

 private:
  std::string dictionary_path_;
  std::multimap<std::string, std::string> dictionary_;  // word -> "%%dict_<category>"
  EmotionExpression person_;
  EmotionExpression negation_;
};

class UppercaseEmotionLexiconExtractor {
 public:
  // Every dictionary name followed by "_uppercase" when both lists are non-empty.
  void getFeatures(const std::string& text, std::vector<std::string>& out,
                   const std::vector<std::string>& uppercaseFeatures,
                   const std::vector<std::string>& dictionaryFeatures) const;
};

class DoubleUppercaseEmotionLexiconExtractor {
 public:
  // Concatenated sorted pairs of the dictionary names, and the first name with
  // "_only" when all are equal.
  void getFeatures(const std::string& text, std::vector<std::string>& out,
                   const std::vector<std::string>& dictionaryFeatures) const;
};

class NgramsExtractor {
 public:
  NgramsExtractor(const std::string& personExpression, const std::string& negationExpression,
                  const std::string& emoticonExpression, const std::string& simplePunctExpression,
                  const std::string& wordListPath, int pairLength, int wordLength);

  // Loads the word list; false when the file cannot be read.
  bool init();
  void getFeatures(const std::string& text, std::vector<std::string>& out,
                   const std::vector<std::string>& tokens) const;

 private:
  int pair_length_;
  int word_length_;
  std::string word_list_path_;
  std::set<std::string> words_;
  EmotionExpression person_;
  EmotionExpression negation_;
  EmotionExpression emoticon_;
  EmotionExpression simple_punct_;
};

}  // namespace Internal
}  // namespace Lumivex

#endif  // LUMIVEX_INTERNAL_EMOTION_WORD_FEATURES_H

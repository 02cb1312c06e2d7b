// Text features of the emotion classifier.
//
// The emotion feature extractor draws its whole-text features from these small
// helpers: the table of regular expressions they share (read from the emotion
// regex file), the text normaliser and tokenizer, and the features for
// elongation, emoticons, negation, upper case and length, plus two
// combinations of upper case with elongation and with negation.
//
// Emotion regex file: plain UTF-8 text, one "key<TAB>expression" per line.
// Unknown keys and empty lines are ignored; a key given twice keeps its last
// expression. Every expression needs a capturing group (see EmotionExpression).
//
// Each matching helper compiles its own copies of the expressions it is given
// when it is built; extraction only matches. Every getFeatures appends to its
// output list and never clears it.
#ifndef LUMIVEX_INTERNAL_EMOTION_TEXT_FEATURES_H
#define LUMIVEX_INTERNAL_EMOTION_TEXT_FEATURES_H

#include <string>
#include <vector>

#include "Lumivex/Internal/EmotionExpression.h"

namespace Lumivex {
namespace Internal {

// The ten expression texts of the emotion regex file.
class EuropeanEmotionRegexes {
 public:
  // Reads the file; a missing file or key leaves that expression empty, with
  // a warning naming it.
  explicit EuropeanEmotionRegexes(const std::string& path);

  const std::string& getUppercaseRegexTxt() const { return uppercase_; }
  const std::string& getLowercaseRegexTxt() const { return lowercase_; }
  const std::string& getElongatedLettersRegexTxt() const { return elongated_letters_; }
  const std::string& getElongatedPunctRegexTxt() const { return elongated_punct_; }
  const std::string& getSimplePunctRegexTxt() const { return simple_punct_; }
  const std::string& getEmoticonRegexTxt() const { return emoticon_; }
  const std::string& getEmoticonAtTheEndRegexTxt() const { return emoticon_at_the_end_; }
  const std::string& getPersonRegexTxt() const { return person_; }
  const std::string& getNegationRegexTxt() const { return negation_; }
  const std::string& getTokenizerFullRegexTxt() const { return tokenizer_full_; }

 private:
  std::string uppercase_;
  std::string lowercase_;
  std::string elongated_letters_;
  std::string elongated_punct_;
  std::string simple_punct_;
  std::string emoticon_;
  std::string emoticon_at_the_end_;
  std::string person_;
  std::string negation_;
  std::string tokenizer_full_;
};

// Lower-cases (global locale, byte by byte), keeps at most two equal bytes in
// a row, and removes the first apostrophe.
class EuropeanEmotionTextNormalizer {
 public:
  void normalize(const std::string& text, std::string& out) const;
};

// Tokens: group 1 of each match of the tokenizer expression, in text order.
class EuropeanEmotionTokenizer {
 public:
  explicit EuropeanEmotionTokenizer(const std::string& expression);
  void getFeatures(const std::string& text, std::vector<std::string>& tokens) const;

 private:
  EmotionExpression expression_;
};

// "%%elon_letter" per elongated-letters match, then "%%elon_punct" per
// elongated-punctuation match.
class ElongatedExtractor {
 public:
  ElongatedExtractor(const std::string& lettersExpression, const std::string& punctuationExpression);
  void getFeatures(const std::string& text, std::vector<std::string>& out) const;

 private:
  EmotionExpression letters_;
  EmotionExpression punctuation_;
};

// "%%emoji" per emoticon match, then "%%emoji_end" per emoticon-at-the-end match.
class EmoticonExtractor {
 public:
  EmoticonExtractor(const std::string& emoticonExpression, const std::string& endExpression);
  void getFeatures(const std::string& text, std::vector<std::string>& out) const;

 private:
  EmotionExpression emoticon_;
  EmotionExpression end_;
};

// "%%neg" for one negation match, "%%double_neg" for two or more.
class NegationExtractor {
 public:
  explicit NegationExtractor(const std::string& negationExpression);
  void getFeatures(const std::string& text, std::vector<std::string>& out) const;

 private:
  EmotionExpression negation_;
};

// "%%uppercase" per upper-case match, "%%uppercase_double" when more than one,
// "%%uppercase_all" when the lower-case expression finds nothing.
class UppercaseExtractor {
 public:
  UppercaseExtractor(const std::string& upperExpression, const std::string& lowerExpression);
  void getFeatures(const std::string& text, std::vector<std::string>& out) const;

 private:
  EmotionExpression upper_;
  EmotionExpression lower_;
};

// "%%len_" and the text's length in bytes to the power 0.33, truncated.
class LenghtExtractor {
 public:
  void getFeatures(const std::string& text, std::vector<std::string>& out) const;
};

// With both lists non-empty: "%%uppercase_elon_punct" and/or
// "%%uppercase_elon_letter" for what the elongation list holds.
class UppercaseElongatedExtractor {
 public:
  void getFeatures(const std::string& text, std::vector<std::string>& out,
                   const std::vector<std::string>& uppercaseFeatures,
                   const std::vector<std::string>& elongatedFeatures) const;
};

// "%%uppercase_neg" when both lists are non-empty.
class UppercaseNegationExtractor {
 public:
  void getFeatures(const std::string& text, std::vector<std::string>& out,
                   const std::vector<std::string>& uppercaseFeatures,
                   const std::vector<std::string>& negationFeatures) const;
};

}  // namespace Internal
}  // namespace Lumivex

#endif  // LUMIVEX_INTERNAL_EMOTION_TEXT_FEATURES_H

#ifndef LUMIVEX_AUTOREPLY_ANNOTATION_H
#define LUMIVEX_AUTOREPLY_ANNOTATION_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/Classification.h"
#include "Lumivex/LanguageType.h"
#include "Lumivex/Token.h"

namespace Lumivex {

// The analysis record of one text: its tokens, named classifications and extracted values. Made
// per incoming message (and per learned reply), filled by the annotators and classifiers, read by
// candidate generation and the personal corpus. Copied by value.
class Annotation {
 public:
  typedef std::map<std::string, std::vector<std::string>> ValuesByName;

  Annotation() = default;
  explicit Annotation(const std::string& t) : text(t) {}
  virtual ~Annotation() = default;

  LanguageType getLanguage() const { return language; }
  void setLanguage(LanguageType l) { language = l; }
  const std::string& getText() const { return text; }
  void setText(const std::string& t) { text = t; }
  const std::string& getNormalizedText() const { return normalizedText; }
  void setNormalizedText(const std::string& t) { normalizedText = t; }

  const std::vector<Token>& getTokens() const { return tokens; }
  void setTokens(const std::vector<Token>& t) { tokens = t; }
  // text.substr(tok.begin, tok.end - tok.begin); throws std::out_of_range when begin is past the
  // end of the text.
  std::string getCoveredText(const Token& tok) const;

  bool hasClassification(const std::string& name) const;
  // The classification under `name`; throws std::out_of_range when there is none (callers ask
  // hasClassification first).
  const Classification& getClassification(const std::string& name) const;
  std::map<std::string, Classification> getClassifications() const { return classifications; }
  // Appends a copy of every classification whose key contains `part`, in key order.
  void getClassificationByPrefix(const std::string& part, std::vector<Classification>& out) const;
  // Replaces the whole entry under `name` by a copy of `c`.
  void addCategory(const std::string& name, const Classification& c);
  // addCategory(name, Classification(name, cls)).
  void addCategory(const std::string& name, const std::string& cls);

  // Appends `value` to the list under (type, name); duplicates stay.
  void addExtractedValue(const std::string& type, const std::string& name,
                         const std::string& value);
  std::vector<std::string> getExtractedTypes() const;
  // A copy of the values under (type, name), or null when either key is absent.
  std::shared_ptr<std::vector<std::string>> getExtractedValues(const std::string& type,
                                                               const std::string& name) const;
  // The value names stored under `type`, in order; empty when the type is absent.
  std::vector<std::string> getExtractedNames(const std::string& type) const;

  std::string text;
  std::string normalizedText;
  LanguageType language = UNKNOWN;
  std::vector<Token> tokens;
  std::map<std::string, Classification> classifications;
  std::map<std::string, ValuesByName> extractedValues;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ANNOTATION_H

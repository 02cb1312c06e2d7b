#ifndef LUMIVEX_AUTOREPLY_ENGLISH_RULE_ENGINE_WRAPPER_H
#define LUMIVEX_AUTOREPLY_ENGLISH_RULE_ENGINE_WRAPPER_H

#include <re2/re2.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataReaders/StringRepresentationMapper.h"
#include "Lumivex/Annotation.h"
#include "Lumivex/IAnnotator.h"
#include "RecognizerBuilder/Recognizer.h"
#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"
#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {
// Tags of the recognizer instance the reply engine uses: text in, id symbols out.
struct FromStringInputConverter {};
struct IdOutputConverter {};
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

namespace Lumivex {

// The annotator that runs the extraction engine and semantic extraction over a message. init loads
// the compiled rules file and builds a recognizer; process turns its results into token spans
// (attributes "ne" and "cls"), extracted values ("ExtractedIntention", "ne") and the
// classification "reply_type_R" (intentions scored by rule priority, with the identifier of the
// rule that produced each). Debug lines go to the platform log under "SMART_ENGINE".
//
// init replaces the process-wide token printer, so one bridge is initialised at a time; the bridge
// is used from one thread at a time.
class RuleEngineWrapper : public IAnnotator {
 public:
  typedef qzu::vrmal::oxa::Recognizer<qzu::vrmal::oxa::FromStringInputConverter,
                                      qzu::vrmal::oxa::IdOutputConverter>
      RecognizerType;
  typedef qzu::vrmal::oxa::SemanticExtraction::Result Result;
  typedef qzu::vrmal::oxa::SemanticExtraction::Var_ptr Var_ptr;
  typedef qzu::vrmal::oxa::Token* TokenPtr;

  struct ProcessContext {
    Annotation* annotation;
    const Result* result;
    std::vector<Token>* outTokens;
  };

  static const std::string EMPTY_CLS;
  static const std::set<std::string> NON_QUESTIONS;
  static const std::set<std::string> NE;
  static const std::set<std::string> QUESTIONS;

  explicit RuleEngineWrapper(const std::string& rulesPath);
  ~RuleEngineWrapper() override = default;

  // Loads the rules and builds the recognizer; false (logged) on any failure.
  bool init() override;
  // Recognizes `a`'s text and fills `a`; false (logged) on a failure or before a successful init.
  bool process(Annotation& a) const override;

  // The name of t's class symbol, or EMPTY_CLS.
  std::string map_cls(TokenPtr const& t) const;
  // "O", "U-", "B-", "L-" or "I-" followed by the type, by the leaf's place in its result.
  std::string map_ne_type(const std::string& type, int index, int last) const;
  // Appends a token per leaf of t's subtree, except leaves that cover only punctuation.
  void map_token(ProcessContext& ctx, TokenPtr const& t, const std::string& cls, int index,
                 int last) const;
  // Stores every text of a value tree under (type, name).
  void addExtractedValue(Annotation& a, const std::string& type, const std::string& name,
                         Var_ptr v) const;
  // Intentions, named entities, the best multiple-choice value and "reply_type_R".
  void addClassifications(Annotation& a, std::vector<Result>& results) const;

 private:
  std::string rulesPath;
  std::unique_ptr<RE2> punctuationFilter;
  std::shared_ptr<RecognizerType> recognizer;
  std::shared_ptr<qzu::vrmal::oxa::StringRepresentationMapper> mapper;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ENGLISH_RULE_ENGINE_WRAPPER_H

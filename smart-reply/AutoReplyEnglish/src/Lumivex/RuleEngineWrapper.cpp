/*
 * Connects a rule-based recognizer to an Annotation. init builds the recognizer, the process-wide
 * token printer and a symbol-to-name mapper from the rules file. process runs the recognizer on
 * the annotation text and walks each kept result's token tree into leaf spans carrying a
 * BILOU-style "ne" tag and a "cls" class. It then passes all results to addClassifications, which
 * flattens their semantic values into extracted values and the "reply_type_R" scores. The result
 * tokens are owned by OwnedResults for the length of process and are freed on every exit,
 * including exceptions.
 */
#include "Lumivex/RuleEngineWrapper.h"

#include <dlog.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "DataReaders/RulesData.h"
#include "LumivexLog.h"
#include "RecognizerBuilder/RecognizerBuilder.h"
#include "Token/FeatureSet.h"
#include "Token/TokenFactory.h"
#include "Token/TokenPrinter.h"
#include "mech_desc.pb.h"

namespace Lumivex {

namespace oxa = qzu::vrmal::oxa;
using oxa::SemanticExtraction::Var;

namespace {

const char kFile[] = "AutoReplyEnglish/src/Lumivex/RuleEngineWrapper";
const char kTag[] = "SMART_ENGINE";
const std::string kReplyTypeR = std::string("reply_type") + "_R";
const std::string kExtractedIntention = "ExtractedIntention";
const std::string kNe = "ne";
const std::string kCls = "cls";
const std::string kMultiChoice = "QuestionMultiChoice";
const std::string kPriority = "priority";
const std::string kRuleId = "__ruleId";
const std::string kQuestionType = "QUESTION";

// Callers pass the class name, the method name and the line number first, because they fill the
// "%s: %s(%d) > " prefix; the message's own arguments follow.
#define BRIDGE_DEBUG(...) \
  dlog_print(DLOG_DEBUG, kTag, "%s: %s(%d) > " __VA_ARGS__)

// Owns the detached tokens of a result list, so that every path out of process frees them.
class OwnedResults {
 public:
  explicit OwnedResults(std::vector<RuleEngineWrapper::Result> results)
      : results_(std::move(results)) {}
  // Each result's token is deleted here, so no token pointer from the results may be kept once
  // process returns.
  ~OwnedResults() {
    for (auto& result : results_) delete result.token;
  }
  // Copying is disabled because two owners would delete the same tokens twice.
  OwnedResults(const OwnedResults&) = delete;
  OwnedResults& operator=(const OwnedResults&) = delete;
  std::vector<RuleEngineWrapper::Result>& get() { return results_; }

 private:
  std::vector<RuleEngineWrapper::Result> results_;
};

// A value counts as empty when the pointer is null, when it is flagged empty, or when it holds no
// payload.
bool isEmptyValue(const RuleEngineWrapper::Var_ptr& v) { return !v || v->isEmpty || !v->value; }

}  // namespace

// An empty string that map_cls returns when it finds no class; map_token compares against it to
// decide whether to inherit the parent's class.
const std::string RuleEngineWrapper::EMPTY_CLS;

// In addClassifications, any map key outside this set is taken as an intention.
const std::set<std::string> RuleEngineWrapper::NON_QUESTIONS = {
    "priority", "Word",    "Greeting", "Person",     "Place",    "Organization", "List",
    "QuestionMultiChoice", "Item",     "raw",        "beginIndex", "endIndex",  "__ruleId"};

// These keys are stored as extracted values under "ne" instead of being taken as intentions.
const std::set<std::string> RuleEngineWrapper::NE = {"Person", "Place", "Organization"};

const std::set<std::string> RuleEngineWrapper::QUESTIONS = {
    "QuestionYesNo",     "QuestionLocation",     "QuestionTime",
    "QuestionAge",       "QuestionPerson",       "QuestionReason",
    "Command",           "Request",              "Suggestion",
    "GreetingHello",     "GreetingChristmas",    "GreetingNewYear",
    "GreetingAskAfter",  "GreetingHighPriorityAskAfter", "GreetingMorning",
    "GreetingEvening",   "GreetingAfternoon",    "GreetingFarewell",
    "GreetingMeet",      "GreetingNight",        "QuestionWhat",
    "QuestionHow",       "GreetingAskTime",      "GreetingAskPastTime",
    "GoingToSleep",      "ComeHere",             "Thanks",
    "Apologies",         "Congratulations",      "Compliment",
    "GreetingValentinesDay", "Wish",             "QuestionDetails",
    "GreetingHighPriorityAskTime", "QuestionSize", "MissYou",
    "Complaint",         "SympathyAppease",      "OneWayWish",
    "QuestionFeelings",  "QuestionMarkSequence", "WhatAreYouDoing"};

// Under FullMatch, this pattern accepts at most one optional space, one optional punctuation
// character and one optional space. That covers " , " and the empty text, but not "ok".
RuleEngineWrapper::RuleEngineWrapper(const std::string& rulesPath)
    : rulesPath(rulesPath), punctuationFilter(new RE2("\\s?[,\\.\\;:'\\\"\\(\\)-]?\\s?")) {}

// Any exception makes init return false. If the failure comes after build, recognizer is already
// set while mapper stays empty; map_cls then returns EMPTY_CLS.
bool RuleEngineWrapper::init() {
  try {
    auto rules = std::make_shared<oxa::RulesData>(rulesPath);
    oxa::RecognizerBuilder builder(rules);
    builder.add_tokenizer();
    builder.add_emoticon_annotator();
    builder.add_cascades();
    builder.add_semantic_extractors();
    recognizer = builder.build<oxa::FromStringInputConverter, oxa::IdOutputConverter>();
    const auto& description = *rules->get_rules();
    oxa::TokenPrinter::init(std::make_shared<oxa::DebuggingTokenPrinter>(
        description.debug_info(), description.signature().any_symbol()));
    mapper = std::make_shared<oxa::StringRepresentationMapper>(rules.get());
    return true;
  } catch (const std::exception& e) {
    lumivex_print_log(LogError, kFile, "RulesData initialization error [code=%s]", e.what());
    return false;
  }
}

// The CLS feature must exist with at least one entry. Only its first id is mapped, and a negative
// id means no class.
std::string RuleEngineWrapper::map_cls(TokenPtr const& t) const {
  const oxa::FeatureSet* features = t->symbols();
  if (features == nullptr || features->get_features_size() <= oxa::FeatureSet::CLS) {
    return EMPTY_CLS;
  }
  const oxa::Feature symbols = (*features)[oxa::FeatureSet::CLS];
  if (!symbols.empty() && symbols[0] >= 0 && mapper) {
    return mapper->str_from_id(oxa::FeatureSet::CLS, symbols[0]);
  }
  return EMPTY_CLS;
}

// A one-leaf result (last 0) gets "U-Person". Three leaves at indexes 0, 1 and 2 with last 2 get
// "B-", "I-" and "L-". An empty type gives "O" whatever the position.
std::string RuleEngineWrapper::map_ne_type(const std::string& type, int index, int last) const {
  if (type.empty()) return "O";
  if (last == 0) return "U-" + type;
  if (index == 0) return "B-" + type;
  if (index == last) return "L-" + type;
  return "I-" + type;
}

// An inner node uses its own class when it has one, otherwise the inherited class. Its children
// get index + k and a last widened by n - 1. For a root with children A (a leaf) and B (two
// leaves): A gets index 0, last 1, so "B-". B's leaves get indexes 1 and 2 with last 2, so "I-"
// and "L-".
void RuleEngineWrapper::map_token(ProcessContext& ctx, TokenPtr const& t, const std::string& cls,
                                  int index, int last) const {
  const int n = static_cast<int>(t->children.size());
  if (n > 0) {
    std::string own = map_cls(t);
    const std::string& childCls = own != EMPTY_CLS ? own : cls;
    for (int k = 0; k < n; ++k) {
      map_token(ctx, t->children[k], childCls, index + k, last + n - 1);
    }
    return;
  }
  Token span;
  span.begin = t->begin;
  span.end = t->end;
  const std::string covered = ctx.annotation->getCoveredText(span);
  // A dropped leaf still counted in index and last, so dropping the final leaf leaves the span
  // without an "L-" tag.
  if (RE2::FullMatch(covered, *punctuationFilter)) return;
  span.addAttribute(kNe, map_ne_type(ctx.result->token->type, index, last));
  span.addAttribute(kCls, cls);
  ctx.outTokens->push_back(span);
}

bool RuleEngineWrapper::process(Annotation& a) const {
  BRIDGE_DEBUG("RuleEngineWrapper::process start", "RuleEngineWrapper", "process", __LINE__);
  // Empty text succeeds with an empty token list, even before init.
  if (a.getText().empty()) {
    a.setTokens({});
    return true;
  }
  try {
    BRIDGE_DEBUG("RuleEngineWrapper::process annotation = %s", "RuleEngineWrapper", "process",
                 __LINE__, a.getText().c_str());
    if (!recognizer) throw std::logic_error("the rules are not loaded");
    OwnedResults owned(recognizer->recognize(a.getText(), ""));
    std::vector<Result>& results = owned.get();

    int lastEnd = 0;
    std::vector<Token> out;
    for (size_t i = 0; i < results.size(); ++i) {
      const Result& result = results[i];
      BRIDGE_DEBUG("RuleEngineWrapper::process i = %d", "RuleEngineWrapper", "process", __LINE__,
                   static_cast<int>(i));
      BRIDGE_DEBUG("p", "RuleEngineWrapper", "process", __LINE__);
      const int id = result.token->id_symbol();
      // The sentinel tokens that mark the start and end of the text carry no span.
      if (id == oxa::TokenFactory::beginning_token || id == oxa::TokenFactory::end_token) continue;
      BRIDGE_DEBUG("RuleEngineWrapper::process a", "RuleEngineWrapper", "process", __LINE__);
      // A result that starts before the end of the last kept one is skipped, so kept spans never
      // overlap and the earlier result wins. With 0..10 kept, a result beginning at 5 is skipped.
      if (result.token->begin < lastEnd) continue;
      // QUESTION results yield no tokens but still reach addClassifications.
      if (result.token->type == kQuestionType) continue;
      ProcessContext context{&a, &result, &out};
      map_token(context, result.token, map_cls(result.token), 0, 0);
      lastEnd = result.token->end;
    }
    BRIDGE_DEBUG("RuleEngineWrapper::process m", "RuleEngineWrapper", "process", __LINE__);
    // All results are used here, including those skipped for overlap, sentinels or the QUESTION
    // type. If this throws, setTokens is not reached, but values already added remain.
    addClassifications(a, results);
    a.setTokens(out);
    return true;
  } catch (const std::exception& e) {
    lumivex_print_log(LogError, kFile, "Error while processing text: '%s', error code: '%s'",
                      a.getText().c_str(), e.what());
    return false;
  }
}

// Flattens maps and sequences recursively and stores only string leaves. Under
// ExtractedIntention/QuestionMultiChoice, the "__ruleId" member is skipped, so a choice {"a":
// "yes", "__ruleId": "r1"} stores only "yes".
void RuleEngineWrapper::addExtractedValue(Annotation& a, const std::string& type,
                                          const std::string& name, Var_ptr v) const {
  if (isEmptyValue(v)) return;
  if (auto map = v->as_map()) {
    const bool skipRuleId = type == kExtractedIntention && name == kMultiChoice;
    for (const auto& member : *map) {
      if (skipRuleId && member.first == kRuleId) continue;
      addExtractedValue(a, type, name, member.second);
    }
    return;
  }
  if (auto seq = v->as_seq()) {
    for (const auto& element : *seq) addExtractedValue(a, type, name, element);
    return;
  }
  if (v->value->which() == Var::kString) a.addExtractedValue(type, name, v->as_string());
  // Integers are not stored.
}

// Each result's map can name several intentions. All of them are stored as extracted values, but
// only the last one met in map order is scored. The weight is read in the same loop and applied
// afterwards, so the member order does not matter.
void RuleEngineWrapper::addClassifications(Annotation& a, std::vector<Result>& results) const {
  std::vector<std::pair<Var_ptr, double>> choices;
  for (const auto& result : results) {
    std::string intention;
    std::string ruleId;
    double weight = 1.0;
    Var_ptr choice;
    if (isEmptyValue(result.var)) continue;
    auto members = result.var->as_map();
    if (!members || members->empty()) continue;
    for (const auto& member : *members) {
      const std::string& key = member.first;
      if (NON_QUESTIONS.count(key) == 0) {
        addExtractedValue(a, kExtractedIntention, key, member.second);
        intention = key;
      } else if (NE.count(key) != 0) {
        addExtractedValue(a, kNe, key, member.second);
      } else if (key == kMultiChoice) {
        choice = member.second;
      } else if (key == kPriority) {
        // A priority of -50 gives a weight of 0.5. Without a priority, the weight stays 1.0.
        weight = std::abs(static_cast<double>(member.second->as_int())) / 100.0;
      } else if (key == kRuleId) {
        ruleId = member.second->as_string();
      }
    }
    // A choice is kept even when its result has no intention.
    if (!isEmptyValue(choice)) choices.emplace_back(choice, weight);
    if (intention.empty()) continue;

    std::map<std::string, double> scores;
    std::map<std::string, std::string> ruleIds;
    // Scores build up across results by reading back the classification stored so far.
    if (a.hasClassification(kReplyTypeR)) {
      scores = a.getClassification(kReplyTypeR).scores;
      ruleIds = a.getClassification(kReplyTypeR).class2RuleIds;
    }
    auto found = scores.find(intention);
    // An equal weight also replaces, so a later result wins ties and its rule id replaces the old
    // one. With "Thanks" at 0.5, a new 0.8 replaces it, while 0.3 keeps 0.5.
    if (found == scores.end() || weight >= found->second) {
      scores[intention] = weight;
      ruleIds[intention] = ruleId;
    }
    Classification replyType(kReplyTypeR, scores);
    replyType.setClass2RuleIds(ruleIds);
    a.addCategory(kReplyTypeR, replyType);
  }
  if (choices.empty()) return;
  // Only the highest-weighted choice is stored. On equal weights, the earliest one is kept.
  size_t best = 0;
  for (size_t i = 1; i < choices.size(); ++i) {
    if (choices[i].second > choices[best].second) best = i;
  }
  addExtractedValue(a, kExtractedIntention, kMultiChoice, choices[best].first);
}

}  // namespace Lumivex

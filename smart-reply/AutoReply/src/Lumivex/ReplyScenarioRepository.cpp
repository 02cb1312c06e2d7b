/*
 * Holds the scenario file's scenarios three times, once per honorific kind, with every copy
 * drawing its lists from the one corpus. findCorpus picks the scenarios that fit an annotation. It
 * derives selection keys from the "reply_type" classifications, the predicted emotion and the
 * honorific kind. It then filters that kind's scenarios by name-pattern prefix, emotion-pattern
 * prefix and required contexts.
 */
#include "Lumivex/ReplyScenarioRepository.h"

#include "StringUtil.h"

namespace Lumivex {

namespace {

const std::string kReplyType = "reply_type";
const std::string kHonorific = "honorific";
const std::string kEmotion = "emotion";
const std::string kTrue = "TRUE";
const std::string kFalse = "FALSE";
const std::string kHigh = "HIGH";
const std::string kNormal = "NORMAL";
const std::string kNone = "none";
const std::string kSeparator = "_";
// "reply_type" and the one separator character that follows it.
const size_t kKeyCut = 11;

std::string predictedOr(const Annotation& annotation, const std::string& name,
                        const std::string& fallback) {
  if (!annotation.hasClassification(name)) return fallback;
  return annotation.getClassification(name).getPredictedClass();
}

}  // namespace

ReplyScenarioRepository::ReplyScenarioRepository(const std::string& scenarioPath,
                                                 const std::string& corpusPath)
    : corpus_(corpusPath) {
  std::vector<std::string> lines;
  // corpus_ is already built by the initializer list, because each scenario reads it. If the
  // scenario file fails to load, the repository keeps its corpus but has no scenarios.
  if (!Utilities::StringUtil::load(scenarioPath, lines, isEncrypted(scenarioPath))) return;
  for (const auto& line : lines) {
    // Each non-blank line is parsed three times, once per kind.
    if (line.empty()) continue;
    high_.emplace_back(line, corpus_, KIND_HIGH);
    normal_.emplace_back(line, corpus_, KIND_NORMAL);
    default_.emplace_back(line, corpus_, KIND_DEFAULT);
  }
}

const std::vector<ReplyScenario>& ReplyScenarioRepository::scenarios(int kind) const {
  return kind == KIND_HIGH ? high_ : kind == KIND_NORMAL ? normal_ : default_;
}

bool ReplyScenarioRepository::matchesScenarioField(const std::string& value,
                                                   const std::string& pattern) {
  // An empty pattern matches anything. Otherwise the value must begin with the pattern: "thanks"
  // matches "thanks_HIGH".
  return pattern.empty() || Utilities::StringUtil::startWith(value, pattern);
}

std::vector<std::string> ReplyScenarioRepository::selectionKeys(const Annotation& annotation) {
  std::vector<Classification> classifications;
  annotation.getClassificationByPrefix(kReplyType, classifications);
  std::vector<std::string> keys;
  for (const auto& c : classifications) {
    // A name too short to hold "reply_type" and a separator yields no key.
    if (c.name.size() < kKeyCut) continue;
    // For "reply_type_thanks", rest is "thanks". A predicted "TRUE" gives the key "thanks", "HIGH"
    // gives "thanks_HIGH", and "FALSE" gives no key. A name of exactly 11 characters yields an
    // empty rest.
    const std::string rest = c.name.substr(kKeyCut);
    const std::string predicted = c.getPredictedClass();
    if (predicted == kFalse) continue;
    keys.push_back(predicted == kTrue ? rest : rest + kSeparator + predicted);
  }
  return keys;
}

bool ReplyScenarioRepository::findCorpus(const Annotation& annotation,
                                         const std::set<ContextType>& contexts,
                                         std::vector<ReplyScenario>& out) const {
  // Without an honorific classification the value is "FALSE", which selects the default kind.
  return findCorpus(annotation, contexts, predictedOr(annotation, kHonorific, kFalse), out);
}

bool ReplyScenarioRepository::findCorpus(const Annotation& annotation,
                                         const std::set<ContextType>& contexts,
                                         const std::string& honorific,
                                         std::vector<ReplyScenario>& out) const {
  const std::vector<std::string> keys = selectionKeys(annotation);
  const std::string emotion = predictedOr(annotation, kEmotion, kNone);
  // Any honorific other than "HIGH" or "NORMAL", "FALSE" included, uses the default scenarios.
  const int kind = honorific == kHigh ? KIND_HIGH : honorific == kNormal ? KIND_NORMAL : KIND_DEFAULT;
  // This is taken before anything is added, so scenarios added by this call do not change where
  // later ones go.
  const bool emptyOnEntry = out.empty();

  for (const auto& scenario : scenarios(kind)) {
    bool keyMatches = false;
    for (const auto& key : keys) {
      // A scenario passes when any key begins with its name pattern. With no keys at all, nothing
      // passes, not even an empty pattern.
      if (matchesScenarioField(key, scenario.namePattern)) {
        keyMatches = true;
        break;
      }
    }
    if (!keyMatches || !matchesScenarioField(emotion, scenario.emotionPattern)) continue;
    bool contextsActive = true;
    // Every required context must be among the given ones; a scenario without contexts passes.
    for (ContextType required : scenario.contexts) {
      if (contexts.count(required) == 0) {
        contextsActive = false;
        break;
      }
    }
    if (!contextsActive) continue;
    // When the caller's list already held entries, catch-all scenarios (both patterns empty) go to
    // the front. Each one is inserted at the front, so they end up in reverse file order. All
    // other scenarios are appended in file order.
    if (!emptyOnEntry && scenario.namePattern.empty() && scenario.emotionPattern.empty()) {
      out.insert(out.begin(), scenario);
    } else {
      out.push_back(scenario);
    }
  }
  // The result is true even when nothing matched.
  return true;
}

}  // namespace Lumivex

/*
 * Builds the English reply engine from three kinds of module, all rooted at "<dataDir>/1.0/". A
 * message analyser runs the rule-engine bridge through a Krestal pipeline. The ML candidate
 * generator runs before a template generator that adds nothing, and the ranker leaves the order
 * alone. The analyser reads its rules only in init.
 */
#include "Lumivex/EnglishAutoReplyEngine.h"

#include "Lumivex/EnglishMLCandidateReplyGenerator.h"
#include "Lumivex/RuleEngineWrapper.h"

namespace Lumivex {

namespace {

// Version folder under the data directory: "/data" becomes "/data/1.0/".
const std::string kVersion = "1.0";

}  // namespace

const std::string _EnglishMessageAnalyzer::RULES_PATH = "rules.pb";
const std::string _EnglishMessageAnalyzer::EMOTION_REGEX_FILE_PATH = "emotion.regexes";
const std::string _EnglishMessageAnalyzer::STOPWORDS_FILE_PATH = "emotion.stopwords";
const std::string _EnglishMessageAnalyzer::EMOTION_LEXICON_FILE_PATH = "emotion.dictionary";
const std::string _EnglishMessageAnalyzer::EMOTION_CATEGORY_FILE_PATH = "emotion.category";
const std::string _EnglishMessageAnalyzer::EMOTION_FEATURE_INDEX_FILE_PATH = "emotion.index";
const std::string _EnglishMessageAnalyzer::EMOTION_MODEL_FILE_PATH = "emotion.model";
const std::vector<std::string> _EnglishMessageAnalyzer::replyTypeClassifierNames_ = {
    "phatic-thanks", "yes_no-short_answer"};
const std::vector<std::string> _EnglishMessageAnalyzer::intentionClassifierNames_ = {
    "apologies", "call",      "comment",         "declare",    "greeting", "opinion",
    "request",   "suggest",   "thanks",          "blame",      "command",  "complaint",
    "express emotion", "hypothesis", "question", "simple answer", "sympathy", "wish",
    "inform"};

_EnglishMessageAnalyzer::_EnglishMessageAnalyzer(const std::string& dataPath)
    : dataPath_(dataPath) {}

bool _EnglishMessageAnalyzer::init() {
  // With dataPath "/data/1.0/", the rules file is "/data/1.0/rules/rules.pb".
  auto bridge = std::make_shared<RuleEngineWrapper>(dataPath_ + "rules/" + RULES_PATH);
  // A failed load returns before the bridge is stored or any ENGLISH pipeline is registered.
  if (!bridge->init()) return false;
  pipeline_.push_back(bridge);
  krestal_.addPipeline(ENGLISH, pipeline_);
  return true;
}

void _EnglishMessageAnalyzer::analyze(const std::string&, const std::string& message,
                                      Annotation& annotation) const {
  // The sender is ignored; the text is set before process so the pipeline sees the message.
  annotation.setText(message);
  krestal_.process(ENGLISH, annotation);
}

void _EnglishTemplateCandidateReplyGenerator::generate(const std::string&, const std::string&,
                                                       const Annotation&,
                                                       std::vector<ReplyScenario>&) const {}

void _EnglishReplyRanker::rank(std::vector<ReplyScenario>&) const {}

EnglishAutoReplyEngine::EnglishAutoReplyEngine(const std::string& dataDir) {
  // Uses a default ContextAnalyzer; the other constructor differs only in the clock it passes.
  build(dataDir, std::make_shared<ContextAnalyzer>());
}

EnglishAutoReplyEngine::EnglishAutoReplyEngine(const std::string& dataDir,
                                               ContextAnalyzer::Clock clock) {
  build(dataDir, std::make_shared<ContextAnalyzer>(std::move(clock)));
}

void EnglishAutoReplyEngine::build(const std::string& dataDir,
                                   std::shared_ptr<ContextAnalyzer> contextAnalyzer) {
  const std::string dataPath = dataDir + "/" + kVersion + "/";
  auto analyzer = std::make_shared<_EnglishMessageAnalyzer>(dataPath);
  // Only the ML generator receives the context analyzer.
  auto ml = std::make_shared<_EnglishMLCandidateReplyGenerator>(dataPath, std::move(contextAnalyzer));
  auto templates = std::make_shared<_EnglishTemplateCandidateReplyGenerator>();
  // The ML generator is listed ahead of the template generator.
  setModules(analyzer, {ml, templates}, std::make_shared<_EnglishReplyRanker>());
}

}  // namespace Lumivex

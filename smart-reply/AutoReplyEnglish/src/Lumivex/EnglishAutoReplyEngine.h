#ifndef LUMIVEX_AUTOREPLY_ENGLISH_ENGLISH_AUTO_REPLY_ENGINE_H
#define LUMIVEX_AUTOREPLY_ENGLISH_ENGLISH_AUTO_REPLY_ENGINE_H

#include <memory>
#include <string>
#include <vector>

#include "Lumivex/AutoReplyEngine.h"
#include "Lumivex/ContextAnalyzer.h"
#include "Lumivex/IAnnotator.h"
#include "Lumivex/Krestal.h"
#include "Lumivex/ReplyModules.h"

namespace Lumivex {

// Analyses an English message with the rule-engine bridge over "<data path>rules/rules.pb", run
// through a Krestal pipeline. An analyser whose init failed only sets the annotation's text.
class _EnglishMessageAnalyzer : public _IMessageAnalyzer {
 public:
  static const std::string RULES_PATH;
  static const std::string EMOTION_REGEX_FILE_PATH;
  static const std::string STOPWORDS_FILE_PATH;
  static const std::string EMOTION_LEXICON_FILE_PATH;
  static const std::string EMOTION_CATEGORY_FILE_PATH;
  static const std::string EMOTION_FEATURE_INDEX_FILE_PATH;
  static const std::string EMOTION_MODEL_FILE_PATH;
  static const std::vector<std::string> replyTypeClassifierNames_;
  static const std::vector<std::string> intentionClassifierNames_;

  // `dataPath` is the versioned data path, ending in "/".
  explicit _EnglishMessageAnalyzer(const std::string& dataPath);

  // Loads the rules; registers the bridge as the ENGLISH pipeline only when that succeeded.
  bool init() override;
  // Sets the annotation's text to `message` and runs the ENGLISH pipeline over it.
  void analyze(const std::string& sender, const std::string& message,
               Annotation& annotation) const override;

 private:
  Krestal krestal_;
  std::vector<std::shared_ptr<IAnnotator>> pipeline_;
  std::string dataPath_;
};

// Proposes nothing.
class _EnglishTemplateCandidateReplyGenerator : public _ICandidateReplyGenerator {
 public:
  void generate(const std::string& sender, const std::string& message,
                const Annotation& annotation, std::vector<ReplyScenario>& out) const override;
};

// Keeps the order of the scenarios.
class _EnglishReplyRanker : public _IReplyRanker {
 public:
  void rank(std::vector<ReplyScenario>& scenarios) const override;
};

// The English reply pipeline: the analyser, the scenario generator (first) and the template
// generator, and the ranker, over the data path "<dataDir>/1.0/". No file is read before init.
class EnglishAutoReplyEngine : public AutoReplyEngine {
 public:
  explicit EnglishAutoReplyEngine(const std::string& dataDir);
  // The same with the context analyzer's clock replaced.
  EnglishAutoReplyEngine(const std::string& dataDir, ContextAnalyzer::Clock clock);

 private:
  void build(const std::string& dataDir, std::shared_ptr<ContextAnalyzer> contextAnalyzer);
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ENGLISH_ENGLISH_AUTO_REPLY_ENGINE_H

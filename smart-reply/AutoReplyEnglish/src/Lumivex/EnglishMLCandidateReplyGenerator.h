#ifndef LUMIVEX_AUTOREPLY_ENGLISH_ML_CANDIDATE_REPLY_GENERATOR_H
#define LUMIVEX_AUTOREPLY_ENGLISH_ML_CANDIDATE_REPLY_GENERATOR_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Lumivex/ContextAnalyzer.h"
#include "Lumivex/ReplyModules.h"
#include "Lumivex/ReplyScenarioRepository.h"

namespace Lumivex {

// The English engine's scenario selection: the scenarios that fit the message's selection keys,
// emotion, honorific and the active situations; the two choices of an either/or question instead,
// when the message has one; and the "DefaultOk" scenarios when nothing else was selected. It does
// not learn.
class _EnglishMLCandidateReplyGenerator : public _ICandidateReplyGenerator {
 public:
  // `dataPath` is the versioned data path, ending in "/". Reads no file.
  explicit _EnglishMLCandidateReplyGenerator(const std::string& dataPath);
  _EnglishMLCandidateReplyGenerator(const std::string& dataPath,
                                    std::shared_ptr<ContextAnalyzer> contextAnalyzer);

  // Loads the scenario and corpus files ("corpus/reply_scenarios_en.txt.enc" and
  // "corpus/reply_corpus_en.txt.enc" below the data path); missing files leave it empty.
  bool init() override;
  void generate(const std::string& sender, const std::string& message,
                const Annotation& annotation, std::vector<ReplyScenario>& out) const override;
  // The "DefaultOk" scenarios, when `out` is still empty.
  void addDefaultOK(const std::set<ContextType>& contexts, std::vector<ReplyScenario>& out) const;

 private:
  std::string dataPath_;
  std::shared_ptr<ContextAnalyzer> contextAnalyzer_;
  std::shared_ptr<ReplyScenarioRepository> scenarioRepository_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ENGLISH_ML_CANDIDATE_REPLY_GENERATOR_H

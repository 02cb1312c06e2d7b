#ifndef LUMIVEX_AUTOREPLY_REPLY_SCENARIO_REPOSITORY_H
#define LUMIVEX_AUTOREPLY_REPLY_SCENARIO_REPOSITORY_H

#include <set>
#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/ContextAnalyzer.h"
#include "Lumivex/ReplyCorpusRepository.h"
#include "Lumivex/ReplyScenario.h"

namespace Lumivex {

// The reply scenarios of a scenario file, one list per honorific kind (every non-empty line gives
// one scenario in each list), with the corpus their reply lists come from; and the selection of
// the scenarios that fit a message.
class ReplyScenarioRepository {
 public:
  // Loads the corpus first, then the scenarios; missing files leave the lists empty.
  ReplyScenarioRepository(const std::string& scenarioPath, const std::string& corpusPath);
  virtual ~ReplyScenarioRepository() = default;

  // findCorpus with the predicted class of the annotation's "honorific" classification, or "FALSE".
  bool findCorpus(const Annotation& annotation, const std::set<ContextType>& contexts,
                  std::vector<ReplyScenario>& out) const;
  // Appends (or, for scenarios with both patterns empty when `out` was not empty, puts in front)
  // every scenario of the honorific's list whose name pattern fits one of the message's selection
  // keys, whose emotion pattern fits its emotion and whose contexts are all active. Always true.
  bool findCorpus(const Annotation& annotation, const std::set<ContextType>& contexts,
                  const std::string& honorific, std::vector<ReplyScenario>& out) const;

  // True when `pattern` is empty or `value` begins with it.
  static bool matchesScenarioField(const std::string& value, const std::string& pattern);

  // The selection keys of an annotation: for every classification whose name contains
  // "reply_type", its name without the first eleven characters, followed by "_" and the predicted
  // class ("TRUE" gives the bare rest, "FALSE" no key). Names too short to cut are skipped.
  static std::vector<std::string> selectionKeys(const Annotation& annotation);

  const std::vector<ReplyScenario>& scenarios(int kind) const;

 private:
  ReplyCorpusRepository corpus_;
  std::vector<ReplyScenario> normal_;
  std::vector<ReplyScenario> high_;
  std::vector<ReplyScenario> default_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_REPLY_SCENARIO_REPOSITORY_H

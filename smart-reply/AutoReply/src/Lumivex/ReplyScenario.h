#ifndef LUMIVEX_AUTOREPLY_REPLY_SCENARIO_H
#define LUMIVEX_AUTOREPLY_REPLY_SCENARIO_H

#include <set>
#include <string>
#include <vector>

#include "Lumivex/ContextAnalyzer.h"
#include "Lumivex/Reply.h"

namespace Lumivex {

class ReplyCorpusRepository;

// One selection rule with up to three reply lists. A scenario line of the scenario file reads
//   name pattern TAB emotion pattern TAB seven context fields TAB key 1 [TAB key 2 [TAB key 3]]
// and its lists are the corpus lists of the keys for one honorific kind. Only the first text of
// each non-empty list becomes a reply.
class ReplyScenario {
 public:
  ReplyScenario() = default;
  explicit ReplyScenario(const std::string& text1);
  ReplyScenario(const std::string& text1, const std::string& text2);
  ReplyScenario(const std::string& text1, const std::string& text2, const std::string& text3);
  // A scenario from a scenario-file line, its lists taken from `corpus` for `kind`.
  ReplyScenario(const std::string& line, const ReplyCorpusRepository& corpus, int kind);

  // Fills the scenario from a scenario line; a line of fewer than ten fields leaves it unchanged.
  void load(const std::string& line, const ReplyCorpusRepository& corpus, int kind);

  // One reply per non-empty list (lists 1, 2, 3 in order), with the list's first text.
  std::vector<Reply> toReply() const;

  std::string namePattern;
  std::string emotionPattern;
  std::set<ContextType> contexts;
  std::vector<std::string> list1;
  std::vector<std::string> list2;
  std::vector<std::string> list3;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_REPLY_SCENARIO_H

/*
 * Builds reply scenarios, either straight from up to three texts or from a tab-separated scenario
 * line whose trailing keys are looked up in the corpus for one honorific kind. It also turns a
 * scenario into its replies.
 */
#include "Lumivex/ReplyScenario.h"

#include "Lumivex/ReplyCorpusRepository.h"
#include "StringUtil.h"

namespace Lumivex {

ReplyScenario::ReplyScenario(const std::string& text1) : list1{text1} {}

ReplyScenario::ReplyScenario(const std::string& text1, const std::string& text2)
    : list1{text1}, list2{text2} {}

ReplyScenario::ReplyScenario(const std::string& text1, const std::string& text2,
                             const std::string& text3)
    : list1{text1}, list2{text2}, list3{text3} {}

ReplyScenario::ReplyScenario(const std::string& line, const ReplyCorpusRepository& corpus,
                             int kind) {
  load(line, corpus, kind);
}

void ReplyScenario::load(const std::string& line, const ReplyCorpusRepository& corpus, int kind) {
  std::vector<std::string> fields;
  Utilities::StringUtil::split(line, '\t', fields);
  // Field 9 holds the first corpus key; fields 2 to 8 are the seven context fields.
  if (fields.size() < 10) return;
  namePattern = fields[0];
  emotionPattern = fields[1];
  for (size_t i = 2; i < 9; ++i) {
    // An empty context field adds no requirement, and the set drops repeated contexts.
    if (!fields[i].empty()) contexts.insert(convertToContextType(fields[i]));
  }
  // The result is ignored: an absent key or a list holding "%" leaves the list empty, and toReply
  // then skips it.
  corpus.getCorpus(fields[9], list1, kind);
  if (fields.size() >= 11) corpus.getCorpus(fields[10], list2, kind);
  if (fields.size() >= 12) corpus.getCorpus(fields[11], list3, kind);
}

std::vector<Reply> ReplyScenario::toReply() const {
  std::vector<Reply> replies;
  for (const auto* list : {&list1, &list2, &list3}) {
    // Only the first text of each list becomes a reply.
    if (!list->empty()) replies.emplace_back(list->front());
  }
  return replies;
}

}  // namespace Lumivex

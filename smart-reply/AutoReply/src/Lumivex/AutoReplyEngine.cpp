/*
 * Runs one language's reply pipeline and learns from the replies that are sent. findReply tags a
 * message annotation with its sender and lets the analyzer fill it. Every generator then reads
 * that annotation and appends to one shared scenario list, which the personal corpus applier and
 * the ranker work on before convertToReply picks the texts. notifyReply feeds the analysed message
 * and reply to the same generators and applier. A module that is null at call time is skipped
 * rather than treated as a failure.
 */
#include "Lumivex/AutoReplyEngine.h"

#include <algorithm>

#include "Lumivex/PersonalCorpusApplier.h"
#include "LumivexLog.h"
#include "StringUtil.h"

namespace Lumivex {

namespace {

const char kFile[] = "AutoReply/src/Lumivex/AutoReplyEngine";
const std::string kSender = "sender";
const std::string kSelect = "Select";

// A null target means the caller wants no annotation back, so nothing is copied.
void copyAnnotation(const Annotation& from, Annotation* to) {
  if (to == nullptr) return;
  to->setText(from.getText());
  to->setNormalizedText(from.getNormalizedText());
  to->setLanguage(from.getLanguage());
  to->setTokens(from.getTokens());
  to->classifications = from.classifications;
  to->extractedValues = from.extractedValues;
}

}  // namespace

void AutoReplyEngine::setModules(std::shared_ptr<_IMessageAnalyzer> analyzer,
                                 std::vector<std::shared_ptr<_ICandidateReplyGenerator>> generators,
                                 std::shared_ptr<_IReplyRanker> ranker) {
  analyzer_ = std::move(analyzer);
  generators_ = std::move(generators);
  ranker_ = std::move(ranker);
}

void AutoReplyEngine::addReplyGenerator(std::shared_ptr<_ICandidateReplyGenerator> generator) {
  generators_.push_back(std::move(generator));
}

void AutoReplyEngine::setPersonalCorpusApplier(std::shared_ptr<PersonalCorpusApplier> applier) {
  personalCorpusApplier_ = std::move(applier);
}

bool AutoReplyEngine::init() {
  lumivex_print_log(LogInfo, kFile, "Initializing AutoReplyEngine...\n");
  // A missing analyzer, generator or ranker fails init, but a missing personal corpus applier is
  // allowed. initialised_ stays false after any failure, so a later addEngine calls init again.
  if (!analyzer_ || !analyzer_->init()) {
    lumivex_print_log(LogError, kFile, "Failed to init MessageAnalyzer\n");
    return false;
  }
  for (auto& generator : generators_) {
    if (!generator || !generator->init()) {
      lumivex_print_log(LogError, kFile, "Failed to init Reply Generator\n");
      return false;
    }
  }
  if (!ranker_ || !ranker_->init()) {
    lumivex_print_log(LogError, kFile, "Failed to init Reply Ranker\n");
    return false;
  }
  if (personalCorpusApplier_ && !personalCorpusApplier_->init()) {
    lumivex_print_log(LogError, kFile, "Failed to init Personal Corpus Applier\n");
    return false;
  }
  initialised_ = true;
  return true;
}

bool AutoReplyEngine::findReply(const std::string& sender, const std::string& message,
                                std::vector<Reply>& replies, Annotation* annotation) {
  Annotation messageAnnotation(message);
  // The sender becomes a category named "sender" whose single class is the sender's name at score
  // 0.99, which the analyzer and generators can read.
  messageAnnotation.addCategory(kSender, Classification(kSender, sender));
  if (analyzer_) analyzer_->analyze(sender, message, messageAnnotation);

  std::vector<ReplyScenario> scenarios;
  for (const auto& generator : generators_) {
    if (generator) generator->generate(sender, message, messageAnnotation, scenarios);
  }
  // Runs after all the generators so it sees every scenario, and before the ranker so the ranking
  // covers its changes.
  if (personalCorpusApplier_) {
    personalCorpusApplier_->apply(sender, message, messageAnnotation, scenarios);
  }
  if (ranker_) ranker_->rank(scenarios);
  // Runs after ranking because convertToReply keeps texts in list order up to ten, so the ranker's
  // order decides which texts survive.
  convertToReply(scenarios, replies);
  copyAnnotation(messageAnnotation, annotation);
  return !replies.empty();
}

void AutoReplyEngine::notifyReply(const std::string& sender, const std::string& message,
                                  const std::string& reply, Annotation* annotation) {
  Annotation messageAnnotation(message);
  Annotation replyAnnotation(reply);
  if (analyzer_) {
    // The message and the reply are both analysed with the message's sender.
    analyzer_->analyze(sender, message, messageAnnotation);
    analyzer_->analyze(sender, reply, replyAnnotation);
  }
  for (auto& generator : generators_) {
    if (generator) generator->update(sender, message, messageAnnotation, reply, replyAnnotation);
  }
  if (personalCorpusApplier_) {
    personalCorpusApplier_->update(sender, message, messageAnnotation, reply, replyAnnotation);
  }
  copyAnnotation(replyAnnotation, annotation);
}

void AutoReplyEngine::notifyReply(const std::string&, const std::string&, const Reply&,
                                  Annotation*) {}

void AutoReplyEngine::convertToReply(std::vector<ReplyScenario>& scenarios,
                                     std::vector<Reply>& replies) {
  for (const auto& scenario : scenarios) {
    for (const auto& reply : scenario.toReply()) {
      // Example: with "OK" already in replies and scenario texts "OK", "Select a time" and "Sure",
      // only "Sure" is appended.
      if (Utilities::StringUtil::startWith(reply.getText(), kSelect)) continue;
      const bool duplicate =
          std::any_of(replies.begin(), replies.end(),
                      [&reply](const Reply& r) { return r.getText() == reply.getText(); });
      if (duplicate) continue;
      // Once ten replies are held, the loops keep going but append nothing more.
      if (static_cast<int>(replies.size()) >= maxReplies_) continue;
      replies.push_back(reply);
    }
  }
}

}  // namespace Lumivex

/*
 * Routes reply requests and reply feedback to the engine registered for a language, and logs each
 * call. addEngine has to run first. findReply and both notifyReply overloads look up the engine,
 * and they log "Unloaded Engine" and give up when the language has no entry or has a null one.
 */
#include "Lumivex/AutoReply.h"

#include "LumivexLog.h"

namespace Lumivex {

namespace {

const char kFile[] = "AutoReply/src/Lumivex/AutoReply";

}  // namespace

bool AutoReply::addEngine(LanguageType language, std::shared_ptr<AutoReplyEngine>& engine) {
  lumivex_print_log(LogInfo, kFile, "Adding AutoReply engine [%s]\n",
                    languageString(language).c_str());
  // The assignment comes before the null check, so a null engine is still stored, and later
  // lookups treat it as unloaded.
  engines_[language] = engine;
  if (!engine) return false;
  if (engine->isInit()) return true;
  return engine->init();
}

bool AutoReply::removeEngine(LanguageType language) {
  lumivex_print_log(LogInfo, kFile, "Removing AutoReply engine [%s]\n",
                    languageString(language).c_str());
  // For a map, erase returns how many entries it removed, 0 or 1.
  return engines_.erase(language) != 0;
}

bool AutoReply::findReply(LanguageType language, const std::string& sender,
                          const std::string& message, std::vector<Reply>& replies,
                          Annotation* annotation) {
  auto found = engines_.find(language);
  if (found == engines_.end() || !found->second) {
    lumivex_print_log(LogError, kFile, "Unloaded Engine\n");
    return false;
  }
  lumivex_print_log(LogDebug, kFile, "Find Reply for %s from %s\n", message.c_str(),
                    sender.c_str());
  bool result = found->second->findReply(sender, message, replies, annotation);
  // Joins the texts of all replies for the debug log only, including any the caller put in before
  // the call, e.g. "Yes, No".
  std::string joined;
  for (size_t i = 0; i < replies.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += replies[i].getText();
  }
  lumivex_print_log(LogDebug, kFile, "Suggested Replies [%s]\n", joined.c_str());
  return result;
}

void AutoReply::notifyReply(LanguageType language, const std::string& sender,
                            const std::string& message, const std::string& reply) {
  auto found = engines_.find(language);
  if (found == engines_.end() || !found->second) {
    lumivex_print_log(LogError, kFile, "Unloaded Engine\n");
    return;
  }
  lumivex_print_log(LogDebug, kFile, "Notifu Reply %s for %s from %s\n", message.c_str(),
                    reply.c_str(), sender.c_str());
  // Passes a null annotation, so the engine's analysis of the reply is not handed back to the
  // caller.
  found->second->notifyReply(sender, message, reply, nullptr);
}

void AutoReply::notifyReply(LanguageType language, const std::string& sender,
                            const std::string& message, const Reply& reply) {
  auto found = engines_.find(language);
  if (found == engines_.end() || !found->second) {
    lumivex_print_log(LogError, kFile, "Unloaded Engine\n");
    return;
  }
  lumivex_print_log(LogDebug, kFile, "Find Reply %s for %s from %s\n", message.c_str(),
                    reply.getText().c_str(), sender.c_str());
  // The base engine's Reply overload has an empty body, so unless a subclass overrides it, this
  // call only logs.
  found->second->notifyReply(sender, message, reply, nullptr);
}

}  // namespace Lumivex

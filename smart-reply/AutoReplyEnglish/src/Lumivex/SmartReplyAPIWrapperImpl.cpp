/*
 * Implements the plug-in's C-callable entry points. create builds an API object for "en_US" that
 * forwards every call to a shared AutoReply registry, keyed by the language type derived from the
 * stored code on each call. openEngine builds an engine through SmartReplyEngineFactory and
 * registers it; findReply and notify go through the registry; closeEngine removes the engine. Each
 * method runs inside guarded, so an exception becomes a logged 0 result.
 */
#include "Lumivex/SmartReplyAPIWrapperImpl.h"

#include <exception>

#include "Lumivex/EnglishAutoReplyEngine.h"
#include "Lumivex/PersonalCorpusApplier.h"
#include "Lumivex/PersonalCorpusDbMgr.h"
#include "LumivexLog.h"

namespace Lumivex {

namespace {

const char kFile[] = "AutoReplyEnglish/src/Lumivex/SmartReplyAPIWrapperImpl";
const std::string kVersion = "1.0";
const std::string kDatabaseName = "personal_en_US.db";

// Runs one API operation; an exception is logged and answered with 0, so none crosses the
// plug-in's interface.
template <typename Operation>
int guarded(const char* name, Operation operation) {
  // A 0 from a caught exception looks the same as a 0 from an operation that returned false.
  try {
    return operation();
  } catch (const std::exception& e) {
    lumivex_print_log(LogError, kFile, "%s failed: %s\n", name, e.what());
  } catch (...) {
    lumivex_print_log(LogError, kFile, "%s failed\n", name);
  }
  return 0;
}

}  // namespace

std::shared_ptr<AutoReplyEngine> SmartReplyEngineFactory::createEngine(
    LanguageType, const std::string& dataDir, const std::string& personalDir) {
  auto engine = std::make_shared<EnglishAutoReplyEngine>(dataDir);
  // Without a personal directory, the engine gets no personal corpus applier.
  if (personalDir.empty()) return engine;
  // The directory is concatenated as given: "/data/" gives "/data/personal_en_US.db", while
  // "/data" gives "/datapersonal_en_US.db".
  engine->setPersonalCorpusApplier(
      std::make_shared<PersonalCorpusApplier>(dataDir, kVersion, personalDir + kDatabaseName,
                                              PersonalCorpusDbMgr::configuredPassPhrase()));
  return engine;
}

SmartReplyAPIWrapperImpl::SmartReplyAPIWrapperImpl(const std::string& languageCode)
    : languageCode_(languageCode), engines_(std::make_shared<AutoReply>()) {
  setLogLevel(LogError);
}

const std::string& SmartReplyAPIWrapperImpl::getLanguage() const { return languageCode_; }

int SmartReplyAPIWrapperImpl::openEngine(const std::string& dataDir,
                                         const std::string& personalDir) {
  return guarded("openEngine", [&] {
    LanguageType language = languageTypeFromCode(languageCode_);
    auto engine = SmartReplyEngineFactory::createEngine(language, dataDir, personalDir);
    // A false from addEngine is returned as 0.
    return engines_->addEngine(language, engine) ? 1 : 0;
  });
}

int SmartReplyAPIWrapperImpl::closeEngine() {
  return guarded("closeEngine", [&] {
    return engines_->removeEngine(languageTypeFromCode(languageCode_)) ? 1 : 0;
  });
}

int SmartReplyAPIWrapperImpl::findReply(const std::string&, const std::string& sender,
                                        const std::string& message,
                                        std::vector<std::string>& replies) const {
  return guarded("findReply", [&] {
    std::vector<Reply> found;
    bool result =
        engines_->findReply(languageTypeFromCode(languageCode_), sender, message, found, nullptr);
    // Texts are appended to what the caller's list already holds, and they are copied even when
    // the lookup returns false.
    for (const auto& reply : found) replies.push_back(reply.getText());
    return result ? 1 : 0;
  });
}

int SmartReplyAPIWrapperImpl::notify(const std::string&, const std::string& sender,
                                     const std::string& message, const std::string& reply, bool) {
  return guarded("notify", [&] {
    engines_->notifyReply(languageTypeFromCode(languageCode_), sender, message, reply);
    // notify returns 0 even on success, so its 0 does not signal a failure.
    return 0;
  });
}

}  // namespace Lumivex

extern "C" {

Lumivex::SmartReplyAPIWrapper* create() {
  try {
    // Any exception during construction makes create return nullptr instead of letting it escape
    // through the C interface.
    return new Lumivex::SmartReplyAPIWrapperImpl("en_US");
  } catch (...) {
    return nullptr;
  }
}

// Deleting a null pointer does nothing, so destroy accepts the nullptr a failed create returns.
void destroy(Lumivex::SmartReplyAPIWrapper* api) { delete api; }

}  // extern "C"

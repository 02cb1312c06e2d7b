#ifndef LUMIVEX_AUTOREPLY_ENGLISH_SMART_REPLY_API_WRAPPER_IMPL_H
#define LUMIVEX_AUTOREPLY_ENGLISH_SMART_REPLY_API_WRAPPER_IMPL_H

#include <memory>
#include <string>
#include <vector>

#include "Lumivex/AutoReply.h"
#include "Lumivex/AutoReplyEngine.h"
#include "Lumivex/SmartReplyAPIWrapper.h"

namespace Lumivex {

// Makes the reply engine for a language: always the English engine, with a personal corpus
// applier on "<personalDir>personal_en_US.db" when the personal directory is not empty (the
// directory is glued on as given, so it ends in "/"). Nothing is initialised here.
class SmartReplyEngineFactory {
 public:
  static std::shared_ptr<AutoReplyEngine> createEngine(LanguageType language,
                                                       const std::string& dataDir,
                                                       const std::string& personalDir);
};

// The API object behind `create`: one engine registry for one language code. Creating one resets
// the engine log's minimum level to errors only.
class SmartReplyAPIWrapperImpl : public SmartReplyAPIWrapper {
 public:
  explicit SmartReplyAPIWrapperImpl(const std::string& languageCode);

  const std::string& getLanguage() const override;
  int openEngine(const std::string& dataDir, const std::string& personalDir) override;
  int closeEngine() override;
  int findReply(const std::string& unused, const std::string& sender, const std::string& message,
                std::vector<std::string>& replies) const override;
  int notify(const std::string& unused, const std::string& sender, const std::string& message,
             const std::string& reply, bool flag) override;

 private:
  std::string languageCode_;
  std::shared_ptr<AutoReply> engines_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ENGLISH_SMART_REPLY_API_WRAPPER_IMPL_H

// Internals of the voice transport stand-in shared by the two callback
// layouts: the object core with its delivery thread.
#ifndef NEROVA_PLATFORM_TALVIX_CORE_H
#define NEROVA_PLATFORM_TALVIX_CORE_H

#include <memory>
#include <string>
#include <utility>

#include "talvix.h"
#include "talvix_testing.h"

namespace talvix_internal {

// Calls the callback slots of one layout.
class CallbackSink {
 public:
  virtual ~CallbackSink() = default;
  virtual void ASR(const std::string& text, int code, talvix_testing::Map result) = 0;
  virtual void NLU(const std::string& text, int code, talvix_testing::Map first, int code2,
                   talvix_testing::Map second, const std::string& data) = 0;
  virtual void Prepare(const std::string& text, int code, talvix_testing::Map result) = 0;
  virtual bool HasNLG() const = 0;
  virtual void NLG(const std::string& text, int code, talvix_testing::Map result) = 0;
};

// The sink of one layout's callbacks class; `kWithNLG` when it has resultNLG.
template <typename Callbacks, bool kWithNLG>
class SinkOf : public CallbackSink {
 public:
  explicit SinkOf(Callbacks& callbacks) : callbacks_(callbacks) {}
  void ASR(const std::string& text, int code, talvix_testing::Map result) override {
    callbacks_.resultASR(text, code, std::move(result));
  }
  void NLU(const std::string& text, int code, talvix_testing::Map first, int code2,
           talvix_testing::Map second, const std::string& data) override {
    callbacks_.resultNLU(text, code, std::move(first), code2, std::move(second),
                         data.empty() ? nullptr : data.data(),
                         static_cast<unsigned int>(data.size()));
  }
  void Prepare(const std::string& text, int code, talvix_testing::Map result) override {
    callbacks_.resultPrepare(text, code, std::move(result));
  }
  bool HasNLG() const override { return kWithNLG; }
  void NLG(const std::string& text, int code, talvix_testing::Map result) override {
    if constexpr (kWithNLG) callbacks_.resultNLG(text, code, std::move(result));
  }

 private:
  Callbacks& callbacks_;
};

// What a constructor was given; `tlsConstructor` for the form with the TLS flag.
talvix_testing::ClientInfo MakeInfo(const std::string& server, int port,
                                    const std::string& deviceId, bool tlsConstructor,
                                    bool useTls, const std::string& certPath,
                                    const std::string& proxyAddress, int proxyPort);

// Makes the state of a new object: registers it and starts its delivery thread.
TalvixState* NewState(talvix_testing::ClientInfo info, std::unique_ptr<CallbackSink> sink);

}  // namespace talvix_internal

#endif  // NEROVA_PLATFORM_TALVIX_CORE_H

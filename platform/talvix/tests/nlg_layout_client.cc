// Defines the recognition layout before including talvix.h, so the TalvixCallbacks seen here has
// the resultNLG slot. Impl is both the callbacks and the owner of one Talvix, and records each
// slot's name under its mutex for Slots().
#define TALVIX_RECOGNITION_LAYOUT 1
#include "nlg_layout_client.h"

#include <mutex>

#include "talvix.h"

struct NlgLayoutClient::Impl : TalvixCallbacks {
  void resultASR(const std::string&, int, std::map<std::string, std::string>) override {
    Add("ASR");
  }
  void resultNLU(const std::string&, int, std::map<std::string, std::string>, int,
                 std::map<std::string, std::string>, const char*, unsigned int) override {
    Add("NLU");
  }
  void resultPrepare(const std::string&, int, std::map<std::string, std::string>) override {
    Add("Prepare");
  }
  void resultNLG(const std::string&, int, std::map<std::string, std::string>) override {
    Add("NLG");
  }
  // Runs on the object's delivery thread while Slots() may read from the test's thread, hence the
  // lock.
  void Add(const std::string& slot) {
    std::lock_guard<std::mutex> lock(mutex);
    slots.push_back(slot);
  }

  std::mutex mutex;
  std::vector<std::string> slots;
  // Built with this Impl as its callbacks, through the constructor without the TLS flag.
  std::unique_ptr<Talvix> talvix{new Talvix("host", 443, "device", *this, "", 0)};
};

NlgLayoutClient::NlgLayoutClient() : impl_(new Impl) {}
// The Talvix is reset first, so its delivery thread is joined before the callbacks it calls are
// destroyed.
NlgLayoutClient::~NlgLayoutClient() { impl_->talvix.reset(); }
Talvix& NlgLayoutClient::client() { return *impl_->talvix; }
std::vector<std::string> NlgLayoutClient::Slots() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->slots;
}

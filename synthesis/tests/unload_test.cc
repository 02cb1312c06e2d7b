// A host that loads the synthesis client with dlopen, finalizes it away from the event loop's
// thread while a synthesis waits for audio, and unloads it at once: the time-out timer that
// the finalize could not delete stays with the host's loop, and when it expires it must not
// run unmapped code. The library stays loaded once loaded.
#include <Ecore.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "event_loop.h"
#include "talvix_synthesis_peer.h"
#include "talvix_testing.h"

namespace {

using talvix_testing::SynthesisPeer;
using talvix_testing::SynthesisPlan;

template <typename F>
F Symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

TEST(UnloadTest, ATimerLeftByAFinalizeElsewhereOutlivesTheUnload) {
  synthesis_test::EventLoop loop;
  talvix_testing::Reset();
  auto peer = std::make_shared<SynthesisPeer>();
  talvix_testing::SetPeerFactory(8, [peer](const talvix_testing::ClientInfo&) {
    return std::static_pointer_cast<talvix_testing::Peer>(peer);
  });
  talvix_testing::SetOpenKind(8);
  SynthesisPlan silent;  // the server answers nothing: the synthesis waits for audio
  silent.pcm = std::vector<int16_t>(2400, 1000);
  silent.stallAfterReplies = 0;
  peer->SetPlan(silent);

  void* library = dlopen(TVXSERVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto setConfig = Symbol<int32_t (*)(const char*, const char*, const char*, int32_t, int)>(
      library, "TvxServer_SetConfig");
  auto setLevel = Symbol<int32_t (*)(int)>(library, "TvxServer_SetQOSLevel");
  auto setTimeOut = Symbol<int32_t (*)(float)>(library, "TvxServer_SetQOSTimeOut");
  auto start = Symbol<int32_t (*)(const char*)>(library, "TvxServer_SynthesizeStart");
  auto finalize = Symbol<int32_t (*)()>(library, "TvxServer_Finalize");
  ASSERT_TRUE(setConfig && setLevel && setTimeOut && start && finalize);

  ASSERT_EQ(setConfig("tts.test", "device-1", "/tmp/test-ca.pem", 8443, 0), 0);
  ASSERT_EQ(setLevel(2), 0);
  ASSERT_EQ(setTimeOut(0.05f), 0);
  ASSERT_EQ(start("first"), 0);
  std::thread([finalize] { finalize(); }).join();
  dlclose(library);
  EXPECT_NE(dlopen(TVXSERVER_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library was unmapped";

  // Past the library's time-out.
  EXPECT_TRUE(synthesis_test::EventLoop::TurnPast(0.15));
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  talvix_testing::Reset();
}

}  // namespace

// The server side of the unload test: the voice transport stand-in's
// recognition peer, in a library that the host program loads before the
// host module and keeps, as the server outlives any client.
#include <memory>
#include <string>
#include <vector>

#include "talvix_recognition_peer.h"
#include "talvix_testing.h"
#include "unload_scenario.h"

extern "C" __attribute__((visibility("default"))) void unload_server_start() {
  // Nothing of an earlier round carries over: faults scripted for calls that
  // a destroy forestalled, and the record of calls, are forgotten.
  talvix_testing::Reset();
  std::vector<talvix_testing::RecognitionTurn> turns;
  // A turn for every request the scenarios can make.
  for (int i = 1; i <= 4 * kScenarioListeners; ++i) {
    const std::string utterance = "utterance " + std::to_string(i);
    talvix_testing::RecognitionTurn turn;
    turn.final = {{"utterance", utterance}, {"utterancetoken", utterance}, {"itn", "0_to_10"}};
    turns.push_back(turn);
  }
  auto peer = std::make_shared<talvix_testing::RecognitionPeer>(turns);
  talvix_testing::SetPeerFactory(1, [peer](const talvix_testing::ClientInfo&) { return peer; });
}

extern "C" __attribute__((visibility("default"))) void unload_server_release_stalls() {
  talvix_testing::ReleaseStalls();
}

// Shared fixture of the engine-service tests: a recognizer that records what
// the service asks of it, and a fixture that installs a wrapper over it with
// every platform stand-in reset.
#ifndef STT_ENGINE_TESTS_ENGINE_FIXTURE_H
#define STT_ENGINE_TESTS_ENGINE_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Ecore.h>
#include <gtest/gtest.h>

#include "Zr9asrWrapper.h"
#include "app_control_testing.h"
#include "connection_testing.h"
#include "dlog_testing.h"
#include "message_port_testing.h"
#include "stt_engine.h"
#include "runtime_dir.h"
#include "stt_engine_test_mode.h"
#include "stte_testing.h"

namespace stt_engine_test {

// One call the service made on the recognizer, with the number of
// assistant-service notices sent before it.
struct RecognizerCall {
  std::string name;
  size_t notices_before;
  std::string audio;  // sendAudio's bytes
};

class FakeRecognizer : public ISpeechRecognizer {
 public:
  void setListener(RecognitionListener* listener) override {
    listener_ = listener;
    Record("setListener");
  }
  void startListening() override { Record("startListening"); }
  void stopListening() override { Record("stopListening"); }
  void cancelRecognition() override { Record("cancelRecognition"); }
  void sendAudio(unsigned char* data, unsigned int size, bool flag) override {
    Record(flag ? "sendAudio(true)" : "sendAudio");
    calls_.back().audio.assign(reinterpret_cast<const char*>(data), size);
  }
  void destroy() override { Record("destroy"); }

  RecognitionListener* listener() const { return listener_; }
  const std::vector<RecognizerCall>& calls() const { return calls_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.name);
    return out;
  }
  void clear() { calls_.clear(); }

 private:
  void Record(const std::string& name) {
    calls_.push_back({name, message_port_testing::Sent().size(), std::string()});
  }
  RecognitionListener* listener_ = nullptr;
  std::vector<RecognizerCall> calls_;
};

// Settings of the tests: the deployment's, with a host of its own for every
// endpoint so that the chosen one is visible.
inline stt_engine::ServerSettings TestSettings() {
  stt_engine::ServerSettings s = stt_engine::ServerSettings::Defaults();
  s.first_group_host = "first.example";
  s.second_group_host = "second.example";
  s.qa_proxy_host = "qa-proxy.example";
  s.qa_host = "qa.example";
  s.sandbox_host = "sandbox.example";
  return s;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test-mode start arms event-loop timers.
    EnsureRuntimeDir();
    ecore_app_no_system_modules();
    ecore_init();
    stte_testing::Reset();
    // Registered as the service does, so that the framework hands result-time
    // texts back to the engine's word-timing callback.
    zr9asr_fill_callback_table(&table_);
    ASSERT_EQ(0, stte_main(0, nullptr, &table_));
    message_port_testing::Reset();
    connection_testing::Reset();
    app_control_testing::Reset();
    dlog_testing::Clear();
    g_stt_verification = false;
    recognizer_ = std::make_unique<FakeRecognizer>();
    InstallWrapper();
  }

  void TearDown() override {
    delete Zr9instance;
    Zr9instance = nullptr;
    g_stt_verification = false;
    stt_test_mode_cancel();
    stte_testing::Reset();
    ecore_shutdown();
  }

  // A wrapper whose configurations are captured and answered with the fake.
  void InstallWrapper() {
    delete Zr9instance;
    Zr9instance = new Zr9asrWrapper(TestSettings(), [this](Config config) {
      configs_.push_back(config);
      return static_cast<ISpeechRecognizer*>(recognizer_.get());
    });
  }

  // The engine's callbacks as the framework stand-in holds them.
  const stte_request_callback_s& engine() const { return *stte_testing::Engine(); }

  void RemoveWrapper() {
    delete Zr9instance;
    Zr9instance = nullptr;
  }

  stte_request_callback_s table_{};
  std::unique_ptr<FakeRecognizer> recognizer_;
  std::vector<Config> configs_;
};

}  // namespace stt_engine_test

#endif  // STT_ENGINE_TESTS_ENGINE_FIXTURE_H

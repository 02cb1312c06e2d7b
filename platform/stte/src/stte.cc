#include "stte.h"

#include <Ecore.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "stte_host_link.h"
#include "stte_testing.h"

namespace {

using stte_host_link::Frame;

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  bool registered = false;
  // A copy of the engine's table, so the caller's struct need not outlive stte_main.
  stte_request_callback_s engine{};
  stte_private_data_set_cb set_cb = nullptr;
  stte_private_data_requested_cb requested_cb = nullptr;
  // When nonzero, stte_main returns it before registering anything.
  int main_result = 0;
  bool hand_back = true;
  // Time infos that were not handed back to the engine. Reset releases them with std::free.
  std::vector<void*> kept_time_info;
  std::vector<stte_testing::Result> results;
  std::vector<stte_testing::SpeechStatus> statuses;
  std::vector<stte_testing::Error> errors;
  std::function<void()> observer;
  uint64_t sends = 0;  // grows with every recorded send
};

State& TheState() {
  static State* state = new State();  // never destroyed: engine threads may send at exit
  return *state;
}

// --- the link to a framework host --------------------------------------------------------

// The user data the host's requests carry.
int g_host_user_data = 0;

// One connection per process. fd_ stays -1 when no host is named, and then Send does nothing.
class HostLink {
 public:
  static HostLink& Get() {
    static HostLink* link = new HostLink();
    return *link;
  }

  bool active() const { return fd_ >= 0; }

  // Connects to the host whose socket number is in the environment, if any.
  bool Attach() {
    const char* text = std::getenv(stte_host_link::kFdVariable);
    // With no variable, or an empty one, there is no host: this succeeds without starting Ecore.
    if (text == nullptr || *text == '\0') return true;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    // Trailing characters and negative numbers are refused. For example, "12x" fails and "12"
    // attaches to socket 12; "abc" fails because end stays on 'a'.
    if (*end != '\0' || fd < 0) return false;
    ecore_app_no_system_modules();
    if (ecore_init() <= 0) return false;
    fd_ = static_cast<int>(fd);
    // This only registers a read handler. Requests are carried out only while the service's own
    // main loop runs.
    handler_ = ecore_main_fd_handler_add(fd_, ECORE_FD_READ, &HostLink::OnReadable, this,
                                         nullptr, nullptr);
    return handler_ != nullptr;
  }

  void Send(const Frame& frame) {
    if (fd_ < 0) return;
    // The lock keeps frames sent from different threads from interleaving on the socket. A failed
    // write is ignored.
    std::lock_guard<std::mutex> lock(write_mutex_);
    stte_host_link::WriteFrame(fd_, frame);
  }

 private:
  static Eina_Bool OnReadable(void* data, Ecore_Fd_Handler*) {
    auto* self = static_cast<HostLink*>(data);
    Frame frame;
    // End of stream, a malformed frame or a frame with no fields ends the main loop. Returning
    // CANCEL lets Ecore delete the handler, so the pointer is dropped first.
    if (!stte_host_link::ReadFrame(self->fd_, &frame) || frame.empty()) {
      self->handler_ = nullptr;
      ecore_main_loop_quit();
      return ECORE_CALLBACK_CANCEL;
    }
    if (frame[0] == "quit") {
      // The reply is written before the loop is asked to quit.
      self->Send({"reply", "quit", "0"});
      ecore_main_loop_quit();
      return ECORE_CALLBACK_RENEW;
    }
    self->Carry(frame);
    return ECORE_CALLBACK_RENEW;
  }

  void Carry(const Frame& f) {
    // Copies are taken under the lock, so engine callbacks run without it and may call
    // stte_send_*, which locks the same mutex.
    stte_request_callback_s engine;
    stte_private_data_set_cb set_cb;
    {
      State& s = TheState();
      std::lock_guard<std::mutex> lock(s.mutex);
      engine = s.engine;
      set_cb = s.set_cb;
    }
    const std::string& command = f[0];
    // An unknown command, or one whose callback is unset, is answered with this value.
    int rc = STTE_ERROR_INVALID_PARAMETER;
    // A missing argument reads as an empty string. For example, {"start", "en_US"} starts with an
    // empty type, appid and credential.
    auto arg = [&f](size_t i) { return i < f.size() ? f[i].c_str() : ""; };
    if (command == "initialize" && engine.initialize) {
      rc = engine.initialize();
    } else if (command == "deinitialize" && engine.deinitialize) {
      rc = engine.deinitialize();
    } else if (command == "private" && set_cb) {
      rc = set_cb(arg(1), arg(2));
    } else if (command == "silence" && engine.set_silence_detection) {
      // Only "1" turns detection on; any other text turns it off.
      rc = engine.set_silence_detection(std::string(arg(1)) == "1");
    } else if (command == "start" && engine.start) {
      // Every host request carries the same address as its user data.
      rc = engine.start(arg(1), arg(2), arg(3), arg(4), &g_host_user_data);
    } else if (command == "audio" && engine.set_recording && f.size() > 1) {
      rc = engine.set_recording(f[1].data(), static_cast<unsigned int>(f[1].size()));
      if (rc == STTE_ERROR_NONE) return;
    } else if (command == "stop" && engine.stop) {
      rc = engine.stop();
    } else if (command == "cancel" && engine.cancel) {
      rc = engine.cancel();
    }
    Send({"reply", command, std::to_string(rc)});
  }

  int fd_ = -1;
  Ecore_Fd_Handler* handler_ = nullptr;
  std::mutex write_mutex_;
};

// --- recording ---------------------------------------------------------------------------

template <typename Fn>
void Record(Fn&& fn) {
  // fn runs under the lock. The notify and the observer run after it is released, so the observer
  // may call the stte_testing getters.
  std::function<void()> observer;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    fn(s);
    ++s.sends;
    observer = s.observer;
  }
  TheState().changed.notify_all();
  if (observer) observer();
}

bool CollectWord(int index, stte_result_time_event_e event, const char* text, long start,
                 long end, void* user_data) {
  // user_data is the words vector of the Result being built in stte_send_result.
  auto* words = static_cast<std::vector<stte_testing::WordTiming>*>(user_data);
  words->push_back({index, event, text == nullptr ? "" : text, start, end});
  return true;
}

}  // namespace

extern "C" int stte_main(int, char**, stte_request_callback_s* callback) {
  // Only a version-1 table is accepted.
  if (callback == nullptr || callback->version != 1) return STTE_ERROR_INVALID_PARAMETER;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A failing result set by SetMainResult leaves the engine unregistered.
    if (s.main_result != 0) return s.main_result;
    s.engine = *callback;
    s.registered = true;
  }
  // The table stays registered even when attaching to the host fails.
  return HostLink::Get().Attach() ? STTE_ERROR_NONE : STTE_ERROR_OPERATION_FAILED;
}

extern "C" int stte_set_private_data_set_cb(stte_private_data_set_cb callback_func) {
  if (callback_func == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.set_cb = callback_func;
  return STTE_ERROR_NONE;
}

extern "C" int stte_set_private_data_requested_cb(stte_private_data_requested_cb callback_func) {
  if (callback_func == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.requested_cb = callback_func;
  return STTE_ERROR_NONE;
}

extern "C" int stte_send_result(stte_result_event_e event, const char* type, const char** result,
                                int result_count, const char* msg, void* time_info,
                                void* user_data) {
  // Value-initialised, so fields not set below start at zero, false or empty.
  stte_testing::Result r{};
  r.event = event;
  r.type = type == nullptr ? "" : type;
  r.count = result_count;
  // Stops at result_count, and no text is read when result is null; null entries become empty
  // strings. A count of zero or less reads nothing.
  for (int i = 0; i < result_count && result != nullptr; ++i)
    r.texts.emplace_back(result[i] == nullptr ? "" : result[i]);
  r.message_is_null = msg == nullptr;
  r.has_time_info = time_info != nullptr;
  // The time info is copied as text before it is handed back, because the engine's callback may
  // free it.
  if (time_info != nullptr) r.time_info = static_cast<const char*>(time_info);
  r.user_data = user_data;
  r.time_info_result = STTE_ERROR_NONE;

  // The framework owns the time info now and hands it back to the engine.
  bool hand_back;
  stte_foreach_result_time_cb foreach_time;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    hand_back = s.hand_back;
    foreach_time = s.engine.foreach_result_time;
    // It is kept when hand-back is off or no foreach callback is registered; TakeKeptTimeInfo or
    // Reset then accounts for it.
    if (time_info != nullptr && (!hand_back || foreach_time == nullptr))
      s.kept_time_info.push_back(time_info);
  }
  // Called outside the lock, so the engine may send from inside its callback.
  if (time_info != nullptr && hand_back && foreach_time != nullptr)
    r.time_info_result = foreach_time(time_info, CollectWord, &r.words);

  HostLink& link = HostLink::Get();
  if (link.active()) {
    // Fields are the header, count texts and then the time-info text. One text gives six fields:
    // result, event, type, "1", the text and the time info.
    Frame frame{"result", std::to_string(event), r.type, std::to_string(result_count)};
    for (const std::string& text : r.texts) frame.push_back(text);
    frame.push_back(r.time_info);
    link.Send(frame);
    // Word frames follow only when a time info came with the result. A kept time info sends no
    // words and then {"words", "0"}.
    if (r.has_time_info) {
      for (const auto& w : r.words)
        link.Send({"word", std::to_string(w.index), std::to_string(w.event), w.word,
                   std::to_string(w.start), std::to_string(w.end)});
      link.Send({"words", std::to_string(r.time_info_result)});
    }
  }
  // Recorded after the host frames are sent, so WaitUntil sees the result only once the host has
  // been sent it.
  Record([&r](State& s) { s.results.push_back(std::move(r)); });
  return STTE_ERROR_NONE;
}

extern "C" int stte_send_error(stte_error_e error, const char* msg) {
  std::string text = msg == nullptr ? "" : msg;
  // Send does nothing when no host is linked; the error is recorded either way.
  HostLink::Get().Send({"error", std::to_string(static_cast<int>(error)), text});
  Record([&](State& s) { s.errors.push_back({error, text}); });
  return STTE_ERROR_NONE;
}

extern "C" int stte_send_speech_status(stte_speech_status_e status, void* user_data) {
  HostLink::Get().Send({"speech", std::to_string(static_cast<int>(status))});
  Record([&](State& s) { s.statuses.push_back({status, user_data}); });
  return STTE_ERROR_NONE;
}

namespace stte_testing {

const stte_request_callback_s* Engine() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The pointer refers into the shared state and is read afterwards without the lock.
  return s.registered ? &s.engine : nullptr;
}

stte_private_data_set_cb PrivateDataSetCallback() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.set_cb;
}

stte_private_data_requested_cb PrivateDataRequestedCallback() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.requested_cb;
}

void SetMainResult(int result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.main_result = result;
}

void SetHandBackTimeInfo(bool on) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hand_back = on;
}

std::vector<void*> TakeKeptTimeInfo() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<void*> kept;
  kept.swap(s.kept_time_info);
  return kept;
}

std::vector<Result> Results() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.results;
}

std::vector<SpeechStatus> SpeechStatuses() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.statuses;
}

std::vector<Error> Errors() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.errors;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  State& s = TheState();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The counter is read before done() is checked. A send that lands between the check and the
    // wait changes the counter and cuts the wait short, so it is not missed.
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      seen = s.sends;
    }
    if (done()) return true;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.changed.wait_until(lock, deadline, [&] { return s.sends != seen; })) {
      lock.unlock();
      // One last check after the deadline, because a send may have made done() true without a
      // wake-up being seen.
      return done();
    }
  }
}

void SetObserver(std::function<void()> observer) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.observer = std::move(observer);
}

void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Neither the host link nor the send counter is reset.
  s.registered = false;
  s.engine = {};
  s.set_cb = nullptr;
  s.requested_cb = nullptr;
  s.main_result = 0;
  s.hand_back = true;
  // Kept time infos are released with std::free, so they must have come from malloc, as strdup's
  // copies in the tests do.
  for (void* t : s.kept_time_info) std::free(t);
  s.kept_time_info.clear();
  s.results.clear();
  s.statuses.clear();
  s.errors.clear();
  s.observer = nullptr;
}

}  // namespace stte_testing

/*
 * Voice transport client of the device (stand-in).
 *
 * One `Talvix` object carries one server session. The caller opens the
 * session, announces a request with Talvix_prepare, streams packets with
 * Talvix_send, ends the request with Talvix_process, and may cancel or close
 * the session at any time. Results come back through the caller's
 * `TalvixCallbacks` object, on a delivery thread that belongs to the `Talvix`
 * object (one thread per object), concurrently with the caller's calls.
 * Talvix_cancel and Talvix_close drop every callback that is queued and not
 * yet delivered, and every callback produced until the next open or prepare;
 * a call of the same object that is under way on another thread ends at once
 * with TalvixError(kCancelled).
 * Failures are thrown as exceptions derived from std::exception
 * (`TalvixError`).
 *
 * This stand-in runs in-process: every call is forwarded to a scriptable peer
 * that plays the server (see talvix_testing.h for how a peer is installed).
 * Without an installed peer, open succeeds with a "sessionid" and the other
 * calls do nothing.
 *
 * Two callback layouts
 * --------------------
 * The synthesis client uses the three-slot layout (resultASR, resultNLU,
 * resultPrepare). The recognition build of the transport client uses a
 * layout with a fourth slot, resultNLG: it defines TALVIX_RECOGNITION_LAYOUT
 * (for example with target_compile_definitions) before this header is read.
 * The recognition layout lives in its own inline namespace, so both layouts
 * can exist in one process without clashing, each `Talvix` constructor
 * overload knows which layout its callbacks have, and the object delivers
 * resultNLG only to callbacks that have the slot. Code that uses the header
 * just writes `TalvixCallbacks` either way.
 */
#ifndef NEROVA_PLATFORM_TALVIX_H
#define NEROVA_PLATFORM_TALVIX_H

#include <map>
#include <stdexcept>
#include <string>

#ifdef TALVIX_RECOGNITION_LAYOUT
inline namespace talvix_nlg_layout {
#endif

// Callback interface of the transport. Every map is passed by value.
class TalvixCallbacks {
 public:
  virtual ~TalvixCallbacks() = default;

  // A recognition result: the request text, a code and the result map.
  virtual void resultASR(const std::string& text, int code,
                         std::map<std::string, std::string> result) = 0;

  // A reply of a synthesis or understanding request: the request text, a
  // code, a first map, a second code, a second map (reply fields) and a block
  // of bytes (audio) with its size; `data` may be null when `size` is 0.
  virtual void resultNLU(const std::string& text, int code,
                         std::map<std::string, std::string> first, int code2,
                         std::map<std::string, std::string> second, const char* data,
                         unsigned int size) = 0;

  // The answer to Talvix_prepare.
  virtual void resultPrepare(const std::string& text, int code,
                             std::map<std::string, std::string> result) = 0;

#ifdef TALVIX_RECOGNITION_LAYOUT
  // A generated-language reply; only in the recognition layout.
  virtual void resultNLG(const std::string& text, int code,
                         std::map<std::string, std::string> result) = 0;
#endif
};

#ifdef TALVIX_RECOGNITION_LAYOUT
}  // inline namespace talvix_nlg_layout
#endif

// Failure of a transport call. `code()` is a small number naming the kind of
// failure (see the constants); what() is the text for the user.
class TalvixError : public std::runtime_error {
 public:
  static constexpr int kFailed = 1;     // the peer refused or failed the call
  static constexpr int kNotOpen = 2;    // a request call without an open session
  static constexpr int kTimedOut = 3;   // the call ran past its time-out
  static constexpr int kCancelled = 4;  // a cancel or close of the object ended the call

  TalvixError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

struct TalvixState;

class Talvix {
 public:
  using Map = std::map<std::string, std::string>;

  // `callbacks` must outlive the object. The first form takes the TLS switch
  // and the certificate path; the second is the form without TLS.
  Talvix(const std::string& server, int port, const std::string& deviceId,
         TalvixCallbacks& callbacks, bool useTls, const std::string& certPath,
         const std::string& proxyAddress, int proxyPort);
  Talvix(const std::string& server, int port, const std::string& deviceId,
         TalvixCallbacks& callbacks, const std::string& proxyAddress, int proxyPort);

  // Stops the delivery thread (a callback that is running finishes first);
  // no close is needed before. May be called from a callback of this object.
  ~Talvix();

  Talvix(const Talvix&) = delete;
  Talvix& operator=(const Talvix&) = delete;

  // Log level of the client (kept; the stand-in does not log).
  void Talvix_enable_log(int level);

  // Time-out of the later calls, in milliseconds.
  void Talvix_time_out(int milliseconds);

  // Opens the server session with `params`; the server's answer is added to
  // `out` (a recognition server answers with "sessionid"). The two flags are
  // use-proxy and no-proxy.
  void Talvix_open(Map params, Map& out, bool useProxy, bool noProxy);

  // Announces one request of `kind` (1 recognition: parameters in `a`;
  // 8 synthesis: parameters in `c`). Returns the peer's number; callers do
  // not need it.
  int Talvix_prepare(int kind, Map a, Map b, Map c, int last);

  // One packet of the request.
  void Talvix_send(char* data, unsigned int length);

  // Ends the request; `body` is empty for recognition and carries "_ttstext"
  // for synthesis. Results follow through the callbacks.
  void Talvix_process(Map body);

  // Aborts the request; queued and later results are dropped.
  void Talvix_cancel();

  // Closes the session; queued and later results are dropped.
  void Talvix_close();

 private:
  friend struct TalvixStateAccess;  // the stand-in's test controls
  TalvixState* state_;
};

#endif  // NEROVA_PLATFORM_TALVIX_H

// A TCP listener on a loopback address that accepts connections and never
// answers on them: a TLS handshake to it never ends. For tests of clients
// whose service stalls before the first byte.
//
//   SilentListener silent("127.0.0.1");   // or another 127.x address
//   silent.Start();                       // then point a client at silent.port()
#ifndef NEROVA_TOOLS_LOOPBACK_ASR_SILENT_LISTENER_H
#define NEROVA_TOOLS_LOOPBACK_ASR_SILENT_LISTENER_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback_asr {

class SilentListener {
 public:
  // `address`: an IPv4 loopback address; `port` 0 for any free one.
  explicit SilentListener(std::string address = "127.0.0.1", int port = 0);
  // Closes every connection and the listening socket.
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // Listens; false (with *error) when it cannot.
  bool Start(std::string* error = nullptr);
  int port() const { return port_; }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }

 private:
  void AcceptLoop();

  std::string address_;
  int port_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};  // a pipe that ends the accept loop
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> connections_;
  std::thread thread_;
};

}  // namespace loopback_asr

#endif  // NEROVA_TOOLS_LOOPBACK_ASR_SILENT_LISTENER_H

/*
 * Holds a listening IPv4 TCP socket whose accepted connections are never read or written, so a
 * client that connects waits for an answer that never comes. Start binds and listens, reads back
 * the bound port, makes the wake pipe and then launches AcceptLoop on its own thread. The loop
 * adds each accepted descriptor to connections_ under mutex_ until a byte arrives on the wake
 * pipe. The destructor writes that byte, joins the thread and then closes every descriptor.
 */
#include "silent_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loopback_asr {

SilentListener::SilentListener(std::string address, int port)
    : address_(std::move(address)), port_(port) {}

SilentListener::~SilentListener() {
  // One byte on the pipe wakes the poll in AcceptLoop so the loop returns and the join below does
  // not block forever.
  if (wakeFd_[1] >= 0) {
    const char byte = 0;
    (void)!write(wakeFd_[1], &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  // These are closed only after the join, when the loop can no longer add to connections_.
  for (int fd : connections_) close(fd);
  if (listenFd_ >= 0) close(listenFd_);
  for (int fd : wakeFd_)
    if (fd >= 0) close(fd);
}

bool SilentListener::Start(std::string* error) {
  std::string local;
  if (error == nullptr) error = &local;
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int on = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  if (inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1) {
    *error = "not an IPv4 address: " + address_;
    return false;
  }
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 16) != 0) {
    *error = std::string("bind/listen: ") + std::strerror(errno);
    return false;
  }
  socklen_t length = sizeof addr;
  // With port_ 0 the kernel picks a free port, and reading it back makes port_ the port actually
  // bound.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(addr.sin_port);
  // The pipe must exist before the thread starts, because AcceptLoop polls its read end from the
  // first iteration.
  if (pipe2(wakeFd_, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  thread_ = std::thread(&SilentListener::AcceptLoop, this);
  return true;
}

void SilentListener::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is checked before accepting, so shutdown wins even when a connection is
    // pending.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Kept open and never read or written: the peer waits for an answer.
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(fd);
    ++accepted_;
  }
}

}  // namespace loopback_asr

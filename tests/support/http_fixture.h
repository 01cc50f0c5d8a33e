// A small HTTP server on 127.0.0.1 for tests, on a port of its own, serving in a thread.
// A handler that waits (a server that answers late) is released when the fixture goes.
#pragma once

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class HttpFixture {
 public:
  HttpFixture() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HttpFixture() {
    Release();
    server.stop();
    thread_.join();
  }
  HttpFixture(const HttpFixture&) = delete;
  HttpFixture& operator=(const HttpFixture&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  /// For a handler: waits until the fixture is going, or `seconds` have passed.
  void Hold(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return going_; });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      going_ = true;
    }
    released_.notify_all();
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool going_ = false;
};

/// A port on 127.0.0.1 that nothing listens on: bound and closed at once, so a connection to
/// it is refused.
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

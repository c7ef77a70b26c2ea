/*
 * Runs a real redis-server as a child process for the tests. The first Start picks a directory and
 * a port, which later Starts use again; each Start spawns the server and polls it with PING until
 * it answers, exits or the deadline passes. pid_ ties the methods together: it is above zero while
 * there is a child to reap, and Kill does nothing otherwise. The destructor kills the child before
 * it removes the directory.
 */
#include "tests/platform/rooms/RedisServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/rooms/server/RedisClient.h"

// POSIX leaves it to the program to declare this; posix_spawn below hands it on, so the server
// inherits the test's environment.
extern char** environ;

namespace rooms::testing {
namespace {

const char* kBinary = "/usr/bin/redis-server";

// Binds to port 0, which makes the kernel choose a free one, reads the choice back with
// getsockname and closes the socket so that the server can bind it.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

}  // namespace

RedisServer::~RedisServer() {
  Kill();
  if (!dir_.empty()) {
    std::error_code ec;
    // The overload with an error code reports a failure there and doesn't throw it out of the
    // destructor.
    std::filesystem::remove_all(dir_, ec);
  }
}

bool RedisServer::Installed() { return std::filesystem::exists(kBinary); }

bool RedisServer::Start(std::string* why) {
  if (!Installed()) {
    *why = std::string(kBinary) + " not found (scripts/setup installs redis-server)";
    return false;
  }
  if (dir_.empty()) {
    // mkdtemp writes the final name over the X characters, so it needs a string of its own that it
    // may change.
    std::string tmpl = (std::filesystem::temp_directory_path() / "truco-redis-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      *why = "cannot make a temporary directory";
      return false;
    }
    dir_ = tmpl;
    port_ = FreePort();
  }
  // With --daemonize no the server stays the direct child, so pid_ is the process that Kill
  // signals and waits for.
  std::vector<std::string> args = {kBinary, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_,
                                   "--save", "", "--appendonly", "no", "--daemonize", "no", "--logfile",
                                   dir_ + "/redis.log"};
  // Points into the strings of args, which must stay alive and unchanged until the spawn; the list
  // ends with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid_, kBinary, &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    *why = "cannot start redis-server";
    pid_ = 0;
    return false;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Ready once it answers PING (each try waits for the connection itself).
  RedisUrl url;
  url.port = port_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    RedisClient client(url, 200);
    if (auto r = client.Command({"PING"}); r && r->text == "PONG") return true;
    int status = 0;
    // With WNOHANG this returns the pid only if the child has already exited. That also reaps it,
    // so pid_ is cleared to keep Kill from signalling a number the system may give to another
    // process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      *why = "redis-server exited at start (see " + dir_ + "/redis.log)";
      return false;
    }
    usleep(20 * 1000);
  }
  *why = "redis-server did not answer in time";
  // pid_ is kept here, so Kill or the destructor still ends the slow server.
  return false;
}

void RedisServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Waits for the process to be really gone, so no zombie stays behind and a following Start finds
  // the port released.
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

}  // namespace rooms::testing

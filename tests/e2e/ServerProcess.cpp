/*
 * Runs a server as a child process and speaks plain HTTP to it. Start reads the child's standard
 * output through a pipe until the port appears; Kill and the destructor signal the child and then
 * wait for it, so no zombie remains. HttpGet is independent of the class and needs just a port.
 */
#include "tests/e2e/ServerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>
#include <cstring>

namespace e2e {

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string* log) {
  int out[2];
  if (pipe(out) != 0) return false;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // While the parent held this end open, a child that died would never produce end of file, and
  // fgets would block.
  close(out[1]);
  // The first line it prints is its port; reading blocks until it comes or the child ends.
  std::FILE* lines = fdopen(out[0], "r");
  char line[256] = {};
  while (std::fgets(line, sizeof line, lines)) {
    *log += line;
    if (std::sscanf(line, "listening port=%d", &port_) == 1) break;
  }
  std::fclose(lines);  // later output goes nowhere, which the server tolerates (SIGPIPE is ignored)
  return port_ > 0;
}

void ServerProcess::Kill() {
  // kill with -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

ServerProcess::~ServerProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

HttpReply HttpGet(int port, const std::string& target, const std::string& extraHeaders) {
  namespace asio = boost::asio;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  HttpReply reply;
  boost::system::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  if (ec) return reply;
  // extraHeaders must end each line with CRLF; the blank line follows directly.
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n";
  asio::write(socket, asio::buffer(request), ec);
  std::string all;
  char buffer[4096];
  for (;;) {
    const size_t n = socket.read_some(asio::buffer(buffer), ec);
    all.append(buffer, n);
    if (ec) break;
  }
  const size_t end = all.find("\r\n\r\n");
  if (all.size() < 12 || end == std::string::npos) return reply;
  // "HTTP/1.1 " is nine characters, so the code starts at offset 9.
  reply.status = std::atoi(all.c_str() + 9);
  reply.headers = all.substr(0, end);
  reply.body = all.substr(end + 4);
  return reply;
}

}  // namespace e2e

/*
 * Runs a private PostgreSQL 15 server for the tests by calling its command-line programs as child
 * processes. Start makes a temporary directory, fills it with initdb and starts the server on a
 * unix socket there; CreateDatabase then connects through a URL built from that directory and
 * port. Stop, also reached through the destructor, shuts the server down before deleting the
 * directory. Shared keeps one such cluster for the whole process.
 */
#include "tests/platform/cloud/PostgresCluster.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <vector>

extern char** environ;

namespace cloud::testing {
namespace {

const char* kBin = "/usr/lib/postgresql/15/bin/";

// Runs a program without a shell; its output goes to the log file.
int Run(std::vector<std::string> args, const std::string& log) {
  // The pointers refer to the strings in args, which must stay unchanged until the spawn is done.
  // The list has to end in a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must follow the open of descriptor 1, so that errors land in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // An exit code comes back as it is; a child ended by a signal gives -1, as a failed spawn does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick an unused one, which getsockname then reads back. The server opens
  // no TCP port; the number becomes part of its socket file's name.
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

}  // namespace

PostgresCluster::~PostgresCluster() { Stop(); }

std::string PostgresCluster::Url(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + dir_ + "&port=" + std::to_string(port_) + "&user=postgres";
}

bool PostgresCluster::Installed() { return std::filesystem::exists(std::string(kBin) + "initdb"); }

bool PostgresCluster::Start(std::string* why) {
  if (!Installed()) {
    *why = "PostgreSQL 15 binaries not found in /usr/lib/postgresql/15/bin";
    return false;
  }
  // As root the server runs as postgres, which cannot enter a private TMPDIR
  // (one under /root, say); /tmp is open to every user.
  const bool root = geteuid() == 0;
  const std::filesystem::path base =
      root && std::filesystem::is_directory("/tmp") ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path();
  std::string tmpl = (base / "truco-pg-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    *why = "cannot make a temporary directory";
    return false;
  }
  // From here on Stop has a directory to delete, even when a later step of Start fails.
  dir_ = tmpl;
  const std::string log = dir_ + "/log.txt";
  std::vector<std::string> prefix;
  if (root) {
    // The server refuses to run as root: hand the directory to postgres.
    const passwd* pw = getpwnam("postgres");
    // mkdtemp makes the directory with mode 0700, so postgres could not enter it without owning
    // it.
    if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      *why = "running as root and there is no usable postgres user";
      return false;
    }
    prefix = {"runuser", "-u", "postgres", "--"};
    runAs_ = "postgres";
  }
  auto as = [&](std::vector<std::string> args) {
    std::vector<std::string> all = prefix;
    all.insert(all.end(), args.begin(), args.end());
    return all;
  };
  const std::string data = dir_ + "/data";
  if (Run(as({std::string(kBin) + "initdb", "-D", data, "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8"}),
          "/dev/null") != 0) {
    *why = "initdb failed";
    return false;
  }
  port_ = FreePort();
  const std::string options = "-k " + dir_ + " -p " + std::to_string(port_) +
                              " -c listen_addresses= -c fsync=off -c synchronous_commit=off"
                              " -c full_page_writes=off -c max_connections=200";
  // -w waits up to 30 seconds for the server to be ready, so CreateDatabase can connect as soon as
  // Start returns true.
  if (Run(as({std::string(kBin) + "pg_ctl", "-D", data, "-o", options, "-l", data + "/server.log", "-w", "-t", "30",
              "start"}), "/dev/null") != 0) {
    *why = "pg_ctl start failed (see " + data + "/server.log)";
    return false;
  }
  running_ = true;
  (void)log;
  return true;
}

void PostgresCluster::Stop() {
  if (running_) {
    std::vector<std::string> args;
    if (!runAs_.empty()) args = {"runuser", "-u", runAs_, "--"};
    // Immediate mode skips the shutdown checkpoint; the files are deleted next anyway.
    args.insert(args.end(), {std::string(kBin) + "pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
    Run(args, "/dev/null");
    running_ = false;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    // Clearing the path makes a second Stop, such as the destructor's, do nothing.
    dir_.clear();
  }
}

std::string PostgresCluster::CreateDatabase(const std::string& name) {
  pqxx::connection admin(Url("postgres"));
  // PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block.
  pqxx::nontransaction tx(admin);
  tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(name));
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
  return Url(name);
}

PostgresCluster* PostgresCluster::Shared(std::string* why) {
  static std::string failure;
  // Initialised once, even with several threads calling; a failed start is not retried, and later
  // callers get the same null and reason.
  static std::unique_ptr<PostgresCluster> cluster = [] {
    auto c = std::make_unique<PostgresCluster>();
    if (!c->Start(&failure)) c.reset();
    return c;
  }();
  if (!cluster && why) *why = failure;
  return cluster.get();
}

}  // namespace cloud::testing

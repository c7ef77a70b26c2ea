#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a temporary
// directory, a free port, the unix socket in that directory, no TCP. When
// the tests run as root the server runs as the "postgres" user (it refuses
// root). Stopped and removed by the destructor.

#include <string>

namespace cloud::testing {

class PostgresCluster {
 public:
  PostgresCluster() = default;
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // False with *why when no cluster could be started on this machine.
  bool Start(std::string* why);
  void Stop();

  // Creates an empty database and returns its URL.
  std::string CreateDatabase(const std::string& name);

  // The shared cluster of the test binary, started on first use; null (with
  // *why) when unavailable.
  static PostgresCluster* Shared(std::string* why);
  // Whether the server's programs are on this machine (scripts/setup puts
  // them there).
  static bool Installed();

 private:
  std::string Url(const std::string& database) const;

  std::string dir_;
  std::string runAs_;
  int port_ = 0;
  bool running_ = false;
};

}  // namespace cloud::testing

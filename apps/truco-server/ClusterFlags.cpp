/*
 * Collects the settings that let a room node join a Redis cluster and builds its room directory
 * from them. The calls follow the server's start: Add before parsing, MakeDirectory while the room
 * server is set up, and Start once the listening port is known. The public URL and a default node
 * name depend on that port, so they are filled in only by Start.
 */
#include "apps/truco-server/ClusterFlags.h"

#include <unistd.h>

#include "apps/truco-server/SecretFile.h"

void ClusterFlags::Add(CLI::App& app) {
  app.add_option("--cluster", url_, "share rooms with other room nodes through Redis (redis://[:password@]host:port[/db])")
      ->envname("TRUCO_CLUSTER");
  app.add_option("--cluster-password-file", passwordFile_,
                 "read Redis's password from this file (or the credential cluster-password), not from the URL")
      ->envname("TRUCO_CLUSTER_PASSWORD_FILE");
  app.add_option("--node-id", nodeId_, "this room node's name in the cluster (default: host name and port)")
      ->envname("TRUCO_NODE_ID");
  app.add_option("--public-url", publicUrl_, "where clients reach this node (default: ws://ADDRESS:PORT/rooms)")
      ->envname("TRUCO_PUBLIC_URL");
  app.add_option("--cluster-prefix", prefix_, "prefix of the cluster's Redis keys")
      ->envname("TRUCO_CLUSTER_PREFIX")->capture_default_str();
  app.add_option("--cluster-lease-ms", leaseMs_, "a silent node's rooms leave the directory after this long")
      ->envname("TRUCO_CLUSTER_LEASE_MS")->check(CLI::Range(400, 600000))->capture_default_str();
  app.add_option("--cluster-max-rooms", maxRoomsTotal_, "rooms over every node (0: only each node's own cap)")
      ->envname("TRUCO_CLUSTER_MAX_ROOMS")->capture_default_str();
  app.add_option("--cluster-placement-margin", placementMargin_,
                 "a new room goes to a node with at least this many fewer rooms")
      ->envname("TRUCO_CLUSTER_PLACEMENT_MARGIN")->check(CLI::Range(1LL, 1000000000LL))->capture_default_str();
}

// A bad URL or an unreadable password file gives null, with the reason left in *error by the call
// that failed. An empty node id is passed on as it is, since Start can still replace it.
std::shared_ptr<rooms::RedisRoomDirectory> ClusterFlags::MakeDirectory(std::string* error) const {
  auto redis = rooms::RedisUrl::Parse(url_, error);
  if (!redis) return nullptr;
  // A password in the URL is seen by every user in ps; a file is not.
  std::string password;
  if (!truco::SecretFile::Read("cluster-password", passwordFile_, &password, error)) return nullptr;
  // The local password starts empty, so Read cannot complain of a secret given twice; a password
  // from the file or credential then replaces one in the URL.
  if (!password.empty()) redis->password = password;
  rooms::RedisDirectoryOptions options;
  options.redis = *redis;
  options.nodeId = nodeId_;
  options.prefix = prefix_;
  options.leaseMs = leaseMs_;
  options.placementMargin = placementMargin_;
  return std::make_shared<rooms::RedisRoomDirectory>(options);
}

void ClusterFlags::Start(rooms::RedisRoomDirectory& directory, const std::string& address, int port) const {
  std::string url = publicUrl_;
  if (url.empty()) {
    // Listening everywhere says nothing of where clients come from: the host name.
    std::string host = address;
    if (host == "0.0.0.0" || host == "::") {
      // The buffer is zeroed and gethostname gets one byte less than its size, so the name ends in
      // a zero even when it is cut short.
      char name[256] = {};
      host = gethostname(name, sizeof name - 1) == 0 ? name : "127.0.0.1";
    }
    url = "ws://" + host + ":" + std::to_string(port) + "/rooms";
  }
  directory.SetPublicUrl(url);
  // On host alpha with port 8080 the name becomes alpha:8080; the port keeps two nodes on one host
  // apart.
  if (nodeId_.empty()) {
    char name[256] = {};
    std::string host = gethostname(name, sizeof name - 1) == 0 ? name : "node";
    directory.SetNodeId(host + ":" + std::to_string(port));
  }
  directory.Start();
}

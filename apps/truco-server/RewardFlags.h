#pragma once
// The settings of the grants the backend decides (daily reward, free coins,
// videos, match wins, the cup) as truco-server flags, each with its
// environment variable. docs/backend-api.md lists them.

#include <string>

namespace CLI {
class App;
}

namespace cloud {
struct RewardOptions;
}

struct RewardFlags {
  void Add(CLI::App& app, cloud::RewardOptions& options);
  std::string secretFile;  // --reward-secret-file
};

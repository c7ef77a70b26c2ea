#pragma once
// The backend's limits and its database pool as truco-server flags, each
// with its environment variable; docs/backend-api.md lists the limits with
// the error each one gives.

namespace CLI {
class App;
}

namespace cloud {
struct BackendOptions;
}

void AddBackendLimitFlags(CLI::App& app, cloud::BackendOptions& options);

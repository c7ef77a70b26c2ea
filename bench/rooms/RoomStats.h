#pragma once
// The room server's /rooms/stats, read by the load and attack generators.

#include <boost/json.hpp>
#include <string>

namespace bench {

// An empty object when the server does not answer.
boost::json::object FetchRoomStats(const std::string& host, int port);
// A number of the stats (0 when absent).
double StatNumber(const boost::json::object& stats, const char* key);

}  // namespace bench

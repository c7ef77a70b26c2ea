/*
 * Renders the server's figures as one Prometheus text document. Each source is asked for a
 * snapshot of its counters when the text is built, and the values are appended to a shared writer
 * in a fixed order: process, transport, rooms, backend. Build switches decide which services are
 * compiled in, and null pointers tell which of those are running.
 */
#include "apps/truco-server/ServerMetrics.h"

#include "platform/net/HttpServer.h"
#include "platform/net/ProcessStats.h"
#include "platform/net/PrometheusText.h"
#ifdef TRUCO_HAVE_ROOMS
#include "platform/rooms/server/RoomServer.h"
#endif
#ifdef TRUCO_HAVE_BACKEND
#include "platform/cloud/server/BackendService.h"
#endif

namespace truco {

// Values that only grow go out as counters, from which Prometheus computes rates; levels that rise
// and fall go out as gauges. Integers are cast to double, which is exact up to 2^53. A series that
// is renamed breaks the dashboards and alerts that query it.
std::string ServerMetrics::Text(const net::HttpServer& server, const rooms::RoomServer* roomServer,
                                const cloud::BackendService* backend) {
  net::PrometheusText out;
  const net::ProcessStats process = net::ProcessStats::Now();
  out.Counter("process_cpu_seconds_total", "User and system CPU time of the process", process.cpuSeconds);
  out.Gauge("process_resident_memory_bytes", "Resident memory of the process", double(process.residentBytes));
  out.Gauge("process_open_fds", "Open file descriptors", double(process.openDescriptors));
  out.Gauge("process_max_fds", "The descriptor limit in force", double(process.maxDescriptors));

  // Taken once and read from there, so that the lines below come from one Stats call.
  const net::HttpServerStats http = server.Stats();
  out.Counter("truco_http_requests_total", "HTTP requests received", double(http.httpRequests));
  out.Gauge("truco_websocket_connections", "WebSocket connections open", double(http.webSocketOpen));
  out.Counter("truco_websocket_connections_total", "WebSocket connections opened", double(http.webSocketOpened));
  out.Counter("truco_websocket_frames_received_total", "WebSocket frames received", double(http.framesIn));
  out.Counter("truco_websocket_frames_sent_total", "WebSocket frames sent", double(http.framesOut));
  out.Counter("truco_network_received_bytes_total", "Bytes received on WebSocket connections", double(http.bytesIn));
  out.Counter("truco_network_sent_bytes_total", "Bytes sent on WebSocket connections", double(http.bytesOut));

#ifdef TRUCO_HAVE_ROOMS
  // A server without rooms leaves these series out altogether instead of reporting zeros, so
  // absent and idle can be told apart.
  if (roomServer) {
    const rooms::RoomManagerStats rooms = roomServer->Stats();
    out.Gauge("truco_rooms_connections", "Room service connections", double(rooms.sessions));
    out.Gauge("truco_rooms_rooms", "Rooms open", double(rooms.rooms));
    out.Gauge("truco_rooms_members", "Members in rooms", double(rooms.members));
    out.Gauge("truco_rooms_lobby", "Connections in the lobby", double(rooms.lobby));
    out.Counter("truco_rooms_messages_received_total", "Room messages received", double(rooms.messagesIn));
    out.Counter("truco_rooms_messages_sent_total", "Room messages sent", double(rooms.messagesOut));
    out.Counter("truco_rooms_errors_total", "Room requests refused with an error", double(rooms.errors));
    out.Counter("truco_rooms_rate_limited_total", "Room messages over the rate limit", double(rooms.rateLimited));
    out.Counter("truco_rooms_created_total", "Rooms created", double(rooms.roomsCreated));
    out.Counter("truco_rooms_rejoins_total", "Members who came back to their room", double(rooms.rejoins));
    out.Counter("truco_rooms_redirects_total", "Joins and creates sent to another room node", double(rooms.redirects));
    const rooms::DirectoryStats d = roomServer->Directory();
    // Directory figures appear only when rooms are shared between nodes; a node on its own has no
    // Redis to report on.
    if (d.shared) {
      // Written as 1 or 0, since a Prometheus sample is a number.
      out.Gauge("truco_directory_available", "Whether the shared room directory answers", d.available ? 1 : 0);
      out.Gauge("truco_directory_nodes", "Room nodes alive in the directory", double(d.nodes));
      out.Gauge("truco_directory_rooms", "Rooms over every node", double(d.totalRooms));
      out.Gauge("truco_directory_remote_rooms", "Other nodes' rooms known here", double(d.remoteRooms));
      out.Counter("truco_directory_updates_sent_total", "Room entries this node wrote", double(d.updatesOut));
      out.Counter("truco_directory_updates_received_total", "Change messages from other nodes", double(d.updatesIn));
      out.Counter("truco_directory_commands_total", "Commands sent to Redis", double(d.commands));
      out.Counter("truco_directory_failures_total", "Times Redis was lost", double(d.failures));
      out.Counter("truco_directory_rebuilds_total", "Times this node wrote all its rooms again", double(d.rebuilds));
    }
  }
#else
  (void)roomServer;
#endif
#ifdef TRUCO_HAVE_BACKEND
  // The backend appends its own series to the same writer, so this has to come before the text is
  // taken.
  if (backend) backend->WriteMetrics(out);
#else
  (void)backend;
#endif
  return out.text();
}

}  // namespace truco

/*
 * Posts a signed leave notice to the backend and sorts the outcome into done, refused or worth
 * retrying. Send blocks its caller until the HTTP callback delivers a result, and it does not
 * retry by itself. Each call signs a new proof, so the expiry counts from that attempt.
 */
#include "platform/rooms/server/BackendLeaveSender.h"

#include <boost/json.hpp>

#include <chrono>
#include <future>

#include "platform/engine/core/Debug.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/rooms/protocol/LeaveProof.h"

namespace rooms {
namespace {

// Long enough for the retries of a slow backend, short enough that a stolen
// notice soon stops working (the backend takes each once anyway).
constexpr std::int64_t kNoticeSeconds = 600;

std::int64_t UnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Trailing slashes are stripped from the URL because Send appends a path that begins with one.
BackendLeaveSender::BackendLeaveSender(std::string backendUrl, std::string secret, std::chrono::milliseconds timeout)
    : url_(std::move(backendUrl)), secret_(std::move(secret)), io_(std::make_unique<net::IoThread>()) {
  while (!url_.empty() && url_.back() == '/') url_.pop_back();
  net::HttpClientOptions options;
  options.timeout = timeout;
  options.maxResponseBytes = 64 * 1024;
  io_->Start();
  http_ = std::make_unique<net::HttpClient>(*io_, nullptr, options);
}

BackendLeaveSender::~BackendLeaveSender() {
  // The client was built on *io_, so it goes first, while that object still exists.
  http_.reset();
  io_->Stop();
}

LeaveDelivery BackendLeaveSender::Send(const LeaveNotice& notice) {
  net::HttpClientRequest request;
  request.method = "POST";
  request.url = url_ + "/v1/match/left";
  request.headers["Content-Type"] = "application/json";
  const std::string proof =
      LeaveProof::Issue({notice.room, notice.match, notice.account, UnixSeconds() + kNoticeSeconds}, secret_);
  request.body = boost::json::serialize(boost::json::object{{"notice", proof}});
  // Shared with the callback, so the promise stays alive until set_value has returned, even if
  // Send has already moved on.
  auto answer = std::make_shared<std::promise<net::HttpClientResult>>();
  std::future<net::HttpClientResult> result = answer->get_future();
  http_->Send(std::move(request), [answer](const net::HttpClientResult& r) { answer->set_value(r); });
  const net::HttpClientResult r = result.get();
  if (!r.transportOk) {
    engine::Debug::LogWarning("rooms leave notice: backend unreachable: " + r.error);
    return LeaveDelivery::Retry;
  }
  if (r.status == 200) return LeaveDelivery::Done;
  // A 4xx means the same notice would fail again, except 429, which only asks for patience.
  // Everything else short of 200, such as 503, falls through to Retry.
  if (r.status >= 400 && r.status < 500 && r.status != 429) {
    engine::Debug::LogWarning("rooms leave notice refused status=" + std::to_string(r.status) + " " + r.body.substr(0, 200));
    return LeaveDelivery::Refused;
  }
  return LeaveDelivery::Retry;
}

}  // namespace rooms

/*
 * Runs real HTTPS and WSS exchanges through a TLS terminator placed in front of a plain server,
 * with certificates made by the openssl tool. The fixture starts the server and the client's I/O
 * thread, then makes the clients trust the test CA. Each test puts a front with a chosen
 * certificate before the server and reads the outcome as a reply, an echo or an error text. The CA
 * file is set by a static call that outlives a test, so it is cleared afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpServer.h"
#include "platform/net/IoThread.h"
#include "platform/net/TlsSettings.h"
#include "platform/net/TlsTerminator.h"
#include "platform/net/WebSocketClient.h"
#include "platform/net/WebSocketConnection.h"
#include "platform/net/WebSocketHandler.h"

namespace net {
namespace {

namespace fs = std::filesystem;

// Certificates made for the run with the openssl tool: a CA, a server
// certificate it signed for 127.0.0.1, one it signed for another name, and a
// self-signed one nobody trusts.
class Certificates {
 public:
  // The CA comes first because Signed() needs its certificate and key. The && chain stops at the
  // first command that fails and leaves ok_ false, which SetUp() reports.
  Certificates() {
    const char* base = std::getenv("TRUCO_TEST_TMP");
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) / "tls-certificates";
    // Files left by an earlier run go away, so a failed openssl command cannot be hidden by an old
    // certificate.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string d = dir_.string();
    // With -nodes the key is written without a passphrase, so openssl does not stop to ask for
    // one.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    ok_ = Run("openssl req -x509" + key + "-keyout " + d + "/ca.key -out " + d + "/ca.pem -days 2 -subj /CN=TestCA") &&
          Signed("server", "IP:127.0.0.1") && Signed("other", "DNS:other.example") &&
          Run("openssl req -x509" + key + "-keyout " + d + "/self.key -out " + d +
              "/self.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
  }
  bool ok() const { return ok_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  // Only exit status 0 counts as success. The output is dropped, so to see why openssl failed, run
  // the command by hand.
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
  static bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out);
  }
  // Makes a key and a request, writes the alternative name to an extension file, then signs the
  // request with the CA. The name goes in through -extfile at the signing step because openssl
  // x509 -req does not copy extensions from the request by default.
  bool Signed(const std::string& name, const std::string& altName) {
    const std::string d = dir_.string();
    return Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + d + "/" + name +
               ".key -out " + d + "/" + name + ".csr -subj /CN=" + name) &&
           Write(d + "/" + name + ".ext", "subjectAltName=" + altName + "\n") &&
           Run("openssl x509 -req -in " + d + "/" + name + ".csr -CA " + d + "/ca.pem -CAkey " + d +
               "/ca.key -CAcreateserial -days 2 -out " + d + "/" + name + ".pem -extfile " + d + "/" + name + ".ext");
  }
  fs::path dir_;
  bool ok_ = false;
};

// Puts the address the server sees for the peer into the reply, so one message checks both the
// data path and the address.
class Echo : public WebSocketHandler {
 public:
  void OnOpen(const std::shared_ptr<WebSocketConnection>&) override {}
  void OnMessage(const std::shared_ptr<WebSocketConnection>& c, std::string_view data, bool) override {
    c->Send("echo " + std::string(data) + " from " + c->RemoteAddress());
  }
  void OnClose(const std::shared_ptr<WebSocketConnection>&, std::string_view) override {}
};

class TlsTest : public ::testing::Test {
 protected:
  // The certificates are made once and shared by the tests of the suite, as they do not change
  // between tests.
  static void SetUpTestSuite() { certificates_ = new Certificates; }
  static void TearDownTestSuite() { delete certificates_; }

  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown() still runs.
    ASSERT_TRUE(certificates_->ok()) << "the openssl tool could not make the test certificates";
    server_.SetRequestHandler([](const HttpRequest& request) {
      return HttpResponse::Text(200, "hello " + request.remoteAddress);
    });
    server_.SetWebSocketHandler("/ws", std::make_shared<Echo>());
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
    io_.Start();
    TlsSettings::SetCaFile(certificates_->Path("ca.pem"));
  }
  void TearDown() override {
    // Without this the test CA would stay trusted in whatever runs next in the same process.
    TlsSettings::SetCaFile("");
    io_.Stop();
    server_.Stop();
  }

  // Returns a started terminator that the test body owns, so it is gone before TearDown() stops
  // server_. A failed start is only recorded, since ASSERT_TRUE cannot be used in a function that
  // returns a value.
  std::unique_ptr<TlsTerminator> Front(const std::string& name) {
    auto front = std::make_unique<TlsTerminator>(
        server_, TlsTerminatorOptions{.certificateFile = certificates_->Path(name + ".pem"),
                                      .keyFile = certificates_->Path(name + ".key")});
    std::string error;
    EXPECT_TRUE(front->Start(&error)) << error;
    return front;
  }

  HttpClientResult Get(const std::string& url) {
    HttpClient client(io_, nullptr);
    std::promise<HttpClientResult> done;
    client.Send({.url = url}, [&](const HttpClientResult& r) { done.set_value(r); });
    // Waits without a time limit. The callback writes to the local promise by reference, so this
    // function must not return before it has run.
    return done.get_future().get();
  }

  // The echo of one message, or "closed: <reason>".
  std::string Exchange(const std::string& url) {
    std::promise<std::string> done;
    std::atomic<bool> said{false};
    auto say = [&](std::string text) {
      // Both a message and a close may be reported, but a promise takes one value and throws on a
      // second. exchange() returns the old flag, so only the first caller sets the result.
      if (!said.exchange(true)) done.set_value(std::move(text));
    };
    // Declared after the promise, the flag and the lambda, so it is destroyed before the things
    // its callbacks refer to.
    WebSocketClient client(io_, {}, {nullptr, [&](std::string_view data, bool) { say(std::string(data)); },
                                     [&](const std::string& reason) { say("closed: " + reason); }});
    if (!client.Connect(url)) return "refused the address";
    client.Send("hi");
    auto future = done.get_future();
    // The limit turns a lost answer into a failed comparison instead of a hung run.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "no answer";
    return future.get();
  }

  static Certificates* certificates_;
  HttpServer server_;
  IoThread io_;
};

Certificates* TlsTest::certificates_ = nullptr;

TEST_F(TlsTest, HttpsAndWssReachTheServerWithThePeersAddress) {
  auto front = Front("server");
  const std::string port = std::to_string(front->Port());
  HttpClientResult reply = Get("https://127.0.0.1:" + port + "/x");
  ASSERT_TRUE(reply.transportOk) << reply.error;
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "hello 127.0.0.1");
  EXPECT_EQ(Exchange("wss://127.0.0.1:" + port + "/ws"), "echo hi from 127.0.0.1");
  // Plain stays as it was, on the server's own port.
  EXPECT_EQ(Get("http://127.0.0.1:" + std::to_string(server_.Port()) + "/x").status, 200);
}

TEST_F(TlsTest, ACertificateThatIsNotTrustedOrNamesAnotherHostIsRefusedInWords) {
  // Each case is wrong in one way. "self" names the right address but has no trusted signer,
  // "other" is signed by the trusted CA for another name, and "server" is good but its CA is not
  // set. The texts after "not trusted: " are OpenSSL's own.
  struct Case {
    const char* certificate;
    const char* caFile;
    const char* words;
  } cases[] = {
      {"self", "ca.pem", "not trusted: self-signed certificate"},
      {"other", "ca.pem", "not trusted: IP address mismatch"},
      {"server", "", "not trusted: unable to get local issuer certificate"},  // the system's store only
  };
  for (const Case& c : cases) {
    // Must come before the connections below, because SetUp() has already set ca.pem and the last
    // case needs it gone.
    TlsSettings::SetCaFile(*c.caFile ? certificates_->Path(c.caFile) : "");
    auto front = Front(c.certificate);
    const std::string port = std::to_string(front->Port());
    HttpClientResult reply = Get("https://127.0.0.1:" + port + "/x");
    EXPECT_FALSE(reply.transportOk) << c.certificate;
    EXPECT_NE(reply.error.find(c.words), std::string::npos) << c.certificate << ": " << reply.error;
    const std::string closed = Exchange("wss://127.0.0.1:" + port + "/ws");
    // find() is used because Exchange() puts "closed: " before the reason.
    EXPECT_NE(closed.find(c.words), std::string::npos) << c.certificate << ": " << closed;
  }
}

TEST_F(TlsTest, AKeyThatIsNotTheCertificatesIsRefusedAtStart) {
  // Both files are valid on their own, so only the check that they belong together can fail.
  TlsTerminator front(server_, {.certificateFile = certificates_->Path("server.pem"),
                                .keyFile = certificates_->Path("other.key")});
  std::string error;
  EXPECT_FALSE(front.Start(&error));
  EXPECT_NE(error.find("cannot use the key"), std::string::npos) << error;
  TlsTerminator missing(server_, {.certificateFile = certificates_->Path("none.pem"),
                                  .keyFile = certificates_->Path("server.key")});
  EXPECT_FALSE(missing.Start(&error));
  // error still holds the text of the first failure, so this passes only if the second Start()
  // writes its own.
  EXPECT_NE(error.find("cannot use the certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace net

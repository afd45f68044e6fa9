// The only test file that speaks TLS as a server: cpp-httplib's TLS classes
// exist only where CPPHTTPLIB_OPENSSL_SUPPORT is defined before its header.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "fakes/git_http_server.hpp"

#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fakes/loopback_http.hpp"
#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {

// Shared between the serving threads and the test's thread. The mutex guards `requiredCredentials`
// and `seen`; `root` and `server` are set before serving starts and stay unchanged afterwards.
struct GitHttpServer::State {
  std::filesystem::path root;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  mutable std::mutex mutex;
  std::optional<std::string> requiredCredentials;
  std::vector<Seen> seen;
};

namespace {

// Runs git http-backend as a CGI program for one request and turns its
// output (CGI headers, a blank line, the body) into the answer.
void serveThroughBackend(const std::filesystem::path& root, const httplib::Request& request,
                         httplib::Response& response) {
  // HOME and GIT_CONFIG_NOSYSTEM keep the configuration of the user and the machine out of the
  // tests. GIT_HTTP_EXPORT_ALL serves repositories that lack git's export marker file. The target
  // is split for CGI: /a.git/info/refs?service=git-upload-pack gives that path as PATH_INFO and
  // service=git-upload-pack as QUERY_STRING.
  std::map<std::string, std::string> environment = {
      {"GIT_PROJECT_ROOT", root.string()},
      {"GIT_HTTP_EXPORT_ALL", "1"},
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"HOME", root.string()},
      {"PATH_INFO", request.path},
      {"REQUEST_METHOD", request.method},
      {"QUERY_STRING", request.target.find('?') == std::string::npos
                           ? std::string{}
                           : request.target.substr(request.target.find('?') + 1)},
      {"CONTENT_TYPE", request.get_header_value("Content-Type")},
      {"CONTENT_LENGTH", std::to_string(request.body.size())},
      {"REMOTE_ADDR", "127.0.0.1"},
  };
  // Carries the client's wish for a newer wire protocol; without it the backend answers in the
  // oldest one.
  if (request.has_header("Git-Protocol"))
    environment["GIT_PROTOCOL"] = request.get_header_value("Git-Protocol");
  // The backend looks at this variable to learn that a request body is gzip-compressed.
  if (request.has_header("Content-Encoding"))
    environment["HTTP_CONTENT_ENCODING"] = request.get_header_value("Content-Encoding");
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;

  RunResult result = runProgram("/usr/lib/git-core/git-http-backend", {}, environment, request.body, root,
                                std::chrono::seconds(120));
  // Looks for the blank line with CRLF line ends, then with bare LF. `separator` is its length, 4
  // or 2, which is skipped to reach the body.
  std::size_t end = result.out.find("\r\n\r\n");
  std::size_t separator = 4;
  if (end == std::string::npos) {
    end = result.out.find("\n\n");
    separator = 2;
  }
  if (result.status != 0 || end == std::string::npos) {
    response.status = 500;
    response.set_content("git http-backend failed: " + result.err, "text/plain");
    return;
  }
  // A CGI program may leave out the Status header on success, so 200 holds unless one appears
  // below.
  response.status = 200;
  std::string contentType = "application/octet-stream";
  // A view into `result.out`, which has to stay unchanged until the loop has ended. It stops
  // before the blank line, so the last header has no line end and empties the view.
  std::string_view headers(result.out.data(), end);
  while (!headers.empty()) {
    std::size_t lineEnd = headers.find('\n');
    std::string_view line = headers.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    headers = lineEnd == std::string_view::npos ? std::string_view{} : headers.substr(lineEnd + 1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    std::string value(line.substr(colon + 1));
    value.erase(0, value.find_first_not_of(' '));
    if (name == "Status") {
      // Reads the leading number only: "404 Not Found" gives 404.
      response.status = std::atoi(value.c_str());
    } else if (name == "Content-Type") {
      // Held back because `set_content` below sets this header itself.
      contentType = value;
    } else {
      response.set_header(name, value);
    }
  }
  response.set_content(result.out.substr(end + separator), contentType);
}

}  // namespace

// Routes are registered before the port is bound and the thread starts last, so the first request
// already finds its handler. Throws when the certificate or key cannot be used or the port cannot
// be bound.
GitHttpServer::GitHttpServer(std::filesystem::path root, const TestCertificates& certificates, int port)
    : state_(std::make_shared<State>()) {
  state_->root = std::move(root);
  state_->server = std::make_unique<httplib::SSLServer>(certificates.serverCertificateFile().c_str(),
                                                        certificates.serverKeyFile().c_str());
  if (!state_->server->is_valid()) throw std::runtime_error("cannot set up the TLS server");
  // The state owns the server and the server owns its handlers, so a handler holding a shared
  // pointer would keep the state alive for ever.
  std::weak_ptr<State> weak = state_;
  auto handler = [weak](const httplib::Request& request, httplib::Response& response) {
    auto state = weak.lock();
    if (!state) return;
    std::string credentials;
    if (request.has_header("Authorization")) {
      RecordedRequest recorded;
      // Borrows the management server's request type for its Basic decoding. A header it cannot
      // decode leaves `credentials` empty, like a missing one.
      recorded.headers = {{"authorization", request.get_header_value("Authorization")}};
      if (auto pair = recorded.basicAuth()) credentials = pair->first + ":" + pair->second;
    }
    std::optional<std::string> required;
    {
      // Held only to record the request and copy the requirement. The backend may run for up to
      // 120 seconds and must not block other requests or `requests()`. Refused requests are
      // recorded too.
      std::lock_guard lock(state->mutex);
      state->seen.push_back({request.target, credentials});
      required = state->requiredCredentials;
    }
    if (required && credentials != *required) {
      response.status = 401;
      // Git sends credentials only after such a challenge, so an authenticated exchange can show
      // up first without and then with them.
      response.set_header("WWW-Authenticate", "Basic realm=\"git\"");
      response.set_content("authentication required", "text/plain");
      return;
    }
    serveThroughBackend(state->root, request, response);
  };
  // Smart HTTP fetches the list of refs with GET and transfers packs with POST.
  state_->server->Get(".*", handler);
  state_->server->Post(".*", handler);
  port_ = bindToLoopback(*state_->server, port);
  state_->thread = serveInBackground(*state_->server);
}

GitHttpServer::~GitHttpServer() {
  // Stopping makes the listening call return; without it the join would never end. The thread must
  // be joined before the state it uses goes away.
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string GitHttpServer::url(const std::string& repository) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + repository;
}

void GitHttpServer::requireAuth(const std::string& user, const std::string& password) {
  std::lock_guard lock(state_->mutex);
  state_->requiredCredentials = user + ":" + password;
}

std::vector<GitHttpServer::Seen> GitHttpServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen;
}

}  // namespace kovane::testing

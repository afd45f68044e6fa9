#include "kovane/http/traced_http_client.hpp"
#include "kovane/http/certificate_locations.hpp"
#include "kovane/http/proxy_choice.hpp"
#include "kovane/terminal/debug_trace.hpp"

#include <fmt/format.h>

namespace kovane::http {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What the trace writes of one exchange; the line goes out once, when the body ends or goes.
struct Trace {
  terminal::Terminal& terminal;
  const platform::Clock& clock;
  std::chrono::system_clock::time_point start;
  std::string summary;  // "GET <url>"
  std::size_t sent = 0;
  std::string headers{};  // the header lines, each ending with a line end
  std::string outcome{};  // "200 OK"

  void write(std::size_t received) const {
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    terminal.write(terminal::Stream::Err, fmt::format("http: {} -> {}, {} B sent, {} B received, {} ms\n{}",
                                                      summary, outcome, sent, received, took, headers));
  }
};

class TracedBody : public HttpBody {
 public:
  TracedBody(std::unique_ptr<HttpBody> inner, Trace trace)
      : inner_(std::move(inner)), trace_(std::move(trace)) {}
  ~TracedBody() override { finish(); }
  TracedBody(const TracedBody&) = delete;
  TracedBody& operator=(const TracedBody&) = delete;

  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    std::size_t got = inner_ ? inner_->read(buffer, size, error) : 0;
    received_ += got;
    if (got == 0 && size > 0) finish();
    return got;
  }
  std::string readRest(std::string& text) override {
    std::size_t before = text.size();
    std::string error = inner_ ? inner_->readRest(text) : std::string{};
    received_ += text.size() - before;
    finish();
    return error;
  }

 private:
  void finish() {
    if (written_) return;
    written_ = true;
    trace_.write(received_);
  }

  std::unique_ptr<HttpBody> inner_;
  Trace trace_;
  std::size_t received_ = 0;
  bool written_ = false;
};

}  // namespace

std::string tracedHeaderValue(std::string_view name, std::string_view value) {
  for (std::string_view secret : {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"})
    if (sameName(name, secret)) return "<redacted>";
  return std::string(value);
}

HttpResult TracedHttpClient::send(const HttpRequest& request, std::chrono::milliseconds timeLimit) {
  if (terminal::traceDecisions(environment_)) {
    CertificateLocations certificates = chooseCertificateLocations(environment_);
    std::string proxy = proxyFor(environment_, request.url);
    terminal::traceDecision(
        terminal_, environment_,
        fmt::format("certificates: {}; proxy: {}",
                    certificates.isSystemDefault() ? std::string("the system's")
                    : certificates.file.empty()    ? "folder " + certificates.folder
                                                   : "file " + certificates.file,
                    proxy.empty()                            ? std::string("none")
                    : proxy.find("://") == std::string::npos ? withoutUserInfo("http://" + proxy)
                                                             : withoutUserInfo(proxy)));
  }
  Trace trace{terminal_, clock_, clock_.now(),
              fmt::format("{} {}", request.method, withoutUserInfo(request.url))};
  trace.sent = request.body ? request.body->size() : 0;
  if (request.basicAuth) trace.headers += "http:   > Authorization: <redacted>\n";
  for (const HttpHeader& header : request.headers)
    trace.headers +=
        fmt::format("http:   > {}: {}\n", header.name, tracedHeaderValue(header.name, header.value));
  HttpResult result = inner_.send(request, timeLimit);
  if (!result.ok()) {
    trace.outcome = "no answer: " + result.error;
    trace.write(0);
    return result;
  }
  HttpResponse& response = *result.response;
  trace.outcome = response.statusLine();
  for (const HttpHeader& header : response.headers)
    trace.headers +=
        fmt::format("http:   < {}: {}\n", header.name, tracedHeaderValue(header.name, header.value));
  response.body = std::make_unique<TracedBody>(std::move(response.body), std::move(trace));
  return result;
}

}  // namespace kovane::http

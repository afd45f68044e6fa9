#pragma once

#include "kovane/http/http_client.hpp"
#include "kovane/platform/clock.hpp"
#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::http {

// In front of the real client when KOVANE_CLI_DEBUG traces HTTP: each request
// gives one line on standard error once its answer is read (or none came):
// method, URL without user information, status, bytes sent and received and
// the time taken, then one line per request and response header, with the
// values of Authorization, Proxy-Authorization, Cookie and Set-Cookie written
// "<redacted>". The exchange itself is left as it is.
class TracedHttpClient : public HttpClient {
 public:
  // With decisions traced (KOVANE_CLI_DEBUG=1), each request is preceded by the
  // certificates and the proxy chosen for it.
  TracedHttpClient(HttpClient& inner, terminal::Terminal& terminal, const platform::Clock& clock,
                   const platform::Environment& environment)
      : inner_(inner), terminal_(terminal), clock_(clock), environment_(environment) {}
  HttpResult send(const HttpRequest& request, std::chrono::milliseconds timeLimit) override;

 private:
  HttpClient& inner_;
  terminal::Terminal& terminal_;
  const platform::Clock& clock_;
  const platform::Environment& environment_;
};

// A header's value as the trace shows it.
std::string tracedHeaderValue(std::string_view name, std::string_view value);

}  // namespace kovane::http

#pragma once

#include "kovane/http/http_client.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::http {

// The HTTP client over libcurl (loaded at the first request). TLS peers are
// always verified, against CURL_CA_BUNDLE, else SSL_CERT_FILE, else
// SSL_CERT_DIR, else the system's certificates; proxy variables work as
// libcurl honours them, except that loopback addresses never go through a
// proxy; paths are sent as given, dot segments included; only http and https
// are spoken, also on redirects.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(const platform::Environment& environment) : environment_(environment) {}
  HttpResult send(const HttpRequest& request, std::chrono::milliseconds timeLimit) override;

 private:
  const platform::Environment& environment_;
};

}  // namespace kovane::http

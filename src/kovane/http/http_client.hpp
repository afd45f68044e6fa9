#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::http {

struct HttpHeader {
  std::string name;
  std::string value;
};

// Header lists keep the order in which headers were set; names are matched
// without regard to letter case.
std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers, std::string_view name);

// The URL text with the user information of its authority removed, for
// messages; a text without one is returned unchanged.
std::string withoutUserInfo(std::string_view url);

struct BasicAuth {
  std::string user;
  std::string password;
};

// A request ready to send. The URL never carries user information; the
// credentials travel in `basicAuth`, from which the client writes the
// Authorization header.
struct HttpRequest {
  std::string method{"GET"};
  // Absolute http or https URL.
  std::string url{};
  std::vector<HttpHeader> headers{};
  // nullopt: no body at all.
  std::optional<std::string> body{};
  std::optional<BasicAuth> basicAuth{};
  // The limit on making the connection, within the exchange's; nullopt: the exchange's alone.
  std::optional<std::chrono::milliseconds> connectTimeLimit{};

  // Replaces a header of the same name (any letter case), else appends it.
  void setHeader(std::string name, std::string value);
  std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
  void setBasicAuth(std::string user, std::string password) {
    basicAuth = BasicAuth{std::move(user), std::move(password)};
  }
};

// The body of an answer, read after the status and headers have arrived. Reading
// stays within the time limit of the exchange that produced it.
class HttpBody {
 public:
  virtual ~HttpBody() = default;
  // Up to `size` bytes into `buffer`; 0 at the end of the body. On a transport
  // failure returns 0 and sets `error`.
  virtual std::size_t read(char* buffer, std::size_t size, std::string& error) = 0;
  // Appends the rest of the body to `text`; returns the error text, empty on
  // success. A body that already holds what it received hands it over whole.
  virtual std::string readRest(std::string& text);
};

// Appends the rest of the body to `text`; returns the error text, empty on success.
std::string readAll(HttpBody& body, std::string& text);
// Like readAll, for answers that are never long: a body of more than `longest`
// bytes is read no further, and the error says that it is longer.
std::string readAtMost(HttpBody& body, std::string& text, std::size_t longest);
// "longer than 16 MiB" for 16 << 20, else the bytes.
std::string longerThan(std::size_t longest);

// A body that is already in memory (for doubles and small answers).
std::unique_ptr<HttpBody> makeStringBody(std::string text);

struct HttpResponse {
  int status = 0;
  // The reason phrase as the server wrote it; may be empty.
  std::string reason{};
  std::vector<HttpHeader> headers{};
  std::unique_ptr<HttpBody> body{};

  // The code and reason phrase, for example "404 Not Found"; the standard
  // phrase stands in when the server gave none.
  std::string statusLine() const;
  std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
};

// Either an answer or, when none came, why not (without credentials).
struct HttpResult {
  std::optional<HttpResponse> response{};
  std::string error{};

  bool ok() const { return response.has_value(); }
};

// Sends HTTP requests.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends the request and returns once the answer's status and headers are in.
  // `timeLimit` covers the whole exchange: connecting, redirects, and reading
  // the body to its end, also when the body is read after send has returned.
  // This base answers every request with an error; the real client is
  // http::CurlHttpClient.
  virtual HttpResult send(const HttpRequest& request, std::chrono::milliseconds timeLimit);
};

}  // namespace kovane::http

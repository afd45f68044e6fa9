#include "kovane/http/http_client.hpp"

#include <algorithm>
#include <cstring>

namespace kovane::http {
namespace {

// Folds only ASCII letters, so the result does not depend on the locale.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class StringBody : public HttpBody {
 public:
  explicit StringBody(std::string text) : text_(std::move(text)) {}
  std::size_t read(char* buffer, std::size_t size, std::string&) override {
    // position_ never passes the end, so the subtraction cannot wrap. "hello" read into 4 bytes at
    // a time gives 4, 1, then 0.
    std::size_t count = std::min(size, text_.size() - position_);
    text_.copy(buffer, count, position_);
    position_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// The standard reason phrases, for answers that carry none (HTTP/2).
std::string_view standardReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

}  // namespace

std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    // With duplicates the first one wins.
    if (sameName(header.name, name)) return header.value;
  }
  return std::nullopt;
}

std::string withoutUserInfo(std::string_view url) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::string(url);
  std::size_t start = schemeEnd + 3;
  std::size_t end = url.find_first_of("/?#", start);
  std::string_view authority =
      url.substr(start, end == std::string_view::npos ? url.size() - start : end - start);
  std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, start));
  out += url.substr(start + at + 1);
  return out;
}

void HttpRequest::setHeader(std::string name, std::string value) {
  for (HttpHeader& header : headers) {
    if (sameName(header.name, name)) {
      // Keeps the existing spelling of the name and its place; further headers of the same name
      // stay as they are.
      header.value = std::move(value);
      return;
    }
  }
  headers.push_back({std::move(name), std::move(value)});
}

std::string HttpBody::readRest(std::string& text) {
  // Read straight into the room the caller reserved (as for an announced
  // length); once it is full, a small read tells the end from more to come, so
  // that the text grows only for a body that turns out longer.
  constexpr std::size_t chunk = 256 * 1024;
  std::string error;
  std::size_t length = text.size();
  for (;;) {
    if (length == text.size()) {
      char probe[4096];
      std::size_t count = read(probe, sizeof probe, error);
      if (count == 0) break;
      // Uses all the room already reserved, or grows to at least double: an empty text with little
      // reserved and 4096 probed bytes grows to 266240.
      text.resize(std::max({text.capacity(), text.size() * 2, length + count + chunk}));
      std::memcpy(text.data() + length, probe, count);
      length += count;
      continue;
    }
    std::size_t count = read(text.data() + length, text.size() - length, error);
    if (count == 0) break;
    length += count;
  }
  // Cuts off the unfilled room, after a failure too, so `text` then ends with the bytes that
  // arrived before it.
  text.resize(length);
  return error;
}

std::string readAll(HttpBody& body, std::string& text) { return body.readRest(text); }

std::string longerThan(std::size_t longest) {
  if (longest % (1 << 20) == 0) return "longer than " + std::to_string(longest >> 20) + " MiB";
  return "longer than " + std::to_string(longest) + " bytes";
}

std::string readAtMost(HttpBody& body, std::string& text, std::size_t longest) {
  constexpr std::size_t chunk = 64 * 1024;
  std::string error;
  for (;;) {
    const std::size_t length = text.size();
    text.resize(length + chunk);
    std::size_t count = body.read(text.data() + length, chunk, error);
    text.resize(length + count);
    if (count == 0) return error;
    if (text.size() > longest) return "the answer is " + longerThan(longest);
  }
}

std::unique_ptr<HttpBody> makeStringBody(std::string text) {
  return std::make_unique<StringBody>(std::move(text));
}

std::string HttpResponse::statusLine() const {
  std::string line = std::to_string(status);
  // A code outside the table yields just its number: 418 without a reason gives "418".
  std::string_view phrase = reason.empty() ? standardReason(status) : std::string_view(reason);
  if (!phrase.empty()) line.append(" ").append(phrase);
  return line;
}

HttpResult HttpClient::send(const HttpRequest&, std::chrono::milliseconds) {
  return HttpResult{std::nullopt, "no HTTP client in this context"};
}

}  // namespace kovane::http

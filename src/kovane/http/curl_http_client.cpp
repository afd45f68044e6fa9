#include "kovane/http/curl_http_client.hpp"

#include <charconv>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "kovane/http/certificate_locations.hpp"
#include "kovane/http/curl_library.hpp"
#include "kovane/http/loopback.hpp"
#include "kovane/version.hpp"

namespace kovane::http {
namespace {

const std::string userAgent = std::string("kovane-cli/") + config::version;
// Larger than libcurl's 16 KB default, so that a body of megabytes arrives in
// fewer receive calls and callbacks.
constexpr long receiveBufferSize = 256 * 1024;
// A POST answered with 301, 302 or 303 is sent on with its method and body
// rather than turned into a GET, whose answer would be taken for the write's.
// libcurl itself keeps the Authorization header only for the same scheme, host
// and port.
constexpr long redirectedWritesStayWrites = CURL_REDIR_POST_ALL;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Whether the URL starts with "<scheme>:", in any letter case.
bool hasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         equalsIgnoringCase(url.substr(0, scheme.size()), scheme);
}

std::string base64(std::string_view data) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    // The casts stop bytes from 0x80 up from sign-extending into their neighbours' bits. Three
    // bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22, 5, 46 and
    // so "TWFu".
    unsigned value = static_cast<unsigned char>(data[i]) << 16 |
                     static_cast<unsigned char>(data[i + 1]) << 8 | static_cast<unsigned char>(data[i + 2]);
    out += alphabet[value >> 18];
    out += alphabet[(value >> 12) & 63];
    out += alphabet[(value >> 6) & 63];
    out += alphabet[value & 63];
  }
  // One or two leftover bytes are filled up with zero bits and '=' to four characters: "M" gives
  // "TQ==", "Ma" gives "TWE=".
  if (i + 1 == data.size()) {
    unsigned value = static_cast<unsigned char>(data[i]) << 16;
    out += alphabet[value >> 18];
    out += alphabet[(value >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    unsigned value = static_cast<unsigned char>(data[i]) << 16 | static_cast<unsigned char>(data[i + 1]) << 8;
    out += alphabet[value >> 18];
    out += alphabet[(value >> 12) & 63];
    out += alphabet[(value >> 6) & 63];
    out += '=';
  }
  return out;
}

// The room to set aside for a body from its Content-Length (capped, so that a
// wrong header cannot make the tool ask for gigabytes up front).
std::size_t announcedLength(const std::vector<HttpHeader>& headers) {
  constexpr std::size_t cap = 64 * 1024 * 1024;
  std::optional<std::string> header = findHeader(headers, "Content-Length");
  std::size_t length = 0;
  // A missing, non-numeric or overflowing length gives 0, so nothing is reserved; 104857600 gives
  // 67108864. The buffer still grows when more arrives.
  if (!header || std::from_chars(header->data(), header->data() + header->size(), length).ec != std::errc{})
    return 0;
  return std::min(length, cap);
}

// A large body that is read whole is gathered in pieces and joined once, into
// a text of its exact size: grown by doubling, it would hold up to three times
// the body while moving to each new place. Pieces this large are mapped apart
// from the heap, so that each one's memory goes back to the system as soon as
// it is joined, and the body is held about once, not twice.
constexpr std::size_t pieceSize = std::size_t{32} << 20;

// Owns a header list.
class HeaderList {
 public:
  explicit HeaderList(const CurlLibrary& curl) : curl_(curl) {}
  ~HeaderList() {
    if (list_ != nullptr) curl_.slist_free_all(list_);
  }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  bool append(const std::string& line) {
    // On failure slist_append returns null and leaves the old list intact, so list_ must keep its
    // value for the destructor to free.
    curl_slist* extended = curl_.slist_append(list_, line.c_str());
    if (extended == nullptr) return false;
    list_ = extended;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlLibrary& curl_;
  curl_slist* list_ = nullptr;
};

// One exchange on a multi handle, so that the body can be read after the
// headers have arrived while libcurl keeps the exchange's time limit.
class CurlTransfer : public HttpBody {
 public:
  explicit CurlTransfer(const CurlLibrary& curl) : curl_(curl), headerList_(curl) {}

  ~CurlTransfer() override {
    // An easy handle must leave its multi handle before either is cleaned up. Members are
    // destroyed after this body, so the header list and request body outlive the handle that
    // points to them.
    if (multi_ != nullptr && easy_ != nullptr) curl_.multi_remove_handle(multi_, easy_);
    if (easy_ != nullptr) curl_.easy_cleanup(easy_);
    if (multi_ != nullptr) curl_.multi_cleanup(multi_);
  }
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  bool setUp(const HttpRequest& request, std::chrono::milliseconds timeLimit,
             const platform::Environment& environment, std::string& error) {
    easy_ = curl_.easy_init();
    multi_ = curl_.multi_init();
    if (easy_ == nullptr || multi_ == nullptr) {
      error = "cannot create a libcurl handle";
      return false;
    }
    errorBuffer_[0] = '\0';
    // What was asked for over TLS is never fetched in the clear, whatever a redirect says.
    secure_ = hasScheme(request.url, "https");
    bool ok = set(CURLOPT_ERRORBUFFER, errorBuffer_) && set(CURLOPT_URL, request.url.c_str()) &&
              set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
              set(CURLOPT_REDIR_PROTOCOLS_STR, secure_ ? "https" : "http,https") &&
              set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, 10L) &&
              set(CURLOPT_POSTREDIR, redirectedWritesStayWrites) &&
              set(CURLOPT_BUFFERSIZE, receiveBufferSize) &&
              set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count())) &&
              set(CURLOPT_USERAGENT, userAgent.c_str()) && set(CURLOPT_PATH_AS_IS, 1L) &&
              set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
              set(CURLOPT_WRITEFUNCTION, &CurlTransfer::onWrite) && set(CURLOPT_WRITEDATA, this) &&
              set(CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader) && set(CURLOPT_HEADERDATA, this) &&
              setMethod(request) && setCertificates(environment) && setNoProxy(environment) &&
              setHeaders(request) &&
              (!request.connectTimeLimit ||
               set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeLimit->count())));
    if (!ok) {
      error = "cannot set up the request";
      return false;
    }
    if (curl_.multi_add_handle(multi_, easy_) != CURLM_OK) {
      error = "cannot start the request";
      return false;
    }
    return true;
  }

  // Drives the exchange until the final answer's headers are in; false with
  // `error` when no answer came.
  bool waitForHeaders(std::string& error) {
    // An answer without a body may end without onWrite being called, so the end of the exchange
    // also ends the wait. If body bytes came before a failure, this still succeeds and a later
    // read reports the error.
    while (!bodyStarted_ && !done_) {
      if (!pump(error)) return false;
    }
    if (!bodyStarted_ && result_ != CURLE_OK) {
      error = failureText();
      return false;
    }
    return true;
  }

  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  std::vector<HttpHeader> takeHeaders() { return std::move(headers_); }

  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    // With nothing kept from before, libcurl writes into the caller's buffer
    // itself (onWrite), and only what does not fit is kept: one copy less.
    if (position_ == buffer_.size() && size > 0) {
      direct_ = buffer;
      directSize_ = size;
      directFilled_ = 0;
      bool pumped = true;
      while (directFilled_ == 0 && position_ == buffer_.size() && !done_ && pumped) pumped = pump(error);
      direct_ = nullptr;
      if (directFilled_ > 0) return directFilled_;
      if (!pumped) return 0;
    }
    while (position_ == buffer_.size() && !done_) {
      if (!pump(error)) return 0;
    }
    if (position_ < buffer_.size()) {
      std::size_t count = std::min(size, buffer_.size() - position_);
      std::memcpy(buffer, buffer_.data() + position_, count);
      position_ += count;
      if (position_ == buffer_.size()) {
        buffer_.clear();
        position_ = 0;
      }
      return count;
    }
    if (result_ != CURLE_OK) error = failureText();
    return 0;
  }

  // Hands over what has been received, without copying when nothing was read yet.
  std::string readRest(std::string& text) override {
    // One round of the exchange may bring the whole body: the pieces are cut
    // as it is received (onWrite).
    buffer_.erase(0, position_);
    position_ = 0;
    gathering_ = true;
    std::string error;
    while (!done_ && pump(error)) {
    }
    gathering_ = false;
    std::vector<std::string> pieces = std::move(pieces_);
    if (error.empty() && result_ != CURLE_OK) error = failureText();
    if (pieces.empty() && text.empty() && position_ == 0) {
      text = std::move(buffer_);
    } else {
      std::size_t total = text.size() + buffer_.size() - position_;
      for (const std::string& piece : pieces) total += piece.size();
      text.reserve(total);
      for (std::string& piece : pieces) {
        text += piece;
        std::string().swap(piece);
      }
      text.append(buffer_, position_);
    }
    buffer_.clear();
    position_ = 0;
    return error;
  }

 private:
  template <class Value>
  bool set(CURLoption option, Value value) {
    // easy_setopt is variadic and converts nothing, so each value must already have the type
    // libcurl reads for that option: hence 1L and curl_off_t, not plain ints.
    return curl_.easy_setopt(easy_, option, value) == CURLE_OK;
  }

  bool setMethod(const HttpRequest& request) {
    if (request.body) {
      // libcurl does not copy POSTFIELDS, so the bytes live in body_ as long as the handle. The
      // explicit size lets them contain zero bytes. Setting them makes the request a POST, so
      // another method, such as PUT, has its name put over it.
      body_ = *request.body;
      if (!set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size())) ||
          !set(CURLOPT_POSTFIELDS, body_.data())) {
        return false;
      }
      return request.method == "POST" || set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.method == "GET") return set(CURLOPT_HTTPGET, 1L);
    // Naming HEAD through CUSTOMREQUEST would leave libcurl waiting for a body that never comes;
    // NOBODY tells it to expect none.
    if (request.method == "HEAD") return set(CURLOPT_NOBODY, 1L);
    if (request.method == "POST")
      return set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0}) && set(CURLOPT_POSTFIELDS, "");
    return set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  // libcurl itself ignores these variables; the curl tool reads them.
  bool setCertificates(const platform::Environment& environment) {
    certificates_ = chooseCertificateLocations(environment);
    if (!certificates_.file.empty()) return set(CURLOPT_CAINFO, certificates_.file.c_str());
    if (!certificates_.folder.empty()) return set(CURLOPT_CAPATH, certificates_.folder.c_str());
    return true;
  }

  // Loopback addresses never go through a proxy, as most HTTP clients have it,
  // so that a proxy set for the outside world does not take the local server's
  // requests. The setting replaces no_proxy, so the user's own exceptions come first.
  bool setNoProxy(const platform::Environment& environment) {
    std::string own = environment.value("no_proxy");
    if (own.empty()) own = environment.value("NO_PROXY");
    noProxy_ = own == "*" ? own : (own.empty() ? "" : own + ",") + std::string(loopbackHosts);
    return set(CURLOPT_NOPROXY, noProxy_.c_str());
  }

  bool setHeaders(const HttpRequest& request) {
    for (const HttpHeader& header : request.headers) {
      // "Name;" is libcurl's form of a header with an empty value.
      std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
      if (!headerList_.append(line)) return false;
    }
    if (request.basicAuth) {
      std::string pair = request.basicAuth->user + ":" + request.basicAuth->password;
      if (!headerList_.append("Authorization: Basic " + base64(pair))) return false;
    }
    // No "Expect: 100-continue" round trip before large bodies.
    if (!headerList_.append("Expect:")) return false;
    // Passed last because the list has no head until the first append, and libcurl keeps the
    // pointer without copying the list.
    return set(CURLOPT_HTTPHEADER, headerList_.get());
  }

  // Runs one round of the exchange: the callbacks fire inside multi_perform, then a finished
  // transfer's result is collected. The multi handle holds a single transfer, so a DONE message
  // can only be about that one.
  bool pump(std::string& error) {
    int running = 0;
    // received_ only grows, so comparing it after the round shows whether body bytes came; if so,
    // the caller gets them without waiting up to a second in multi_poll.
    std::size_t receivedBefore = received_;
    CURLMcode code = curl_.multi_perform(multi_, &running);
    if (code != CURLM_OK) {
      error = curl_.multi_strerror(code);
      // Marking the exchange finished ends the callers' loops, and the error code makes later
      // reads fail instead of looking like a normal end.
      done_ = true;
      result_ = CURLE_RECV_ERROR;
      return false;
    }
    int pending = 0;
    while (CURLMsg* message = curl_.multi_info_read(multi_, &pending)) {
      if (message->msg == CURLMSG_DONE) {
        done_ = true;
        result_ = message->data.result;
      }
    }
    // Waits for the socket only when this round brought no body bytes.
    if (!done_ && received_ == receivedBefore) curl_.multi_poll(multi_, nullptr, 0, 1000, nullptr);
    return true;
  }

  std::string failureText() const {
    if (secure_ && status_ >= 300 && status_ < 400 && !location_.empty() && !hasScheme(location_, "https")) {
      return fmt::format(
          "refused to follow the redirect to {}: an HTTPS request is never sent over another protocol",
          withoutUserInfo(location_));
    }
    std::string text = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_.easy_strerror(result_);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (!transfer->bodyStarted_) {
      transfer->bodyStarted_ = true;
      transfer->buffer_.reserve(announcedLength(transfer->headers_));
    }
    std::size_t length = size * count;
    transfer->received_ += length;
    if (transfer->direct_ != nullptr && transfer->directFilled_ < transfer->directSize_) {
      std::size_t taken = std::min(length, transfer->directSize_ - transfer->directFilled_);
      std::memcpy(transfer->direct_ + transfer->directFilled_, data, taken);
      transfer->directFilled_ += taken;
      data += taken;
      length -= taken;
    }
    transfer->buffer_.append(data, length);
    if (transfer->gathering_ && transfer->buffer_.size() >= pieceSize)
      transfer->pieces_.push_back(std::exchange(transfer->buffer_, std::string()));
    return size * count;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // Each status line (a redirect, an interim answer) starts a new header block.
      transfer->headers_.clear();
      transfer->reason_.clear();
      transfer->location_.clear();
      std::size_t codeStart = line.find(' ');
      if (codeStart != std::string_view::npos) {
        std::string_view rest = line.substr(codeStart + 1);
        std::size_t codeEnd = rest.find(' ');
        std::string code(rest.substr(0, codeEnd));
        transfer->status_ = std::atoi(code.c_str());
        if (codeEnd != std::string_view::npos) transfer->reason_ = std::string(rest.substr(codeEnd + 1));
        while (!transfer->reason_.empty() && transfer->reason_.back() == ' ') transfer->reason_.pop_back();
      }
    } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      std::string_view name = line.substr(0, colon);
      if (equalsIgnoringCase(name, "location")) transfer->location_ = std::string(value);
      transfer->headers_.push_back({std::string(name), std::string(value)});
    }
    return size * count;
  }

  const CurlLibrary& curl_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  HeaderList headerList_;
  std::string body_;
  CertificateLocations certificates_;
  std::string noProxy_;
  char errorBuffer_[CURL_ERROR_SIZE]{};
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t received_ = 0;
  // The caller's buffer while read() pumps with nothing kept: onWrite fills it first.
  char* direct_ = nullptr;
  std::size_t directSize_ = 0;
  std::size_t directFilled_ = 0;
  bool bodyStarted_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  int status_ = 0;
  std::string reason_;
  std::vector<HttpHeader> headers_;
  bool secure_ = false;
  // While readRest gathers the body: the parts received before buffer_.
  bool gathering_ = false;
  std::vector<std::string> pieces_;
  std::string location_;  // of the latest answer, when it names one
};

std::string describeFailure(const HttpRequest& request, const std::string& reason) {
  return request.method + " " + withoutUserInfo(request.url) + ": " + reason;
}

}  // namespace

HttpResult CurlHttpClient::send(const HttpRequest& request, std::chrono::milliseconds timeLimit) {
  std::string error;
  const CurlLibrary* curl = CurlLibrary::get(error);
  if (curl == nullptr) return HttpResult{std::nullopt, "cannot load libcurl: " + error};
  auto transfer = std::make_unique<CurlTransfer>(*curl);
  if (!transfer->setUp(request, timeLimit, environment_, error) || !transfer->waitForHeaders(error)) {
    return HttpResult{std::nullopt, describeFailure(request, error)};
  }
  HttpResponse response;
  response.status = transfer->status();
  response.reason = transfer->reason();
  response.headers = transfer->takeHeaders();
  // Moved last, since status, reason and headers are read from the transfer first. From here the
  // response owns the libcurl handles, and destroying its body releases them even if it was not
  // read to the end.
  response.body = std::move(transfer);
  return HttpResult{std::move(response), {}};
}

}  // namespace kovane::http

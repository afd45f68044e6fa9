#pragma once

namespace kovane::util {

// Sends HTTP requests. Its interface grows with the commands that need it.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
};

}  // namespace kovane::util

#pragma once

#include <string>
#include <string_view>

namespace kovane::remote {

// A multipart/form-data body built whole in memory, so that the request that
// carries it knows its exact length. Written by hand: libcurl's mime API streams
// its parts and gives no body to hold, and the form has a single file part.
class MultipartForm {
 public:
  // A form with a random boundary.
  MultipartForm();
  explicit MultipartForm(std::string boundary);

  // Adds one file part with the content type application/octet-stream.
  void addFile(std::string_view fieldName, std::string_view fileName, std::string_view contents);
  // Writes the final boundary; the body is complete after this.
  void close();

  const std::string& boundary() const { return boundary_; }
  const std::string& body() const { return body_; }
  // "multipart/form-data; boundary=" and the boundary.
  std::string contentType() const;

 private:
  std::string boundary_;
  std::string body_;
};

// Sixty hexadecimal digits from the system's random source.
std::string randomBoundary();

}  // namespace kovane::remote

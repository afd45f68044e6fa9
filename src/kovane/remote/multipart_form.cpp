#include "kovane/remote/multipart_form.hpp"

#include <random>

namespace kovane::remote {
namespace {

// A quoted header parameter: backslash and double quote are escaped, and line
// ends are percent-encoded so that a file name can never start a header of its own.
std::string quoted(std::string_view value) {
  std::string result = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') {
      result += '\\';
      result += c;
    } else if (c == '\r') {
      result += "%0D";
    } else if (c == '\n') {
      result += "%0A";
    } else {
      result += c;
    }
  }
  result += '"';
  return result;
}

}  // namespace

MultipartForm::MultipartForm() : MultipartForm(randomBoundary()) {}

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::addFile(std::string_view fieldName, std::string_view fileName,
                            std::string_view contents) {
  if (!body_.empty()) body_ += "\r\n";
  body_ += "--" + boundary_ + "\r\n";
  body_ +=
      "Content-Disposition: form-data; name=" + quoted(fieldName) + "; filename=" + quoted(fileName) + "\r\n";
  body_ += "Content-Type: application/octet-stream\r\n\r\n";
  body_.append(contents);
}

void MultipartForm::close() {
  if (!body_.empty()) body_ += "\r\n";
  body_ += "--" + boundary_ + "--\r\n";
}

std::string MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string randomBoundary() {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device source;
  std::uniform_int_distribution<int> pick(0, 15);
  std::string boundary(60, '0');
  for (char& c : boundary) c = digits[pick(source)];
  return boundary;
}

}  // namespace kovane::remote

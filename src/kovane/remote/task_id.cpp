/*
 * Builds the request path for a task's status from its id and judges ids. The three functions are
 * independent, so taskStatusPath encodes even an unusable id without complaint.
 */
#include "kovane/remote/task_id.hpp"

#include "kovane/util/quoted_text.hpp"

namespace kovane::remote {
namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string taskStatusPath(std::string_view taskId) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string path = "/task/";
  for (char c : taskId) {
    if (isUnreserved(c)) {
      path += c;
    } else {
      // A plain char may be signed; 0xC3 must give the digits C and 3, not a negative index.
      auto byte = static_cast<unsigned char>(c);
      path += '%';
      path += hex[byte >> 4];
      path += hex[byte & 0x0F];
    }
  }
  return path;
}

bool isUsableTaskId(std::string_view taskId) { return !taskId.empty() && taskId != "." && taskId != ".."; }

bool hasControlCharacters(std::string_view taskId) {
  // Tabs get their own search, so the answer for them does not hang on how escapeControlsInLine
  // treats them.
  return taskId.find('\t') != std::string_view::npos || util::escapeControlsInLine(taskId) != taskId;
}

}  // namespace kovane::remote

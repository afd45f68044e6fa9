#pragma once

#include <string>
#include <string_view>

namespace kovane::testing {

// Standard error without the spinner's frames ("\r", the label, dots and a
// blank) and their erasures ("\r" and blanks), whose number depends on how long
// a request took; its final text ("\r", the label and "...") stays.
inline std::string withoutSpinnerFrames(const std::string& err) {
  std::string kept;
  std::size_t at = 0;
  while (at < err.size()) {
    if (err[at] == '\r') {
      std::size_t end = err.find_first_of("\r\n", at + 1);
      if (end != std::string::npos && err[end] == '\r') {
        std::string_view drawn(err.data() + at + 1, end - at - 1);
        if (drawn.find_first_not_of(' ') == std::string_view::npos || drawn.ends_with(". ")) {
          at = end;
          continue;
        }
      }
    }
    kept += err[at++];
  }
  return kept;
}

}  // namespace kovane::testing

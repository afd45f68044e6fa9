// Manual pages are written as roff by hand: the man macros needed here are a
// handful, and no library in Debian writes them from C++.
#include "kovane/packaging/roff.hpp"

namespace kovane::packaging {

std::string roffText(std::string_view text) {
  std::string result;
  for (char c : text) {
    // A bare backslash would start a roff escape; "\e" prints one instead.
    if (c == '\\') {
      result += "\\e";
    } else {
      result += c;
    }
  }
  return result;
}

std::string roffLiteral(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\\') {
      result += "\\e";
    } else if (c == '-') {
      // A plain "-" may be set as a hyphen, so "--auth" becomes "\-\-auth".
      result += "\\-";
    } else {
      result += c;
    }
  }
  return result;
}

// The font escapes are added after the text is escaped. Passing the result through roffLiteral
// again would turn their backslashes into "\e".
std::string roffBold(std::string_view text) { return "\\fB" + roffLiteral(text) + "\\fR"; }

std::string roffItalic(std::string_view text) { return "\\fI" + roffLiteral(text) + "\\fR"; }

std::string roffFromMarkdown(std::string_view text) {
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    // An opening mark without a closing one leaves npos here, and the mark then goes out as prose.
    // For "`-a`" at 0, codeEnd is 3, the two characters from 1 are bold, and the walk goes on at
    // 4.
    std::size_t codeEnd = text[at] == '`' ? text.find('`', at + 1) : std::string_view::npos;
    std::size_t strongEnd =
        text.substr(at).starts_with("**") ? text.find("**", at + 2) : std::string_view::npos;
    if (codeEnd != std::string_view::npos) {
      result += roffBold(text.substr(at + 1, codeEnd - at - 1));
      at = codeEnd + 1;
    } else if (strongEnd != std::string_view::npos) {
      // Strong text is prose, so its hyphens stay, and code marks inside it are not interpreted.
      result += "\\fB" + roffText(text.substr(at + 2, strongEnd - at - 2)) + "\\fR";
      at = strongEnd + 2;
    } else {
      result += roffText(text.substr(at, 1));
      ++at;
    }
  }
  return result;
}

std::string roffLine(std::string_view text) {
  // "\&" prints nothing and takes no width, but the line no longer begins with a control
  // character.
  std::string line = text.starts_with('.') || text.starts_with('\'') ? "\\&" : "";
  return line + std::string(text);
}

}  // namespace kovane::packaging

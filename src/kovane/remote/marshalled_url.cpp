#include "kovane/remote/marshalled_url.hpp"

#include <algorithm>

namespace kovane::remote {
namespace {

enum class Part { Path, Host, UserInfo, QueryComponent, Fragment };

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool shouldEscape(char c, Part part) {
  if (isAlnum(c)) return false;
  if (part == Part::Host) {
    switch (c) {
      case '!':
      case '$':
      case '&':
      case '\'':
      case '(':
      case ')':
      case '*':
      case '+':
      case ',':
      case ';':
      case '=':
      case ':':
      case '[':
      case ']':
      case '<':
      case '>':
      case '"':
        return false;
      default:
        break;
    }
  }
  switch (c) {
    case '-':
    case '_':
    case '.':
    case '~':
      return false;
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '?':
    case '@':
      switch (part) {
        case Part::Path:
          return c == '?';
        case Part::UserInfo:
          return c == '@' || c == '/' || c == '?' || c == ':';
        case Part::QueryComponent:
          return true;
        case Part::Fragment:
          return false;
        case Part::Host:
          break;
      }
      break;
    default:
      break;
  }
  if (part == Part::Fragment) {
    switch (c) {
      case '!':
      case '(':
      case ')':
      case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

std::string escape(std::string_view text, Part part) {
  static constexpr char upperHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (shouldEscape(c, part)) {
      unsigned char byte = static_cast<unsigned char>(c);
      out += '%';
      out += upperHex[byte >> 4];
      out += upperHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Decodes %XX escapes (and "+" in query components); false with `error` set on a malformed one.
bool unescape(std::string_view text, Part part, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
        error = "invalid URL escape \"" + std::string(text.substr(i, 3)) + "\"";
        return false;
      }
      int value = hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]);
      // A host may escape only bytes of UTF-8 sequences and the percent sign itself.
      if (part == Part::Host && value < 0x80 && text.substr(i, 3) != "%25") {
        error = "invalid URL escape \"" + std::string(text.substr(i, 3)) + "\"";
        return false;
      }
      out += static_cast<char>(value);
      i += 2;
      continue;
    }
    if (part == Part::Host && static_cast<unsigned char>(c) < 0x80 && shouldEscape(c, part)) {
      error = "invalid character \"" + std::string(1, c) + "\" in host name";
      return false;
    }
    out += part == Part::QueryComponent && c == '+' ? ' ' : c;
  }
  return true;
}

bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port.front() != ':') return false;
  return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validUserInfo(std::string_view text) {
  static constexpr std::string_view allowed = "-._:~!$&'()*+,;=%@";
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return isAlnum(c) || allowed.find(c) != std::string_view::npos; });
}

// Whether `text` is a valid escaped form of a path: sub-delimiters and escapes are left alone.
bool validEncodedPath(std::string_view text) {
  static constexpr std::string_view kept = "!$&'()*+,;=:@[]%";
  return std::all_of(text.begin(), text.end(), [](char c) {
    return kept.find(c) != std::string_view::npos || !shouldEscape(c, Part::Path);
  });
}

std::string resolvePath(std::string_view base, std::string_view reference) {
  std::string full;
  if (reference.empty()) {
    full = base;
  } else if (reference.front() != '/') {
    std::size_t slash = base.rfind('/');
    full =
        std::string(base.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + std::string(reference);
  } else {
    full = reference;
  }
  if (full.empty()) return {};
  std::string out = "/";
  bool first = true;
  std::string_view remaining = full;
  std::string_view element;
  bool found = true;
  while (found) {
    std::size_t slash = remaining.find('/');
    found = slash != std::string_view::npos;
    element = remaining.substr(0, found ? slash : remaining.size());
    remaining = found ? remaining.substr(slash + 1) : std::string_view{};
    if (element == ".") {
      first = false;
      continue;
    }
    if (element == "..") {
      std::string rest = out.substr(1);
      std::size_t index = rest.rfind('/');
      out = "/";
      if (index == std::string::npos) {
        first = true;
      } else {
        out += rest.substr(0, index);
      }
    } else {
      if (!first) out += '/';
      out += element;
      first = false;
    }
  }
  if (element == "." || element == "..") out += '/';
  if (out.size() > 1 && out[1] == '/') out.erase(0, 1);
  return out;
}

bool containsControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

struct UrlParser {
  static bool setPath(MarshalledUrl& url, std::string_view raw, std::string& error) {
    std::string decoded;
    if (!unescape(raw, Part::Path, decoded, error)) return false;
    url.path_ = decoded;
    url.rawPath_ = escape(decoded, Part::Path) == raw ? std::string{} : std::string(raw);
    return true;
  }

  static bool parseAuthority(MarshalledUrl& url, std::string_view authority, std::string& error) {
    std::size_t at = authority.rfind('@');
    std::string_view hostText = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (!parseHost(url, hostText, error)) return false;
    if (at == std::string_view::npos) return true;
    std::string_view info = authority.substr(0, at);
    if (!validUserInfo(info)) {
      error = "invalid userinfo";
      return false;
    }
    url.hasUser_ = true;
    std::size_t colon = info.find(':');
    if (!unescape(info.substr(0, colon), Part::UserInfo, url.user_, error)) return false;
    if (colon != std::string_view::npos) {
      url.hasPassword_ = true;
      if (!unescape(info.substr(colon + 1), Part::UserInfo, url.password_, error)) return false;
    }
    return true;
  }

  static bool parseHost(MarshalledUrl& url, std::string_view host, std::string& error) {
    if (host.starts_with('[')) {
      std::size_t close = host.rfind(']');
      if (close == std::string_view::npos) {
        error = "missing ']' in host";
        return false;
      }
      std::string_view port = host.substr(close + 1);
      if (!validOptionalPort(port)) {
        error = "invalid port \"" + std::string(port) + "\" after host";
        return false;
      }
    } else if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
      std::string_view port = host.substr(colon);
      if (!validOptionalPort(port)) {
        error = "invalid port \"" + std::string(port) + "\" after host";
        return false;
      }
    }
    return unescape(host, Part::Host, url.host_, error);
  }

  static std::optional<MarshalledUrl> parse(std::string_view raw, bool viaRequest, std::string& error) {
    if (containsControl(raw)) {
      error = "invalid control character in URL";
      return std::nullopt;
    }
    if (raw.empty() && viaRequest) {
      error = "empty url";
      return std::nullopt;
    }
    MarshalledUrl url;
    if (raw == "*") {
      url.path_ = "*";
      return url;
    }
    std::string_view rest = raw;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
        if (i == 0) break;
        continue;
      }
      if (c == ':') {
        if (i == 0) {
          error = "missing protocol scheme";
          return std::nullopt;
        }
        url.scheme_ = std::string(raw.substr(0, i));
        std::transform(url.scheme_.begin(), url.scheme_.end(), url.scheme_.begin(), [](char ch) {
          return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        });
        rest = raw.substr(i + 1);
      }
      break;
    }
    if (rest.ends_with('?') && std::count(rest.begin(), rest.end(), '?') == 1) {
      url.forceQuery_ = true;
      rest.remove_suffix(1);
    } else if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
      url.rawQuery_ = std::string(rest.substr(question + 1));
      rest = rest.substr(0, question);
    }
    if (!rest.starts_with('/')) {
      if (!url.scheme_.empty()) {
        url.opaque_ = std::string(rest);
        return url;
      }
      if (viaRequest) {
        error = "invalid URI for request";
        return std::nullopt;
      }
      std::string_view segment = rest.substr(0, rest.find('/'));
      if (segment.find(':') != std::string_view::npos) {
        error = "first path segment in URL cannot contain colon";
        return std::nullopt;
      }
    }
    if ((!url.scheme_.empty() || (!viaRequest && !rest.starts_with("///"))) && rest.starts_with("//")) {
      std::string_view authority = rest.substr(2);
      std::size_t slash = authority.find('/');
      rest = slash == std::string_view::npos ? std::string_view{} : authority.substr(slash);
      authority = authority.substr(0, slash);
      url.hasAuthority_ = true;
      if (!parseAuthority(url, authority, error)) return std::nullopt;
    }
    if (!setPath(url, rest, error)) return std::nullopt;
    return url;
  }

  static std::optional<MarshalledUrl> parseReference(std::string_view raw, std::string& error) {
    std::size_t hash = raw.find('#');
    auto url = parse(raw.substr(0, hash), false, error);
    if (!url || hash == std::string_view::npos) return url;
    if (!unescape(raw.substr(hash + 1), Part::Fragment, url->fragment_, error)) return std::nullopt;
    return url;
  }
};

bool MarshalledUrl::fromText(std::string_view text, std::string& error) {
  auto parsed = UrlParser::parseReference(text, error);
  if (!parsed) return false;
  *this = std::move(*parsed);
  return true;
}

std::string MarshalledUrl::hostname() const {
  std::string_view host = host_;
  std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && validOptionalPort(host.substr(colon))) host = host.substr(0, colon);
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  return std::string(host);
}

std::string MarshalledUrl::port() const {
  std::size_t colon = host_.rfind(':');
  if (colon == std::string::npos || !validOptionalPort(std::string_view(host_).substr(colon))) return {};
  return host_.substr(colon + 1);
}

std::string MarshalledUrl::escapedPath() const {
  if (!rawPath_.empty() && validEncodedPath(rawPath_)) {
    std::string decoded, error;
    if (unescape(rawPath_, Part::Path, decoded, error) && decoded == path_) return rawPath_;
  }
  if (path_ == "*") return "*";
  return escape(path_, Part::Path);
}

std::string MarshalledUrl::requestUri() const {
  std::string result = opaque_;
  if (result.empty()) {
    result = escapedPath();
    if (result.empty()) result = "/";
  } else if (result.starts_with("//")) {
    result = scheme_ + ":" + result;
  }
  if (forceQuery_ || !rawQuery_.empty()) result += "?" + rawQuery_;
  return result;
}

std::string MarshalledUrl::text() const {
  std::string out;
  if (!scheme_.empty()) out += scheme_ + ":";
  if (!opaque_.empty()) {
    out += opaque_;
  } else {
    std::string path = escapedPath();
    if (hasAuthority_ || !host_.empty() || hasUser_) {
      if (!host_.empty() || !path_.empty() || hasUser_ || hasAuthority_) out += "//";
      out += escape(host_, Part::Host);
    } else if (!scheme_.empty() && path.starts_with("//")) {
      // An empty authority: without it the path's first segment would read back as the host.
      out += "//";
    }
    if (!path.empty() && path.front() != '/' && !host_.empty()) out += '/';
    if (out.empty()) {
      std::string_view segment = std::string_view(path).substr(0, path.find('/'));
      if (segment.find(':') != std::string_view::npos) out += "./";
    }
    out += path;
  }
  if (forceQuery_ || !rawQuery_.empty()) out += "?" + rawQuery_;
  if (!fragment_.empty()) out += "#" + escape(fragment_, Part::Fragment);
  return out;
}

std::map<std::string, std::vector<std::string>> MarshalledUrl::queryValues() const {
  std::map<std::string, std::vector<std::string>> values;
  std::string_view rest = rawQuery_;
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    std::size_t equals = pair.find('=');
    std::string key, value, error;
    if (!unescape(pair.substr(0, equals), Part::QueryComponent, key, error)) continue;
    if (equals != std::string_view::npos &&
        !unescape(pair.substr(equals + 1), Part::QueryComponent, value, error)) {
      continue;
    }
    values[key].push_back(value);
  }
  return values;
}

MarshalledUrl MarshalledUrl::resolveReference(const MarshalledUrl& reference) const {
  MarshalledUrl url = reference;
  std::string error;
  if (reference.scheme_.empty()) url.scheme_ = scheme_;
  if (!reference.scheme_.empty() || !reference.host_.empty() || reference.hasUser_) {
    UrlParser::setPath(url, resolvePath(reference.escapedPath(), ""), error);
    return url;
  }
  if (!reference.opaque_.empty()) {
    url.hasUser_ = url.hasPassword_ = url.hasAuthority_ = false;
    url.user_.clear(), url.password_.clear(), url.host_.clear(), url.path_.clear(), url.rawPath_.clear();
    return url;
  }
  if (reference.path_.empty() && !reference.forceQuery_ && reference.rawQuery_.empty()) {
    url.rawQuery_ = rawQuery_;
    if (reference.fragment_.empty()) url.fragment_ = fragment_;
  }
  if (reference.path_.empty() && !opaque_.empty()) {
    url.opaque_ = opaque_;
    url.hasUser_ = url.hasPassword_ = url.hasAuthority_ = false;
    url.user_.clear(), url.password_.clear(), url.host_.clear(), url.path_.clear(), url.rawPath_.clear();
    return url;
  }
  url.host_ = host_;
  url.hasAuthority_ = hasAuthority_;
  url.hasUser_ = hasUser_;
  url.user_ = user_;
  url.hasPassword_ = hasPassword_;
  url.password_ = password_;
  UrlParser::setPath(url, resolvePath(escapedPath(), reference.escapedPath()), error);
  return url;
}

std::optional<MarshalledUrl> ParseMarshalledUrl(std::string_view text, std::string& error) {
  return UrlParser::parse(text, true, error);
}

std::optional<MarshalledUrl> parseUrlReference(std::string_view text, std::string& error) {
  return UrlParser::parseReference(text, error);
}

}  // namespace kovane::remote

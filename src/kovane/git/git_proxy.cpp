// libgit2 exports no function that tells the proxy it will use: the choice it
// makes inside a transfer (from git's configuration, then the environment) is
// followed here step by step, so that the doctor can report it. The URL is
// taken apart as libgit2 takes it for the configuration's keys, which is not
// as a general URL parser would (user information kept, the default port left
// out, the path not decoded).
#include "kovane/git/git_proxy.hpp"

#include <vector>

#include "kovane/http/http_client.hpp"
#include "kovane/http/loopback.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::git {
namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A URL's parts as libgit2 keeps them.
struct UrlParts {
  std::string scheme;  // lower-cased
  std::string user;
  std::optional<std::string> password;
  std::string host;  // without the brackets of an IPv6 address
  std::string port;  // as written; the scheme's default when none is
  std::string path;  // "/" when none is written
  std::string query;
};

std::string defaultPort(const std::string& scheme) { return scheme == "https" ? "443" : "80"; }

std::optional<UrlParts> partsOf(std::string_view url) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = lowered(url.substr(0, schemeEnd));
  std::size_t start = schemeEnd + 3;
  std::size_t authorityEnd = url.find_first_of("/?#", start);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  std::string_view authority = url.substr(start, authorityEnd - start);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view info = authority.substr(0, at);
    std::size_t colon = info.find(':');
    parts.user = percentDecoded(info.substr(0, colon));
    if (colon != std::string_view::npos) parts.password = percentDecoded(info.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }
  std::size_t portColon = std::string_view::npos;
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') portColon = close + 1;
  } else {
    portColon = authority.find(':');
    parts.host = authority.substr(0, portColon);
  }
  parts.port =
      portColon == std::string_view::npos ? std::string() : std::string(authority.substr(portColon + 1));
  if (parts.port.empty()) parts.port = defaultPort(parts.scheme);
  std::string_view rest = url.substr(authorityEnd);
  rest = rest.substr(0, rest.find('#'));
  std::size_t question = rest.find('?');
  parts.path = rest.substr(0, question);
  if (parts.path.empty()) parts.path = "/";
  if (question != std::string_view::npos) parts.query = percentDecoded(rest.substr(question + 1));
  return parts;
}

// The URL as libgit2 writes it into the key http.<url>.proxy.
std::string keyText(const UrlParts& parts) {
  std::string out = parts.scheme + "://";
  // An empty user name is no user name, and then the password is left out too.
  if (!parts.user.empty()) {
    out += parts.user;
    if (parts.password && !parts.password->empty()) out += ":" + *parts.password;
    out += "@";
  }
  out += parts.host;
  if (parts.port != defaultPort(parts.scheme)) out += ":" + parts.port;
  out += parts.path;
  if (!parts.query.empty()) out += "?" + parts.query;
  return out;
}

// The next shorter path looked up: "/a/b" gives "/a/", "/a/" gives "/a".
void trimPath(std::string& path) {
  if (path.ends_with('/')) {
    path.pop_back();
    return;
  }
  std::size_t slash = path.rfind('/');
  path.erase(slash == std::string::npos ? 0 : slash + 1);
}

// One entry of no_proxy, as libgit2 matches it: "*" every host; "*.domain" and
// ".domain" the domain and the hosts below it; anything else the host exactly,
// letter case included; ":port" on any of them also the port.
bool matchesPattern(const UrlParts& url, std::string_view pattern) {
  if (pattern.empty()) return false;
  if (pattern == "*") return true;
  std::size_t wildcard = pattern.starts_with("*.") ? 2 : pattern.starts_with('.') ? 1 : 0;
  std::string_view domain = pattern.substr(wildcard);
  if (std::size_t colon = domain.find(':'); colon != std::string_view::npos) {
    std::string_view port = domain.substr(colon + 1);
    domain = domain.substr(0, colon);
    if (!port.empty() && url.port != port) return false;
  }
  if (wildcard == 0) return url.host == domain;
  if (!std::string_view(url.host).ends_with(domain)) return false;
  return url.host.size() == domain.size() || url.host[url.host.size() - domain.size() - 1] == '.';
}

bool exemptedBy(const UrlParts& url, std::string_view list) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    if (matchesPattern(url, list.substr(0, comma))) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// The first of the two variables that is set, even empty, with its name.
std::optional<std::pair<std::string, std::string>> firstSet(const platform::Environment& environment,
                                                            const char* lower, const char* upper) {
  for (const char* name : {lower, upper})
    if (std::optional<std::string> value = environment.get(name)) return std::pair{std::string(name), *value};
  return std::nullopt;
}

std::optional<GitProxy> fromConfiguration(const UrlParts& url, const GitConfigLookup& lookup) {
  std::vector<std::string> keys{"remote.origin.proxy"};
  UrlParts shorter = url;
  while (true) {
    keys.push_back("http." + keyText(shorter) + ".proxy");
    if (shorter.path.empty()) break;
    trimPath(shorter.path);
  }
  keys.emplace_back("http.proxy");
  for (const std::string& key : keys) {
    std::optional<GitConfigValue> found = lookup(key);
    if (!found || !found->value) continue;
    GitProxy proxy;
    proxy.url = *found->value;
    proxy.setting = key;
    proxy.origin = found->origin;
    proxy.refused = !isProxyUrlAccepted(proxy.url);
    return proxy;
  }
  return std::nullopt;
}

GitProxy fromEnvironment(const UrlParts& url, const platform::Environment& environment) {
  bool https = url.scheme == "https";
  auto set = https ? firstSet(environment, "https_proxy", "HTTPS_PROXY")
                   : firstSet(environment, "http_proxy", "HTTP_PROXY");
  GitProxy proxy;
  if (!set) return proxy;
  proxy.setting = set->first;
  if (set->second.empty()) return proxy;
  auto exemptions = firstSet(environment, "no_proxy", "NO_PROXY");
  if (exemptions && exemptedBy(url, exemptions->second)) {
    proxy.exemptedBy = exemptions->first;
    return proxy;
  }
  proxy.url = set->second;
  proxy.refused = !isProxyUrlAccepted(proxy.url);
  return proxy;
}

}  // namespace

std::string shownConfigKey(std::string_view key) {
  return util::escapeControlsInLine(http::withoutUserInfo(key));
}

std::string GitProxy::shownUrl() const {
  std::string shown = url;
  if (shown.find("://") != std::string::npos) {
    shown = http::withoutUserInfo(shown);
  } else if (std::size_t at = shown.substr(0, shown.find('/')).rfind('@'); at != std::string::npos) {
    // Also where it has no scheme: "user:secret@proxy:3128".
    shown.erase(0, at + 1);
  }
  return util::escapeControlsInLine(shown);
}

std::string GitProxy::shownSource() const {
  if (!fromConfiguration()) return setting;
  return shownConfigKey(setting) + " in " + util::escapeControlsInLine(origin);
}

std::string GitProxy::refusal() const {
  return shownSource() + " is \"" + shownUrl() + "\", which libgit2 does not take for a proxy's URL";
}

bool isProxyUrlAccepted(std::string_view text) {
  std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return false;
  for (char c : text.substr(0, schemeEnd))
    if (!isAlpha(c)) return false;
  std::string scheme = lowered(text.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  std::string_view authority = text.substr(schemeEnd + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port;
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else {
    std::size_t colon = authority.find(':');
    if (colon == 0 || authority.empty()) return false;
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

GitProxy chooseGitProxy(std::string_view url, const GitConfigLookup& lookup,
                        const platform::Environment& environment) {
  std::optional<UrlParts> parts = partsOf(url);
  // Only the smart HTTP transport goes through a proxy.
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return {};
  std::optional<GitProxy> configured = fromConfiguration(*parts, lookup);
  GitProxy proxy = configured ? *configured : fromEnvironment(*parts, environment);
  // The clone's own rule, on the same reading of the host.
  std::optional<std::string> host = http::urlHost(url);
  proxy.loopback = host && http::isLoopbackHost(*host);
  proxy.plainHttp = parts->scheme != "https" && !proxy.url.empty();
  return proxy;
}

}  // namespace kovane::git

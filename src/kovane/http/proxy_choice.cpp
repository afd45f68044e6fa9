#include "kovane/http/proxy_choice.hpp"

#include "kovane/http/loopback.hpp"
#include "kovane/util/text.hpp"

namespace kovane::http {
namespace {

std::string firstSet(const platform::Environment& environment, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::string value = environment.value(name);
    if (!value.empty()) return value;
  }
  return {};
}

std::string schemedProxy(const platform::Environment& environment, std::string_view url) {
  std::string scheme(url.substr(0, url.find("://")));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string proxy = scheme == "https"  ? firstSet(environment, {"https_proxy", "HTTPS_PROXY"})
                      : scheme == "http" ? firstSet(environment, {"http_proxy"})
                                         : std::string{};
  return proxy.empty() ? firstSet(environment, {"all_proxy", "ALL_PROXY"}) : proxy;
}

bool exempt(const platform::Environment& environment, const std::string& host) {
  std::string list = firstSet(environment, {"no_proxy", "NO_PROXY"});
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string piece = list.substr(start, comma == std::string::npos ? comma : comma - start);
    std::string entry(util::trimSpace(piece));
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    for (char& c : entry) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry))) return true;
  }
  return false;
}

}  // namespace

bool proxySetFor(const platform::Environment& environment, std::string_view url) {
  return !schemedProxy(environment, url).empty();
}

std::string proxyFor(const platform::Environment& environment, std::string_view url) {
  auto host = urlHost(url);
  if (!host || isLoopbackHost(*host) || exempt(environment, *host)) return {};
  return schemedProxy(environment, url);
}

}  // namespace kovane::http

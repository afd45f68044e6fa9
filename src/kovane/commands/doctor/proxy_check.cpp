#include "kovane/commands/doctor/proxy_check.hpp"

#include <fmt/format.h>

#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::doctor {
namespace {

const std::string checkName = "proxy for git";

// A proxy's text for messages, its user information left out also where it has
// no scheme ("user:secret@proxy:3128").
std::string shownProxy(const std::string& text) {
  std::string shown = text;
  if (shown.find("://") != std::string::npos) {
    shown = http::withoutUserInfo(shown);
  } else if (std::size_t at = shown.substr(0, shown.find('/')).rfind('@'); at != std::string::npos) {
    shown.erase(0, at + 1);
  }
  return util::escapeControlsInLine(shown);
}

// A key of the configuration for messages: the URL in it (http.<url>.proxy,
// url.<base>.insteadof) without its user information.
std::string shownKey(const std::string& key) {
  return util::escapeControlsInLine(http::withoutUserInfo(key));
}

// Where the proxy was set: "http.proxy in /home/dev/.gitconfig", "https_proxy".
std::string sourceOf(const git::GitProxy& proxy) {
  if (!proxy.fromConfiguration()) return proxy.setting;
  return shownKey(proxy.setting) + " in " + util::escapeControlsInLine(proxy.origin);
}

std::string shellWord(const std::string& text) {
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+:@") ==
      std::string::npos)
    return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command that removes the key, where the file is known and the key can be shown as it is.
std::string unsetCommand(const git::GitProxy& proxy) {
  if (!proxy.origin.starts_with('/') || shownKey(proxy.setting) != proxy.setting) return {};
  return fmt::format(": git config --file {} --unset {}", shellWord(proxy.origin), shellWord(proxy.setting));
}

}  // namespace

http::HttpResult askProxy(http::HttpClient& client, const std::string& url) {
  http::HttpRequest request;
  request.url = url;
  request.connectTimeLimit = requestLimit;
  return client.send(request, requestLimit);
}

CheckResult gitProxyCheck(git::GitClient& git, http::HttpClient& client, const std::string& url) {
  std::string target = util::escapeControlsInLine(http::withoutUserInfo(url));
  git::GitProxy proxy = git.proxyFor(url);
  if (proxy.rewritten && proxy.rewritten->by) {
    const git::UrlRewrite& by = *proxy.rewritten->by;
    target += fmt::format(" (as {}, by {} in {})",
                          util::escapeControlsInLine(http::withoutUserInfo(proxy.rewritten->url)),
                          shownKey(by.key), util::escapeControlsInLine(by.origin));
  }
  if (!proxy.error.empty()) {
    bool noLibrary = proxy.error.starts_with("cannot load libgit2");
    return failed(checkName, fmt::format("{}: {}", target, proxy.error),
                  noLibrary ? "apt-get install libgit2-1.5" : "correct the file the message names");
  }
  if (proxy.loopback) {
    bool set = !proxy.url.empty() || proxy.refused;
    return passed(checkName,
                  fmt::format("{}: direct{}", target, set ? " (loopback is exempt from the proxy)" : ""));
  }
  const std::string source = sourceOf(proxy);
  const std::string shown = shownProxy(proxy.url);
  if (proxy.refused) {
    std::string fix =
        proxy.fromConfiguration()
            ? fmt::format("give {} a proxy's URL (http://host:port), or unset it{}", shownKey(proxy.setting),
                          unsetCommand(proxy))
            : fmt::format("give {} a proxy's URL (http://host:port), or unset it", proxy.setting);
    return failed(
        checkName,
        fmt::format("{}: {} is \"{}\", which libgit2 does not take for a proxy's URL: every clone fails",
                    target, source, shown),
        fix);
  }
  if (proxy.plainHttp) {
    return passed(
        checkName,
        fmt::format("{}: direct (libgit2 sends plain HTTP to the server itself, not through {} of {})",
                    target, shown, source));
  }
  if (!proxy.exemptedBy.empty())
    return passed(checkName, fmt::format("{}: direct ({} names the host)", target, proxy.exemptedBy));
  if (proxy.url.empty()) {
    if (!proxy.setting.empty())
      return passed(checkName, fmt::format("{}: direct ({} is set empty)", target, proxy.setting));
    return passed(checkName, fmt::format("{}: direct", target));
  }
  // As the other checks' proxies: asked at their own address, without credentials.
  std::string address = http::withoutUserInfo(proxy.url);
  http::HttpResult result = askProxy(client, address);
  if (!result.ok()) {
    std::string fix = proxy.fromConfiguration()
                          ? fmt::format("correct or unset {} (no_proxy does not apply to it){}",
                                        shownKey(proxy.setting), unsetCommand(proxy))
                          : fmt::format("correct or unset {}, or add the host to no_proxy", proxy.setting);
    return failed(checkName,
                  fmt::format("{}: through {} ({}), which does not answer: {}", target, shown, source,
                              util::escapeControlsInLine(result.error)),
                  fix);
  }
  return passed(checkName,
                fmt::format("{}: through {} ({}; answers); loopback is exempt", target, shown, source));
}

}  // namespace kovane::commands::doctor

#include "kovane/commands/doctor/proxy_check.hpp"

#include <fmt/format.h>

#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::doctor {
namespace {

const std::string checkName = "proxy for git";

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
  if (!proxy.origin.starts_with('/') || git::shownConfigKey(proxy.setting) != proxy.setting) return {};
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
                          git::shownConfigKey(by.key), util::escapeControlsInLine(by.origin));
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
  const std::string source = proxy.shownSource();
  const std::string shown = proxy.shownUrl();
  if (proxy.refused) {
    std::string fix =
        proxy.fromConfiguration()
            ? fmt::format("give {} a proxy's URL (http://host:port), or unset it{}",
                          git::shownConfigKey(proxy.setting), unsetCommand(proxy))
            : fmt::format("give {} a proxy's URL (http://host:port), or unset it", proxy.setting);
    return failed(checkName, fmt::format("{}: {}: every clone fails", target, proxy.refusal()), fix);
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
                                        git::shownConfigKey(proxy.setting), unsetCommand(proxy))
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

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/git/url_rewrite.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::git {

// One key of git's configuration, as libgit2 finds it.
struct GitConfigValue {
  // nullopt for a key written without "=" ("proxy" alone), which libgit2 passes over.
  std::optional<std::string> value{};
  // Where it was found, for messages: "/home/dev/.gitconfig", or "a file included
  // from /home/dev/.gitconfig".
  std::string origin{};
};

// The key's value in the configuration a clone reads; nullopt when no file sets it.
using GitConfigLookup = std::function<std::optional<GitConfigValue>(const std::string& key)>;

// The proxy a clone of a URL goes through, as libgit2 1.5 chooses it for
// GIT_PROXY_AUTO, with the tool's loopback rule on top.
struct GitProxy {
  // The proxy as it was set, credentials included; empty when none is set (or
  // when the setting that counts is set empty).
  std::string url{};
  // The key or variable that set it ("http.proxy", "https_proxy"); empty when none did.
  std::string setting{};
  // The file of a key of the configuration; empty for a variable.
  std::string origin{};
  // The variable of exemptions that names the host ("no_proxy"), when one does.
  std::string exemptedBy{};
  // The URL's host is loopback: the clone goes direct whatever is set.
  bool loopback = false;
  // libgit2 takes a proxy only as http:// or https:// with a host; any other
  // value, the empty one included, fails every transfer that chooses it.
  bool refused = false;
  // Over plain HTTP, libgit2 1.5 connects to the server itself (sending it the
  // request in the form meant for a proxy): a proxy set is never contacted.
  bool plainHttp = false;
  // The URL the clone reaches instead of the one given, when an insteadOf
  // rewrites it (the choice above is made for the URL it reaches).
  std::optional<RewrittenUrl> rewritten{};
  // Why the configuration could not be read (then nothing else is known).
  std::string error{};

  bool fromConfiguration() const { return !origin.empty(); }
  // Whether the transfer connects to the proxy.
  bool used() const { return !url.empty() && !loopback && !refused && !plainHttp; }
  // For messages, without credentials and control characters: the proxy
  // ("http://127.0.0.1:3128"), and where it was set ("http.proxy in
  // /home/dev/.gitconfig", "https_proxy").
  std::string shownUrl() const;
  std::string shownSource() const;
  // Why a refused proxy fails the transfer: "http.proxy in /home/dev/.gitconfig
  // is "", which libgit2 does not take for a proxy's URL".
  std::string refusal() const;
};

// A key of git's configuration for messages: the URL in it (http.<url>.proxy,
// url.<base>.insteadof) without its user information.
std::string shownConfigKey(std::string_view key);

// The choice for a clone of `url` (the remote is named "origin"): the first of
// remote.origin.proxy, http.<url>.proxy for the URL and each shorter prefix of its
// path down to none, and http.proxy that has a value decides, whatever the
// environment; then https_proxy (or, when it is unset, HTTPS_PROXY) for an
// https URL and http_proxy (HTTP_PROXY) for any other, unless no_proxy (or,
// when it is unset, NO_PROXY) names the host. all_proxy is not read.
GitProxy chooseGitProxy(std::string_view url, const GitConfigLookup& lookup,
                        const platform::Environment& environment);

// Whether libgit2 1.5 accepts `text` as a proxy's URL.
bool isProxyUrlAccepted(std::string_view text);

}  // namespace kovane::git

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/http/http_client.hpp"

namespace kovane::remote {

// A parsed URL: scheme, optional user information, host with optional port,
// path, query and fragment. Its text form leaves the user information out, so
// that it can appear in messages. Parsing follows the generic URI syntax with
// the leniency servers and users expect (a bare "host:" with an empty port, a
// blank inside a path); written by hand because no installed library offers
// both reference parsing (relative paths) and request-URI parsing.
class MarshalledUrl {
 public:
  MarshalledUrl() = default;

  // Reads the value from text as a URL reference (absolute, or a relative
  // reference such as "repo/list"); on failure returns false, sets `error`
  // and leaves the value unchanged.
  bool fromText(std::string_view text, std::string& error);
  // The standard text form without the user information.
  std::string text() const;

  bool isAbsolute() const { return !scheme_.empty(); }
  const std::string& scheme() const { return scheme_; }
  // The host with its port as written ("localhost:4848", "[::1]:80").
  const std::string& host() const { return host_; }
  // The host without its port and without IPv6 brackets.
  std::string hostname() const;
  // The port digits; empty when none was given (also for "host:").
  std::string port() const;
  // The decoded path.
  const std::string& path() const { return path_; }
  // The path as it goes on the wire.
  std::string escapedPath() const;
  const std::string& rawQuery() const { return rawQuery_; }
  const std::string& fragment() const { return fragment_; }
  const std::string& opaque() const { return opaque_; }
  // The escaped path (or "/") with "?" and the query when there is one.
  std::string requestUri() const;
  // The query's values by name, decoded, in order.
  std::map<std::string, std::vector<std::string>> queryValues() const;

  bool hasUser() const { return hasUser_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }

  // The reference resolved against this URL as a base.
  MarshalledUrl resolveReference(const MarshalledUrl& reference) const;

  friend bool operator==(const MarshalledUrl&, const MarshalledUrl&) = default;

 private:
  friend struct UrlParser;

  std::string scheme_;
  std::string opaque_;
  bool hasUser_ = false;
  std::string user_;
  bool hasPassword_ = false;
  std::string password_;
  bool hasAuthority_ = false;
  std::string host_;
  std::string path_;
  std::string rawPath_;
  bool forceQuery_ = false;
  std::string rawQuery_;
  std::string fragment_;
};

// Parses an absolute URL or an absolute path (request-URI rules: no relative
// references, no fragment); nullopt with `error` set otherwise.
std::optional<MarshalledUrl> ParseMarshalledUrl(std::string_view text, std::string& error);

// Parses any URL reference; nullopt with `error` set when it does not parse.
std::optional<MarshalledUrl> parseUrlReference(std::string_view text, std::string& error);

// The text with the user information of an absolute URL removed, for messages.
using http::withoutUserInfo;

}  // namespace kovane::remote

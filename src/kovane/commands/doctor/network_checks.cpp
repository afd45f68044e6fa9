/*
 * Builds the checks of certificates, proxies, endpoints and credentials. networkChecks does the
 * look-ups that need the whole context first: the remote in use, the credentials and the URLs. It
 * then puts the results into closures that do the slow work later. The closures copy their
 * requests and texts but refer to the context's environment, HTTP client, clock and git client,
 * which must outlive the run. A look-up that ends in ProcessExit is caught and becomes a failed
 * check, so the others still run.
 */
#include <filesystem>
#include <fstream>
#include <regex>

#include <fmt/format.h>

#include "kovane/commands/doctor/checks.hpp"
#include "kovane/commands/doctor/proxy_check.hpp"
#include "kovane/context/context.hpp"
#include "kovane/http/certificate_locations.hpp"
#include "kovane/http/loopback.hpp"
#include "kovane/http/proxy_choice.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/remote.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/server_probe.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/store/distro_versions.hpp"

namespace kovane::commands::doctor {
namespace {

namespace fs = std::filesystem;

// Where Debian's libcurl and OpenSSL look when no setting chooses.
constexpr const char* systemBundle = "/etc/ssl/certs/ca-certificates.crt";

// Counts the PEM header lines and decodes nothing: a damaged certificate still counts, and a
// bundle in binary form counts as 0. `readable` tells a file that did not open from one without
// certificates.
std::size_t certificatesInFile(const fs::path& path, bool& readable) {
  std::ifstream in(path, std::ios::binary);
  readable = static_cast<bool>(in);
  std::size_t count = 0;
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("-----BEGIN CERTIFICATE-----")) ++count;
  return count;
}

// A folder prepared by c_rehash holds one link per certificate, named by its subject's hash.
std::size_t certificatesInFolder(const fs::path& path, bool& readable) {
  // The whole file name has to match: `0a1b2c3d.0` counts, `ca.pem` does not. The pattern is
  // compiled once, at the first call.
  static const std::regex hashName("[0-9a-f]{8}\\.[0-9]+");
  std::error_code error;
  fs::directory_iterator entries(path, error);
  // Set before the early return, so the caller can tell a folder that cannot be opened from an
  // empty one.
  readable = !error;
  std::size_t count = 0;
  if (error) return 0;
  for (const fs::directory_entry& entry : entries)
    if (std::regex_match(entry.path().filename().string(), hashName)) ++count;
  return count;
}

CheckResult certificates(const platform::Environment& environment) {
  const std::string name = "tls";
  http::CertificateLocations chosen = http::chooseCertificateLocations(environment);
  // Serves the messages only; the location itself comes from chooseCertificateLocations. The order
  // of the three variables has to agree with that function, or the report would name the wrong
  // setting.
  std::string setting = !environment.value("CURL_CA_BUNDLE").empty()  ? "CURL_CA_BUNDLE"
                        : !environment.value("SSL_CERT_FILE").empty() ? "SSL_CERT_FILE"
                        : !environment.value("SSL_CERT_DIR").empty()  ? "SSL_CERT_DIR"
                                                                      : "";
  // Also picks the way of counting below: by hashed names in a folder, by header lines in a file.
  bool folder = !chosen.folder.empty();
  fs::path where =
      chosen.isSystemDefault() ? fs::path(systemBundle) : fs::path(folder ? chosen.folder : chosen.file);
  bool readable = false;
  std::size_t count = folder ? certificatesInFolder(where, readable) : certificatesInFile(where, readable);
  std::string chooser = setting.empty() ? "the system's certificates" : "chosen by " + setting;
  std::string fix = setting.empty()
                        ? "apt-get install ca-certificates"
                        : fmt::format("point {} at a readable bundle of certificates, or unset it", setting);
  // Tested before the count, which is 0 for an unreadable location too and would give the wrong
  // reason.
  if (!readable) return failed(name, fmt::format("{} ({}) cannot be read", where.string(), chooser), fix);
  if (count == 0)
    return failed(name, fmt::format("{} ({}) holds no certificate", where.string(), chooser), fix);
  return passed(
      name, fmt::format("{} ({}): {} certificate{}", where.string(), chooser, count, count == 1 ? "" : "s"));
}

// One address to check. The closures take copies of it, as the vector that holds it is gone when
// they run.
struct Endpoint {
  std::string name;
  std::string url;
  // The setting that points the tool elsewhere.
  std::string setting;
};

// Passes without a request when the endpoint is reached directly; otherwise it asks the proxy
// alone whether it answers. Reaching the endpoint itself is tested by the separate check that uses
// `answers`.
CheckResult proxy(http::HttpClient& client, const platform::Environment& environment,
                  const Endpoint& endpoint) {
  const std::string name = "proxy for " + endpoint.name;
  // The form for the report, without a user name or password the URL may carry; the proxy is still
  // chosen from the full URL.
  const std::string target = http::withoutUserInfo(endpoint.url);
  std::string chosen = http::proxyFor(environment, endpoint.url);
  if (chosen.empty()) {
    auto host = http::urlHost(endpoint.url);
    // No proxy was chosen although one is set for this URL: the report then gives the loopback
    // exemption as the reason, not a missing setting.
    if (host && http::isLoopbackHost(*host) && http::proxySetFor(environment, endpoint.url))
      return passed(name, fmt::format("{}: direct (loopback is exempt from the proxy)", target));
    return passed(name, fmt::format("{}: direct", target));
  }
  std::string shown =
      http::withoutUserInfo(chosen.find("://") == std::string::npos ? "http://" + chosen : chosen);
  http::HttpResult result = askProxy(client, shown);
  if (!result.ok()) {
    return failed(name, fmt::format("{}: through {}, which does not answer: {}", target, shown, result.error),
                  "correct or unset https_proxy, http_proxy and all_proxy, or add the host to no_proxy");
  }
  return passed(name, fmt::format("{}: through {} (answers); loopback is exempt", target, shown));
}

// Whole milliseconds, cut off and not rounded: 1.9 ms gives `1 ms`.
std::string milliseconds(platform::Clock& clock, std::chrono::system_clock::time_point start) {
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
  return fmt::format("{} ms", took.count());
}

// Goes by the wording of the error, case included, and only decides which fix is suggested: a
// match points to the certificate bundle, anything else gets the fix of the endpoint.
bool isCertificateError(const std::string& error) {
  return error.find("certificate") != std::string::npos || error.find("SSL") != std::string::npos;
}

// Sends the request; any answer below 500 counts, and a 401 only when no credentials were sent.
CheckResult answers(http::HttpClient& client, platform::Clock& clock, const std::string& name,
                    http::HttpRequest request, const std::string& fix, const std::string& credentialsSource,
                    const std::string& refusedFix) {
  // Connecting may take up to the limit of the whole request. The request is a copy, so the one
  // held by the closure stays as it was.
  request.connectTimeLimit = requestLimit;
  const std::string target = http::withoutUserInfo(request.url);
  auto start = clock.now();
  http::HttpResult result = client.send(request, requestLimit);
  std::string took = milliseconds(clock, start);
  if (!result.ok()) {
    // Keeps the report from showing an empty reason when the client gives no text.
    std::string why = result.error.empty() ? "no answer" : result.error;
    if (isCertificateError(why)) {
      return failed(name, fmt::format("{} ({})", why, took),
                    "point CURL_CA_BUNDLE at a bundle that holds the certificate authority of the server");
    }
    return failed(name, fmt::format("{} ({})", why, took), fix);
  }
  // Read only after the test above, which has returned for every result without an answer.
  const http::HttpResponse& response = *result.response;
  // Comes before the credentials are judged: a 503 says nothing about them, so it gets the fix for
  // the server and not the one for a refused login.
  if (response.status >= 500)
    return failed(name, fmt::format("{}: answers {} ({})", target, response.statusLine(), took), fix);
  // An empty source means that no credentials were sent, and then a 401 passes, as it shows that
  // the server is there. With a source, 401 and 403 fail and any other status below 500 counts as
  // accepted.
  if (!credentialsSource.empty()) {
    if (response.status == 401 || response.status == 403) {
      return failed(name,
                    fmt::format("{}: the credentials from {} were refused: {} ({})", target,
                                credentialsSource, response.statusLine(), took),
                    refusedFix);
    }
    return passed(name, fmt::format("{}: the credentials from {} are accepted: {} ({})", target,
                                    credentialsSource, response.statusLine(), took));
  }
  return passed(name, fmt::format("{}: answers {} ({})", target, response.statusLine(), took));
}

// Drops line ends at the back of the message, since the report adds its own: `no remote` followed
// by two line ends becomes `no remote`.
std::string errorOf(const std::exception& error) {
  std::string text = error.what();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::vector<Check> networkChecks(context::Context& context) {
  platform::Environment& environment = context.environment;
  http::HttpClient& client = context.http;
  platform::Clock& clock = context.clock;
  std::vector<Check> checks;
  checks.push_back({"tls", [&environment] { return certificates(environment); }});

  std::string managementName = "management";
  std::optional<remote::RemoteData> active;
  std::string remoteError;
  // Without this catch, a remote that cannot be determined would end the doctor before any check
  // ran. The message is kept for the `management` check below.
  try {
    active = remote::GetActiveRemote(context);
  } catch (const platform::ProcessExit& error) {
    remoteError = errorOf(error);
  }
  // The order matters: the requests below take the artifact repository as entry 0 and the
  // marketplace as entry 1. Without an active remote, the default URL stands in, so the proxy
  // check for `management` can still run.
  std::vector<Endpoint> endpoints{
      {"artifact repository", store::versionSearchUrl(context, platform::GetCurrentOs()),
       "KOVANE_CLI_ARTIFACTS_URL"},
      {"marketplace", remote::marketUrl(environment), "KOVANE_CLI_MARKET_URL"},
      {"management", active ? active->Url.text() : std::string(remote::defaultRemoteUrl),
       "KOVANE_CLI_REMOTE_URL"},
      {"information", remote::informationUrl, ""},
  };
  // Each closure gets its own copy of the endpoint, although the loop variable is a reference.
  for (const Endpoint& endpoint : endpoints)
    checks.push_back({"proxy for " + endpoint.name,
                      [&client, &environment, endpoint] { return proxy(client, environment, endpoint); }});
  // Git's clones choose their proxy in libgit2, git's configuration first.
  checks.push_back({"proxy for git", [&git = context.git, &client, url = remote::GitUrl(environment)] {
                      return gitProxyCheck(git, client, url);
                    }});

  // Called while the checks are built, so a closure holds the finished text and no reference to
  // the local endpoints.
  auto pointElsewhere = [](const Endpoint& endpoint) {
    return fmt::format("start the server, or point {} at one that answers", endpoint.setting);
  };
  http::HttpRequest versions;
  versions.url = endpoints[0].url;
  checks.push_back({endpoints[0].name, [&client, &clock, versions, fix = pointElsewhere(endpoints[0])] {
                      return answers(client, clock, "artifact repository", versions, fix, "", "");
                    }});
  http::HttpRequest market;
  market.method = "POST";
  market.url = endpoints[1].url;
  market.setHeader("Content-Type", "application/json");
  // `__typename` is a field GraphQL itself provides, so the query tests the endpoint without
  // depending on the marketplace's own schema.
  market.body = R"({"query":"{__typename}"})";
  checks.push_back({endpoints[1].name, [&client, &clock, market, fix = pointElsewhere(endpoints[1])] {
                      return answers(client, clock, "marketplace", market, fix, "", "");
                    }});

  // With no remote there is no server to ask and no login to test: one failure with the message
  // caught above replaces both checks.
  if (!active) {
    checks.push_back({managementName, [remoteError] {
                        return failed("management", remoteError,
                                      "kovane remote list, then kovane remote use NAME");
                      }});
  } else {
    // A remote without a name is corrected through the environment variables, a named one through
    // `kovane remote`; refusedFix below follows the same split.
    std::string remoteFix =
        active->Name.empty()
            ? std::string("start the server, or point KOVANE_CLI_REMOTE_URL at one that answers")
            : fmt::format("start the server of remote '{}', or kovane remote use another", active->Name);
    // Sent without credentials, so a 401 passes here and only the check after it judges the login.
    // A server that is down and a refused password thus show up as different results.
    http::HttpRequest plain;
    plain.url = http::withoutUserInfo(active->Url.text());
    checks.push_back({managementName, [&client, &clock, plain, remoteFix] {
                        return answers(client, clock, "management", plain, remoteFix, "", "");
                      }});
    std::optional<remote::GivenCredentials> given;
    std::string credentialsError;
    try {
      given = remote::givenCredentials(context, "repo/list");
    } catch (const platform::ProcessExit& error) {
      credentialsError = errorOf(error);
    }
    // Has to come before the test of `given`, which is empty after an error too: a faulty file
    // would otherwise be reported as no credentials given.
    if (!credentialsError.empty()) {
      checks.push_back({"credentials", [credentialsError] {
                          return failed("credentials", credentialsError,
                                        "correct the file KOVANE_CLI_REMOTE_AUTH_FILE names, or unset it");
                        }});
    } else if (!given) {
      // A skip and not a failure, so leaving out credentials does not turn the exit status into 1.
      checks.push_back({"credentials",
                        [] { return skipped("credentials", "none given (a command would ask for them)"); }});
    } else {
      std::optional<http::HttpRequest> read;
      std::string buildError;
      try {
        // Built now because it needs the context. If that fails, `read` stays empty and the
        // closure reports the message instead of sending anything.
        read = remote::doCreateRequest(context, "GET", "repo/list", given->credentials.user,
                                       given->credentials.password);
      } catch (const platform::ProcessExit& error) {
        buildError = errorOf(error);
      }
      // Suggested only for a 401 or 403; a server that does not answer gets remoteFix.
      std::string refusedFix = active->Name.empty()
                                   ? std::string("correct KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS")
                                   : fmt::format("kovane remote login {}", active->Name);
      // The source is copied out of `given`, which no longer exists when the check runs.
      checks.push_back(
          {"credentials", [&client, &clock, read, buildError, remoteFix, refusedFix, source = given->source] {
             if (!read) return failed("credentials", buildError, remoteFix);
             return answers(client, clock, "credentials", *read, remoteFix, source, refusedFix);
           }});
    }
  }
  // This address is a constant with no setting to change it, so the fix can only be to start the
  // server.
  http::HttpRequest information;
  information.url = remote::informationUrl;
  checks.push_back({"information", [&client, &clock, information] {
                      return answers(client, clock, "information", information,
                                     "start the local server (its information endpoint is port 2609)", "",
                                     "");
                    }});
  return checks;
}

}  // namespace kovane::commands::doctor

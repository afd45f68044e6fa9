/*
 * Runs two child processes that together serve git repositories: nginx takes the HTTP and HTTPS
 * requests and passes them over a Unix socket to fcgiwrap, which runs git-http-backend for them.
 * The constructor first writes the password file if credentials are wanted, then starts fcgiwrap
 * and waits for its socket, and starts nginx last, so that the backend is there before a request
 * can arrive. Both processes keep their files in one temporary folder, which is also where
 * accessLog() reads.
 */
#include "fakes/nginx_git_server.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <thread>

#include "support/background_process.hpp"
#include "support/file_text.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* nginxProgram = "/usr/sbin/nginx";
constexpr const char* fcgiwrapProgram = "/usr/sbin/fcgiwrap";
// Not started from here: the configuration names it as SCRIPT_FILENAME, and fcgiwrap runs the
// program given there.
constexpr const char* httpBackend = "/usr/lib/git-core/git-http-backend";

// Builds one server block for both ports, so TLS and plain HTTP share the same location and
// credentials. GIT_PROJECT_ROOT and PATH_INFO together locate the repository:
// "/team/a.git/info/refs" is looked up below root. GIT_HTTP_EXPORT_ALL serves repositories that
// have no git-daemon-export-ok file. GIT_CONFIG_NOSYSTEM and HOME keep the machine's and the
// user's own git settings out. REMOTE_USER matters for pushes, which git-http-backend by default
// accepts only when it is set.
std::string configuration(const fs::path& folder, const fs::path& root, const TestCertificates& certificates,
                          const NginxGitOptions& options, int httpsPort, int httpPort) {
  std::string auth;
  // Without a user the text stays empty and nginx asks for no credentials. The lines bring their
  // own indentation and line ends because the template puts {auth} directly before the include.
  if (options.user) {
    auth = fmt::format("      auth_basic \"git\";\n      auth_basic_user_file {};\n",
                       (folder / "htpasswd").string());
  }
  return fmt::format(R"(daemon off;
master_process off;
pid {folder}/nginx.pid;
error_log {folder}/error.log info;
events {{}}
http {{
  log_format requests '$status $remote_user $request_method $request_uri';
  access_log {folder}/access.log requests;
  keepalive_timeout {keepAlive};
  client_body_temp_path {folder}/body;
  fastcgi_temp_path {folder}/fastcgi;
  proxy_temp_path {folder}/proxy;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  server {{
    listen 127.0.0.1:{httpsPort} ssl;
    listen 127.0.0.1:{httpPort};
    ssl_certificate {certificate};
    ssl_certificate_key {key};
    location / {{
{auth}      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME {backend};
      fastcgi_param GIT_PROJECT_ROOT {root};
      fastcgi_param GIT_HTTP_EXPORT_ALL 1;
      fastcgi_param GIT_CONFIG_NOSYSTEM 1;
      fastcgi_param HOME {root};
      fastcgi_param PATH_INFO $uri;
      fastcgi_param REMOTE_USER $remote_user;
      fastcgi_pass unix:{folder}/fcgiwrap.socket;
    }}
  }}
}}
)",
                     fmt::arg("folder", folder.string()),
                     fmt::arg("keepAlive", options.keepAlive ? "75s" : "0"), fmt::arg("httpsPort", httpsPort),
                     fmt::arg("httpPort", httpPort),
                     fmt::arg("certificate", certificates.serverCertificateFile().string()),
                     fmt::arg("key", certificates.serverKeyFile().string()), fmt::arg("auth", auth),
                     fmt::arg("backend", httpBackend), fmt::arg("root", root.string()));
}

}  // namespace

NginxGitServer::NginxGitServer(fs::path root, const TestCertificates& certificates, NginxGitOptions options) {
  const fs::path& folder = folder_.path();
  // User "ann" with password "pw" gives the line "ann:{PLAIN}pw"; an unset password counts as an
  // empty one. The file has to match the auth_basic_user_file path in configuration().
  if (options.user) {
    // nginx reads a password given as {PLAIN}; no hashing tool is needed.
    writeText(folder / "htpasswd", *options.user + ":{PLAIN}" + options.password.value_or("") + "\n");
  }
  std::map<std::string, std::string> environment;
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  // Started once, outside the retry loop below: it listens on a socket file in the private folder,
  // so no other process can take its address.
  fcgiwrap_ = std::make_unique<BackgroundProcess>(
      fcgiwrapProgram,
      std::vector<std::string>{"-c", "2", "-s", "unix:" + (folder / "fcgiwrap.socket").string()}, environment,
      folder / "fcgiwrap.log");
  // Polls for up to 250 times 20 ms, about five seconds, and stops early when the process has
  // ended, as the socket can't appear any more.
  for (int i = 0; i < 250 && !fs::exists(folder / "fcgiwrap.socket"); ++i) {
    if (!fcgiwrap_->running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The loop ends on success, on timeout or on an early exit, so the socket file itself decides
  // whether to go on.
  if (!fs::exists(folder / "fcgiwrap.socket"))
    throw std::runtime_error("fcgiwrap did not start: " + readText(folder / "fcgiwrap.log"));

  // nginx binds its ports itself: one that another process took in the meantime means another try.
  for (int attempt = 0; attempt < 5; ++attempt) {
    httpsPort_ = freeLoopbackPort();
    httpPort_ = freeLoopbackPort();
    writeText(folder / "nginx.conf",
              configuration(folder, root, certificates, options, httpsPort_, httpPort_));
    nginx_ = std::make_unique<BackgroundProcess>(
        nginxProgram,
        std::vector<std::string>{"-p", folder.string(), "-e", (folder / "error.log").string(), "-c",
                                 (folder / "nginx.conf").string()},
        environment, folder / "nginx.log");
    // Both ports have to answer before the object counts as built. If one fails, nginx is dropped
    // and the next attempt draws two new ports, while fcgiwrap keeps running.
    if (nginx_->waitUntilListening(httpsPort_, std::chrono::seconds(10)) &&
        nginx_->waitUntilListening(httpPort_, std::chrono::seconds(10)))
      return;
    nginx_.reset();
  }
  throw std::runtime_error("nginx did not start: " + readText(folder / "error.log"));
}

// Destroys the members in reverse order of declaration: nginx first, then fcgiwrap, and the folder
// with their socket and logs last.
NginxGitServer::~NginxGitServer() = default;

std::string NginxGitServer::httpsUrl(const std::string& repository, const std::string& host) const {
  return fmt::format("https://{}:{}/{}", host, httpsPort_, repository);
}

std::string NginxGitServer::httpUrl(const std::string& repository, const std::string& host) const {
  return fmt::format("http://{}:{}/{}", host, httpPort_, repository);
}

// Returns the whole log since the start, or empty text when there is no log file. The error_code
// overload of exists keeps a failed lookup from throwing.
std::string NginxGitServer::accessLog() const {
  std::error_code missing;
  if (!fs::exists(folder_.path() / "access.log", missing)) return {};
  return readText(folder_.path() / "access.log");
}

}  // namespace kovane::testing

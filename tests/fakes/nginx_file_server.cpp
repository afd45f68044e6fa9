/*
 * Writes an nginx configuration into a temporary folder, runs nginx on it as a child process and
 * waits until its port accepts connections. The configuration and served() belong together: one
 * sets the access log's format and the other parses it, so a change to the fields must be made in
 * both. Logs, temporary files and the pid file stay in the same folder, which has to outlive the
 * process.
 */
#include "fakes/nginx_file_server.hpp"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

#include "support/background_process.hpp"
#include "support/file_text.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* nginxProgram = "/usr/sbin/nginx";

// Fills in the template, where doubled braces stand for nginx's own single ones. nginx stays in
// the foreground as a single process, so the child that was started is the one that serves. The
// temporary paths point into the folder, so no system directory has to be writable. With ranges
// on, the placeholder becomes an empty line; a rate of 0 means no limit to nginx.
std::string configuration(const fs::path& folder, const fs::path& root, const TestCertificates& certificates,
                          const NginxFileOptions& options, int port) {
  return fmt::format(R"(daemon off;
master_process off;
pid {folder}/nginx.pid;
error_log {folder}/error.log info;
events {{}}
http {{
  log_format served '$status $uri $body_bytes_sent $http_range';
  access_log {folder}/access.log served;
  client_body_temp_path {folder}/body;
  fastcgi_temp_path {folder}/fastcgi;
  proxy_temp_path {folder}/proxy;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  default_type application/octet-stream;
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {certificate};
    ssl_certificate_key {key};
    root {root};
    {ranges}
    limit_rate {rate};
    location ~ /versions$ {{
      default_type application/json;
    }}
  }}
}}
)",
                     fmt::arg("folder", folder.string()), fmt::arg("port", port),
                     fmt::arg("certificate", certificates.serverCertificateFile().string()),
                     fmt::arg("key", certificates.serverKeyFile().string()), fmt::arg("root", root.string()),
                     fmt::arg("ranges", options.ranges ? "" : "max_ranges 0;"),
                     fmt::arg("rate", options.rate));
}

}  // namespace

NginxFileServer::NginxFileServer(fs::path root, const TestCertificates& certificates,
                                 NginxFileOptions options) {
  const fs::path& folder = folder_.path();
  std::map<std::string, std::string> environment;
  // getenv returns null for an unset variable, which must not reach std::string, so PATH is passed
  // on only when it exists.
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  // nginx binds its port itself: one that another process took in the meantime means another try.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A port given in the options is tried again unchanged on each attempt, while 0 draws a new
    // one. The configuration contains the port and is therefore rewritten every time.
    port_ = options.port != 0 ? options.port : freeLoopbackPort();
    writeText(folder / "nginx.conf", configuration(folder, root, certificates, options, port_));
    nginx_ = std::make_unique<BackgroundProcess>(
        nginxProgram,
        std::vector<std::string>{"-p", folder.string(), "-e", (folder / "error.log").string(), "-c",
                                 (folder / "nginx.conf").string()},
        environment, folder / "nginx.log");
    // Five attempts of up to ten seconds each bound the wait at about 50 seconds.
    if (nginx_->waitUntilListening(port_, std::chrono::seconds(10))) return;
    nginx_.reset();
  }
  throw std::runtime_error("nginx did not start: " + readText(folder / "error.log"));
}

// Defined here, where BackgroundProcess is a complete type, as unique_ptr needs to delete it.
// Members go in reverse order of declaration, so nginx_ is destroyed before the folder it writes
// to.
NginxFileServer::~NginxFileServer() = default;

std::string NginxFileServer::url() const { return fmt::format("https://127.0.0.1:{}", port_); }

// Parses one log line per answer: "206 /a/data.bin 100 bytes=0-99" gives status 206, that path,
// 100 body bytes and the range "bytes=0-99". nginx logs a request when it ends, so an answer still
// being sent is not in the list.
std::vector<NginxFileServer::Served> NginxFileServer::served() const {
  std::vector<Served> answers;
  std::error_code missing;
  if (!fs::exists(folder_.path() / "access.log", missing)) return answers;
  std::istringstream log(readText(folder_.path() / "access.log"));
  Served answer;
  while (log >> answer.status >> answer.path >> answer.bodyBytes) {
    // Takes the rest of the line rather than one word, since a Range header may contain spaces, as
    // in "bytes=0-1, 5-6".
    std::getline(log >> std::ws, answer.range);
    answers.push_back(answer);
  }
  return answers;
}

}  // namespace kovane::testing

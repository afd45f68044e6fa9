/*
 * Runs squid on a loopback port, out of a temporary folder that holds its hosts file,
 * configuration and logs. The constructor writes those files, starts the process and returns once
 * its port answers; url() then points clients at that port. settledLog() sends a marker request of
 * its own through the proxy and uses the marker's place in the access log to tell that earlier
 * lines have been written.
 */
#include "fakes/squid_proxy.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "kovane/platform/unique_fd.hpp"
#include "support/background_process.hpp"
#include "support/file_text.hpp"
#include "support/loopback.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* squidProgram = "/usr/sbin/squid";

// The log format puts the method and the URL at the start of a line and nothing else on it;
// settledLog() searches for exactly that text, so the two must change together.
std::string configuration(const fs::path& folder, int port) {
  return fmt::format(R"(http_port 127.0.0.1:{port}
pid_filename {folder}/squid.pid
cache_log {folder}/cache.log
logformat requests %rm %ru
access_log stdio:{folder}/access.log requests
coredump_dir {folder}
netdb_filename none
cache deny all
http_access allow all
hosts_file {folder}/hosts
dns_nameservers 127.0.0.1
shutdown_lifetime 0 seconds
)",
                     fmt::arg("port", port), fmt::arg("folder", folder.string()));
}

}  // namespace

SquidProxy::SquidProxy(const std::vector<std::string>& hosts) {
  const fs::path& folder = folder_.path();
  // The sentinel of settledLog(): a loopback port where nothing listens, refused at once.
  std::string hostsFile = "127.0.0.1 log-sentinel.test\n";
  for (const std::string& line : hosts) hostsFile += line + "\n";
  writeText(folder / "hosts", hostsFile);
  // Started as root, squid works as the user proxy, which must be able to write its logs here.
  if (::geteuid() == 0) {
    fs::permissions(folder, fs::perms::all);
    for (const char* log : {"cache.log", "access.log"}) {
      // The files must exist before their permissions can be opened up; squid then appends to them
      // as its own user.
      writeText(folder / log, "");
      fs::permissions(folder / log, fs::perms::all);
    }
  }
  std::map<std::string, std::string> environment;
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  // Another process can take the port between its choice and squid's start, so each attempt picks
  // a new one and rewrites the configuration that names it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = freeLoopbackPort();
    writeText(folder / "squid.conf", configuration(folder, port_));
    squid_ = std::make_unique<BackgroundProcess>(
        // A service name of its own keeps two proxies of parallel tests apart.
        squidProgram,
        std::vector<std::string>{"-N", "-n", "kovane" + std::to_string(port_), "-f",
                                 (folder / "squid.conf").string()},
        environment, folder / "squid.log");
    if (squid_->waitUntilListening(port_, std::chrono::seconds(30))) return;
    squid_.reset();
  }
  throw std::runtime_error("squid did not start: " + readText(folder / "squid.log"));
}

// Defined here because the header only declares BackgroundProcess, and unique_ptr needs the
// complete type to delete it. Members go in reverse order, so the process object is destroyed
// before its folder.
SquidProxy::~SquidProxy() = default;

std::string SquidProxy::url() const { return fmt::format("http://127.0.0.1:{}", port_); }

std::string SquidProxy::settledLog() const {
  constexpr std::string_view sentinel = "GET http://log-sentinel.test:1/";
  {
    platform::UniqueFd connection{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const sockaddr_in address = loopbackAddress(port_);
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot reach squid");
    std::string request = std::string(sentinel) + " HTTP/1.0\r\n\r\n";
    if (::send(connection.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
      throw std::runtime_error("cannot send to squid");
    char answer[512];
    // The answer itself is thrown away; the loop ends when squid closes the connection, or on an
    // error.
    while (::recv(connection.get(), answer, sizeof answer, 0) > 0) {
    }
  }
  // The log line may appear after the answer, so this polls for up to 500 times 20 ms, about 10
  // seconds.
  for (int i = 0; i < 500; ++i) {
    std::string log = readText(folder_.path() / "access.log");
    std::size_t at = log.find(sentinel);
    if (at == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // Connections that sent no request at all (the probe of the start) are no requests.
    std::string requests;
    // `at` is the start of the marker's line, so each line before it is complete and find() meets
    // a newline. With "CONNECT git.test:443\n" ahead of the marker, `at` and the first `end` are
    // both 21, and the loop stops after one line.
    for (std::size_t start = 0; start < at;) {
      std::size_t end = log.find('\n', start) + 1;
      std::string line = log.substr(start, end - start);
      if (line.find("error:transaction-end-before-headers") == std::string::npos) requests += line;
      start = end;
    }
    return requests;
  }
  throw std::runtime_error("squid did not log the sentinel request");
}

}  // namespace kovane::testing

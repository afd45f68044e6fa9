// kovane-artifact-server: the tests' substitute artifact repository, started by
// hand on loopback (HTTPS with a CA made at start-up) to try the sandbox
// commands without any network.

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/artifact_server.hpp"
#include "fakes/fake_distribution.hpp"
#include "kovane/platform/os.hpp"
#include "support/stop_signals.hpp"

namespace {

// Turns the command line into one in-process HTTPS repository on loopback and keeps it up until a
// stop signal arrives. The parsing loop only collects the options; they are applied afterwards in
// a fixed order: the listed versions as small distributions, then the --archive files, then the
// faults. So the order of different options does not matter, and an archive added later replaces
// the one served before for the same version. The exit status is 2 for a usage error, 1 when the
// set-up throws or an archive cannot be read, and 0 after a stop signal or --help.
void usage() {
  std::fprintf(stderr,
               "usage: kovane-artifact-server [--port N] [--version V]... [--archive V=FILE]...\n"
               "                              [--fault V=FAULT]... [--trickle-pause MS]\n"
               "                              [--checksum sha256|sha1|none] [--rate BYTES]\n"
               "Serves a substitute artifact repository over HTTPS on 127.0.0.1 (default port 8443).\n"
               "The version search lists each --version (default 7.0.0 and 7.1.0-B1); each listed\n"
               "version is served as a small distribution whose bin/server.sh starts the substitute\n"
               "management server, unless --archive names a ZIP file to serve instead. Checksum\n"
               "files (.sha256 unless --checksum says otherwise) are served beside the archives.\n"
               "--rate sends archives at most BYTES a second, as over a link of that speed.\n"
               "The CA certificate the tool must trust is printed at start-up, for CURL_CA_BUNDLE.\n"
               "Faults of version V on demand:\n"
               "  not-found        the archive answers 404\n"
               "  cut-short        half the archive is sent, then the connection is closed\n"
               "  trickle          512 bytes every 100 ms (or every --trickle-pause milliseconds)\n"
               "  wrong-checksum   the checksum file names another digest\n"
               "  refusing-server  the distribution's server refuses every user name and password\n");
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8443;
  std::vector<std::string> versions;
  std::vector<std::pair<std::string, std::string>> archives, faults;
  kovane::testing::Checksum checksum = kovane::testing::Checksum::Sha256;
  std::chrono::milliseconds tricklePause{100};
  std::uint64_t rate = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the current option and moves the loop's own index onto it, so that
    // the loop goes on behind the value. An option at the very end has no value and ends the
    // program with status 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    // Splits at the first equals sign, so a file name may hold more of them: 7.0.0=a=b.zip gives
    // 7.0.0 and a=b.zip.
    auto pair = [&](const std::string& text) {
      std::size_t equals = text.find('=');
      if (equals == std::string::npos) {
        usage();
        std::exit(2);
      }
      return std::make_pair(text.substr(0, equals), text.substr(equals + 1));
    };
    if (arg == "--port") {
      port = std::stoi(value());
    } else if (arg == "--version") {
      versions.push_back(value());
    } else if (arg == "--archive") {
      archives.push_back(pair(value()));
    } else if (arg == "--checksum") {
      std::string kind = value();
      checksum = kind == "sha1"   ? kovane::testing::Checksum::Sha1
                 : kind == "none" ? kovane::testing::Checksum::None
                                  : kovane::testing::Checksum::Sha256;
    } else if (arg == "--trickle-pause") {
      tricklePause = std::chrono::milliseconds(std::stoi(value()));
    } else if (arg == "--rate") {
      rate = std::stoull(value());
    } else if (arg == "--fault") {
      faults.push_back(pair(value()));
    } else {
      // --help comes here too, as it matches no branch above; only the status tells it from an
      // unknown option.
      usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  // A single --version drops both defaults. A version named only by --archive is served but not
  // listed by the version search.
  if (versions.empty()) versions = {"7.0.0", "7.1.0-B1"};

  // Wait for Ctrl+C or a termination request on this thread; the servers run on their own.
  kovane::testing::StopSignals stop;

  try {
    using kovane::testing::ArchiveFault;
    const std::string os = kovane::platform::GetCurrentOs();
    kovane::testing::ArtifactServer repository(port);
    repository.setVersions(versions);
    repository.setTrickle(512, tricklePause);
    repository.setLinkRate(rate);
    for (const std::string& version : versions) repository.addDistribution(os, version, checksum);
    for (const auto& [version, file] : archives) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes(std::istreambuf_iterator<char>(in), {});
      // A file that cannot be opened leaves the stream failed without end-of-file, which is caught
      // here; the iterators read the buffer directly and do not change the stream's state.
      if (!in && !in.eof()) {
        std::fprintf(stderr, "kovane-artifact-server: cannot read %s\n", file.c_str());
        return 1;
      }
      repository.addArchive(os, version, std::move(bytes), checksum);
    }
    for (const auto& [version, fault] : faults) {
      // Not an ArchiveFault: the archive downloads normally, but its start script passes
      // credentials that the management server then demands. It also replaces a ZIP given by
      // --archive for the same version.
      if (fault == "refusing-server") {
        repository.addArchive(
            os, version,
            kovane::testing::fakeDistributionArchive(os, version, "--user nobody --password refused"),
            checksum);
        continue;
      }
      ArchiveFault chosen = fault == "not-found"        ? ArchiveFault::NotFound
                            : fault == "cut-short"      ? ArchiveFault::CutShort
                            : fault == "trickle"        ? ArchiveFault::Trickle
                            : fault == "wrong-checksum" ? ArchiveFault::WrongChecksum
                                                        : ArchiveFault::None;
      // None has no name on the command line, so here it marks an unknown fault name.
      if (chosen == ArchiveFault::None) {
        usage();
        return 2;
      }
      repository.setFault(os, version, chosen);
    }
    std::printf("Artifact repository on %s (KOVANE_CLI_ARTIFACTS_URL)\n", repository.url().c_str());
    std::printf("Its CA certificate: %s (CURL_CA_BUNDLE)\n", repository.caFile().c_str());
    // Blocks here because the repository stops serving when it is destroyed at the end of this
    // block.
    stop.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kovane-artifact-server: %s\n", error.what());
    return 1;
  }
  return 0;
}

/*
 * Builds the ZIP archive of a small server distribution whose start script runs the substitute
 * management server. The home template is one list, used both to fill the archive and to tell
 * tests what a copy must hold, so the two cannot drift apart. A builder collects the entries, and
 * archiveBytes writes it to a temporary file and reads that back as a string.
 */
#include "fakes/fake_distribution.hpp"

#include <fstream>
#include <iterator>

#include "support/temp_dir.hpp"

namespace kovane::testing {
namespace {

// The server's path is joined in at compile time from a macro. exec replaces the shell, so the
// script's process ID becomes the server's and signals reach it directly. The extra arguments are
// not quoted, so the shell splits them: "--user nobody --password refused" becomes four arguments.
std::string serverScript(const std::string& serverArguments) {
  return "#!/bin/sh\n"
         "# Started with -Dzolt.home=<the sandbox's server home>; serves the management\n"
         "# interface of a substitute server on loopback.\n"
         "exec '" KOVANE_MANAGEMENT_SERVER
         "' --port \"${KOVANE_SANDBOX_PORT:-4848}\" "
         "--info-port \"${KOVANE_SANDBOX_INFO_PORT:-2609}\"" +
         (serverArguments.empty() ? "" : " " + serverArguments) + "\n";
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Folders
// stand before their contents; the link's mode is 0 because it is not used.
const std::vector<HomeEntry>& fakeHomeEntries() {
  static const std::vector<HomeEntry> entries = {
      {"config", HomeEntry::Kind::Folder, "", 0755},
      {"config/zolt.properties", HomeEntry::Kind::File, "zolt.http.port=8080\n", 0644},
      {"config/secret.properties", HomeEntry::Kind::File, "zolt.key=local\n", 0600},
      {"data", HomeEntry::Kind::Folder, "", 0755},
      {"data/blobs", HomeEntry::Kind::Folder, "", 0755},
      {"data/blobs/readme.txt", HomeEntry::Kind::File, "read only\n", 0444},
      {"deploy", HomeEntry::Kind::Folder, "", 0755},
      {"deploy/start.sh", HomeEntry::Kind::File, "#!/bin/sh\necho started\n", 0755},
      {"current", HomeEntry::Kind::Link, "config", 0},
  };
  return entries;
}

// The builder comes by value and is returned, so entries it already holds stay ahead of these. For
// "linux" and "7.0.0" the top folder is kovane-zolt-linux-sdk-7.0.0/.
ZipBuilder fakeDistribution(const std::string& os, const std::string& version, ZipBuilder builder,
                            const std::string& serverArguments) {
  const std::string top = "kovane-zolt-" + os + "-sdk-" + version + "/";
  builder.folder(top)
      .file(top + "bin/server.sh", serverScript(serverArguments), 0755)
      .file(top + "jdk/bin/java", "#!/bin/sh\necho 'openjdk version \"17\"'\n", 0755)
      .file(top + "lib/zolt.jar", std::string(4096, 'z'), 0644);
  for (const HomeEntry& entry : fakeHomeEntries()) {
    const std::string name = top + "home/" + entry.path;
    switch (entry.kind) {
      case HomeEntry::Kind::Folder:
        builder.folder(name, entry.mode);
        break;
      case HomeEntry::Kind::File:
        builder.file(name, entry.content, entry.mode);
        break;
      case HomeEntry::Kind::Link:
        // The target is relative, so home/current leads to home/config wherever the archive is
        // unpacked.
        builder.link(name, entry.content);
        break;
    }
  }
  return builder;
}

std::string archiveBytes(const ZipBuilder& builder) {
  TempDir folder;
  const auto path = folder.path() / "archive.zip";
  builder.write(path);
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string fakeDistributionArchive(const std::string& os, const std::string& version,
                                    const std::string& serverArguments) {
  return archiveBytes(fakeDistribution(os, version, {}, serverArguments));
}

}  // namespace kovane::testing

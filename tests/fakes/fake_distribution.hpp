#pragma once

// A small server distribution, as the artifact repository serves it: a ZIP
// archive whose top folder is the long distribution name, holding
//   bin/server.sh       starts the substitute management server on loopback
//                       (ports 4848 and 2609, or KOVANE_SANDBOX_PORT and
//                       KOVANE_SANDBOX_INFO_PORT), so a started sandbox answers
//                       the administration commands
//   jdk/bin/java        a stand-in Java runtime
//   lib/zolt.jar
//   home/               the template of a sandbox's server home: a
//                       configuration file, an executable script, a folder
//                       with a read-only file, and a symbolic link

#include <string>

#include "support/zip_builder.hpp"

namespace kovane::testing {

// The archive's entries, for tests that add or change some before writing,
// after those of `before`. `serverArguments` follow the ports on the management
// server's command line ("--user nobody --password refused": a server that
// refuses every client).
ZipBuilder fakeDistribution(const std::string& os, const std::string& version, ZipBuilder before = {},
                            const std::string& serverArguments = {});
// The archive as bytes.
std::string fakeDistributionArchive(const std::string& os, const std::string& version,
                                    const std::string& serverArguments = {});
// Any builder's archive as bytes.
std::string archiveBytes(const ZipBuilder& builder);

// The entries of the home template, relative to the sandbox's home folder,
// with what a copy must hold: the file's content, or a link's target.
struct HomeEntry {
  std::string path;
  enum class Kind { Folder, File, Link } kind;
  std::string content;  // a file's content, a link's target
  unsigned mode;        // permission bits of folders and files
};
const std::vector<HomeEntry>& fakeHomeEntries();

}  // namespace kovane::testing

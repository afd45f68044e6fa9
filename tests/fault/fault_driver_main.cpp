// Runs one file operation of the tool the way a command does (messages and
// exit status through the entry point's guard), for the fault-injection tests:
//
//   kovane-fault-driver write-record PATH RUNNING PID   writes the running-sandbox record
//   kovane-fault-driver rewrite-records PATH SIZE       rewrites the record forever, each time
//                                                       with the next PID and a SIZE-byte name
//   kovane-fault-driver unzip ARCHIVE FOLDER            extracts the archive
//   kovane-fault-driver gradle PATH NAME VERSION        rewrites a gradle.properties file
//   kovane-fault-driver ensure-distro DISTRO            downloads and unpacks a distribution
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kovane/archive/unzip.hpp"
#include "kovane/cli/entry.hpp"
#include "kovane/commands/project/gradle_properties.hpp"
#include "kovane/context/context.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/files/data_file.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/store.hpp"
#include "record_name.hpp"

int main(int argc, char** argv) {
  using namespace kovane;
  context::SystemContext system;
  context::Context& context = system.context();
  std::string_view command = argc > 1 ? argv[1] : "";
  int status = cli::runGuarded(context, [&]() -> int {
    if (command == "write-record" && argc == 5) {
      files::writeTomlRecord(argv[2], store::SandboxesData{argv[3], std::stoll(argv[4])});
    } else if (command == "rewrite-records" && argc == 4) {
      std::size_t size = std::stoul(argv[3]);
      for (;;) {
        auto record = files::readTomlRecord<store::SandboxesData>(argv[2]);
        std::int64_t pid = record.PID + 1;
        files::writeTomlRecord(argv[2], store::SandboxesData{testing::recordName(pid, size), pid});
      }
    } else if (command == "unzip" && argc == 4) {
      archive::Unzip(argv[2], argv[3]);
    } else if (command == "ensure-distro" && argc == 3) {
      store::ensureDirStructure(context);
      store::EnsureDistroExists(context, argv[2]);
    } else if (command == "gradle" && argc == 5) {
      commands::project::processGradleProperties(context, argv[2], argv[3], argv[4]);
    } else {
      std::fprintf(
          stderr, "usage: kovane-fault-driver write-record|rewrite-records|unzip|gradle|ensure-distro ...\n");
      return 2;
    }
    return 0;
  });
  context.terminal.flush();
  return status;
}

#pragma once

#include <string>
#include <vector>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::export_ {

struct ImportOptions {
  std::string name;
  std::string path;
  std::string xslSource;
  std::vector<std::string> xslParams;
  bool skipIds = false;
  bool skipPermissions = false;
  bool dry = false;
  std::string auth;
};

ImportOptions parseImportOptions(const cli::ParsedCommand& parsed);
void runImport(util::Context& context, const ImportOptions& options);
cli::Command importCommand();

}  // namespace kovane::commands::export_

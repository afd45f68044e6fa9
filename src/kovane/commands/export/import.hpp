#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::export_ {

struct ImportOptions {
  std::string name{};
  std::string path{};
  std::string xslSource{};
  std::vector<std::string> xslParams{};
  bool skipIds = false;
  bool skipPermissions = false;
  bool dry = false;
  // Print the started task's id instead of following it.
  bool noWait = false;
  bool dryRun = false;
  std::string auth{};
};

ImportOptions parseImportOptions(const command::ParsedCommand& parsed);
void runImport(context::Context& context, const ImportOptions& options);
command::Command importCommand();

using XslParams = std::map<std::string, std::string>;

// An XSL parameter is "<parameter-name>=<parameter-value>", exactly one "=".
std::string assessXslParam(const std::string& value, std::uint8_t attempt);
// The parameters of every `xsl-param` value, each re-asked until it has the form;
// a later name replaces an earlier one, and a blank answer adds none.
XslParams ensureXSLParamsFlagFormat(context::Context& context, const ImportOptions& options);

nlohmann::json importBody(const ImportOptions& options, const XslParams& params);
http::HttpRequest createLoadRequest(context::Context& context, const ImportOptions& options,
                                    const XslParams& params);

}  // namespace kovane::commands::export_

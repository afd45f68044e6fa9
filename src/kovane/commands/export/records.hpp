#pragma once

#include <string>

#include "kovane/commands/common/record.hpp"

namespace kovane::commands::export_ {

struct ExportError {
  std::string message{};
  KOVANE_FIELDS(ExportError, message)
};

// The result of the `export create` task.
struct NewExportResponse {
  bool dryRun = false;
  common::List<std::string> exportedBinaries{};
  common::List<std::string> exportedNodes{};
  common::List<ExportError> exportErrors{};
  KOVANE_FIELDS(NewExportResponse, dryRun, exportedBinaries, exportedNodes, exportErrors)
};

// The result of the `export import` task.
struct LoadDumpResponse {
  common::List<std::string> addedNodes{};
  common::List<std::string> updateNodes{};
  common::List<std::string> importedBinaries{};
  common::List<std::string> importErrors{};
  bool dryRun = false;
  KOVANE_FIELDS(LoadDumpResponse, addedNodes, updateNodes, importedBinaries, importErrors, dryRun)
};

}  // namespace kovane::commands::export_

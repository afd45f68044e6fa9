#pragma once

#include <string>

#include "kovane/json/record.hpp"

namespace kovane::commands::export_ {

struct ExportError {
  std::string message{};
  KOVANE_FIELDS(ExportError, message)
};

// The result of the `export create` task.
struct NewExportResponse {
  bool dryRun = false;
  json::List<std::string> exportedBinaries{};
  json::List<std::string> exportedNodes{};
  json::List<ExportError> exportErrors{};
  KOVANE_FIELDS(NewExportResponse, dryRun, exportedBinaries, exportedNodes, exportErrors)
};

// The result of the `export import` task.
struct LoadDumpResponse {
  json::List<std::string> addedNodes{};
  json::List<std::string> updateNodes{};
  json::List<std::string> importedBinaries{};
  json::List<std::string> importErrors{};
  bool dryRun = false;
  KOVANE_FIELDS(LoadDumpResponse, addedNodes, updateNodes, importedBinaries, importErrors, dryRun)
};

}  // namespace kovane::commands::export_

/*
 * Holds the results of the export and import tasks as plain records whose members start out false
 * or empty. Each record names its members again in KOVANE_FIELDS, so that list has to change
 * together with them.
 */
#pragma once

#include <string>

#include "kovane/remote/record.hpp"

namespace kovane::commands::export_ {

struct ExportError {
  std::string message{};
  KOVANE_FIELDS(ExportError, message)
};

// The result of the `export create` task.
struct NewExportResponse {
  bool dryRun = false;
  remote::List<std::string> exportedBinaries{};
  remote::List<std::string> exportedNodes{};
  remote::List<ExportError> exportErrors{};
  KOVANE_FIELDS(NewExportResponse, dryRun, exportedBinaries, exportedNodes, exportErrors)
};

// The result of the `export import` task.
struct LoadDumpResponse {
  remote::List<std::string> addedNodes{};
  remote::List<std::string> updateNodes{};
  remote::List<std::string> importedBinaries{};
  // Plain texts here, whereas exportErrors above holds records with a message.
  remote::List<std::string> importErrors{};
  bool dryRun = false;
  KOVANE_FIELDS(LoadDumpResponse, addedNodes, updateNodes, importedBinaries, importErrors, dryRun)
};

}  // namespace kovane::commands::export_

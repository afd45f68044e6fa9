#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kovane/command/command.hpp"
#include "kovane/commands/doctor/check.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/json/record.hpp"

namespace kovane::commands::doctor {

struct DoctorReport {
  std::vector<CheckResult> checks{};
  KOVANE_FIELDS(DoctorReport, checks)
};

// One line per check: the state, the name and the detail, and for a failure a
// second line with the fix.
std::string formatReport(const std::vector<CheckResult>& results);

// More checks, built from the context as the doctor's own are: those that
// join what two command groups know (the project here) come from the tree.
using CheckSource = std::function<std::vector<Check>(context::Context&)>;

// Runs every check at once, prints the report (one JSON document for
// programs) and ends with status 1 when a check failed.
void runDoctor(context::Context& context, const std::vector<CheckSource>& more = {});

// The hidden `doctor`, with `more` checks beside its own.
command::Command doctorCommand(std::vector<CheckSource> more = {});

}  // namespace kovane::commands::doctor

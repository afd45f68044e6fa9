/*
 * Implements `snapshot delete`, which picks snapshots by name or by a date before which they were
 * taken. The options are completed by prompts first; then the command either sends one POST
 * request or, with the dry-run flag, prints a plan. Prompts work through assess functions that
 * return an empty text to accept a value and otherwise the next question to show. A date stays in
 * its typed short form inside DeleteOptions and is converted to midnight UTC only where the body
 * or the plan is built.
 */
#include "kovane/commands/snapshot/delete.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/commands/snapshot/before_date.hpp"
#include "kovane/commands/snapshot/list.hpp"
#include "kovane/commands/snapshot/records.hpp"
#include "kovane/commands/snapshot/snapshot_choice.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/request_plan.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/dry_run.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/quoted_text.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::snapshot {

// Copies the flags without checking them. A malformed date given with the flag is found later, in
// deleteBody or showDeleteBeforePlan.
DeleteOptions parseDeleteOptions(const command::ParsedCommand& parsed) {
  DeleteOptions options;
  options.before = parsed.text("before");
  options.snapshot = parsed.text("snapshot");
  options.auth = parsed.text("auth");
  options.dryRun = parsed.boolean("dry-run");
  return options;
}

// Returns an empty text when the value is accepted, otherwise the prompt to show next. "5 Mar 19"
// gives "", and "2019-03-05" gives "Not a valid date: ". A blank value gets the format hint on
// attempt 0 and the "can not be empty" wording on later attempts. The time is a parameter, so the
// example in the prompt does not depend on a clock read in here.
std::string assessBefore(const std::string& value, std::uint8_t attempt,
                         std::chrono::system_clock::time_point now) {
  if (!util::isBlank(value)) return parseBeforeDate(value) ? "" : "Not a valid date: ";
  std::string example = formatBeforeDateExample(now);
  return attempt == 0 ? fmt::format("Enter date in the format {}: ", example)
                      : fmt::format("Before date can not be empty. Format {}: ", example);
}

// Follows the same convention as assessBefore. The opening question appears only for an empty
// value on attempt 0; an empty answer on attempt 1, or a word such as "name" on any attempt, gets
// the stricter wording. Accepted letters are returned to the caller as typed, which is why it
// compares both cases again.
std::string assessSnapshotOrBefore(const std::string& value, std::uint8_t attempt) {
  if (value.empty() && attempt == 0) return "Select by [N]ame or by [D]ate? ";
  if (value == "N" || value == "n" || value == "D" || value == "d") return {};
  return "Please type \"N\" for Name or \"D\" for Date: ";
}

// The lambda reads the clock at each call, so the example date is current whenever the question is
// repeated.
void ensureBeforeFlag(context::Context& context, DeleteOptions& options) {
  options.before = terminal::PromptUntilTrue(
      context.terminal, context.environment, options.before,
      [&context](const std::string& value, std::uint8_t attempt) {
        return assessBefore(value, attempt, context.clock.now());
      },
      "--before");
}

void ensureSnapshotOrBeforeFlag(context::Context& context, DeleteOptions& options) {
  // One flag is enough to skip the question, and its value is not examined here.
  if (!options.snapshot.empty() || !options.before.empty()) return;
  std::string choice = terminal::PromptUntilTrue(context.terminal, context.environment, "",
                                                 assessSnapshotOrBefore, "--snapshot or --before");
  if (choice == "D" || choice == "d") {
    ensureBeforeFlag(context, options);
  } else {
    // Only "N" or "n" can reach this branch, since assessSnapshotOrBefore accepts no other
    // letters. The call needs the auth value because it loads the listing to choose from.
    ensureSnapshotFlag(context, options.snapshot, options.auth);
  }
}

// Each key is present only when its option is set: before "5 Mar 19" gives {"before":
// "2019-03-05T00:00:00Z"}, and a snapshot "nightly" gives {"snapshotNames": ["nightly"]}. The name
// is wrapped in an array even though the command takes a single one.
nlohmann::json deleteBody(const DeleteOptions& options) {
  nlohmann::json body = nlohmann::json::object();
  if (!options.before.empty()) {
    auto date = parseBeforeDate(options.before);
    if (!date) throw platform::ProcessExit(1, "Parsing failed " + options.before + "\n");
    body["before"] = formatMidnightUtc(*date);
  }
  if (!options.snapshot.empty()) body["snapshotNames"] = nlohmann::json::array({options.snapshot});
  return body;
}

http::HttpRequest createDeleteRequest(context::Context& context, const DeleteOptions& options) {
  // The body first: a malformed date ends the command before credentials are asked for.
  std::string body = json::encodeRequestBody(deleteBody(options));
  return remote::CreateRequest(context, options.auth, "POST", "repo/snapshot/delete", std::move(body));
}

// The snapshots a deletion by date would remove, worked out from the listing
// (a read): those taken before midnight UTC of the date.
void showDeleteBeforePlan(context::Context& context, const DeleteOptions& options) {
  // This path does not go through deleteBody, so it has to refuse a malformed date itself, with
  // the same message and status.
  auto date = parseBeforeDate(options.before);
  if (!date) throw platform::ProcessExit(1, "Parsing failed " + options.before + "\n");
  const std::string midnight = formatMidnightUtc(*date);
  // The dereference relies on formatMidnightUtc writing a text that Timestamp::parse accepts, so a
  // change to that format must keep this parse working.
  const std::int64_t limit = json::Timestamp::parse(midnight)->unixSeconds();
  SnapshotList list = listSnapshots(context, options.auth);
  nlohmann::json names = nlohmann::json::array();
  std::string lines;
  // An absent results list counts as an empty one and leads to the "No snapshot was taken" text.
  for (const Snapshot& snapshot : list.results.value_or(std::vector<Snapshot>{})) {
    // The limit itself is excluded. For "5 Mar 19" the limit is 1551744000: a snapshot taken at
    // exactly that second is skipped, and one taken a second earlier is listed.
    if (snapshot.timestamp.unixSeconds() >= limit) continue;
    // The JSON plan keeps the name as received, while the readable line below escapes control
    // characters so that a name cannot break the layout or drive the terminal.
    names.push_back(snapshot.name);
    lines += fmt::format("  {} ({})\n", util::escapeControlsInLine(snapshot.name), snapshot.timestamp.text());
  }
  std::string text = names.empty()
                         ? fmt::format("No snapshot was taken before {}: none would be deleted\n", midnight)
                         : fmt::format("Would delete the {} snapshot(s) taken before {}:\n{}", names.size(),
                                       midnight, lines);
  terminal::printPlan(context.terminal, context.environment, text,
                      {{"dryRun", true}, {"before", midnight}, {"snapshots", names}});
}

// Builds the request with the same function as a real deletion, so the plan cannot differ from it,
// but hands it to requestPlan instead of sending it.
void showDeleteByNamePlan(context::Context& context, const DeleteOptions& options) {
  http::HttpRequest request = createDeleteRequest(context, options);
  nlohmann::json plan = remote::requestPlan(request);
  plan["snapshots"] = nlohmann::json::array({options.snapshot});
  terminal::printPlan(
      context.terminal, context.environment,
      fmt::format("Would delete snapshot '{}'\n", util::escapeControlsInLine(options.snapshot)), plan);
}

void runDelete(context::Context& context, const DeleteOptions& given) {
  // A copy, because the prompts write the chosen name or date into the options while the caller's
  // are const.
  DeleteOptions options = given;
  ensureSnapshotOrBeforeFlag(context, options);
  // Tested only after the prompts, so a dry run without flags asks the same questions. Both plan
  // functions return from here before the deletion request is built and sent below.
  if (options.dryRun) {
    return !options.before.empty() ? showDeleteBeforePlan(context, options)
                                   : showDeleteByNamePlan(context, options);
  }
  http::HttpRequest request = createDeleteRequest(context, options);
  DeleteResult result = remote::fetchRecord<DeleteResult>(context, request, "Deleting snapshot(s)");
  // The count comes from the server's answer, not from what was asked for.
  terminal::progressLine(context.terminal, context.environment,
                         fmt::format("{} Deleted\n", json::countOf(result.deletedSnapshots)));
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command deleteCommand() {
  return {
      .name = "delete",
      .aliases = {"del"},
      .usage = "Deletes snapshots, either before a given timestamp or by name.",
      .flags =
          {
              {.names = "before, b",
               .usage = "Delete snapshots before this timestamp",
               .kind = command::Flag::Kind::Text},
              {.names = "snapshot, snap",
               .usage = "The name of the snapshot to delete",
               .kind = command::Flag::Kind::Text},
              command::dryRunFlag(),
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runDelete(context, parseDeleteOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot

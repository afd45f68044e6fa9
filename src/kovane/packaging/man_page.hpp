#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kovane/command/command.hpp"
#include "kovane/packaging/markdown_section.hpp"

namespace kovane::packaging {

// What the manual page takes from outside the command table: the README's
// introduction, its use in scripts, environment variables and files.
struct ManPageSources {
  std::vector<MarkdownBlock> description{};
  std::vector<MarkdownBlock> scripts{};
  std::vector<MarkdownBlock> environment{};
  std::vector<MarkdownBlock> files{};
};

// kovane(1) in roff: every group and command of `application` with its usage
// line, aliases and flags, the help machinery, the README's sections and the
// exit statuses.
std::string manPage(const command::Command& application, std::string_view invocationName,
                    const ManPageSources& sources);

}  // namespace kovane::packaging

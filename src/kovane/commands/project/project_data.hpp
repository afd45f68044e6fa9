#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/files/toml_record.hpp"

namespace kovane::commands::project {

// The project data file `.kovane` at the top of a project folder: the
// project's link to a sandbox.
struct ProjectData {
  std::string Sandbox{};  // empty when the project is not linked

  static constexpr std::array tomlFields{files::TomlField<ProjectData>{"sandbox", &ProjectData::Sandbox}};
};

std::filesystem::path projectDataPath(const std::filesystem::path& folder);

// A missing data file is created empty and reads as no link.
ProjectData readProjectData(const std::filesystem::path& folder);
void writeProjectData(const ProjectData& data, const std::filesystem::path& folder);

}  // namespace kovane::commands::project

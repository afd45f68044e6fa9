/*
 * Loads and saves a project's sandbox link as a TOML record. Both directions take the file's
 * location from projectDataPath and its keys from ProjectData::tomlFields, so reader and writer
 * cannot drift apart.
 */
#include "kovane/commands/project/project_data.hpp"

#include "kovane/files/data_file.hpp"

namespace kovane::commands::project {

std::filesystem::path projectDataPath(const std::filesystem::path& folder) { return folder / ".kovane"; }

ProjectData readProjectData(context::Context& context, const std::filesystem::path& folder) {
  return files::readTomlRecord<ProjectData>(context, projectDataPath(folder));
}

void writeProjectData(context::Context& context, const ProjectData& data,
                      const std::filesystem::path& folder) {
  files::writeTomlRecord(context, projectDataPath(folder), data);
}

}  // namespace kovane::commands::project

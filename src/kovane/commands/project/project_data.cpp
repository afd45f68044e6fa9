#include "kovane/commands/project/project_data.hpp"

#include "kovane/files/data_file.hpp"

namespace kovane::commands::project {

std::filesystem::path projectDataPath(const std::filesystem::path& folder) { return folder / ".kovane"; }

ProjectData readProjectData(const std::filesystem::path& folder) {
  return files::readTomlRecord<ProjectData>(projectDataPath(folder));
}

void writeProjectData(const ProjectData& data, const std::filesystem::path& folder) {
  files::writeTomlRecord(projectDataPath(folder), data);
}

}  // namespace kovane::commands::project

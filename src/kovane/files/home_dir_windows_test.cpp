/*
 * Checks the order in which findHomeDir tries its variables on Windows, with a map in place of the
 * process environment so that each case holds exactly the variables it lists.
 */
#include <gtest/gtest.h>

#include <map>

#include "kovane/files/home_dir.hpp"

namespace kovane::files {
namespace {

class MapEnvironment : public platform::Environment {
 public:
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  // A name with an empty value yields an empty string and a missing one nullopt, so cases can hold
  // either.
  std::optional<std::string> get(std::string_view name) const override {
    auto found = values_.find(std::string(name));
    return found == values_.end() ? std::nullopt : std::optional(found->second);
  }
  std::vector<std::string> entries() const override { return {}; }

 private:
  std::map<std::string, std::string> values_;
};

TEST(WindowsHomeDir, TakesHomeThenTheProfileThenDriveAndPath) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string path;
    std::string error;
  };
  // The second case skips an empty HOME and takes the profile although drive and path are set. The
  // third joins drive and path as they stand, with no separator added. Half of that pair alone
  // ends in the error.
  const Case cases[] = {
      {{{"HOME", "C:\\h"}, {"USERPROFILE", "C:\\Users\\u"}}, "C:\\h", ""},
      {{{"HOME", ""}, {"USERPROFILE", "C:\\Users\\u"}, {"HOMEDRIVE", "D:"}, {"HOMEPATH", "\\p"}},
       "C:\\Users\\u",
       ""},
      {{{"HOMEDRIVE", "D:"}, {"HOMEPATH", "\\Users\\me"}}, "D:\\Users\\me", ""},
      {{{"HOMEDRIVE", "D:"}}, "", "HOMEDRIVE, HOMEPATH, or USERPROFILE are blank"},
      {{{"HOMEPATH", "\\Users\\me"}, {"USERPROFILE", ""}},
       "",
       "HOMEDRIVE, HOMEPATH, or USERPROFILE are blank"},
      {{}, "", "HOMEDRIVE, HOMEPATH, or USERPROFILE are blank"},
  };
  for (const Case& c : cases) {
    HomeDirLookup lookup = findHomeDir(MapEnvironment(c.variables));
    EXPECT_EQ(lookup.path, c.path);
    EXPECT_EQ(lookup.error, c.error);
  }
}

}  // namespace
}  // namespace kovane::files

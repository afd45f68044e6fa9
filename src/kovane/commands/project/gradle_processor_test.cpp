/*
 * Checks the name derivation, the title casing and the line rewriting directly on strings, without
 * a properties file. Most cases sit in tables of input and expected output, and the failing input
 * is printed where the expectation streams it.
 */
#include "kovane/commands/project/gradle_processor.hpp"

#include <gtest/gtest.h>

namespace kovane::commands::project {
namespace {

// The whole name serves as the expected appName too, so that value has no field of its own.
struct Derived {
  std::string name, group, projectName, displayName;
};

TEST(GradleProcessorTest, DerivesTheValuesFromTheName) {
  // The edge rows place the last dot at the end, at the start or nowhere, which empties
  // projectName or group. "com.9lives" shows that a leading digit does not pass the capital on to
  // the next letter.
  const Derived cases[] = {
      {"com.kovane.app.mytest", "com.kovane.app", "mytest", "Mytest"},
      {"mytest", "", "mytest", "Mytest"},
      {"com.kovane.", "com.kovane", "", ""},
      {"com.9lives", "com", "9lives", "9lives"},
      {".app", "", "app", "App"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    GradleProcessor processor = NewGradleProcessor(c.name, "1.0.0-SNAPSHOT");
    EXPECT_EQ(processor.group, c.group) << c.name;
    EXPECT_EQ(processor.projectName, c.projectName) << c.name;
    EXPECT_EQ(processor.appName, c.name);
    EXPECT_EQ(processor.displayName, c.displayName) << c.name;
    EXPECT_EQ(processor.version, "1.0.0-SNAPSHOT");
  }
}

TEST(GradleProcessorTest, TitleCaseStartsEveryWordWithACapital) {
  // The bytes c3 a9 form one UTF-8 character. They do not count as a word break, and the x after
  // the space is still raised.
  const std::pair<std::string, std::string> cases[] = {
      {"my app", "My App"},     {"my-app.x", "My-App.X"},
      {"my_app", "My_app"},     {"a1b 2c", "A1b 2c"},
      {"tab\tsep", "Tab\tSep"}, {"caf\xc3\xa9 x\xc3\xa9", "Caf\xc3\xa9 X\xc3\xa9"},
      {"ALREADY", "ALREADY"},   {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(titleCase(text), expected) << text;
  // A projectName of three spaces is blank though not empty, and must give no displayName.
  EXPECT_EQ(NewGradleProcessor("com.   ", "1").displayName, "");
}

TEST(GradleProcessorTest, RewritesOnlyTheFiveKeys) {
  GradleProcessor processor = NewGradleProcessor("com.kovane.app.mytest", "1.0.0-SNAPSHOT");
  // The first six rows match and keep their spacing up to the value, while a trailing comment goes
  // with the old value. The others miss by a longer key, a capital letter, a colon, or text before
  // the key.
  const std::pair<std::string, std::string> cases[] = {
      {"version = 0.1.0", "version = 1.0.0-SNAPSHOT"},
      {"  group=old.group", "  group=com.kovane.app"},
      {"projectName =old # comment", "projectName =mytest"},
      {"appName\t=\t x", "appName\t=\t com.kovane.app.mytest"},
      {"displayName=", "displayName=Mytest"},
      {"\tversion   =   ", "\tversion   =   1.0.0-SNAPSHOT"},
      {"# the version of the app", "# the version of the app"},
      {"appNameSuffix = -x", "appNameSuffix = -x"},
      {"versionCode = 3", "versionCode = 3"},
      {"groupId = a", "groupId = a"},
      {"Version = 3", "Version = 3"},
      {"version: 3", "version: 3"},
      {"x version = 3", "x version = 3"},
      {"", ""},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(processor.processLine(line), expected) << line;
}

TEST(GradleProcessorTest, ANameWithoutADotLeavesTheGroupLineEmptyAfterItsEqualsSign) {
  // Without a dot the group is empty, yet the line still matches, so its prefix "group = " is kept
  // with the trailing space.
  GradleProcessor processor = NewGradleProcessor("mytest", "2.0.0");
  EXPECT_EQ(processor.processLine("group = com.old"), "group = ");
  EXPECT_EQ(processor.processLine("appName = old"), "appName = mytest");
  EXPECT_EQ(processor.processLine("projectName = old"), "projectName = mytest");
}

}  // namespace
}  // namespace kovane::commands::project

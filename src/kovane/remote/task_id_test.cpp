/*
 * Table tests of the status path's percent-encoding and of the two id checks, the checks with ids
 * on both sides.
 */
#include "kovane/remote/task_id.hpp"

#include <gtest/gtest.h>

namespace kovane::remote {
namespace {

TEST(TaskStatusPath, EncodesEveryByteButLettersDigitsAndFourMarks) {
  struct Case {
    std::string id;
    std::string path;
  };
  // The last id carries an explicit length of 6, since a string made from the bare literal would
  // end at its leading NUL.
  const Case cases[] = {
      {"Az09-._~", "/task/Az09-._~"},
      {"x#f?y=1&z", "/task/x%23f%3Fy%3D1%26z"},
      {"../a/b", "/task/..%2Fa%2Fb"},
      {"%41+ ;:@!$'()*,", "/task/%2541%2B%20%3B%3A%40%21%24%27%28%29%2A%2C"},
      {std::string("\0\n\x7f\xc3\xa9\xff", 6), "/task/%00%0A%7F%C3%A9%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(taskStatusPath(c.id), c.path) << c.path;
}

TEST(TaskId, OnlyEmptyAndDotSegmentsCannotNameATask) {
  for (const char* id : {"", ".", ".."}) EXPECT_FALSE(isUsableTaskId(id)) << id;
  // "%2E" passes because its percent sign is encoded again, giving "%252E" and so no dot segment.
  for (const char* id : {"...", ".a", "a.", " ", "%2E"}) EXPECT_TRUE(isUsableTaskId(id)) << id;
}

TEST(TaskId, ControlCharactersAndBrokenBytesMakeAnIdUnfitForAScriptsLine) {
  // The bytes C2 9B are valid UTF-8 for the control character U+009B, while FF occurs in no UTF-8
  // text.
  for (const char* id : {"a\nb", "a\tb", "a\rb", "\x1b[2J", "a\xc2\x9b", "a\xff"}) {
    EXPECT_TRUE(hasControlCharacters(id)) << id;
  }
  for (const char* id : {"task-1", "a b", "\xc3\xa9t\xc3\xa9", "x#y"})
    EXPECT_FALSE(hasControlCharacters(id)) << id;
}

}  // namespace
}  // namespace kovane::remote

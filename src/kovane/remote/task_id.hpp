#pragma once

#include <string>
#include <string_view>

namespace kovane::remote {

// The path at which a task's status is read: "/task/" and the id as exactly
// one path segment, every byte other than letters, digits and "-._~"
// percent-encoded, so that "x#frag", "a/b" or "%41" name the task so called
// and never a fragment, a query or another path.
std::string taskStatusPath(std::string_view taskId);

// Whether the id can name a task at all: not empty, and not "." or "..",
// which a server takes for a step in the path whether encoded or not.
bool isUsableTaskId(std::string_view taskId);

// Whether the id holds a control character or a byte that is not UTF-8, so
// that printed for a script it would not stay one line of plain text.
bool hasControlCharacters(std::string_view taskId);

}  // namespace kovane::remote

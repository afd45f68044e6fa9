#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovane::layers {

// The folders of the layer table under "## Layers, bottom-up" in the
// architecture page, in its order: "util", "platform", ..., with one
// "commands/<group>" standing for every group folder. Empty when the page has
// no such table.
std::vector<std::string> layerOrder(std::string_view architecture);

// The layer a file below src/kovane belongs to ("json", "commands/<group>"),
// and the unit that may include itself freely ("json", "commands/project").
// A file directly in src/kovane (the headers generated at configure time) has
// the empty layer.
struct Place {
  std::string layer{};
  std::string unit{};
};
Place placeOf(std::string_view path, const std::vector<std::string>& order);

// Every include of a kovane header in `text` (the file at `path` below
// src/kovane) that the layer rule forbids: one that names a folder further up
// the order, or another group's folder, or a folder the order does not list.
// Each break is one line: "<path>:<line>: ..." naming the include and the
// folders `path` may use.
std::vector<std::string> layerBreaks(std::string_view path, std::string_view text,
                                     const std::vector<std::string>& order);

}  // namespace kovane::layers

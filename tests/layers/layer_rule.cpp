/*
 * Checks the kovane includes of a source file against the order of layers in a Markdown table.
 * layerOrder() reads the table from the bottom layer up, placeOf() maps a path to its layer and to
 * its unit, the folder whose files may include each other, and layerBreaks() compares the two
 * places for each include. A lower index means a lower layer, and a file may use its own unit and
 * lower indexes.
 */
#include "layers/layer_rule.hpp"

#include <algorithm>
#include <regex>
#include <sstream>

namespace kovane::layers {
namespace {

// Must equal the table's entry without its last slash; if the table has no such row, placeOf()
// treats commands/ as one ordinary layer.
constexpr std::string_view groupLayer = "commands/<group>";

std::ptrdiff_t indexOf(const std::vector<std::string>& order, std::string_view layer) {
  auto found = std::find(order.begin(), order.end(), layer);
  return found == order.end() ? -1 : found - order.begin();
}

// "util/, platform/, json/" for the layers below `index`.
std::string layersBelow(const std::vector<std::string>& order, std::ptrdiff_t index) {
  std::string text;
  for (std::ptrdiff_t i = 0; i < index; ++i) {
    if (!text.empty()) text += ", ";
    text += order[static_cast<std::size_t>(i)] + "/";
  }
  return text.empty() ? "none" : text;
}

}  // namespace

// Reading stops at the next "## " heading; a "### " heading does not end the section. A row
// starting "| `util/` |" yields "util", and rows without a backquoted folder are passed over.
// Without the section the result is empty.
std::vector<std::string> layerOrder(std::string_view architecture) {
  std::vector<std::string> order;
  std::istringstream lines{std::string(architecture)};
  std::string line;
  bool inSection = false;
  static const std::regex row(R"(^\| `([^`]+)/` \|)");
  while (std::getline(lines, line)) {
    if (line.starts_with("## ")) {
      if (inSection) break;
      inSection = line == "## Layers, bottom-up";
      continue;
    }
    std::smatch match;
    if (inSection && std::regex_search(line, match, row)) order.push_back(match[1]);
  }
  return order;
}

// "commands/project/a.hpp" gives the layer "commands/<group>" and the unit "commands/project";
// "util/a.hpp" gives "util" for both. A path without a slash gives an empty place.
Place placeOf(std::string_view path, const std::vector<std::string>& order) {
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return {};
  std::string top(path.substr(0, slash));
  if (top == "commands" && indexOf(order, groupLayer) >= 0) {
    auto next = path.find('/', slash + 1);
    if (next != std::string_view::npos) return {std::string(groupLayer), std::string(path.substr(0, next))};
  }
  return {top, top};
}

std::vector<std::string> layerBreaks(std::string_view path, std::string_view text,
                                     const std::vector<std::string>& order) {
  std::vector<std::string> breaks;
  Place place = placeOf(path, order);
  std::ptrdiff_t own = indexOf(order, place.layer);
  // An unlisted folder has no index to compare with, so it gets one message and its includes are
  // not looked at. A file outside any folder goes on with `own` at -1.
  if (!place.layer.empty() && own < 0) {
    breaks.push_back(std::string(path) + ":1: " + place.unit +
                     "/ is not in the layer table of ARCHITECTURE.md; add it where it belongs");
    return breaks;
  }
  static const std::regex include(R"(^\s*#\s*include\s*["<]kovane/([^">]+)[">])");
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::smatch match;
    if (!std::regex_search(line, match, include)) continue;
    std::string target = match[1];
    Place used = placeOf(target, order);
    if (used.layer.empty() || used.unit == place.unit) continue;  // generated headers; its own folder
    std::ptrdiff_t usedIndex = indexOf(order, used.layer);
    std::string where =
        std::string(path) + ":" + std::to_string(number) + ": includes kovane/" + target + ": ";
    // Has to come first: -1 is below every listed index, so an unknown folder would otherwise pass
    // as a lower layer.
    if (usedIndex < 0) {
      breaks.push_back(where + used.unit + "/ is not in the layer table of ARCHITECTURE.md");
    } else if (place.layer.empty()) {
      breaks.push_back(where +
                       "a file directly in src/kovane may include only the generated headers beside it");
    } else if (usedIndex >= own) {
      // Equal indexes with different units occur only between command groups, such as commands/run
      // including commands/project.
      std::string why = usedIndex == own ? "that is another group's folder" : used.unit + "/ is further up";
      breaks.push_back(where + why + "; " + place.unit + "/ may use only " + layersBelow(order, own) +
                       " and itself");
    }
  }
  return breaks;
}

}  // namespace kovane::layers

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kovane/terminal/key_decoder.hpp"

namespace kovane::prompt {

// What the selection list does with each key, apart from any drawing: the
// filter, the highlighted entry, the default mark, the vi-like mode and the page
// of entries on show.
class SelectionState {
 public:
  enum class Outcome { Continue, Accept, Interrupt };

  // The entries of the current page and which of them is highlighted.
  struct Page {
    std::vector<std::string> entries;
    std::size_t highlighted = 0;  // row in `entries`; not below the last when there is none
  };

  static constexpr int standardPageSize = 7;

  // `pageSize` 0 (or less) means standardPageSize. `options` must not be empty.
  SelectionState(std::vector<std::string> options, std::string defaultText, int pageSize);

  Outcome press(const terminal::Key& key);

  std::size_t pageSize() const { return pageSize_; }
  // Shows fewer (or more) entries per page from now on; at least one.
  void setPageSize(std::size_t size) { pageSize_ = size > 0 ? size : 1; }

  const std::string& filter() const { return filter_; }
  bool viMode() const { return viMode_; }
  bool defaultMarked() const { return defaultMarked_; }
  // Position of the highlight in the filtered list.
  std::size_t highlight() const { return highlight_; }
  // Options that contain the filter, ignoring letter case, in their order.
  std::vector<std::string> filtered() const;
  Page page() const;
  // The answer on accepting now.
  std::string result() const;

 private:
  void move(int step);
  void changeFilter(std::string filter);

  std::vector<std::string> options_;
  std::string defaultText_;
  std::size_t pageSize_;
  std::vector<std::size_t> filtered_;  // indices into options_
  std::size_t highlight_ = 0;
  std::string filter_;
  bool viMode_ = false;
  bool defaultMarked_ = true;
};

}  // namespace kovane::prompt

/*
 * Keeps the state of a selection list and changes it key by key, without drawing. Options stay in
 * place while a list of indices records which of them pass the filter, and the highlight is a
 * position in that index list, not in the options. Key presses go through the move and filter
 * helpers, which keep the two in step; the page and the result are worked out from them on
 * request.
 */
#include "kovane/prompt/selection_state.hpp"

#include <algorithm>

#include "kovane/util/unicode.hpp"

namespace kovane::prompt {

SelectionState::SelectionState(std::vector<std::string> options, std::string defaultText, int pageSize)
    : options_(std::move(options)),
      defaultText_(std::move(defaultText)),
      pageSize_(static_cast<std::size_t>(pageSize > 0 ? pageSize : standardPageSize)) {
  for (std::size_t index = 0; index < options_.size(); ++index) filtered_.push_back(index);
  // A default that matches no option exactly leaves the highlight on the first entry, but its text
  // is still kept for the result.
  auto found = std::find(options_.begin(), options_.end(), defaultText_);
  if (found != options_.end()) highlight_ = static_cast<std::size_t>(found - options_.begin());
}

SelectionState::Outcome SelectionState::press(const terminal::Key& key) {
  using Kind = terminal::Key::Kind;
  switch (key.kind) {
    case Kind::Up:
      move(-1);
      break;
    case Kind::Down:
      move(1);
      break;
    case Kind::Escape:
      viMode_ = !viMode_;
      break;
    case Kind::Character:
      // In vi mode only j and k move; another character is added to the filter and ends the mode,
      // so a filter holding j or k can be typed once the mode is off.
      if (viMode_ && (key.text == "k" || key.text == "j")) {
        move(key.text == "k" ? -1 : 1);
      } else {
        changeFilter(filter_ + key.text);
        viMode_ = false;
        defaultMarked_ = false;
      }
      break;
    case Kind::Control:
      switch (key.control) {
        case terminal::keys::carriageReturn:
        case terminal::keys::lineFeed:
        case terminal::keys::endOfInput:
          return Outcome::Accept;
        case terminal::keys::interrupt:
          return Outcome::Interrupt;
        case terminal::keys::previous:
          move(-1);
          break;
        case terminal::keys::next:
          move(1);
          break;
        case terminal::keys::backspace:
        case terminal::keys::erase: {
          std::string shorter = filter_;
          terminal::removeLastCharacter(shorter);
          changeFilter(std::move(shorter));
          break;
        }
        case terminal::keys::clearWord:
        case terminal::keys::cut:
          changeFilter({});
          break;
        default:
          break;
      }
      break;
    case Kind::Left:
    case Kind::Right:
    case Kind::OtherSequence:
      break;
  }
  return Outcome::Continue;
}

// Wraps at both ends: with 3 entries, up from 0 goes to 2 and down from 2 goes to 0. The default
// mark goes even when the filtered list is empty.
void SelectionState::move(int step) {
  defaultMarked_ = false;
  std::size_t count = filtered_.size();
  if (count == 0) return;
  if (step < 0) {
    highlight_ = highlight_ == 0 || highlight_ >= count ? count - 1 : highlight_ - 1;
  } else {
    highlight_ = highlight_ + 1 >= count ? 0 : highlight_ + 1;
  }
}

void SelectionState::changeFilter(std::string filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  filtered_.clear();
  for (std::size_t index = 0; index < options_.size(); ++index) {
    if (util::containsIgnoringCase(options_[index], filter_)) filtered_.push_back(index);
  }
  // The highlight keeps its position, not its option, and is pulled back to the last entry when
  // the list gets shorter: at 5 with 3 entries left it becomes 2.
  if (highlight_ >= filtered_.size()) highlight_ = filtered_.empty() ? 0 : filtered_.size() - 1;
}

std::vector<std::string> SelectionState::filtered() const {
  std::vector<std::string> entries;
  for (std::size_t index : filtered_) entries.push_back(options_[index]);
  return entries;
}

SelectionState::Page SelectionState::page() const {
  std::size_t count = filtered_.size();
  std::size_t start = 0;
  std::size_t size = std::min(count, pageSize_);
  // Keeps the highlight mid-page except near the ends. With 10 entries and a page of 7, half is 3:
  // highlight 2 starts at 0, highlight 5 starts at 2, highlight 8 starts at 3. The page size is at
  // least 1, so an empty list skips this block and count - 1 cannot wrap around.
  if (count >= pageSize_) {
    std::size_t half = pageSize_ / 2;
    if (highlight_ < half) {
      start = 0;
    } else if (count - 1 - highlight_ < half) {
      start = count - pageSize_;
    } else {
      start = highlight_ - half;
    }
  }
  Page page;
  for (std::size_t index = start; index < start + size; ++index)
    page.entries.push_back(options_[filtered_[index]]);
  page.highlighted = highlight_ - start;
  return page;
}

std::string SelectionState::result() const {
  // Until a move or a typed character clears the mark, the default text is the answer, even when
  // it is not among the options. It is also the answer when the filter leaves no entries; without
  // a default that case gives an empty string.
  if (defaultMarked_ || highlight_ >= filtered_.size()) {
    if (!defaultText_.empty()) return defaultText_;
    return filtered_.empty() ? std::string{} : options_[filtered_.front()];
  }
  return options_[filtered_[highlight_]];
}

}  // namespace kovane::prompt

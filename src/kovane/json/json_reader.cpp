#include "kovane/json/json_reader.hpp"

#include <charconv>

#include "kovane/json/json_parser.hpp"
#include "kovane/json/raw_number.hpp"

namespace kovane::json::detail {
namespace {

// Where the next JSON value goes.
struct Target {
  Slot slot{};
  nlohmann::json* capture = nullptr;
  bool skip = false;
};

// The raw pointers stay valid because a parent container gains its next element only after the
// child's frame has been popped.
struct Frame {
  Slot slot{};
  nlohmann::json* capture = nullptr;
  bool skip = false;
  bool isArray = false;
  std::string key{};
  std::size_t index = 0;
  // Set by key() and taken by the value event that follows; array frames leave it unused.
  Target pending{};
};

// Receives the parser's events and routes each value into its field.
class Decoder {
 public:
  explicit Decoder(Slot root) : root_(root) {}

  void null() {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, nlohmann::json(nullptr));
    // A type without onNull accepts null and keeps its old value.
    if (target.slot.ops->onNull && !target.slot.ops->onNull(target.slot.target)) mismatch(target, "null");
  }

  void boolean(bool value) {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, nlohmann::json(value));
    if (!target.slot.ops->onBool || !target.slot.ops->onBool(target.slot.target, value))
      mismatch(target, "bool");
  }

  void number_integer(std::int64_t value) {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, nlohmann::json(value));
    // The parser sends only negative integers here, so -1 for a uint8 field fails the range check
    // and leaves the field unchanged.
    if (!target.slot.ops->onInteger || !target.slot.ops->onInteger(target.slot.target, value)) {
      mismatch(target, "number " + std::to_string(value));
    }
  }

  void number_unsigned(std::uint64_t value) {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, nlohmann::json(value));
    if (!target.slot.ops->onUnsigned || !target.slot.ops->onUnsigned(target.slot.target, value)) {
      mismatch(target, "number " + std::to_string(value));
    }
  }

  void number_float(double value, std::string_view text) {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, nlohmann::json(value));
    if (!target.slot.ops->onFloat || !target.slot.ops->onFloat(target.slot.target, value)) {
      // The source text keeps the number as written: 1.50 is reported as 1.50, where
      // std::to_string would give 1.500000.
      mismatch(target, "number " + std::string(text));
    }
  }

  void number_beyond_range(std::string_view text) {
    Target target = next();
    if (target.skip) return;
    if (target.capture) return assign(target, rawNumberValue(text));
    // A typed field takes what a double holds of a long integer; nothing beyond a double's range.
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || !target.slot.ops->onFloat ||
        !target.slot.ops->onFloat(target.slot.target, value)) {
      mismatch(target, "number " + std::string(text));
    }
  }

  // A string without escapes, still in the text: copied only when it is kept.
  void plainString(std::string_view text) {
    Target target = next();
    if (target.skip) return;
    std::string value(text);
    assignString(target, value);
  }

  void string(std::string& value) {
    Target target = next();
    if (target.skip) return;
    assignString(target, value);
  }

  void assignString(const Target& target, std::string& value) {
    if (target.capture) return assign(target, nlohmann::json(std::move(value)));
    std::string error;
    if (!target.slot.ops->onString || !target.slot.ops->onString(target.slot.target, value, error)) {
      if (error.empty()) {
        mismatch(target, "string");
      } else {
        setTypeError(error);
      }
    }
  }

  void start_object() { begin(false); }
  void start_array() { begin(true); }

  void key(std::string_view name) {
    Frame& frame = frames_.back();
    if (frame.skip) return;
    // Copied, since the view may point into the parser's scratch buffer, which the next string
    // overwrites.
    frame.key = name;
    if (frame.capture) {
      // Creates the entry, or finds it again for a repeated key, whose later value then replaces
      // the earlier one.
      frame.pending = Target{{}, &(*frame.capture)[std::string(name)], false};
    } else {
      Slot slot = frame.slot.ops->member(frame.slot.target, name);
      frame.pending = slot.ops ? Target{slot, nullptr, false} : Target{{}, nullptr, true};
    }
  }

  void end_object() { frames_.pop_back(); }
  void end_array() { frames_.pop_back(); }

  const std::string& typeError() const { return typeError_; }

 private:
  // Has side effects inside an array: it counts and appends an element, so a second call for the
  // same value would add a stray one.
  Target next() {
    if (frames_.empty()) return Target{root_, nullptr, false};
    Frame& frame = frames_.back();
    if (frame.skip) return Target{{}, nullptr, true};
    if (!frame.isArray) return frame.pending;
    ++frame.index;
    if (frame.capture) {
      frame.capture->push_back(nullptr);
      return Target{{}, &frame.capture->back(), false};
    }
    return Target{frame.slot.ops->element(frame.slot.target), nullptr, false};
  }

  void begin(bool isArray) {
    Target target = next();
    Frame frame;
    frame.isArray = isArray;
    if (target.skip) {
      frame.skip = true;
    } else if (target.capture) {
      *target.capture = isArray ? nlohmann::json::array() : nlohmann::json::object();
      frame.capture = target.capture;
    } else if (target.slot.ops->capturesJson) {
      auto* json = static_cast<nlohmann::json*>(target.slot.target);
      *json = isArray ? nlohmann::json::array() : nlohmann::json::object();
      frame.capture = json;
    } else {
      auto beginFn = isArray ? target.slot.ops->beginArray : target.slot.ops->beginObject;
      if (beginFn && beginFn(target.slot.target)) {
        frame.slot = target.slot;
      } else {
        mismatch(target, isArray ? "array" : "object");
        // The frame is still pushed, so the contents are passed over and the matching end event
        // pops this frame and not its parent.
        frame.skip = true;
      }
    }
    frames_.push_back(std::move(frame));
  }

  void assign(const Target& target, nlohmann::json value) { *target.capture = std::move(value); }

  void mismatch(const Target& target, const std::string& kind) {
    if (!typeError_.empty()) return;
    std::string where = path();
    typeError_ = "cannot decode " + kind + " into " + (where.empty() ? std::string("the value") : where) +
                 " of type " + std::string(target.slot.ops->name);
  }

  void setTypeError(const std::string& error) {
    if (typeError_.empty()) typeError_ = error;
  }

  // The field being decoded, as "Progress.Current" or "repositories[2].branch".
  std::string path() const {
    std::string out;
    for (const Frame& frame : frames_) {
      if (frame.isArray) {
        // next() has already counted the current element, so index 3 prints as [2].
        out += "[" + std::to_string(frame.index == 0 ? 0 : frame.index - 1) + "]";
      } else {
        if (!out.empty()) out += '.';
        out += frame.key;
      }
    }
    return out;
  }

  Slot root_;
  std::vector<Frame> frames_;
  std::string typeError_;
};

}  // namespace

// Folds ASCII letters only, independent of locale; other bytes, including UTF-8 sequences, must
// match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool assignTimestamp(json::Timestamp& target, std::string& text, std::string& error) {
  util::Result<json::Timestamp> parsed = json::Timestamp::parse(text);
  if (!parsed) {
    error = parsed.error();
    return false;
  }
  target = *parsed;
  return true;
}

// Fields are written during the parse, so the target may be partly filled when an error is
// returned.
std::string decodeInto(std::string_view text, Slot root) {
  Decoder decoder(root);
  // A syntax error anywhere in the value is reported before a wrong type for a field.
  std::string syntaxError = JsonParser<Decoder>(text, decoder).run();
  return syntaxError.empty() ? decoder.typeError() : syntaxError;
}

}  // namespace kovane::json::detail

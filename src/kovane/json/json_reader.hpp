#pragma once

// Fills records from the server's answers: keys are matched to fields without
// regard to letter case at every level (an exact match wins), keys that match
// no field are ignored, fields without a key keep their value, JSON null
// leaves a value as it is (and makes a list absent), and only the first JSON
// value of the text is read. Decoding runs on nlohmann-json's event parser,
// straight into the target, so that a task result of several megabytes is not
// first built as a document tree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::json {

// Fills `target` from the first JSON value in `text`. Returns the error text
// (syntax error, wrong type for a field, a timestamp that is not RFC 3339),
// empty on success.
template <class T>
std::string decodeJson(std::string_view text, T& target);

namespace detail {

struct TypeOps;

// Where a JSON value goes; no ops means the value is skipped.
struct Slot {
  void* target = nullptr;
  const TypeOps* ops = nullptr;
};

// What a type accepts, one entry per kind of JSON value; a missing entry means
// that kind does not fit the type.
struct TypeOps {
  std::string_view name{};
  bool (*onNull)(void* target) = nullptr;
  bool (*onBool)(void* target, bool value) = nullptr;
  bool (*onInteger)(void* target, std::int64_t value) = nullptr;
  bool (*onUnsigned)(void* target, std::uint64_t value) = nullptr;
  bool (*onFloat)(void* target, double value) = nullptr;
  bool (*onString)(void* target, std::string& text, std::string& error) = nullptr;
  bool (*beginObject)(void* target) = nullptr;
  Slot (*member)(void* target, std::string_view key) = nullptr;
  bool (*beginArray)(void* target) = nullptr;
  Slot (*element)(void* target) = nullptr;
  // The value is kept whole as a nlohmann::json.
  bool capturesJson = false;
};

std::string decodeInto(std::string_view text, Slot root);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

template <class T>
const TypeOps* opsFor();

template <class T>
struct IsVectorType : std::false_type {};
template <class T, class A>
struct IsVectorType<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsListType : std::false_type {};
template <class T, class A>
struct IsListType<std::optional<std::vector<T, A>>> : std::true_type {};

template <class T>
struct IsMapType : std::false_type {};
template <class V, class C, class A>
struct IsMapType<std::map<std::string, V, C, A>> : std::true_type {};

template <json::Record T>
struct RecordTable {
  static constexpr auto fields = T::fields();
  static constexpr std::size_t size = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;

  struct Entry {
    std::string_view key;
    Slot (*slot)(void* record);
  };

  template <std::size_t I>
  static Slot slot(void* record) {
    auto& member = static_cast<T*>(record)->*(std::get<I>(fields).member);
    return Slot{&member, opsFor<std::remove_cvref_t<decltype(member)>>()};
  }

  template <std::size_t... I>
  static constexpr std::array<Entry, size> makeTable(std::index_sequence<I...>) {
    return {Entry{std::get<I>(fields).key, &slot<I>}...};
  }

  static constexpr std::array<Entry, size> table = makeTable(std::make_index_sequence<size>{});

  static Slot member(void* record, std::string_view key) {
    for (const Entry& entry : table) {
      if (entry.key == key) return entry.slot(record);
    }
    for (const Entry& entry : table) {
      if (equalsIgnoringCase(entry.key, key)) return entry.slot(record);
    }
    return {};
  }
};

template <class T>
constexpr std::string_view integerName() {
  if constexpr (std::is_signed_v<T>) {
    switch (sizeof(T)) {
      case 1:
        return "int8";
      case 2:
        return "int16";
      case 4:
        return "int32";
      default:
        return "int64";
    }
  } else {
    switch (sizeof(T)) {
      case 1:
        return "uint8";
      case 2:
        return "uint16";
      case 4:
        return "uint32";
      default:
        return "uint64";
    }
  }
}

bool assignTimestamp(json::Timestamp& target, std::string& text, std::string& error);

template <class T>
constexpr TypeOps makeOps() {
  TypeOps ops;
  if constexpr (std::is_same_v<T, bool>) {
    ops.name = "bool";
    ops.onBool = [](void* t, bool v) {
      *static_cast<bool*>(t) = v;
      return true;
    };
  } else if constexpr (std::is_integral_v<T>) {
    ops.name = integerName<T>();
    ops.onInteger = [](void* t, std::int64_t v) {
      if (!std::in_range<T>(v)) return false;
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.onUnsigned = [](void* t, std::uint64_t v) {
      if (!std::in_range<T>(v)) return false;
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
  } else if constexpr (std::is_floating_point_v<T>) {
    ops.name = "number";
    ops.onInteger = [](void* t, std::int64_t v) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.onUnsigned = [](void* t, std::uint64_t v) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.onFloat = [](void* t, double v) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
  } else if constexpr (std::is_same_v<T, std::string>) {
    ops.name = "string";
    ops.onString = [](void* t, std::string& text, std::string&) {
      *static_cast<std::string*>(t) = std::move(text);
      return true;
    };
  } else if constexpr (std::is_same_v<T, json::Timestamp>) {
    ops.name = "timestamp";
    ops.onString = [](void* t, std::string& text, std::string& error) {
      return assignTimestamp(*static_cast<json::Timestamp*>(t), text, error);
    };
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    ops.name = "JSON value";
    ops.capturesJson = true;
  } else if constexpr (IsListType<T>::value) {
    using Element = typename T::value_type::value_type;
    ops.name = "list";
    ops.onNull = [](void* t) {
      static_cast<T*>(t)->reset();
      return true;
    };
    ops.beginArray = [](void* t) {
      static_cast<T*>(t)->emplace();
      return true;
    };
    ops.element = [](void* t) {
      auto& element = (*static_cast<T*>(t))->emplace_back();
      return Slot{&element, opsFor<Element>()};
    };
  } else if constexpr (IsVectorType<T>::value) {
    using Element = typename T::value_type;
    ops.name = "list";
    ops.onNull = [](void* t) {
      static_cast<T*>(t)->clear();
      return true;
    };
    ops.beginArray = [](void* t) {
      static_cast<T*>(t)->clear();
      return true;
    };
    ops.element = [](void* t) {
      auto& element = static_cast<T*>(t)->emplace_back();
      return Slot{&element, opsFor<Element>()};
    };
  } else if constexpr (IsMapType<T>::value) {
    using Value = typename T::mapped_type;
    ops.name = "object";
    ops.onNull = [](void* t) {
      static_cast<T*>(t)->clear();
      return true;
    };
    ops.beginObject = [](void*) { return true; };
    ops.member = [](void* t, std::string_view key) {
      auto& value = (*static_cast<T*>(t))[std::string(key)];
      value = Value{};
      return Slot{&value, opsFor<Value>()};
    };
  } else if constexpr (json::Record<T>) {
    ops.name = "object";
    ops.beginObject = [](void*) { return true; };
    ops.member = &RecordTable<T>::member;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be decoded from JSON");
  }
  return ops;
}

template <class T>
const TypeOps* opsFor() {
  static constexpr TypeOps ops = makeOps<T>();
  return &ops;
}

}  // namespace detail

template <class T>
std::string decodeJson(std::string_view text, T& target) {
  return detail::decodeInto(text, detail::Slot{&target, detail::opsFor<T>()});
}

}  // namespace kovane::json

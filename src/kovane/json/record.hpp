#pragma once

// How every record of the system (answers, task results, error bodies) is
// described once, so that decoding (json_reader.hpp) and printing
// (json_writer.hpp) follow the same declared field order and keys.
//
// A record lists its fields with KOVANE_FIELDS, each under its member's name:
//
//   struct TaskResponse {
//     std::string TaskId{};
//     KOVANE_FIELDS(TaskResponse, TaskId)
//   };
//
// or, for keys that are not valid member names, by hand:
//
//   static constexpr auto fields() { return std::make_tuple(field("blocks.write", &Index::blocksWrite)); }
//
// Supported member types: std::string, bool, integers, double, Timestamp,
// List<T> (null when absent), std::vector<T>, std::map<std::string, T>,
// nlohmann::json and other records.

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace kovane::json {

template <class Owner, class Member>
struct Field {
  std::string_view key;
  Member Owner::*member;
};

template <class Owner, class Member>
constexpr Field<Owner, Member> field(std::string_view key, Member Owner::*member) {
  return {key, member};
}

template <class T>
concept Record = requires {
  T::fields();
};

// A list that an answer may leave out: absent prints as null, an empty list as [].
template <class T>
using List = std::optional<std::vector<T>>;

template <class T>
std::size_t countOf(const List<T>& list) {
  return list ? list->size() : 0;
}

}  // namespace kovane::json

#define KOVANE_FIELD_(Type, name) ::kovane::json::field(#name, &Type::name)
#define KOVANE_FE_1(T, a) KOVANE_FIELD_(T, a)
#define KOVANE_FE_2(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_1(T, __VA_ARGS__)
#define KOVANE_FE_3(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_2(T, __VA_ARGS__)
#define KOVANE_FE_4(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_3(T, __VA_ARGS__)
#define KOVANE_FE_5(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_4(T, __VA_ARGS__)
#define KOVANE_FE_6(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_5(T, __VA_ARGS__)
#define KOVANE_FE_7(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_6(T, __VA_ARGS__)
#define KOVANE_FE_8(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_7(T, __VA_ARGS__)
#define KOVANE_FE_9(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_8(T, __VA_ARGS__)
#define KOVANE_FE_10(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_9(T, __VA_ARGS__)
#define KOVANE_FE_11(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_10(T, __VA_ARGS__)
#define KOVANE_FE_12(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_11(T, __VA_ARGS__)
#define KOVANE_FE_13(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_12(T, __VA_ARGS__)
#define KOVANE_FE_14(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_13(T, __VA_ARGS__)
#define KOVANE_FE_15(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_14(T, __VA_ARGS__)
#define KOVANE_FE_16(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_15(T, __VA_ARGS__)
#define KOVANE_FE_17(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_16(T, __VA_ARGS__)
#define KOVANE_FE_18(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_17(T, __VA_ARGS__)
#define KOVANE_FE_19(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_18(T, __VA_ARGS__)
#define KOVANE_FE_20(T, a, ...) KOVANE_FIELD_(T, a), KOVANE_FE_19(T, __VA_ARGS__)
#define KOVANE_FE_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, \
                        _19, _20, N, ...)                                                                \
  N
#define KOVANE_FIELD_LIST_(T, ...)                                                                           \
  KOVANE_FE_PICK_(__VA_ARGS__, KOVANE_FE_20, KOVANE_FE_19, KOVANE_FE_18, KOVANE_FE_17, KOVANE_FE_16,         \
                  KOVANE_FE_15, KOVANE_FE_14, KOVANE_FE_13, KOVANE_FE_12, KOVANE_FE_11, KOVANE_FE_10,        \
                  KOVANE_FE_9, KOVANE_FE_8, KOVANE_FE_7, KOVANE_FE_6, KOVANE_FE_5, KOVANE_FE_4, KOVANE_FE_3, \
                  KOVANE_FE_2, KOVANE_FE_1)                                                                  \
  (T, __VA_ARGS__)

// Lists a record's fields, in printing order, each under its member's name.
#define KOVANE_FIELDS(Type, ...) \
  static constexpr auto fields() { return std::make_tuple(KOVANE_FIELD_LIST_(Type, __VA_ARGS__)); }

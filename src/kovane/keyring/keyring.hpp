#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovane::keyring {

// What the keyring answered. `error` is set when no keyring answered at all
// (no session bus, no libsecret, no Secret Service, a locked collection that
// stayed locked): the caller then keeps the secret elsewhere or asks for it.
struct KeyringReply {
  std::string error{};
  // lookup: the stored secret, nullopt when the keyring holds none for the account.
  std::optional<std::string> secret{};

  bool answered() const { return error.empty(); }
};

// The desktop keyring, which keeps one secret per account (a remote's name).
// A secret never leaves it except through lookup; error texts never hold one.
class Keyring {
 public:
  virtual ~Keyring() = default;
  // Stores (or replaces) the account's secret under a label that people see
  // in the keyring's own tools.
  virtual KeyringReply store(std::string_view account, std::string_view label, std::string_view secret) = 0;
  virtual KeyringReply lookup(std::string_view account) = 0;
  // Removes the account's secret; removing an absent one is no error.
  virtual KeyringReply remove(std::string_view account) = 0;
};

}  // namespace kovane::keyring

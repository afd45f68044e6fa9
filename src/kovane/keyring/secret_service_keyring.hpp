#pragma once

#include "kovane/keyring/keyring.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::keyring {

// The desktop keyring through the Secret Service API (libsecret, opened at
// first use). Items are found by the account attribute of the tool's own
// schema and kept in the default collection. Without a session bus
// (DBUS_SESSION_BUS_ADDRESS, or the bus socket in XDG_RUNTIME_DIR) nothing is
// loaded or started: such a keyring does not answer.
class SecretServiceKeyring : public Keyring {
 public:
  explicit SecretServiceKeyring(const platform::Environment& environment) : environment_(environment) {}

  KeyringReply store(std::string_view account, std::string_view label, std::string_view secret) override;
  KeyringReply lookup(std::string_view account) override;
  KeyringReply remove(std::string_view account) override;

 private:
  // The library when a session bus is there to reach a Secret Service; else nullptr and why not.
  const struct SecretLibrary* open(std::string& error) const;

  const platform::Environment& environment_;
};

}  // namespace kovane::keyring

#pragma once

#include <libsecret/secret.h>

#include <string>

namespace kovane::keyring {

// libsecret, the client of the desktop's Secret Service, opened at first use
// with its functions resolved into typed pointers, so that a command that
// keeps no login pays neither for it nor for GLib and D-Bus behind it.
struct SecretLibrary {
  decltype(&secret_password_store_sync) password_store_sync = nullptr;
  decltype(&secret_password_lookup_sync) password_lookup_sync = nullptr;
  decltype(&secret_password_clear_sync) password_clear_sync = nullptr;
  decltype(&secret_password_free) password_free = nullptr;
  decltype(&g_error_free) error_free = nullptr;

  // The process's library, loaded on the first call; nullptr with `error` set
  // when it cannot be loaded.
  static const SecretLibrary* get(std::string& error);
};

}  // namespace kovane::keyring

#pragma once

// KeyringSession: a real desktop keyring for a test. Starts a session bus
// with dbus-run-session and, on it, gnome-keyring-daemon with its Secret
// Service, unlocked (its login collection created with a password of the
// test's own), keeping its files below `home`. The bus lives until the
// session is destroyed, which ends the whole process group.
//
//   KeyringSession keyring(runner.home());
//   if (!keyring.available()) GTEST_SKIP() << keyring.why();
//   runner.setEnv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress());

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kovane::testing {

class KeyringSession {
 public:
  explicit KeyringSession(const std::filesystem::path& home);
  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  bool available() const { return !address_.empty(); }
  // Why the keyring could not be started (a program missing, the bus silent).
  const std::string& why() const { return why_; }
  const std::string& busAddress() const { return address_; }

  // The secret the keyring holds for the item with this attribute, through
  // libsecret's own secret-tool; nullopt when it holds none.
  std::optional<std::string> lookup(const std::string& attribute, const std::string& value) const;
  // secret-tool's description of the items with this attribute (label, attributes, secret).
  std::string search(const std::string& attribute, const std::string& value) const;

 private:
  std::filesystem::path home_;
  pid_t pid_ = -1;
  std::string address_;
  std::string why_;
};

}  // namespace kovane::testing

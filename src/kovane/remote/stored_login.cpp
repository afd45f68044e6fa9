#include "kovane/remote/stored_login.hpp"

#include <map>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "kovane/files/home_dir.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/remote/private_file.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::remote {
namespace {

std::string keyringLabel(const NamedRemote& remote) {
  return fmt::format("Kovane CLI login for remote '{}' ({})", remote.name, remote.url);
}

std::string renewalHint(const std::string& name) { return fmt::format("kovane remote login {}", name); }

using Passwords = std::map<std::string, std::string>;

// The passwords in the credentials file by remote name; a missing file holds none.
// The parser's own message is left out: it may quote the file's text.
std::optional<Passwords> readPasswords(context::Context& context, std::string& error) {
  std::filesystem::path path = credentialsPath(context);
  PrivateFileText read = readPrivateFile(path, "The credentials file");
  if (read.missing) return Passwords{};
  if (!read.error.empty()) {
    error = read.error;
    return std::nullopt;
  }
  toml::table document;
  try {
    document = toml::parse(read.text);
  } catch (const toml::parse_error&) {
    error = path.string() + " is not a valid TOML document";
    return std::nullopt;
  }
  Passwords passwords;
  for (const auto& [name, node] : document) {
    if (auto password = node.as_table() ? (*node.as_table())["password"].value<std::string>() : std::nullopt)
      passwords[std::string(name.str())] = std::move(*password);
  }
  return passwords;
}

void writePasswords(context::Context& context, const Passwords& passwords) {
  std::string text;
  for (const auto& [name, password] : passwords) {
    text += text.empty() ? "[" : "\n[";
    files::appendTomlString(text, name);
    text += "]\npassword = ";
    files::appendTomlString(text, password);
    text += "\n";
  }
  std::string error = writePrivateFile(credentialsPath(context), text);
  if (!error.empty()) terminal::Fatal(error, "Could not write the credentials file:");
}

// Takes the remote's password out of the credentials file; whether it held one.
bool removeFromFile(context::Context& context, const std::string& name) {
  std::string error;
  auto passwords = readPasswords(context, error);
  if (!passwords) terminal::Fatal(error, "Could not read the credentials file:");
  if (passwords->erase(name) == 0) return false;
  writePasswords(context, *passwords);
  return true;
}

void recordLogin(context::Context& context, const std::string& name, const std::string& user,
                 const std::string& place) {
  Remotes remotes = readRemotes(context);
  NamedRemote* entry = remotes.find(name);
  if (entry == nullptr) return;
  entry->user = place.empty() ? std::string{} : user;
  entry->login = place;
  writeRemotes(context, remotes);
}

}  // namespace

std::filesystem::path credentialsPath(context::Context& context) {
  return std::filesystem::path(files::GetHomeDir(context.paths)) / ".kovane" / "credentials";
}

void storeLogin(context::Context& context, const NamedRemote& remote, const Credentials& credentials) {
  keyring::KeyringReply reply =
      context.keyring.store(remote.name, keyringLabel(remote), credentials.password);
  if (reply.answered()) {
    removeFromFile(context, remote.name);
    recordLogin(context, remote.name, credentials.user, loginInKeyring);
    return;
  }
  std::string error;
  auto passwords = readPasswords(context, error);
  if (!passwords) terminal::Fatal(error, "Could not read the credentials file:");
  (*passwords)[remote.name] = credentials.password;
  writePasswords(context, *passwords);
  recordLogin(context, remote.name, credentials.user, loginInFile);
  context.err(
      fmt::format("Warning: no desktop keyring answers ({}): the password is kept in the file {}, "
                  "readable only by you\n",
                  reply.error, credentialsPath(context).string()));
}

std::optional<Credentials> lookupLogin(context::Context& context, const NamedRemote& remote) {
  if (remote.login == loginInKeyring) {
    keyring::KeyringReply reply = context.keyring.lookup(remote.name);
    if (!reply.answered()) {
      terminal::Warn(context.terminal, reply.error,
                     fmt::format("The stored login of remote '{}' cannot be read from the desktop keyring:",
                                 remote.name));
      return std::nullopt;
    }
    if (!reply.secret) {
      terminal::Warn(context.terminal, fmt::format("renew it with {}", renewalHint(remote.name)),
                     fmt::format("The desktop keyring holds no password for remote '{}':", remote.name));
      return std::nullopt;
    }
    return Credentials{remote.user, std::move(*reply.secret)};
  }
  if (remote.login == loginInFile) {
    std::string error;
    auto passwords = readPasswords(context, error);
    if (!passwords) {
      terminal::Warn(context.terminal, error,
                     fmt::format("The stored login of remote '{}' cannot be read:", remote.name));
      return std::nullopt;
    }
    if (auto password = passwords->find(remote.name); password != passwords->end())
      return Credentials{remote.user, password->second};
    terminal::Warn(context.terminal, fmt::format("renew it with {}", renewalHint(remote.name)),
                   fmt::format("The credentials file holds no password for remote '{}':", remote.name));
  }
  return std::nullopt;
}

bool removeLogin(context::Context& context, const std::string& name) {
  Remotes remotes = readRemotes(context);
  const NamedRemote* remote = remotes.find(name);
  bool stored = remote != nullptr && !remote->login.empty();
  keyring::KeyringReply reply = context.keyring.remove(name);
  if (!reply.answered() && remote != nullptr && remote->login == loginInKeyring)
    terminal::Fatal(reply.error, "Could not remove the password from the desktop keyring:");
  stored = removeFromFile(context, name) || stored;
  recordLogin(context, name, {}, {});
  return stored;
}

}  // namespace kovane::remote

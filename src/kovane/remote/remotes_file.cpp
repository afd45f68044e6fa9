#include "kovane/remote/remotes_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "kovane/files/home_dir.hpp"
#include "kovane/files/replacement_file.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::remote {
namespace {

std::string stringAt(const toml::table& table, std::string_view key) {
  return table[key].value_or(std::string{});
}

bool startsWithHttp(std::string_view text) {
  if (text.size() < 4) return false;
  for (std::size_t index = 0; index < 4; ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "http"[index]) return false;
  }
  return true;
}

}  // namespace

std::string withDefaultScheme(std::string text) {
  // A scheme is matched without regard to letter case, so "HTTP://host" has one.
  if (!text.empty() && !startsWithHttp(text)) text = "http://" + text;
  return text;
}

const NamedRemote* Remotes::find(std::string_view name) const {
  auto found =
      std::find_if(remotes.begin(), remotes.end(), [&](const NamedRemote& r) { return r.name == name; });
  return found == remotes.end() ? nullptr : &*found;
}

NamedRemote* Remotes::find(std::string_view name) {
  return const_cast<NamedRemote*>(std::as_const(*this).find(name));
}

std::string Remotes::names() const {
  std::string text;
  for (const NamedRemote& remote : remotes) text += (text.empty() ? "" : ", ") + remote.name;
  return text;
}

std::filesystem::path remotesPath(context::Context& context) {
  return std::filesystem::path(files::GetHomeDir(context.paths)) / ".kovane" / "remotes";
}

Remotes readRemotes(context::Context& context) {
  std::filesystem::path path = remotesPath(context);
  Remotes remotes;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return remotes;
    terminal::Fatal(path.string(), "Could not read the remotes file");
  }
  std::stringstream text;
  text << file.rdbuf();
  toml::table document;
  try {
    document = toml::parse(text.str(), path.string());
  } catch (const toml::parse_error& error) {
    terminal::Fatal(std::string(error.description()), fmt::format("Could not read {}:", path.string()));
  }
  remotes.current = stringAt(document, "current");
  if (const toml::table* table = document["remotes"].as_table()) {
    for (const auto& [name, node] : *table) {
      const toml::table* entry = node.as_table();
      if (entry == nullptr) continue;
      remotes.remotes.push_back({std::string(name.str()), stringAt(*entry, "url"), stringAt(*entry, "user"),
                                 stringAt(*entry, "login")});
    }
  }
  std::sort(remotes.remotes.begin(), remotes.remotes.end(),
            [](const NamedRemote& a, const NamedRemote& b) { return a.name < b.name; });
  return remotes;
}

void writeRemotes(context::Context& context, const Remotes& remotes) {
  std::string text;
  if (!remotes.current.empty()) {
    text += "current = ";
    files::appendTomlString(text, remotes.current);
    text += "\n";
  }
  for (const NamedRemote& remote : remotes.remotes) {
    text += "\n[remotes.";
    files::appendTomlString(text, remote.name);
    text += "]\nurl = ";
    files::appendTomlString(text, remote.url);
    if (!remote.login.empty()) {
      text += "\nuser = ";
      files::appendTomlString(text, remote.user);
      text += "\nlogin = ";
      files::appendTomlString(text, remote.login);
    }
    text += "\n";
  }

  std::filesystem::path path = remotesPath(context);
  std::string error;
  auto replacement = files::ReplacementFile::create(path, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH, error);
  if (replacement) error = replacement->write(text);
  if (replacement && error.empty()) error = replacement->commit();
  if (!error.empty()) terminal::Fatal(error, "Could not write the remotes file:");
}

std::optional<std::string> validateRemoteName(const std::string& name) {
  if (util::trimSpace(name).size() < 3) return "Remote name must be at least 3 characters long";
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return "Remote name must not contain '/' or a NUL character";
  return std::nullopt;
}

std::optional<std::string> normalizedRemoteUrl(const std::string& text, std::string& error) {
  std::string url = withDefaultScheme(text);
  auto parsed = ParseMarshalledUrl(url, error);
  if (!parsed) return std::nullopt;
  if (!parsed->isAbsolute() || parsed->hostname().empty()) {
    error = "no host";
    return std::nullopt;
  }
  if (parsed->hasUser()) {
    error = "credentials do not belong in a remote's URL: store them with kovane remote login";
    return std::nullopt;
  }
  return url;
}

}  // namespace kovane::remote

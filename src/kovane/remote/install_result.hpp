#pragma once

#include <string>

#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::remote {

struct Application {
  std::string DisplayName{};
  std::string Key{};
  bool Deletable = false;
  bool Editable = false;
  bool Local = false;
  std::string MaxSystemVersion{};
  std::string MinSystemVersion{};
  json::Timestamp ModifiedTime{};
  std::string State{};
  std::string Url{};
  std::string VendorName{};
  std::string VendorUrl{};
  std::string Version{};
  KOVANE_FIELDS(Application, DisplayName, Key, Deletable, Editable, Local, MaxSystemVersion, MinSystemVersion,
                ModifiedTime, State, Url, VendorName, VendorUrl, Version)
};

struct ApplicationInstalled {
  remote::Application Application{};
  KOVANE_FIELDS(ApplicationInstalled, Application)
};

// The server's answer to an install; `Failure` is empty on success.
struct InstallResult {
  ApplicationInstalled ApplicationInstalledJson{};
  std::string Failure{};
  KOVANE_FIELDS(InstallResult, ApplicationInstalledJson, Failure)
};

}  // namespace kovane::remote

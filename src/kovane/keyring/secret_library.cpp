#include "kovane/keyring/secret_library.hpp"

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::keyring {
namespace {

struct LoadedSecret {
  platform::SharedLibrary library{kovane::config::secretLibrary};
  SecretLibrary functions;
  std::string error;
  bool ready = false;

  LoadedSecret() {
    if (!library.isOpen()) {
      error = library.error();
      return;
    }
    SecretLibrary& f = functions;
    // g_error_free is GLib's, found through libsecret's own dependencies.
    ready = library.resolve(f.password_store_sync, "secret_password_store_sync") &&
            library.resolve(f.password_lookup_sync, "secret_password_lookup_sync") &&
            library.resolve(f.password_clear_sync, "secret_password_clear_sync") &&
            library.resolve(f.password_free, "secret_password_free") &&
            library.resolve(f.error_free, "g_error_free");
    if (!ready) error = library.error();
  }
};

}  // namespace

const SecretLibrary* SecretLibrary::get(std::string& error) {
  // Never closed: GLib's threads and types outlive any point where closing would be safe.
  static LoadedSecret* loaded = new LoadedSecret();
  if (!loaded->ready) {
    error = loaded->error;
    return nullptr;
  }
  return &loaded->functions;
}

}  // namespace kovane::keyring

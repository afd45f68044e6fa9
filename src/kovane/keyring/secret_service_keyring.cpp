/*
 * Stores, looks up and removes one secret per remote through libsecret's blocking password calls.
 * Each operation first calls open, which looks for a session bus and then fetches the table of
 * resolved functions; if either is missing, the reply carries only the reason. The operations find
 * the same item because they pass the same schema and the same remote attribute. Errors and
 * passwords that libsecret allocates are released through that table by small owner types.
 */
#include "kovane/keyring/secret_service_keyring.hpp"

#include <sys/stat.h>

#include <memory>

#include "kovane/keyring/secret_library.hpp"

namespace kovane::keyring {
namespace {

// The tool's items: one per remote, found by its name.
const SecretSchema* loginSchema() {
  // Built once and kept for the life of the process, so the returned pointer stays valid.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    // With SECRET_SCHEMA_NONE libsecret matches items by this name too, so changing it or the
    // attribute would leave secrets already stored unfound.
    s.name = "com.kovane.cli.RemoteLogin";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"remote", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Owns a GError that a libsecret call set.
class ErrorSlot {
 public:
  explicit ErrorSlot(const SecretLibrary& library) : library_(library) {}
  ~ErrorSlot() {
    if (error_ != nullptr) library_.error_free(error_);
  }
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;

  // GLib expects the slot to be null when a call begins, so use a fresh ErrorSlot for each call.
  GError** out() { return &error_; }
  bool set() const { return error_ != nullptr; }
  std::string text() const {
    // The fallback covers a call that fails without a message; an empty text would make
    // KeyringReply::answered() true.
    return error_ != nullptr && error_->message != nullptr ? error_->message : "the Secret Service failed";
  }

 private:
  const SecretLibrary& library_;
  GError* error_ = nullptr;
};

// Owns a password that libsecret handed out; freeing it also wipes it.
struct PasswordRelease {
  const SecretLibrary* library;
  void operator()(gchar* password) const { library->password_free(password); }
};

bool isSocket(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

const SecretLibrary* SecretServiceKeyring::open(std::string& error) const {
  // Without a bus, GLib would try to start one through X11; a tool run over
  // SSH or in CI must not.
  std::string runtimeDir = environment_.value("XDG_RUNTIME_DIR");
  // A set address is enough by itself. Otherwise the socket must exist: a runtime directory of
  // /run/user/1000 means testing /run/user/1000/bus.
  if (environment_.value("DBUS_SESSION_BUS_ADDRESS").empty() &&
      (runtimeDir.empty() || !isSocket(runtimeDir + "/bus"))) {
    error = "no session bus";
    return nullptr;
  }
  const SecretLibrary* library = SecretLibrary::get(error);
  if (library == nullptr) error = "libsecret cannot be loaded: " + error;
  return library;
}

KeyringReply SecretServiceKeyring::store(std::string_view account, std::string_view label,
                                         std::string_view secret) {
  KeyringReply reply;
  const SecretLibrary* library = open(reply.error);
  if (library == nullptr) return reply;
  // libsecret takes zero-terminated strings, which a string_view does not promise, hence the
  // copies.
  std::string accountText(account), labelText(label), secretText(secret);
  ErrorSlot error(*library);
  // The trailing arguments are attribute name and value pairs, and the last nullptr ends them. The
  // one before error.out() is the unused cancellable.
  gboolean stored = library->password_store_sync(loginSchema(), SECRET_COLLECTION_DEFAULT, labelText.c_str(),
                                                 secretText.c_str(), nullptr, error.out(), "remote",
                                                 accountText.c_str(), nullptr);
  if (!stored) reply.error = error.text();
  return reply;
}

KeyringReply SecretServiceKeyring::lookup(std::string_view account) {
  KeyringReply reply;
  const SecretLibrary* library = open(reply.error);
  if (library == nullptr) return reply;
  std::string accountText(account);
  ErrorSlot error(*library);
  std::unique_ptr<gchar, PasswordRelease> password(
      library->password_lookup_sync(loginSchema(), nullptr, error.out(), "remote", accountText.c_str(),
                                    nullptr),
      PasswordRelease{library});
  // A null password means either a failure or no stored secret, so the error is tested first; with
  // neither set, secret stays nullopt.
  if (error.set()) {
    reply.error = error.text();
  } else if (password) {
    reply.secret = std::string(password.get());
  }
  return reply;
}

KeyringReply SecretServiceKeyring::remove(std::string_view account) {
  KeyringReply reply;
  const SecretLibrary* library = open(reply.error);
  if (library == nullptr) return reply;
  std::string accountText(account);
  ErrorSlot error(*library);
  // The returned flag is also false when nothing matched, so it is ignored and only a set error
  // counts as failure.
  library->password_clear_sync(loginSchema(), nullptr, error.out(), "remote", accountText.c_str(), nullptr);
  if (error.set()) reply.error = error.text();
  return reply;
}

}  // namespace kovane::keyring

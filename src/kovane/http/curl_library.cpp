/*
 * Opens the libcurl shared library, looks up the functions the HTTP client calls, and initialises
 * libcurl once per process. The first CurlLibrary::get runs all of this in LoadedCurl's
 * constructor; each call then returns either the function table or null with the recorded error.
 */
#include "kovane/http/curl_library.hpp"

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::http {
namespace {

struct LoadedCurl {
  platform::SharedLibrary library{kovane::config::curlLibrary};
  CurlLibrary functions;
  std::string error;
  bool ready = false;

  LoadedCurl() {
    if (!library.isOpen()) {
      error = library.error();
      return;
    }
    CurlLibrary& f = functions;
    // Stops at the first missing name, so a libcurl that lacks even one of these functions is
    // refused as a whole and no caller meets a null pointer.
    bool resolved = library.resolve(f.global_init, "curl_global_init") &&
                    library.resolve(f.easy_init, "curl_easy_init") &&
                    library.resolve(f.easy_cleanup, "curl_easy_cleanup") &&
                    library.resolve(f.easy_setopt, "curl_easy_setopt") &&
                    library.resolve(f.easy_getinfo, "curl_easy_getinfo") &&
                    library.resolve(f.easy_strerror, "curl_easy_strerror") &&
                    library.resolve(f.slist_append, "curl_slist_append") &&
                    library.resolve(f.slist_free_all, "curl_slist_free_all") &&
                    library.resolve(f.multi_init, "curl_multi_init") &&
                    library.resolve(f.multi_cleanup, "curl_multi_cleanup") &&
                    library.resolve(f.multi_add_handle, "curl_multi_add_handle") &&
                    library.resolve(f.multi_remove_handle, "curl_multi_remove_handle") &&
                    library.resolve(f.multi_perform, "curl_multi_perform") &&
                    library.resolve(f.multi_poll, "curl_multi_poll") &&
                    library.resolve(f.multi_info_read, "curl_multi_info_read") &&
                    library.resolve(f.multi_strerror, "curl_multi_strerror");
    if (!resolved) {
      error = library.error();
      return;
    }
    CURLcode code = f.global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      error = std::string("curl_global_init failed: ") + f.easy_strerror(code);
      return;
    }
    // Set last, so each early return above leaves it false with `error` filled in.
    ready = true;
  }
  // The library stays initialised until the process ends: handles may still be
  // released by other static objects' destructors.
};

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string& error) {
  // The static is initialised once, even when several threads call at the same time. A failed load
  // is not retried: later calls report the same error.
  static LoadedCurl* loaded = new LoadedCurl();
  if (!loaded->ready) {
    error = loaded->error;
    return nullptr;
  }
  return &loaded->functions;
}

}  // namespace kovane::http

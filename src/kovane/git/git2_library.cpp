/*
 * Loads libgit2 at run time and gives the whole process one table of its functions. The first call
 * of Git2Library::get builds a LoadedGit2, which opens the library, resolves the functions,
 * initialises libgit2 and registers the socket stream, stopping at the first step that fails. The
 * outcome is kept either way: after a failure, later calls return the same error text and do not
 * try again.
 */
#include "kovane/git/git2_library.hpp"

#include "kovane/git/socket_stream.hpp"
#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::git {
namespace {

struct LoadedGit2 {
  // The pointers in `functions` lead into this library, so the two are kept together in one
  // object.
  platform::SharedLibrary library{config::git2Library};
  Git2Library functions;
  std::string error;
  // Set only after the last step; get() goes by this flag, so a partly filled table is not handed
  // out.
  bool ready = false;

  LoadedGit2() {
    if (!library.isOpen()) {
      error = library.error();
      return;
    }
    Git2Library& f = functions;
    // Needed only once, so it stays out of the table. decltype does not evaluate its operand, so
    // naming the function here needs no linking against libgit2.
    decltype(&git_libgit2_init) init = nullptr;
    // The chain stops at the first name that cannot be resolved, and one missing function makes
    // the whole library unusable. A function added to Git2Library needs its line here, or its
    // pointer stays null; the compiler cannot check that the quoted name fits the pointer.
    bool resolved =
        library.resolve(init, "git_libgit2_init") && library.resolve(f.opts, "git_libgit2_opts") &&
        library.resolve(f.errorLast, "git_error_last") &&
        library.resolve(f.errorSetStr, "git_error_set_str") &&
        library.resolve(f.errorClear, "git_error_clear") &&
        library.resolve(f.bufDispose, "git_buf_dispose") &&
        library.resolve(f.cloneOptionsInit, "git_clone_options_init") &&
        library.resolve(f.clone, "git_clone") && library.resolve(f.repositoryFree, "git_repository_free") &&
        library.resolve(f.repositoryOpen, "git_repository_open") &&
        library.resolve(f.revparseSingle, "git_revparse_single") &&
        library.resolve(f.repositoryWorkdir, "git_repository_workdir") &&
        library.resolve(f.repositorySetHead, "git_repository_set_head") &&
        library.resolve(f.repositorySetHeadDetached, "git_repository_set_head_detached") &&
        library.resolve(f.repositoryHead, "git_repository_head") &&
        library.resolve(f.repositoryHeadUnborn, "git_repository_head_unborn") &&
        library.resolve(f.repositoryPath, "git_repository_path") &&
        library.resolve(f.repositoryConfigSnapshot, "git_repository_config_snapshot") &&
        library.resolve(f.repositoryIndex, "git_repository_index") &&
        library.resolve(f.configGetBool, "git_config_get_bool") &&
        library.resolve(f.configGetEntry, "git_config_get_entry") &&
        library.resolve(f.configEntryFree, "git_config_entry_free") &&
        library.resolve(f.configFree, "git_config_free") &&
        library.resolve(f.configOpenDefault, "git_config_open_default") &&
        library.resolve(f.configFindSystem, "git_config_find_system") &&
        library.resolve(f.configFindXdg, "git_config_find_xdg") &&
        library.resolve(f.configFindGlobal, "git_config_find_global") &&
        library.resolve(f.configFindProgramdata, "git_config_find_programdata") &&
        library.resolve(f.configIteratorGlobNew, "git_config_iterator_glob_new") &&
        library.resolve(f.configNext, "git_config_next") &&
        library.resolve(f.configIteratorFree, "git_config_iterator_free") &&
        library.resolve(f.indexEntryCount, "git_index_entrycount") &&
        library.resolve(f.indexGetByIndex, "git_index_get_byindex") &&
        library.resolve(f.indexFree, "git_index_free") && library.resolve(f.treeWalk, "git_tree_walk") &&
        library.resolve(f.treeEntryName, "git_tree_entry_name") &&
        library.resolve(f.treeEntryType, "git_tree_entry_type") &&
        library.resolve(f.remoteLookup, "git_remote_lookup") &&
        library.resolve(f.remoteFree, "git_remote_free") &&
        library.resolve(f.remoteFetch, "git_remote_fetch") &&
        library.resolve(f.remoteUrl, "git_remote_url") &&
        library.resolve(f.fetchOptionsInit, "git_fetch_options_init") &&
        library.resolve(f.oidFromStrn, "git_oid_fromstrn") &&
        library.resolve(f.commitLookup, "git_commit_lookup") &&
        library.resolve(f.commitFree, "git_commit_free") &&
        library.resolve(f.branchLookup, "git_branch_lookup") &&
        library.resolve(f.referenceLookup, "git_reference_lookup") &&
        library.resolve(f.referencePeel, "git_reference_peel") &&
        library.resolve(f.referenceFree, "git_reference_free") &&
        library.resolve(f.objectFree, "git_object_free") &&
        library.resolve(f.objectPeel, "git_object_peel") &&
        library.resolve(f.checkoutOptionsInit, "git_checkout_options_init") &&
        library.resolve(f.checkoutTree, "git_checkout_tree") &&
        library.resolve(f.credentialUserpassPlaintextNew, "git_credential_userpass_plaintext_new") &&
        library.resolve(f.streamRegister, "git_stream_register");
    if (!resolved) {
      error = library.error();
      return;
    }
    // On success the call returns the number of initialisations, 1 or more, so only a negative
    // result is a failure. lastError can be used already, since errorLast was resolved above.
    if (init() < 0) {
      error = "git_libgit2_init failed: " + functions.lastError();
      return;
    }
    // Comes after init because libgit2's stream registry is set up there; an empty text means
    // success.
    if (error = registerSocketStream(functions); !error.empty()) return;
    ready = true;
  }
  // The library stays initialised until the process ends: repositories may
  // still be released by other static objects' destructors.
};

}  // namespace

const Git2Library* Git2Library::get(std::string& error) {
  // Initialisation of a local static runs once, with other threads waiting for it. The object is
  // never deleted, so the returned pointer stays valid even in destructors that run at exit.
  static LoadedGit2* loaded = new LoadedGit2();
  if (!loaded->ready) {
    error = loaded->error;
    return nullptr;
  }
  return &loaded->functions;
}

// Returns a copy, because a later libgit2 call on the thread may replace the message. `fallback`
// must not be null: it is turned into a std::string when there is no message.
std::string Git2Library::lastError(const char* fallback) const {
  const git_error* last = errorLast();
  return last != nullptr && last->message != nullptr ? std::string(last->message) : std::string(fallback);
}

}  // namespace kovane::git

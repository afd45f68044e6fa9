#pragma once

#include <git2.h>
#include <git2/sys/stream.h>

#include <memory>
#include <string>

namespace kovane::git {

// The libgit2 functions the tool clones, checks out and reads git's
// configuration with (and the tests open repositories with), resolved from the
// shared library and initialised (git_libgit2_init, then the socket stream
// registered) when first used: commands that neither clone nor read git's
// configuration never load it.
struct Git2Library {
  decltype(&git_libgit2_opts) opts = nullptr;
  decltype(&git_error_last) errorLast = nullptr;
  decltype(&git_error_set_str) errorSetStr = nullptr;
  decltype(&git_error_clear) errorClear = nullptr;
  decltype(&git_buf_dispose) bufDispose = nullptr;
  decltype(&git_clone_options_init) cloneOptionsInit = nullptr;
  decltype(&git_clone) clone = nullptr;
  decltype(&git_repository_free) repositoryFree = nullptr;
  decltype(&git_repository_open) repositoryOpen = nullptr;
  decltype(&git_repository_workdir) repositoryWorkdir = nullptr;
  decltype(&git_repository_set_head) repositorySetHead = nullptr;
  decltype(&git_repository_set_head_detached) repositorySetHeadDetached = nullptr;
  decltype(&git_repository_head) repositoryHead = nullptr;
  decltype(&git_repository_head_unborn) repositoryHeadUnborn = nullptr;
  decltype(&git_repository_path) repositoryPath = nullptr;
  decltype(&git_repository_config_snapshot) repositoryConfigSnapshot = nullptr;
  decltype(&git_repository_index) repositoryIndex = nullptr;
  decltype(&git_config_get_bool) configGetBool = nullptr;
  decltype(&git_config_get_entry) configGetEntry = nullptr;
  decltype(&git_config_entry_free) configEntryFree = nullptr;
  decltype(&git_config_free) configFree = nullptr;
  decltype(&git_config_open_default) configOpenDefault = nullptr;
  decltype(&git_config_find_system) configFindSystem = nullptr;
  decltype(&git_config_find_xdg) configFindXdg = nullptr;
  decltype(&git_config_find_global) configFindGlobal = nullptr;
  decltype(&git_config_find_programdata) configFindProgramdata = nullptr;
  decltype(&git_config_iterator_glob_new) configIteratorGlobNew = nullptr;
  decltype(&git_config_next) configNext = nullptr;
  decltype(&git_config_iterator_free) configIteratorFree = nullptr;
  decltype(&git_index_entrycount) indexEntryCount = nullptr;
  decltype(&git_index_get_byindex) indexGetByIndex = nullptr;
  decltype(&git_index_free) indexFree = nullptr;
  decltype(&git_tree_walk) treeWalk = nullptr;
  decltype(&git_tree_entry_name) treeEntryName = nullptr;
  decltype(&git_tree_entry_type) treeEntryType = nullptr;
  decltype(&git_remote_lookup) remoteLookup = nullptr;
  decltype(&git_remote_free) remoteFree = nullptr;
  decltype(&git_remote_fetch) remoteFetch = nullptr;
  decltype(&git_remote_url) remoteUrl = nullptr;
  decltype(&git_fetch_options_init) fetchOptionsInit = nullptr;
  decltype(&git_oid_fromstrn) oidFromStrn = nullptr;
  decltype(&git_commit_lookup) commitLookup = nullptr;
  decltype(&git_commit_free) commitFree = nullptr;
  decltype(&git_branch_lookup) branchLookup = nullptr;
  decltype(&git_reference_lookup) referenceLookup = nullptr;
  decltype(&git_reference_peel) referencePeel = nullptr;
  decltype(&git_reference_free) referenceFree = nullptr;
  decltype(&git_object_free) objectFree = nullptr;
  decltype(&git_object_peel) objectPeel = nullptr;
  decltype(&git_revparse_single) revparseSingle = nullptr;
  decltype(&git_checkout_options_init) checkoutOptionsInit = nullptr;
  decltype(&git_checkout_tree) checkoutTree = nullptr;
  decltype(&git_credential_userpass_plaintext_new) credentialUserpassPlaintextNew = nullptr;
  decltype(&git_stream_register) streamRegister = nullptr;

  // The process's library, loaded and initialised on the first call (safe from
  // any thread); nullptr with `error` set when it cannot be loaded.
  static const Git2Library* get(std::string& error);

  // The text of the last libgit2 error on this thread, or `fallback`.
  std::string lastError(const char* fallback = "unknown libgit2 error") const;
};

// An owned libgit2 object, released by its free function.
template <class T>
using Git2Handle = std::unique_ptr<T, void (*)(T*)>;

}  // namespace kovane::git

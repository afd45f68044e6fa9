// Built into the sanitized executables only. libgit2 1.5, as Debian ships it,
// loses the regular expressions it compiles with libpcre2 when it clones: a
// clone written against its API alone, ending with git_libgit2_shutdown,
// reports the same allocations. They are suppressed by library, so that any
// other leak still fails the run, and silently, so that standard error stays
// what the tests compare.
//
// GLib (under libsecret, for the desktop keyring) was seen once, in a loaded
// run, to leave two 1 KiB blocks of g_malloc0 at exit, with no frame beyond it
// (GLib keeps no frame pointers); 250 runs did not show it again. Most likely
// the memory of one of its own threads that ended as the process exited. The
// tool's own GLib objects are held by owning wrappers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpcre2-8.so\nleak:libglib-2.0.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

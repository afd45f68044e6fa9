// Built into the sanitized executables only. libgit2 1.5, as Debian ships it,
// loses the regular expressions it compiles with libpcre2 when it clones: a
// clone written against its API alone, ending with git_libgit2_shutdown,
// reports the same allocations. They are suppressed by library, so that any
// other leak still fails the run, and silently, so that standard error stays
// what the tests compare.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpcre2-8.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

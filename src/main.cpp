/*
 * Hands the arguments to runMain, whose result becomes the exit status.
 */
#include "kovane/cli/entry.hpp"

int main(int argc, char** argv) { return kovane::cli::runMain(argc, argv); }

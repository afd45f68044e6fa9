#!/usr/bin/env python3
"""measure.py ERRORS COMMAND...: runs COMMAND (standard output discarded,
standard error into the file ERRORS) and prints its wall time in seconds, on a
monotonic clock of nanoseconds, finer than /usr/bin/time's 10 ms. (Its peak
memory is no measure here: a child spawned from Python starts from Python's.)
A failing command prints nothing and exits with its status."""
import os
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: measure.py ERRORS COMMAND...")
    errors, command = sys.argv[1], sys.argv[2:]
    actions = [
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, errors, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(command[0], command, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(code if code > 0 else 128 - code)
    print("%.6f" % (elapsed / 1e9))


main()

#!/usr/bin/env python3
"""How soon a save starts the deploy task: `project watch` against a shell loop of `inotifywait -r`.

A project folder whose wrapper only notes the moment it starts; each run saves
one file, a second after the previous run, and takes the time from the save to
that moment.

   project_watch.py KOVANE RUNS
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ANCHOR = ("while inotifywait -qq -r -e modify,create,close_write,moved_to,delete "
          "--exclude '/(build|\\.gradle|\\.git)(/|$)' .; do ./gradlew deploy; done")


def starts(home):
    path = os.path.join(home, "starts")
    if not os.path.exists(path):
        return []
    return [float(line) for line in open(path).read().split()]


def wait_for_starts(home, count, limit=30):
    end = time.time() + limit
    while time.time() < end:
        if len(starts(home)) >= count:
            return starts(home)[count - 1]
        time.sleep(0.002)
    sys.exit(f"the wrapper did not start {count} times")


def measure(home, project, runs, first_count):
    times = []
    for run in range(runs):
        time.sleep(1.0)
        saved = time.time()
        with open(os.path.join(project, "src", f"file{run}.txt"), "w") as f:
            f.write("saved\n")
        started = wait_for_starts(home, first_count + run + 1)
        times.append(started - saved)
    return times


def main():
    kovane, runs = sys.argv[1], int(sys.argv[2])
    home = tempfile.mkdtemp()
    watcher = None
    try:
        project = os.path.join(home, "project")
        os.makedirs(os.path.join(project, "src"))
        os.makedirs(f"{home}/.kovane/sandboxes/demo/home")
        os.makedirs(f"{home}/.kovane/distributions/kovane-zolt-linux-sdk-7.0.0/jdk")
        with open(f"{home}/.kovane/sandboxes/demo/.kovane", "w") as f:
            f.write('distro = "linux-sdk-7.0.0"\n')
        # Recorded as running (by this process), so that the watch asks nothing.
        with open(f"{home}/.kovane/sandboxes/.kovane", "w") as f:
            f.write(f'running = "demo"\nPID = {os.getpid()}\n')
        with open(os.path.join(project, ".kovane"), "w") as f:
            f.write('sandbox = "demo"\n')
        wrapper = os.path.join(project, "gradlew")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\ndate +%s.%N >> {home}/starts\n")
        os.chmod(wrapper, 0o755)
        env = dict(os.environ, HOME=home)

        results = {}
        watcher = subprocess.Popen(["sh", "-c", ANCHOR], cwd=project, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        time.sleep(0.5)
        results["shell loop of inotifywait -r"] = measure(home, project, runs, 0)
        os.killpg(watcher.pid, 9)
        watcher.wait()
        done = len(starts(home))

        watcher = subprocess.Popen([kovane, "project", "watch"], cwd=project, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for_starts(home, done + 1)  # the first run
        results["project watch"] = measure(home, project, runs, done + 1)
        print(f"{'save to the start of the wrapper':<34}{'median':>10}{'mean':>10}{'max':>10}")
        for name, times in results.items():
            ms = [t * 1000 for t in times]
            print(f"{name:<34}{statistics.median(ms):>8.1f}ms{statistics.mean(ms):>8.1f}ms{max(ms):>8.1f}ms")
        anchor = statistics.median(results["shell loop of inotifywait -r"])
        ours = statistics.median(results["project watch"])
        print(f"project watch above the anchor: {(ours - anchor) * 1000:.1f} ms (goal: at most 300 ms, the quiet it waits)")
    finally:
        if watcher is not None and watcher.poll() is None:
            os.killpg(watcher.pid, 2)
            try:
                watcher.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(watcher.pid, 9)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()

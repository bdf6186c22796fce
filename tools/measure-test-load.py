#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures what each CTest entry of a build folder asks of the processor.

Runs every entry (or those -R/-E select) the way CTest does, with its
command, environment and working folder, JOBS at a time, each under a
reaper of its own that collects the processor time of the entry and of
every process it starts, daemons included (a sound server that detaches is
adopted by the reaper and counted when it ends). Prints per entry its wall
time, its processor time (user + system), the cores it kept busy on average
(processor time over wall time) and the CTest PROCESSORS weight that share
asks for when CTest is given SLOTS jobs per core (an entry that keeps a
whole core busy weighs SLOTS; one that mostly waits weighs 1). The last
lines sum the entries up and give the two floors of a run's wall time: the
longest entry, and the summed processor time over the cores.

    tools/measure-test-load.py BUILD [--jobs N] [--slots S] [-R REGEX] [-E REGEX] [--tsv FILE]

The weights the suites carry are the table CHOMPO_TEST_WEIGHTS in
tests/CMakeLists.txt; the figures of a run in a busy machine are disturbed,
so measure twice and weigh by the larger share.
"""
import argparse
import ctypes
import json
import math
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

PR_SET_CHILD_SUBREAPER = 36
# How long the daemons an entry leaves behind may take to end after it.
LINGER_SECONDS = 10


def reap(result_path, timeout, command):
    """Runs COMMAND as a subreaper; writes wall and processor times."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    started = time.monotonic()
    main = subprocess.Popen(command)
    status = None
    wall = None
    deadline = started + timeout
    while True:
        try:
            pid, code = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        now = time.monotonic()
        if pid == 0:
            if status is None and now > deadline:
                main.kill()
            elif status is not None and now > wall + started + LINGER_SECONDS:
                # Whatever the entry left behind: its own processes only.
                for child in children():
                    os.kill(child, signal.SIGKILL)
            time.sleep(0.02)
            continue
        if pid == main.pid:
            wall = now - started
            status = os.waitstatus_to_exitcode(code)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(result_path, "w") as out:
        json.dump({"wall": wall, "user": usage.ru_utime, "system": usage.ru_stime, "status": status}, out)


def children():
    me = str(os.getpid())
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[1] == me:
                found.append(int(entry))
    return found


def entries(build, include, exclude):
    command = ["ctest", "--show-only=json-v1"]
    if include:
        command += ["-R", include]
    if exclude:
        command += ["-E", exclude]
    listing = json.loads(subprocess.run(command, cwd=build, check=True, capture_output=True, text=True).stdout)
    for test in listing["tests"]:
        if "command" not in test:
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        yield test["name"], test["command"], properties


def run(build, name, command, properties, logs):
    environment = dict(os.environ)
    for assignment in properties.get("ENVIRONMENT", []):
        key, _, value = assignment.partition("=")
        environment[key] = value
    timeout = float(properties.get("TIMEOUT", 1500))
    with tempfile.NamedTemporaryFile("r", suffix=".json") as result:
        log_path = os.path.join(logs, name.replace("/", "_") + ".log")
        with open(log_path, "w") as log:
            if not os.path.isdir(properties.get("WORKING_DIRECTORY", build)):
                log.write("No working folder: %s\n" % properties["WORKING_DIRECTORY"])
                return name, {"wall": 0.0, "user": 0.0, "system": 0.0, "status": None}, "FAILED", log_path
            subprocess.run([sys.executable, __file__, "--reap", result.name, str(timeout), "--"] + command,
                           cwd=properties.get("WORKING_DIRECTORY", build), env=environment,
                           stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        measured = json.load(result)
    with open(log_path, errors="replace") as log:
        output = log.read()
    skip = properties.get("SKIP_RETURN_CODE")
    if skip is not None and measured["status"] == int(skip):
        verdict = "skipped"
    else:
        passed = measured["status"] == 0
        if "PASS_REGULAR_EXPRESSION" in properties:
            passed = any(re.search(pattern, output) for pattern in properties["PASS_REGULAR_EXPRESSION"])
        if any(re.search(pattern, output) for pattern in properties.get("FAIL_REGULAR_EXPRESSION", [])):
            passed = False
        if properties.get("WILL_FAIL"):
            passed = not passed
        verdict = "passed" if passed else "FAILED"
    return name, measured, verdict, log_path


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--reap":
        reap(sys.argv[2], float(sys.argv[3]), sys.argv[5:])
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--slots", type=int, default=3)
    parser.add_argument("-R", dest="include")
    parser.add_argument("-E", dest="exclude")
    parser.add_argument("--tsv")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    logs = tempfile.mkdtemp(prefix="test-load-")

    started = time.monotonic()
    # An entry that needs a fixture runs after the entries that set one up.
    listed = list(entries(build, args.include, args.exclude))
    rows = []
    for wave in ([e for e in listed if "FIXTURES_REQUIRED" not in e[2]], [e for e in listed if "FIXTURES_REQUIRED" in e[2]]):
        with ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(run, build, *entry, logs) for entry in wave]
            rows += [future.result() for future in futures]
    elapsed = time.monotonic() - started

    rows.sort(key=lambda row: -(row[1]["user"] + row[1]["system"]))
    table = []
    print(f"{'wall s':>8} {'cpu s':>8} {'cores':>6} {'weight':>6}  entry")
    for name, measured, verdict, log_path in rows:
        processor = measured["user"] + measured["system"]
        wall = measured["wall"] or 0.0
        cores = processor / wall if wall > 0 else 0.0
        weight = max(1, math.ceil(cores * args.slots - 0.2))
        table.append((name, wall, processor, cores, weight, verdict))
        flag = "" if verdict == "passed" else f"  {verdict} ({log_path})"
        print(f"{wall:8.1f} {processor:8.1f} {cores:6.2f} {weight:6d}  {name}{flag}")
    walls = sum(row[1] for row in table)
    processors = sum(row[2] for row in table)
    cores = os.cpu_count()
    print(f"Entries: {len(table)}, wall summed {walls:.0f} s, processor summed {processors:.0f} s, "
          f"ran in {elapsed:.0f} s at {args.jobs} jobs")
    print(f"Floors: longest entry {max(row[1] for row in table):.0f} s, "
          f"processor over {cores} cores {processors / cores:.0f} s, over 2 cores {processors / 2:.0f} s")
    if args.tsv:
        with open(args.tsv, "w") as out:
            out.write("entry\twall\tprocessor\tcores\tweight\tverdict\n")
            for row in table:
                out.write("%s\t%.2f\t%.2f\t%.3f\t%d\t%s\n" % row)
    return 1 if any(row[5] == "FAILED" for row in table) else 0


if __name__ == "__main__":
    sys.exit(main())

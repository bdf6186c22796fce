#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a test or a script starts the client where its Connect dialog
could send discovery broadcasts onto a real network, and names each such
start as FILE:LINE.

A client start is the client program run from a shell script (its name
build/bin/client, chompo, or a path ending in either) or started by a Qt
Test suite (a QProcess of .../client), and the client's window
(`Client`) made inside a suite. Each start needs one of:
- a network namespace of its own: in-private-network.sh, `unshare -n`
  or `ip netns exec` before the program; in a suite, a test that skips
  unless CHOMPO_PRIVATE_NETWORK is set (in-private-network.sh sets it);
- discovery pointed at loopback: a script that writes
  `discoveryAddresses=` with loopback addresses only into the settings; a
  suite that seeds them (TestSettings::use or seedLoopbackDiscovery) before
  its window is made (in the same function, or in init or initTestCase),
  and, for a program it starts, hands it the seeded XDG_CONFIG_HOME.
`--help` and `--version` open no window and need neither.

  tools/check-client-network.py [SOURCE_DIR]
"""

import os
import re
import shlex
import sys

# Folders of the tree whose files are tests or scripts.
SCANNED = ("tests", "tools", ".ci", "bench")
# The player's own launcher: its Connect dialog is meant to list the games
# on the player's networks.
PLAYER_LAUNCHERS = {"tools/play.sh"}
# The small tree made to fail this check, which its own test runs it on.
EXAMPLES = {"tests/tools/clientstarts"}

CLIENT_PROGRAMS = {"client", "chompo"}
NO_WINDOW_OPTIONS = {"--help", "-h", "--version", "-v"}
# Commands that run the command after their own options.
WRAPPERS = {"exec", "env", "nice", "nohup", "setsid", "stdbuf", "command", "sudo", "time", "xvfb-run",
            "timeout", "taskset", "dbus-run-session"}
# Their options that take a value, and how many plain words they take
# before the command.
WRAPPER_VALUE_OPTIONS = {"-s", "-k", "-n", "-e", "-f", "-w", "-i", "-o", "-u", "-g", "-p",
                         "--signal", "--kill-after", "--server-args", "--server-num", "--error-file"}
WRAPPER_WORDS = {"timeout": 1, "taskset": 1}
SEPARATORS = {";", "&&", "||", "|", "&", "(", ")", "!", "{", "}", "|&", ";;", "then", "do", "else", "elif",
              "if", "while", "until", "$"}
LOOPBACK_VALUE = re.compile(r"^\s*(@Invalid\(\)|(127(\.\d{1,3}){3}(:\d+)?(\s*,\s*|\s*$))*)\s*$")


def shell_commands(text):
    """Yields (line, words) for each simple command of a shell script."""
    lines = text.split("\n")
    number = 0
    while number < len(lines):
        start = number
        line = lines[number]
        # A command continued on the next line.
        while line.endswith("\\") and number + 1 < len(lines):
            number += 1
            line = line[:-1] + " " + lines[number]
        number += 1
        lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
        lexer.whitespace_split = True
        lexer.commenters = "#"
        try:
            tokens = list(lexer)
        except ValueError:
            # A quote open over several lines: its text runs nothing here.
            continue
        words = []
        for token in tokens:
            if token in SEPARATORS:
                if words:
                    yield start + 1, words
                words = []
            else:
                words.append(token)
        if words:
            yield start + 1, words


def started_program(words):
    """The program a simple command runs and its arguments, and whether it
    runs in a network namespace of its own."""
    isolated = False
    index = 0
    while index < len(words):
        word = words[index]
        if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", word):
            index += 1
        elif re.match(r"^\d*[<>]", word):
            # A redirection and its target.
            index += 1 if re.search(r"[<>]&?\S", word) else 2
        elif os.path.basename(word) == "in-private-network.sh":
            isolated = True
            index += 1
        elif word == "unshare":
            index += 1
            while index < len(words) and words[index].startswith("-"):
                if words[index] in ("-n", "--net") or re.match(r"^-[a-zA-Z]*n", words[index]):
                    isolated = True
                index += 1
        elif word == "ip" and words[index + 1:index + 3] == ["netns", "exec"]:
            isolated = True
            index += 4
        elif word in WRAPPERS:
            plain = WRAPPER_WORDS.get(word, 0)
            index += 1
            while index < len(words):
                option = words[index]
                if option.startswith("-"):
                    index += 2 if option in WRAPPER_VALUE_OPTIONS else 1
                elif re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", option):
                    index += 1
                elif plain > 0:
                    plain -= 1
                    index += 1
                else:
                    break
        else:
            return word, words[index + 1:], isolated
    return None, [], isolated


def is_client_program(word):
    if word is None:
        return False
    return os.path.basename(word) in CLIENT_PROGRAMS


def check_shell(path, text):
    seeded = any(
        LOOPBACK_VALUE.match(match.group(1))
        for match in re.finditer(r"discoveryAddresses=([^\n'\"\\]*)", text))
    for line, words in shell_commands(text):
        program, arguments, isolated = started_program(words)
        if not is_client_program(program):
            continue
        if isolated or seeded or any(argument in NO_WINDOW_OPTIONS for argument in arguments):
            continue
        yield line, text.split("\n")[line - 1].strip()


def blank_out(text):
    """The text with comments and the insides of literals blanked, so that
    braces count right; offsets stay as they are."""
    out = list(text)
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    for match in pattern.finditer(text):
        for position in range(match.start(), match.end()):
            if out[position] != "\n":
                out[position] = " "
    return "".join(out)


def functions(text):
    """(name, start, end) of every function body at file level or in a
    namespace."""
    code = blank_out(text)
    found = []
    # Each open brace: what it opens, where, and the function's name.
    opened = []
    header_start = 0
    for position, char in enumerate(code):
        if char == "{":
            header = code[header_start:position]
            namespace = re.search(r"\bnamespace\b[^;]*$", header) is not None
            in_function = any(kind == "function" for kind, _, _ in opened)
            kind = "namespace" if namespace else ("block" if in_function else "function")
            if kind == "function":
                name = re.search(r"([A-Za-z_][\w:~]*)\s*\([^()]*(\([^()]*\)[^()]*)*\)[^()]*$", header)
                if not name or re.search(r"\b(class|struct|enum|union)\b", header):
                    kind = "block"
                    name = None
                opened.append((kind, position, name.group(1) if name else None))
            else:
                opened.append((kind, position, None))
            header_start = position + 1
        elif char == "}":
            if opened:
                kind, start, name = opened.pop()
                if kind == "function" and name:
                    found.append((name, start, position))
            header_start = position + 1
        elif char == ";" and not any(kind == "function" for kind, _, _ in opened):
            header_start = position + 1
    return found


SEEDS = re.compile(r"TestSettings::use\s*\(|seedLoopbackDiscovery\s*\(")
WINDOW = re.compile(r"\bnew\s+Client\b|\bClient\s+\w+\s*[;({]|make_unique<\s*Client\s*>")
DISCOVERY_REMOVED = re.compile(r"remove\s*\([^;]*(DiscoveryAddressesKey|\"discoveryAddresses\")")
PRIVATE_NETWORK = "CHOMPO_PRIVATE_NETWORK"
# Where a statement with the program's name starts it or names its path.
PROGRAM_CALL = re.compile(r"CHOMPO_BIN_DIR|\b(start|startDetached|setProgram|filePath)\s*\(")


def program_starts(text):
    """Offsets of the statements that start the client program."""
    code = blank_out(text)
    statement_start = 0
    for position, char in enumerate(code):
        if char in ";{}":
            statement = text[statement_start:position]
            if re.search(r'"/?(client|chompo)"', statement) and PROGRAM_CALL.search(statement):
                offset = statement_start + len(statement) - len(statement.lstrip())
                yield offset
            statement_start = position + 1


def check_cpp(path, text):
    bodies = functions(text)
    file_seeds = any(
        name.split("::")[-1] in ("init", "initTestCase") and SEEDS.search(text, start, end)
        for name, start, end in bodies)
    writes_settings = bool(SEEDS.search(text))

    def enclosing(offset):
        inner = [body for body in bodies if body[1] <= offset <= body[2]]
        return min(inner, key=lambda body: body[2] - body[1]) if inner else (None, 0, len(text))

    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    def excerpt(offset):
        return text[offset:].split("\n", 1)[0].strip()

    for match in WINDOW.finditer(blank_out(text)):
        _, start, end = enclosing(match.start())
        body = text[start:end]
        if PRIVATE_NETWORK in body:
            continue
        seeded_before = SEEDS.search(text, start, match.start()) is not None
        if (seeded_before or file_seeds) and not DISCOVERY_REMOVED.search(body):
            continue
        yield line_of(match.start()), excerpt(match.start())

    for offset in program_starts(text):
        _, start, end = enclosing(offset)
        body = text[start:end]
        if PRIVATE_NETWORK in body:
            continue
        if writes_settings and "XDG_CONFIG_HOME" in body:
            continue
        yield line_of(offset), excerpt(offset)


def is_shell(path, text):
    return path.endswith(".sh") or re.match(r"#!.*\b(ba|da)?sh\b", text) is not None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    findings = []
    for folder in SCANNED:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders[:] = sorted(
                name for name in subfolders
                if name != "corpus" and os.path.relpath(os.path.join(directory, name), root) not in EXAMPLES)
            for name in sorted(files):
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root)
                if relative in PLAYER_LAUNCHERS:
                    continue
                try:
                    with open(path, encoding="utf-8") as file:
                        text = file.read()
                except (UnicodeDecodeError, OSError):
                    continue
                if name.endswith((".cpp", ".h")):
                    found = check_cpp(relative, text)
                elif is_shell(name, text):
                    found = check_shell(relative, text)
                else:
                    continue
                findings += [(relative, line, what) for line, what in found]
    if findings:
        print("Clients started without a network of their own or loopback discovery:")
        for relative, line, what in findings:
            print(f"{relative}:{line}: {what}")
        return 1
    print("Every client a test or script starts stays off the real network.")
    return 0


if __name__ == "__main__":
    sys.exit(main())

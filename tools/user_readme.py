#!/usr/bin/env python3
"""Writes README.txt, the file users find beside the programs: the opening of
README.md and its sections for users, as plain text, with <version> filled in.
The Windows one (crlf) opens with what a Windows user does first.
Usage: user_readme.py README.md OUT VERSION lf|crlf"""
import sys

# The sections a user needs; the rest of README.md is for developers.
USER_SECTIONS = ("Download and install", "The archive window", "On Windows: the command line",
                 "The command line")


# What the zip's README.txt says before anything else: its reader has only the
# zip, on Windows.
WINDOWS_OPENING = """You have the Windows release of Packwright.

- The window program: start packwright.exe by double-click.
- The command line: open a Command Prompt in this folder (type cmd in
  Explorer's address bar here and press Enter) and type
  packwright-cli --help. Type packwright-cli, not packwright, before each
  command: packwright.exe is the window program and takes no commands.
- Keep missing.cau beside the programs.

The examples further down are written for Linux as "packwright ..."; the
section "On Windows: the command line" shows each as a Command Prompt takes it.

"""


def user_text(markdown, version, windows=False):
    kept, keep = [], True
    if windows:
        kept = WINDOWS_OPENING.splitlines()
    for line in markdown.splitlines():
        if line.startswith("## "):
            keep = line[3:].strip() in USER_SECTIONS
        if not keep:
            continue
        if not line.startswith("    "):  # code blocks stay as written
            line = line.replace("**", "").replace("`", "")
        kept.append(line.replace("<version>", version))
    while kept and not kept[-1]:
        kept.pop()
    return "\n".join(kept) + "\n"


def main():
    source, out, version, ends = sys.argv[1:5]
    with open(source, encoding="utf-8") as f:
        text = user_text(f.read(), version, windows=ends == "crlf")
    if ends == "crlf":
        text = text.replace("\n", "\r\n")
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()

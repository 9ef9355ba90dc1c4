#!/usr/bin/env python3
"""Writes README.txt, the file users find beside the programs: the opening of
README.md and its sections for users, as plain text, with <version> filled in.
Usage: user_readme.py README.md OUT VERSION lf|crlf"""
import sys

# The sections a user needs; the rest of README.md is for developers.
USER_SECTIONS = ("Download and install", "The archive window", "The command line")


def user_text(markdown, version):
    kept, keep = [], True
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
        text = user_text(f.read(), version)
    if ends == "crlf":
        text = text.replace("\n", "\r\n")
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()

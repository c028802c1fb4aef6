#!/usr/bin/env python3
"""Writes src/core/kernel/objects/common_symbols_table.inc from scripts/common_symbols.txt.

The data file holds one symbol text per line, in table order (line n is
entry n; an empty line is the empty text, a line of one blank is the blank).
Plug-ins read the table by position, so entries are only ever appended.

Each entry becomes ZUN_COMMON_SYMBOL(index, field, "text"): the field name is
"s_" plus the text with characters that cannot appear in a C name replaced;
a text that occurs again gets "_2", "_3"... after its field name.

Usage: gen_common_symbols.py [--check]   (--check: fail if the file is stale)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "common_symbols.txt")
OUTPUT = os.path.join(HERE, "..", "src", "core", "kernel", "objects", "common_symbols_table.inc")

EXPECTED_COUNT = 1454

# Texts made only of punctuation, or wrapped in brackets, get a spelled-out name.
SPECIAL_FIELDS = {
    "": "nothing",
    " ": "space",
    ",": "comma",
    "-": "hyphen",
    ";": "semicolon",
    "<default>": "bracket_default",
    "<none>": "bracket_none",
}


def read_names(path):
    with open(path, encoding="utf-8", newline="") as f:
        data = f.read()
    if data and not data.endswith("\n"):
        sys.exit(f"{path}: the last line has no line end")
    return data[:-1].split("\n") if data else []


def field_for(text):
    if text in SPECIAL_FIELDS:
        return SPECIAL_FIELDS[text]
    name = text.replace("#", "pound_")
    name = re.sub(r"[^A-Za-z0-9_]", "_", name)
    if not re.fullmatch(r"[A-Za-z0-9_]+", name):
        sys.exit(f"no field name for {text!r}")
    return name


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def fields_for(names):
    seen_text = {}
    fields = []
    for text in names:
        seen_text[text] = seen_text.get(text, 0) + 1
        field = "s_" + field_for(text)
        if seen_text[text] > 1:
            field += f"_{seen_text[text]}"
        fields.append(field)
    if len(set(fields)) != len(fields):
        dupes = sorted({f for f in fields if fields.count(f) > 1})
        sys.exit(f"field names clash: {', '.join(dupes)}")
    return fields


def render(names):
    fields = fields_for(names)
    lines = [
        "// GENERATED FILE: do not edit. Made by scripts/gen_common_symbols.py",
        "// from scripts/common_symbols.txt.",
        "//",
        "// ZUN_COMMON_SYMBOL(position, field, text): one entry of the common",
        "// symbols table. Positions are fixed for plug-ins; entries are only appended.",
    ]
    for index, (field, text) in enumerate(zip(fields, names), start=1):
        lines.append(f"ZUN_COMMON_SYMBOL({index}, {field}, {c_string(text)})")
    return "\n".join(lines) + "\n"


def main():
    names = read_names(DATA)
    if len(names) != EXPECTED_COUNT:
        sys.exit(f"{DATA}: {len(names)} names, expected {EXPECTED_COUNT}")
    text = render(names)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit(f"{OUTPUT} is stale: run {sys.argv[0]}")
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()

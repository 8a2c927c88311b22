#!/usr/bin/env python3
"""Enters one new text into every language table of a unit (src/<unit>/i18n/<language>.json).

    scripts/add-text.py <unit> <Chinese key> <language>=<text> ...

Every table of the unit needs its text (en=..., de=..., and so on); a missing one, or one named
that the unit has no table for, stops the script before any file is written. The entry goes at
the end of each table, in the table's own indentation; the rest of the file stays as it was. A
key already in a table with the same text is left alone; with another text the script stops.
"""
import json
import os
import sys
import tempfile


def tables_of(unit_folder):
    folder = os.path.join(unit_folder, "i18n")
    if not os.path.isdir(folder):
        return {}
    return {name[:-5]: os.path.join(folder, name) for name in sorted(os.listdir(folder)) if name.endswith(".json")}


def with_entry(text, key, value):
    """The table's text with the entry added at its end, or None when it holds the key already."""
    lines = text.rstrip("\n").split("\n")
    if lines[-1].strip() != "}":
        raise ValueError("the table does not end in a line of its own with '}'")
    entries = [line for line in lines[1:-1] if line.strip()]
    indent = entries[0][: len(entries[0]) - len(entries[0].lstrip())] if entries else "  "
    entry = indent + json.dumps(key, ensure_ascii=False) + ": " + json.dumps(value, ensure_ascii=False)
    if entries:
        last = max(i for i, line in enumerate(lines[:-1]) if line.strip())
        lines[last] = lines[last].rstrip() + ","
    lines.insert(len(lines) - 1, entry)
    return "\n".join(lines) + "\n"


def write_atomically(path, text):
    folder = os.path.dirname(path)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".add-text-")
    try:
        with os.fdopen(handle, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        os.chmod(temporary, os.stat(path).st_mode & 0o777)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip())
    unit, key, pairs = argv[0], argv[1], argv[2:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    # VORQUELL_SOURCE_ROOT: another tree with the same layout (the script's test uses one).
    root = os.environ.get("VORQUELL_SOURCE_ROOT", root)
    unit_folder = os.path.join(root, "src", unit)
    if not os.path.isdir(unit_folder):
        sys.exit(f"add-text: there is no unit {unit}")
    tables = tables_of(unit_folder)
    if not tables:
        sys.exit(f"add-text: the unit {unit} has no language tables (src/{unit}/i18n/*.json)")
    texts = {}
    for pair in pairs:
        language, sep, value = pair.partition("=")
        if not sep or not value:
            sys.exit(f"add-text: '{pair}' is not <language>=<text>")
        texts[language] = value
    unknown = sorted(set(texts) - set(tables))
    missing = sorted(set(tables) - set(texts))
    if unknown:
        sys.exit(f"add-text: {unit} has no table for {', '.join(unknown)}")
    if missing:
        sys.exit(f"add-text: the text is missing for {', '.join(missing)}")
    updates = {}
    for language, path in tables.items():
        with open(path, encoding="utf-8") as table:
            text = table.read()
        held = json.loads(text)
        if key in held:
            if held[key] != texts[language]:
                sys.exit(f"add-text: {language}.json has the key already, as {held[key]!r}")
            continue
        try:
            updates[path] = with_entry(text, key, texts[language])
        except ValueError as error:
            sys.exit(f"add-text: {path}: {error}")
        json.loads(updates[path])  # what is written still reads as a table
    for path, text in updates.items():
        write_atomically(path, text)
        print(os.path.relpath(path, root))


if __name__ == "__main__":
    main(sys.argv[1:])

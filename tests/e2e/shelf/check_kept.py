"""Checks a shelf index against the items reported stored, oldest first, one id a line: the
newest ten reported are all in the index, except the oldest of them when an item stored after the
last report (and so not reported) pushed them out."""
import json
import sys

index_path, reported_path = sys.argv[1], sys.argv[2]
with open(index_path, encoding="utf-8") as f:
    held = [record["id"].upper() for record in json.load(f)]
with open(reported_path, encoding="utf-8") as f:
    reported = [line.strip().upper() for line in f if line.strip()]

newest = reported[-10:]
missing = [item for item in newest if item not in held]
unreported = [item for item in held if item not in reported]
if missing and missing != newest[: len(missing)] or len(missing) > len(unreported):
    print(f"index holds {held}\nreported (newest ten) {newest}\nmissing {missing}", file=sys.stderr)
    sys.exit(1)

# Preferences written before the program starts, as a user's earlier session left them.

# prefer KEY KIND VALUE: sets KEY to {KIND: VALUE} in the private home's preferences file.
prefer() {
  python3 - "$XDG_CONFIG_HOME/vorquell/preferences.json" "$1" "$2" "$3" <<'PY'
import json, os, sys
path, key, kind, value = sys.argv[1:5]
os.makedirs(os.path.dirname(path), exist_ok=True)
data = json.load(open(path)) if os.path.exists(path) else {"format": "vorquell-preferences", "version": 1, "values": {}}
data.setdefault("values", {})[key] = {kind: value}
json.dump(data, open(path, "w"))
PY
}

#!/usr/bin/env bash
# Builds build-fast/ and checks that it plays exactly as the everyday build does: the same
# economy report, wall-clock fields aside, from both for two seeds of a 20-minute game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
./scripts/build-fast.sh
fast="${FAST_BUILD_DIR:-build-fast}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for b in build "$fast"; do
    "$b/roadside" simulate --game-seconds 1200 --seeds 2 --out "$work/$(basename "$b")" >/dev/null
done
python3 - "$work/build" "$work/$(basename "$fast")" <<'PY'
import glob, json, os, sys
a, b = sys.argv[1], sys.argv[2]
def summary(d):
    s = json.load(open(os.path.join(d, "summary.json")))
    for seed in s:
        for k in ("wallSeconds", "frameMicros"):
            seed.pop(k, None)
    return s
bad = [os.path.basename(f) for f in sorted(glob.glob(os.path.join(a, "timeline-*.csv")))
       if open(f, "rb").read() != open(os.path.join(b, os.path.basename(f)), "rb").read()]
if summary(a) != summary(b):
    bad.append("summary.json")
if bad:
    sys.exit("the fast build's report differs from the everyday build's: " + ", ".join(bad))
print("the fast build's report is the everyday build's")
PY

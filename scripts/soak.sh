#!/usr/bin/env bash
# Long reliability runs, outside the default test run (a few minutes):
#   1. kill the headless game with SIGKILL at random moments of 10-minute autoplay runs,
#      50 times on one store: every time a readable save must be left, and its stars and
#      station levels (only ever gained) must never go down from one run to the next;
#   2. a 2-hour autoplay run: cars on the road stay bounded, every game minute serves a
#      car (no deadlock in the queue or the routing), totals stay finite.
# Usage: scripts/soak.sh [KILLS] [HOURS]
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-50}"
hours="${2:-2}"
./scripts/build.sh
game="${BUILD_DIR:-build}/roadside"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
store="$work/kill.db"

echo "== kill test: $kills runs on one store"
last=0
for i in $(seq 1 "$kills"); do
  "$game" --headless --autoplay --game-seconds 600 --seed "$i" --store "$store" >/dev/null 2>&1 &
  pid=$!
  # A 10-minute run takes well under a second of wall time; kill somewhere inside it.
  sleep "$(python3 -c "import random; print(random.uniform(0.02, 0.6))")"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! "$game" save show --store "$store" >"$work/show.json" 2>"$work/err.txt"; then
    if grep -q "No saved game" "$work/err.txt" && [ "$last" = 0 ]; then
      continue  # killed before the very first save point
    fi
    echo "run $i: no readable save:"; cat "$work/err.txt"; exit 1
  fi
  # Coins rise and fall as the bot spends them; stars and levels are only ever gained.
  progress=$(python3 -c "import json; j=json.load(open('$work/show.json')); print(j['stars'] * 100000 + sum(s['level'] for s in j['stations']))")
  if [ "$progress" -lt "$last" ]; then
    echo "run $i: the stored game went back (stars and levels $last -> $progress)"; exit 1
  fi
  last=$progress
done
final=""
[ -s "$work/show.json" ] && final=" (last: $(python3 -c "import json; j=json.load(open('$work/show.json')); print(j['stars'], 'stars,', j['coins'], 'coins')"))"
echo "ok: $kills kills, a readable save every time, stars and levels never down$final"

seconds=$(python3 -c "print(int($hours * 3600))")
echo "== soak: $hours h of game time"
"$game" --headless --autoplay --game-seconds "$seconds" --seed 11 --store "$work/soak.db" >"$work/soak.json"
sent=$("$game" save export --store "$work/soak.db" | sed -n 's:.*<CarsToSpawn>\([0-9]*\)</CarsToSpawn>.*:\1:p')
python3 - "$work/soak.json" "$sent" content/stations.json <<'PY'
import json, math, sys
j = json.load(open(sys.argv[1]))
timeline = j["timeline"]
served = [t["carsServed"] for t in timeline]
idle = [t["minute"] for prev, t in zip([{"carsServed": 0}] + timeline, timeline) if t["carsServed"] <= prev["carsServed"]]
assert not idle, f"game minutes with no car served: {idle[:10]}"
# The cars the game sends, plus those driving off after service (a served car's successor
# sets off at once), at most two per slot.
sent = int(sys.argv[2])
slots = sum(len(s["slots"]) for s in json.load(open(sys.argv[3]))["stations"])
bound = sent + 2 * slots
assert j["carsOnRoad"]["max"] <= bound, f"cars on the road grew to {j['carsOnRoad']['max']}, over {bound}"
for key in ("coins", "diamonds"):
    assert math.isfinite(j[key]), f"{key} is {j[key]}"
print(f"ok: {served[-1]} cars over {len(timeline)} minutes, cars on road {j['carsOnRoad']}, "
      f"coins {j['coins']}, jams released {j['jamsReleased']}, "
      f"{j['gameSeconds'] / j['wallSeconds']:.0f} game-s per wall-s")
PY

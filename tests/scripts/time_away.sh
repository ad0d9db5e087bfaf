#!/usr/bin/env bash
# Time away, end to end through the real binary: play ten minutes, come back two hours
# after leaving with a shifted clock, and check the offer against the rule, from the play
# time and income the first session stored: 15 % of (income / play time) over the time
# away. A headless session's clock moves on with its frames, so the ten minutes played
# are ten minutes of clock: back two hours after leaving is 2 h 10 min after starting.
# Usage: time_away.sh path/to/roadside
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
store="$work/away.db"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

"$game" --headless --autoplay --game-seconds 600 --seed 4 --store "$store" >"$work/first.json" 2>/dev/null
"$game" save export --store "$store" >"$work/left.xml"
"$game" --headless --autoplay --game-seconds 30 --seed 5 --clock-offset 7800 --store "$store" \
  >"$work/back.json" 2>/dev/null
"$game" save export --store "$store" >"$work/back.xml"

python3 - "$work" <<'PY'
import json, re, struct, sys
work = sys.argv[1]
def field(xml, name):
    m = re.search(rf"<{name}>([^<]*)</{name}>", open(f"{work}/{xml}").read())
    return float(m.group(1)) if m else 0.0
# The play time is a single-precision field: its text reads back to that float.
play = struct.unpack("f", struct.pack("f", field("left.xml", "playTime")))[0]
income = field("left.xml", "lastGameIncome")
assert play > 500 and income > 0, f"the first session stored play time {play} and income {income}"
assert field("left.xml", "offlineRewardCurrTime") > 0, "leaving stored no departure time"

back = json.load(open(f"{work}/back.json"))
away = back["offline"]["awaySeconds"]
# The first session's clock ran on its frames from the real time it started, so the second
# one, started a moment after the first ended, finds as much more time away as the first
# took in wall time (seconds in a normal build, a minute under the sanitizers).
first = json.load(open(f"{work}/first.json"))
slack = first["wallSeconds"] + 30
assert 7200 <= away <= 7200 + slack, f"time away counted as {away} s (first session took {first['wallSeconds']:.0f} s)"
expected = income / play * away * 15 / 100
offered = back["offline"]["offered"]
assert abs(offered - expected) <= 1e-12 * expected, f"offered {offered}, the rule gives {expected}"
assert back["offline"]["collected"] == offered, f"collected {back['offline']['collected']} of {offered}"
assert field("back.xml", "offlineRewardCurrTime") > 0, "the second session left no departure time"

# A double-coins boost bought in the first session ran out during the two hours.
if field("left.xml", "doubleCoinsEndTicks") > 0 and back["boosts"]["doubleCoins"] == 0:
    assert back["boosts"]["doubleCoinsSeconds"] == 0, "a boost bought two hours ago still ran"
print(f"ok: away {away} s, offered {offered:.2f} = {income:.0f} / {play:.0f} s x {away} s x 15 %, collected")
PY

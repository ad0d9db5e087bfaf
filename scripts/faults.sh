#!/usr/bin/env bash
# Store faults a player's machine can throw at the game, each scripted for real on this
# machine, outside the default test run. Every case starts from a game in progress and
# checks two things: the stored game never goes back (coins and stars at least what they
# were), and once the fault is gone the game saves again. Prints a table of results.
# Needs root (tmpfs and bind mounts; permission faults run the game as "nobody", since
# root ignores file modes). Usage: scripts/faults.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "faults.sh needs root (mounts, and a second user)" >&2; exit 1; }
command -v python3 >/dev/null && command -v setpriv >/dev/null || { echo "needs python3 and setpriv" >&2; exit 1; }
./scripts/build.sh
game="$(pwd)/${BUILD_DIR:-build}/roadside"
work="$(mktemp -d /tmp/roadside-faults-XXXXXX)"
chmod 755 "$work"
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done
  chmod -R u+rwX "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

as_player() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
# One headless session of the game on a store; its log goes to $work/last.log.
play() { # store seconds seed [runner]
  local runner="${4:-}"
  $runner "$game" --headless --autoplay --game-seconds "$2" --seed "$3" --store "$1" >"$work/last.json" 2>"$work/last.log" || true
}
# "stars levels coins" of the stored game, or "none". Stars and station levels are only
# ever gained, so they tell a game that went back; coins tell a session that saved.
stored() {
  if "$game" save show --store "$1" >"$work/show.json" 2>/dev/null; then
    python3 -c "import json; j=json.load(open('$work/show.json')); print(j['stars'], sum(s['level'] for s in j['stations']), j['coins'])"
  else
    echo none
  fi
}
not_behind() { # "stars levels coins" now, the same before
  [ "$1" != none ] && python3 -c "import sys; a=list(map(float,'$1'.split())); b=list(map(float,'$2'.split())); sys.exit(0 if a[0]>=b[0] and a[1]>=b[1] else 1)"
}
# A game of about a quarter of an hour, at a folder owned by the player.
new_game() { # dir
  mkdir -p "$1"
  chown nobody:nogroup "$1"
  play "$1/roadside.db" 900 3 as_player
  chmod 644 "$1"/roadside.db
}

results=()
record() { # name kept recovered note
  local note="${4//$work\//}"
  note="${note:0:100}"
  results+=("| $1 | $2 | $3 | ${note//|/\\|} |")
  echo "$1: kept=$2 recovered=$3 ($4)"
}
# Runs the fault, plays, lifts the fault, plays again; then checks the two promises.
check_case() { # name dir fault-on fault-off [runner] [game seconds under the fault]
  local name="$1" dir="$2" on="$3" off="$4" runner="${5-as_player}" seconds="${6:-300}"
  local db="$dir/roadside.db"
  new_game "$dir"
  local before; before="$(stored "$db")"
  eval "$on"
  play "$db" "$seconds" 5 "$runner"
  local note; note="$(grep -m1 -E "Store|Saved game" "$work/last.log" || true)"
  eval "$off"
  local during; during="$(stored "$db")"
  play "$db" 300 6 "$runner"
  local after; after="$(stored "$db")"
  local kept=no recovered=no
  not_behind "$during" "$before" && not_behind "$after" "$before" && kept=yes
  [ "$after" != "$during" ] && not_behind "$after" "$during" && recovered=yes
  record "$name" "$kept" "$recovered" "${note:-no log line}"
}

echo "== store faults"
check_case "database read-only (chmod 444)" "$work/ro" 'chmod 444 "$db"' 'chmod 644 "$db"'
check_case "database unreadable (chmod 000)" "$work/none" 'chmod 000 "$db"' 'chmod 644 "$db"'
check_case "folder read-only (chmod 555)" "$work/dirro" 'chmod 555 "$dir"' 'chmod 755 "$dir"'
check_case "folder closed (chmod 000)" "$work/dirnone" 'chmod 000 "$dir"' 'chmod 755 "$dir"'

# Another program holds an exclusive lock for the first second of start-up.
lock_for() { # db seconds
  python3 - "$1" "$2" <<'PY' &
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("PRAGMA locking_mode=EXCLUSIVE")
c.execute("BEGIN EXCLUSIVE")
time.sleep(float(sys.argv[2]))
c.execute("COMMIT")
c.close()
PY
  locker=$!
  sleep 0.2
}
# The first lock passes a second into a session of several wall seconds.
check_case "exclusive lock held at start-up (1 s)" "$work/lock" 'lock_for "$db" 1' 'wait "$locker"' "" 3000
check_case "exclusive lock held for a whole session" "$work/lock2" 'lock_for "$db" 60' \
  'kill "$locker"; wait "$locker" || true' ""

# A read-only bind mount over the folder.
bind_ro() { mkdir -p "$1.ro"; mount --bind "$1" "$1.ro"; mount -o remount,ro,bind "$1.ro"; mounts+=("$1.ro"); }
mkdir -p "$work/bind"
check_case "read-only bind mount" "$work/bind" 'bind_ro "$dir"; db="$dir.ro/roadside.db"' \
  'umount "$dir.ro"; db="$dir/roadside.db"' ""

# A full disk at start, then space comes back; and a tiny disk played on for an hour.
tiny() { mkdir -p "$1"; mount -t tmpfs -o size=200k tmpfs "$1"; mounts+=("$1"); }
fill() { dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true; }
tiny "$work/full"
check_case "disk full at start-up" "$work/full" 'fill "$dir"' 'rm -f "$dir/filler"' ""
tiny "$work/tiny"
mkdir -p "$work/tiny/g"
play "$work/tiny/g/roadside.db" 3600 8
first="$(stored "$work/tiny/g/roadside.db")"
play "$work/tiny/g/roadside.db" 600 9
second="$(stored "$work/tiny/g/roadside.db")"
if not_behind "$first" "1 0 0" && [ "$second" != "$first" ] && not_behind "$second" "$first"; then
  record "200 KiB disk, an hour of play and a restart" yes yes "the log stays small: $(du -k "$work/tiny" | tail -1 | cut -f1) KiB used"
else
  record "200 KiB disk, an hour of play and a restart" no no "stored $first then $second"
fi

# The database changed under the running game.
mid_run() { # name dir action
  local name="$1" dir="$2" action="$3" db="$2/roadside.db"
  new_game "$dir"
  local before; before="$(stored "$db")"
  "$game" --headless --autoplay --game-seconds 4000 --seed 7 --store "$db" >"$work/last.json" 2>"$work/last.log" &
  local pid=$!
  sleep 1.5
  eval "$action"
  wait "$pid" || true
  local after; after="$(stored "$db")"
  local note; note="$(grep -E "moved, replaced|not a database" "$work/last.log" | tail -1 || true)"
  local kept=no recovered=no
  not_behind "$after" "$before" && kept=yes
  [ "$after" != "$before" ] && not_behind "$after" "$before" && recovered=yes
  record "$name" "$kept" "$recovered" "${note:-no log line}"
}
echo "== the database changed while the game runs"
mid_run "database deleted (rm)" "$work/rm" 'rm -f "$db"'
mid_run "folder deleted (rm -r)" "$work/rmdir" 'rm -rf "$dir"'
mid_run "garbage moved over it (mv)" "$work/mv" 'head -c 9000 /dev/urandom >"$dir/junk"; mv "$dir/junk" "$db"'
mid_run "saved as a new file (copy + mv)" "$work/saveas" 'cp "$db" "$db.tmp"; mv "$db.tmp" "$db"'

echo
echo "| fault | stored game kept | saves again after | log |"
echo "|---|---|---|---|"
printf '%s\n' "${results[@]}"
! printf '%s\n' "${results[@]}" | grep -q "| no |"

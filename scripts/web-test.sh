#!/usr/bin/env bash
# Builds the browser version, runs the game's suites as the browser's compiler builds them
# (under node), and plays the game in headless Chromium on a phone-sized touch screen: the
# first frame, a screenshot of the HUD and the site, taps on a locked station and on an
# upgrade, the progress kept across a reload, saves moving between browser and desktop.
# Prints the download's size.
# As root it installs Chromium and the driver's npm package when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

ROADSIDE_WEB_TESTS=1 ./scripts/web.sh

# The game's own suites, compiled by the browser's compiler, under node. In a browser the
# time zone is the browser's own: TZ set by a test does not move it.
NODE_PATH=/usr/share/nodejs cmake --build "$out/obj" -j"$(nproc)" --target roadside_node_tests
node "$out/obj/roadside_node_tests.js" --gtest_brief=1 \
    --gtest_filter=-PlatformSystemClock.ReadsLocalTimeIncludingTheZoneOffset

if ! command -v chromium >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    want=(chromium)
    command -v npm >/dev/null 2>&1 || want+=(npm)
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${want[@]}" >/dev/null
    else
        echo "The browser test needs ${want[*]}. Run: sudo apt-get install -y ${want[*]}" >&2
        exit 1
    fi
fi
if [ ! -f "$out/node_modules/puppeteer-core/package.json" ]; then
    (cd "$out" && npm install --silent --no-audit --no-fund --no-save --prefix "$out" puppeteer-core@24 >/dev/null)
fi

echo "download (gzip -9):"
total=0
for f in index.html index.js index.wasm index.data; do
    n=$(gzip -9c "$out/$f" | wc -c)
    total=$((total + n))
    printf '  %-11s %8d bytes (%d raw)\n' "$f" "$n" "$(stat -c %s "$out/$f")"
done
printf '  %-11s %8d bytes\n' total "$total"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
    sleep 0.1
done

# With the desktop build beside it, the browser's export is also imported there.
DESKTOP=$root/build/roadside NODE_PATH=$out/node_modules node web/test/driver.js "http://127.0.0.1:$port/index.html" "$out/screenshot.png"

#!/usr/bin/env bash
# Builds the browser version into build-web/ (WebAssembly, WebGL 2) with Debian's
# emscripten; `web.sh serve [PORT]` then serves it for a phone on the same network.
# As root it installs what is missing; otherwise it prints what to run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

as_root_or_say() {  # what, then the command
    local what=$1
    shift
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        echo "The browser build needs $what. Run as root:" >&2
        echo "  $*" >&2
        exit 1
    fi
}

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in emscripten cmake make dpkg-dev fonts-dejavu-core nlohmann-json3-dev libglm-dev libstb-dev python3; do
    have_pkg "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    as_root_or_say "${missing[*]}" sh -c "apt-get update -qq && apt-get install -y -qq ${missing[*]}"
fi

# Debian's source package NAME unpacked as build-web/src/NAME, from the same archive the
# machine installs from (deb-src lines are added beside its deb lines when missing).
source_package() {
    local name=$1 dir=$out/src/$1
    [ -f "$dir/.unpacked" ] && return 0
    mkdir -p "$out/src"
    if ! apt-get source --print-uris "$name" 2>/dev/null | grep -q "\.dsc"; then
        as_root_or_say "Debian's source lines (deb-src) for apt-get source" add_deb_src
    fi
    rm -rf "$dir.download" "$dir" && mkdir -p "$dir.download"
    (cd "$dir.download" && apt-get source -qq "$name" >/dev/null)
    local unpacked
    unpacked=$(find "$dir.download" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$unpacked" ] || { echo "web.sh: apt-get source $name gave no source tree" >&2; exit 1; }
    mv "$unpacked" "$dir" && rm -rf "$dir.download" && touch "$dir/.unpacked"
}
add_deb_src() {
    local list=/etc/apt/sources.list.d/roadside-deb-src.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "$f" != "$list" ] || continue
        awk 'BEGIN{RS=""; ORS="\n\n"} /Types: deb/ && /debian/ {sub(/Types: deb/, "Types: deb-src"); print}' "$f"
    done > "$list.tmp"
    mv "$list.tmp" "$list"
    if [ -f /etc/apt/sources.list ] && grep -qE '^deb .*debian' /etc/apt/sources.list; then
        grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/roadside-deb-src.list
    fi
    apt-get update -qq
}

# pugixml has no browser build in Debian: it is compiled from Debian's source package.
source_package pugixml
# The test runner (web-test.sh) also takes googletest from its source package.
gtest=()
if [ -n "${ROADSIDE_WEB_TESTS:-}" ]; then
    source_package googletest
    gtest=(-DROADSIDE_GTEST_DIR="$out/src/googletest")
fi

# Only these header-only packages from the host: its C headers must not reach em++.
inc=$out/include
mkdir -p "$inc"
for d in nlohmann glm stb; do ln -sfn "/usr/include/$d" "$inc/$d"; done

# Debian's emscripten runs offline with its own node modules.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE=${EM_CACHE:-/usr/share/emscripten/cache}
[ -w "$EM_CACHE" ] || { export EM_CACHE=$out/em-cache; mkdir -p "$EM_CACHE"; }

emcmake cmake -S web -B "$out/obj" -DCMAKE_BUILD_TYPE=Release -DROADSIDE_PUGIXML_DIR="$out/src/pugixml/src" \
    -DROADSIDE_WEB_INCLUDE="$inc" -DROADSIDE_WEB_OUT="$out" "${gtest[@]}" >/dev/null
cmake --build "$out/obj" -j"$(nproc)"

if [ "${1:-}" = "serve" ]; then
    port=${2:-8080}
    echo "Roadside on http://$(hostname -I 2>/dev/null | awk '{print $1}'):$port/ (and http://localhost:$port/)"
    exec python3 -m http.server "$port" --directory "$out"
fi

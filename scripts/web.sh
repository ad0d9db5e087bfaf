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

# pugixml has no browser build in Debian: it is compiled here from Debian's own source
# package, from the same archive the machine installs from.
pugi=$out/src/pugixml
if [ ! -f "$pugi/src/pugixml.cpp" ]; then
    mkdir -p "$out/src"
    if ! apt-get source --print-uris pugixml 2>/dev/null | grep -q "\.dsc"; then
        # No deb-src line yet: one beside each Debian deb line, same archive and suites.
        list=/etc/apt/sources.list.d/roadside-deb-src.sources
        add_src() {
            for f in /etc/apt/sources.list.d/*.sources; do
                [ "$f" = "$list" ] && continue
                grep -q 'debian' "$f" || continue
                awk 'BEGIN{RS=""; ORS="\n\n"} /Types: deb/ && /debian/ {sub(/Types: deb/, "Types: deb-src"); print}' "$f"
            done > "$list.tmp"
            if [ -f /etc/apt/sources.list ]; then
                grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/roadside-deb-src.list || true
            fi
            mv "$list.tmp" "$list"
            apt-get update -qq
        }
        as_root_or_say "Debian's source lines (deb-src) for apt-get source" add_src
    fi
    rm -rf "$out/src/pugixml-src" && mkdir -p "$out/src/pugixml-src"
    (cd "$out/src/pugixml-src" && apt-get source -qq pugixml >/dev/null)
    src_dir=$(find "$out/src/pugixml-src" -mindepth 1 -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)
    [ -f "$src_dir/src/pugixml.cpp" ] || { echo "web.sh: no pugixml source in $out/src/pugixml-src" >&2; exit 1; }
    rm -rf "$pugi" && mv "$src_dir" "$pugi"
fi

# Only these header-only packages from the host: its C headers must not reach em++.
inc=$out/include
mkdir -p "$inc"
for d in nlohmann glm stb; do ln -sfn "/usr/include/$d" "$inc/$d"; done

# Debian's emscripten runs offline with its own node modules.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE=${EM_CACHE:-/usr/share/emscripten/cache}
[ -w "$EM_CACHE" ] || { export EM_CACHE=$out/em-cache; mkdir -p "$EM_CACHE"; }

emcmake cmake -S web -B "$out/obj" -DCMAKE_BUILD_TYPE=Release -DROADSIDE_PUGIXML_DIR="$pugi/src" \
    -DROADSIDE_WEB_INCLUDE="$inc" -DROADSIDE_WEB_OUT="$out" >/dev/null
cmake --build "$out/obj" -j"$(nproc)"

if [ "${1:-}" = "serve" ]; then
    port=${2:-8080}
    echo "Roadside on http://$(hostname -I 2>/dev/null | awk '{print $1}'):$port/ (and http://localhost:$port/)"
    exec python3 -m http.server "$port" --directory "$out"
fi

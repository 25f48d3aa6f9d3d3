#!/usr/bin/env bash
# How long the client takes from its start to its first window frame, set against the floor: a
# bare SDL window of the same size with one present (bench/bare_window.cpp). The two are started
# in turn under one private Xvfb display, so that a load on the machine falls on both alike, and
# each is timed as a whole process (`hextanks --frames 1` quits after its first presented frame).
# Usage: tools/start_time.sh [PAIRS] [BINARY] [BARE]
#   PAIRS   how many runs of each (default 15)
#   BINARY  default build/release/app/hextanks
#   BARE    default build/release/bench/bench_bare_window
# Each client run starts from a data folder of its own, kept from a first run before the pairs, so
# that the timed runs are a returning player's start. Prints the median of each and, as its last
# line, the client's median less the bare window's, in milliseconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
pairs=${1:-15}
exe=${2:-build/release/app/hextanks}
bare=${3:-build/release/bench/bench_bare_window}
command -v Xvfb >/dev/null || { echo "start_time: needs Xvfb (Debian package xvfb)" >&2; exit 1; }
for f in "$exe" "$bare"; do
    [ -x "$f" ] || { echo "start_time: no executable '$f' (cmake --build --preset release)" >&2; exit 1; }
done
data=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$data"
}
trap cleanup EXIT
# shellcheck source=tools/private_display.sh
. tools/private_display.sh
private_display start_time
export SDL_AUDIODRIVER=dummy

# Milliseconds a command takes as a whole process.
timed() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "start_time: '$*' failed" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each first: the player's folder is made and the files are in the page cache.
timed "$exe" --frames 1 --data-dir "$data/prefs" >/dev/null
timed "$bare" >/dev/null
: >"$data/client"
: >"$data/bare"
for _ in $(seq 1 "$pairs"); do
    timed "$bare" >>"$data/bare"
    timed "$exe" --frames 1 --data-dir "$data/prefs" >>"$data/client"
done
c=$(median <"$data/client")
b=$(median <"$data/bare")
echo "bare window: median $b ms of $pairs ($(sort -n "$data/bare" | tr '\n' ' '))"
echo "client to its first frame: median $c ms of $pairs ($(sort -n "$data/client" | tr '\n' ' '))"
awk -v c="$c" -v b="$b" 'BEGIN { printf "first frame over the bare window: %+.0f ms\n", c - b }'

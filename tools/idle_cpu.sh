#!/usr/bin/env bash
# How much of a core the client takes while it sits idle on the login screen, in a real X
# window (a private Xvfb display). Usage: tools/idle_cpu.sh [seconds] [hextanks binary]
#   seconds  how long to measure once the login screen is up (default 20)
#   binary   default build/release/app/hextanks (./dev run builds it)
# Needs xvfb-run (Debian package xvfb). Prints the CPU time the process used over the period as
# a share of one core.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
secs=${1:-20}
exe=${2:-build/release/app/hextanks}
command -v xvfb-run >/dev/null || { echo "idle_cpu: needs xvfb-run (Debian package xvfb)" >&2; exit 1; }
[ -x "$exe" ] || { echo "idle_cpu: no executable '$exe' (build it with ./dev build release)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

ticks() {  # user + system CPU time of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data" >"$data/log" 2>&1 &
runner=$!
pid=""
for _ in $(seq 1 100); do
    pid=$(pgrep -n -f "^$exe --data-dir $data" || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "idle_cpu: the client did not start" >&2; cat "$data/log" >&2; exit 1; }
sleep 5  # the loaders bring the player to the login screen
hz=$(getconf CLK_TCK)
t0=$(ticks "$pid"); s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks "$pid"); s1=$(date +%s.%N)
kill -TERM "$pid"
wait "$runner" || true
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" \
    'BEGIN { printf "idle on the login screen: %.2f%% of a core over %.1f s\n", 100 * (t1 - t0) / hz / (s1 - s0), s1 - s0 }'

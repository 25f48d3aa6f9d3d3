#!/usr/bin/env bash
# How much of a core the client takes while it sits idle on one screen, in a real X window (a
# private Xvfb display, drawn by the software rasteriser).
# Usage: tools/idle_cpu.sh [SECONDS] [BINARY] [SCREEN]
#   SECONDS  how long to measure once the screen is up (default 20)
#   BINARY   default build/release/app/hextanks (./dev run builds it)
#   SCREEN   login (default): the log-in screen the loaders bring a new player to;
#            lobby: the lobby of a new guest account on the local emulator;
#            battle: a battle against the computer from that lobby, measured while the round's
#            timer runs (the measurement starts as soon as the turn button is up)
#            after-battle: the lobby again after that battle was left (its exit button, then OK);
#            the battle's own anonymous memory is printed before it is left
# The way there goes through real input: the pointer is moved and clicked with xdotool, and each
# screen is recognised by the colour of one of its buttons (ImageMagick's import reads it), so a
# slow machine only waits longer. Needs the Debian packages xvfb, xdotool and imagemagick.
# Prints the client's anonymous resident memory at the end, then the CPU time the process used
# over the period as a share of one core, as its last line.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
secs=${1:-20}
exe=${2:-build/release/app/hextanks}
screen=${3:-login}
case "$screen" in login | lobby | battle | after-battle) ;; *) echo "idle_cpu: SCREEN is login, lobby, battle or after-battle, not '$screen'" >&2; exit 2 ;; esac
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "idle_cpu: needs $tool (Debian packages xvfb, xdotool)" >&2; exit 1; }
done
# ImageMagick's own import, not whatever else answers to the name.
import=/usr/bin/import
[ -x "$import" ] || { echo "idle_cpu: needs $import (Debian package imagemagick)" >&2; exit 1; }
[ -x "$exe" ] || { echo "idle_cpu: no executable '$exe' (build it with ./dev build release)" >&2; exit 1; }
data=$(mktemp -d)
xvfb=""
client=""
cleanup() {
    [ -n "$client" ] && kill -TERM "$client" 2>/dev/null && wait "$client" 2>/dev/null
    [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$data"
}
trap cleanup EXIT

# shellcheck source=tools/private_display.sh
. tools/private_display.sh
private_display idle_cpu

SDL_AUDIODRIVER=dummy "$exe" --data-dir "$data/prefs" >"$data/log" 2>&1 &
client=$!

anon_mb() {  # the client's anonymous resident memory
    awk '/^RssAnon:/ { printf "%.1f MB", $2 / 1024 }' "/proc/$client/status"
}
ticks() {  # user + system CPU time of the client, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$client/stat"
}
pixel() {  # "R G B" of the screen at X Y, 0 to 255
    "$import" -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}
# Waits (up to TRIES quarter seconds, 240 unless given) until the pixel at X Y passes the awk
# test on r, g and b; false when it does not.
seen() {
    local x=$1 y=$2 test=$3 tries=${4:-240}
    for _ in $(seq 1 "$tries"); do
        kill -0 "$client" 2>/dev/null || { echo "idle_cpu: the client stopped" >&2; cat "$data/log" >&2; exit 1; }
        if pixel "$x" "$y" | awk "{ r = \$1; g = \$2; b = \$3; exit !($test) }"; then return 0; fi
        sleep 0.25
    done
    return 1
}
# The same, and the measurement ends when it does not come.
await() {
    local x=$1 y=$2 test=$3 what=$4
    seen "$x" "$y" "$test" && return 0
    echo "idle_cpu: $what did not come up (the pixel at $x $y is $(pixel "$x" "$y"))" >&2
    [ -n "${IDLE_CPU_SHOT:-}" ] && "$import" -window root "$IDLE_CPU_SHOT"
    tail -n 20 "$data/log" >&2
    exit 1
}
# Clicks at X Y until the pixel at PX PY passes the test (a click the client was not ready for
# yet is repeated), at most four times.
click_until() {
    local x=$1 y=$2 px=$3 py=$4 test=$5 what=$6
    for _ in 1 2 3 4; do
        click "$x" "$y"
        seen "$px" "$py" "$test" 40 && return 0
    done
    echo "idle_cpu: $what did not come up (the pixel at $px $py is $(pixel "$px" "$py"))" >&2
    # IDLE_CPU_SHOT=FILE keeps a picture of the screen the way stopped at.
    [ -n "${IDLE_CPU_SHOT:-}" ] && "$import" -window root "$IDLE_CPU_SHOT"
    tail -n 20 "$data/log" >&2
    exit 1
}
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.3
}
RED='r > 110 && g < 90 && b < 90'
ORANGE='r > 140 && r > g + 40 && g > 60 && b < 90'
GREEN='g > 70 && g > r + 15 && g > b + 15'

# The login screen is up when its panel has been drawn: wait for the new player's first screen
# (the question whether to create an account, its Back button red).
await 780 530 "$RED" "the new account question"
if [ "$screen" != login ]; then
    click 212 256  # "Create a new account"
    # OK, until the lobby's play button is there, bright or dimmed under the welcome (a click
    # repeated then would take the welcome's OK, which stands where this one stood).
    click_until 500 530 1120 650 'r > 40 && r > g + 15 && g > b' "the lobby's play button"
    # A new account is greeted by the training's welcome: Cancel declines the training, and the
    # reward that follows is taken with its OK. The lobby is measured with neither over it.
    WELCOME="$GREEN"
    if seen 420 500 "$WELCOME" 60; then
        click_until 785 513 420 500 "!($WELCOME)" "the lobby without the welcome"  # Cancel
        # OK, for each reward dialog that comes (a click during a dialog's fade is lost).
        for _ in 1 2 3 4 5 6; do
            seen 580 430 "$GREEN" 12 || break
            click 580 430
            sleep 0.5
        done
    fi
    await 1120 650 "$ORANGE" "the lobby's play button"
    if [ "$screen" = battle ] || [ "$screen" = after-battle ]; then
        click 1120 650  # PLAY
        # An empty kit asks first whether to fight anyway: OK.
        seen 420 500 "$GREEN" 20 && click 420 500
        await 580 486 "$ORANGE" "the game mode's fight button"
        click 459 296                                                          # against the computer
        click_until 640 473 1206 500 "$GREEN" "the battle's end-turn button"   # Fight
    fi
    if [ "$screen" = after-battle ]; then
        sleep 2
        echo "anonymous memory in the battle: $(anon_mb)"
        click_until 873 700 493 513 "$GREEN" "the question whether to leave the battle"  # exit
        click_until 493 513 1120 650 "$ORANGE" "the lobby after the battle"             # OK
    fi
    xdotool mousemove 1279 360  # the pointer out of the way, over no button
fi
sleep 2  # what the arrival started (tweens, a fade) settles
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
if [ -n "${IDLE_CPU_PERF:-}" ]; then
    # IDLE_CPU_PERF=FILE records where the client's time goes over the period (perf record).
    # IDLE_CPU_PERF_EVENTS="-e EVENT ..." records those events instead of the CPU's cycles.
    # shellcheck disable=SC2086
    perf record -q -g ${IDLE_CPU_PERF_EVENTS:-} -p "$client" -o "$IDLE_CPU_PERF" -- sleep "$secs" >/dev/null 2>&1
else
    sleep "$secs"
fi
t1=$(ticks); s1=$(date +%s.%N)
if [ -n "${IDLE_CPU_CHECK:-}" ]; then
    # IDLE_CPU_CHECK=DIR: the picture shown after idling (DIR/idle.png) against the same one drawn
    # whole (the window unmapped and mapped again, DIR/whole.png); prints how many pixels differ.
    window=$(xdotool search --pid "$client" | head -n1)
    "$import" -window root "$IDLE_CPU_CHECK/idle.png"
    xdotool windowunmap "$window"; sleep 0.5; xdotool windowmap "$window"; sleep 1
    "$import" -window root "$IDLE_CPU_CHECK/whole.png"
    echo "pixels that differ from a whole frame: $(compare -metric AE "$IDLE_CPU_CHECK/idle.png" "$IDLE_CPU_CHECK/whole.png" null: 2>&1)"
fi
# The client's private memory on that screen (its anonymous resident pages), as a note.
echo "anonymous memory on the $screen screen: $(anon_mb)"
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" -v screen="$screen" \
    'BEGIN { printf "idle in the %s screen: %.2f%% of a core over %.1f s\n", screen, 100 * (t1 - t0) / hz / (s1 - s0), s1 - s0 }'

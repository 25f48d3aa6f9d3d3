#!/usr/bin/env bash
# Generates the battle's shot, hit, explosion and flare sounds into content/sounds/Effects as
# small mono OGG files, synthesised with sox from filtered noise. The output is committed; run
# this again only to change the sounds. Needs: sox (with the Vorbis format).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-content/sounds}/Effects
mkdir -p "$out"
command -v sox >/dev/null || { echo "make_battle_sounds: sox is missing (./dev installs it)" >&2; exit 1; }
rate=22050
# A noise burst: name seconds lowpass fade-out [extra effects]
burst() {
    local name=$1 secs=$2 low=$3 fade=$4
    shift 4
    sox -D -n -r "$rate" -c 1 -C 0 "$out/$name.ogg" synth "$secs" brownnoise lowpass "$low" \
        fade q 0.005 "$secs" "$fade" gain -6 "$@" gain -n -3
}
burst gun_shot 0.45 1800 0.4
burst gun_shot_heavy 0.7 1100 0.65 bass +6
burst shell_hit 0.5 2600 0.45
burst explosion 1.4 700 1.3 bass +8 reverb 40
sox -D -n -r "$rate" -c 1 -C 0 "$out/flare.ogg" synth 1.2 sine 900-1800 fade q 0.05 1.2 0.6 gain -n -9

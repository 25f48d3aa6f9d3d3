#!/usr/bin/env bash
# Generates the client's sounds into content/sounds as small mono OGG files:
# interface effects and jingles synthesised with sox, music loops built from
# plucked notes, and spoken voice lines for each voice language with espeak-ng.
# The output is committed; run this again only to change the sounds.
#   tools/make_sounds.sh [output-dir]      (default: content/sounds)
# Needs: sox (with the Vorbis format) and espeak-ng (see debian-packages.txt).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-content/sounds}
rate=22050
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in sox espeak-ng; do
    command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (./dev installs it)" >&2; exit 1; }
done

# sox options shared by every output: no dither keeps the result repeatable,
# -C 0 is a low Vorbis quality, plenty for short cues.
encode() {  # encode IN.wav OUT.ogg [effects...]
    local in=$1 target=$2
    shift 2
    mkdir -p "$(dirname "$target")"
    sox -D "$in" -r "$rate" -c 1 -C 0 "$target" "$@"
}

# A tone or chord of fixed length into a wav: tone OUT SECONDS SYNTH-ARGS...
tone() {
    local target=$1 secs=$2
    shift 2
    sox -D -n -r "$rate" -c 1 "$target" synth "$secs" "$@"
}

# A melody: melody OUT "NOTE:SECONDS NOTE:SECONDS ..." [voice]; NOTE is a sox note
# name (C4, A#3) or "-" for a rest.
melody() {
    local target=$1 notes=$2 voice=${3:-pluck}
    local parts=() i=0
    for n in $notes; do
        local name=${n%%:*} secs=${n##*:}
        local part="$tmp/note_$i.wav"
        if [ "$name" = "-" ]; then
            sox -D -n -r "$rate" -c 1 "$part" trim 0 "$secs"
        else
            sox -D -n -r "$rate" -c 1 "$part" synth "$secs" "$voice" "$name" fade 0 "$secs" 0.03
        fi
        parts+=("$part")
        i=$((i + 1))
    done
    sox -D "${parts[@]}" "$target"
}

fx="$out/Effects"
jin="$out/Jingles"
mus="$out/Music"

# --- interface and battle effects -------------------------------------------------
tone "$tmp/a.wav" 1.2 square 660:880 square mix 440 vol 0.3 tremolo 6 80 fade 0 1.2 0.1
encode "$tmp/a.wav" "$fx/alarm_capture_base_friendly.ogg"
tone "$tmp/a.wav" 0.8 sine 1200 sine mix 1250 vol 0.5 tremolo 12 90 fade 0.02 0.8 0.2
encode "$tmp/a.wav" "$fx/alarm_being_detected.ogg"
# The round-time alarm loops: a whole number of beeps with no fade at the ends.
tone "$tmp/a.wav" 1.0 square 988 vol 0.25 tremolo 2 100
encode "$tmp/a.wav" "$fx/alarm_time.ogg"
melody "$tmp/a.wav" "E5:0.08 G5:0.08 C6:0.25"
encode "$tmp/a.wav" "$fx/artifact_purchased.ogg"
# Money counters loop while a label counts: short ticks, faster variants twice as dense.
tone "$tmp/a.wav" 0.12 pluck E6 fade 0 0.12 0.1
sox -D "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/b.wav"
encode "$tmp/b.wav" "$fx/counter_gold.ogg"
tone "$tmp/a.wav" 0.06 pluck E6 fade 0 0.06 0.05
sox -D "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/b.wav"
encode "$tmp/b.wav" "$fx/counter_gold_fast.ogg"
tone "$tmp/a.wav" 0.12 pluck A5 fade 0 0.12 0.1
sox -D "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/b.wav"
encode "$tmp/b.wav" "$fx/counter_silver.ogg"
tone "$tmp/a.wav" 0.06 pluck A5 fade 0 0.06 0.05
sox -D "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/a.wav" "$tmp/b.wav"
encode "$tmp/b.wav" "$fx/counter_silver_fast.ogg"
# Exactly 0.6 s: the decoding test reads this file's length.
tone "$tmp/a.wav" 0.6 sine 440:1760 vol 0.6 fade 0 0.6 0.2
encode "$tmp/a.wav" "$fx/get_bonus_box.ogg"
# A tank engine's idle rumble, looped; the game ramps its pitch while the tank moves.
tone "$tmp/a.wav" 1.0 sawtooth 55 brownnoise mix sine amod 30 lowpass 400 vol 0.8
encode "$tmp/a.wav" "$fx/tank_engine.ogg"

# --- jingles ----------------------------------------------------------------------
melody "$tmp/a.wav" "C5:0.15 E5:0.15 G5:0.15 C6:0.5"
encode "$tmp/a.wav" "$jin/victory.ogg"
melody "$tmp/a.wav" "G4:0.25 F4:0.25 D#4:0.25 C4:0.7"
encode "$tmp/a.wav" "$jin/defeat.ogg"
melody "$tmp/a.wav" "A4:0.12 C#5:0.12 E5:0.12 A5:0.12 E5:0.12 A5:0.5"
encode "$tmp/a.wav" "$jin/premium.ogg"
melody "$tmp/a.wav" "D5:0.12 F#5:0.12 A5:0.4"
encode "$tmp/a.wav" "$jin/daily_task_complete.ogg"
melody "$tmp/a.wav" "G5:0.1 B5:0.1 D6:0.1 G6:0.45"
encode "$tmp/a.wav" "$jin/achievement.ogg"
melody "$tmp/a.wav" "C5:0.1 D5:0.1 E5:0.1 F5:0.1 G5:0.1 A5:0.1 B5:0.1 C6:0.4"
encode "$tmp/a.wav" "$jin/new_level.ogg"
melody "$tmp/a.wav" "G4:0.2 G4:0.1 C5:0.2 E5:0.2 G5:0.6" square
encode "$tmp/a.wav" "$jin/to_battle.ogg" vol 0.4
melody "$tmp/a.wav" "D5:0.4 G5:0.4 A5:0.2 B5:0.4 A5:0.2 G5:0.4 D5:0.8"
encode "$tmp/a.wav" "$jin/anthem.ogg"

# --- music: short loops, two for the lobby and two for battle ---------------------
melody "$tmp/a.wav" "C4:0.5 E4:0.5 G4:0.5 E4:0.5 A3:0.5 C4:0.5 E4:0.5 C4:0.5 F3:0.5 A3:0.5 C4:0.5 A3:0.5 G3:0.5 B3:0.5 D4:0.5 B3:0.5"
encode "$tmp/a.wav" "$mus/lobby_1.ogg" reverb 30
melody "$tmp/a.wav" "D4:0.4 F#4:0.4 A4:0.8 G4:0.4 B4:0.4 D5:0.8 A4:0.4 C#5:0.4 E5:0.8 D5:1.6"
encode "$tmp/a.wav" "$mus/lobby_2.ogg" reverb 30
melody "$tmp/a.wav" "A2:0.25 A2:0.25 C3:0.25 A2:0.25 D3:0.25 A2:0.25 E3:0.5 A2:0.25 A2:0.25 G3:0.25 A2:0.25 F3:0.25 E3:0.25 D3:0.5" square
encode "$tmp/a.wav" "$mus/battle_1.ogg" vol 0.3 repeat 1
melody "$tmp/a.wav" "E2:0.2 E2:0.2 E3:0.2 E2:0.2 D3:0.2 E2:0.2 C3:0.4 E2:0.2 E2:0.2 B2:0.2 E2:0.2 C3:0.2 B2:0.2 A2:0.4" sawtooth
encode "$tmp/a.wav" "$mus/battle_2.ogg" vol 0.3 lowpass 1500 repeat 1

# --- voices: LANGUAGE/KIND_VARIANT_EMOTION ----------------------------------------
# Three variants per kind, each a different phrase; two deliveries ("emotions") per
# variant, calm and urgent. The game accepts up to five deliveries per variant.
speak() {  # speak VOICE EMOTION TEXT OUT
    local voice=$1 emotion=$2 text=$3 target=$4
    local pitch=45 speed=165
    if [ "$emotion" = 2 ]; then pitch=70; speed=200; fi
    espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/v.wav" "$text"
    encode "$tmp/v.wav" "$target" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
}

voices() {  # voices FOLDER ESPEAK-VOICE, then lines "kind|variant 1|variant 2|variant 3" on stdin
    local folder=$1 voice=$2
    while IFS='|' read -r kind v1 v2 v3; do
        [ -z "$kind" ] && continue
        local i=1
        for text in "$v1" "$v2" "$v3"; do
            for j in 1 2; do speak "$voice" "$j" "$text" "$out/$folder/${kind}_${i}_${j}.ogg"; done
            i=$((i + 1))
        done
    done
}

voices English en-gb <<'EOF'
attack|Fire!|Engaging the target!|Shot away!
move|Moving out.|On my way.|Changing position.
hit|Direct hit!|Target hit!|Good shot, it's damaged!
target_destroyed|Target destroyed!|Enemy tank is down!|Scratch one!
destruction|We're hit, bail out!|Tank destroyed!|We're burning!
EOF

voices Russian ru <<'EOF'
attack|Огонь!|Цель вижу, стреляю!|Выстрел!
move|Выдвигаемся.|Иду на позицию.|Меняю позицию.
hit|Попадание!|Есть пробитие!|Цель поражена!
target_destroyed|Цель уничтожена!|Враг горит!|Минус один!
destruction|Нас подбили!|Танк уничтожен!|Горим!
EOF

voices Ukrainian uk <<'EOF'
attack|Вогонь!|Ціль бачу, стріляю!|Постріл!
move|Висуваємось.|Іду на позицію.|Змінюю позицію.
hit|Влучання!|Є пробиття!|Ціль уражено!
target_destroyed|Ціль знищено!|Ворог горить!|Мінус один!
destruction|Нас підбили!|Танк знищено!|Горимо!
EOF

count=$(find "$out" -name '*.ogg' | wc -l)
size=$(du -sh "$out" | cut -f1)
echo "make_sounds: $count files, $size in $out"

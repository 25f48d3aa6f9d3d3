#!/usr/bin/env bash
# The executable in its ways of ending: after --frames N, on SIGTERM/SIGINT/SIGHUP, and on bad
# options or an unusable data folder; --show over the login scene.
set -u
exe=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$exe" --headless --frames 30 --data-dir "$data" || fail "--frames 30 exited $?"
[ -n "$(ls "$data")" ] || fail "no preference file in the data folder"

for sig in TERM INT HUP; do
    "$exe" --headless --data-dir "$data" &
    pid=$!
    sleep 1
    kill -s "$sig" "$pid"
    wait "$pid"; status=$?
    [ "$status" -eq 0 ] || fail "SIG$sig gave exit status $status"
done

"$exe" --frames 0 >/dev/null 2>&1 && fail "--frames 0 was accepted"
"$exe" --no-such-option >/dev/null 2>&1; [ $? -eq 2 ] || fail "an unknown option did not give status 2"
"$exe" --headless --frames 1 --content "$data/missing" >/dev/null 2>&1 && fail "missing content was accepted"
"$exe" --screenshot "$data/shot.png" --frames 3 --show Dev/WidgetGallery --data-dir "$data" >/dev/null 2>&1 \
    || fail "--screenshot exited $?"
[ "$(head -c 4 "$data/shot.png" | tail -c 3)" = "PNG" ] || fail "the screenshot is not a PNG file"
# --show keeps its template over the login scene: the picture differs from the plain login screen
# once the loaders have brought the player there, and still later.
for n in 150 300; do
    "$exe" --screenshot "$data/plain$n.png" --frames $n --data-dir "$data" >/dev/null 2>&1 || fail "plain screenshot exited $?"
    "$exe" --screenshot "$data/shown$n.png" --frames $n --show Dev/WidgetGallery --data-dir "$data" >/dev/null 2>&1 \
        || fail "--show screenshot exited $?"
    cmp -s "$data/plain$n.png" "$data/shown$n.png" && fail "--show Dev/WidgetGallery is not on screen after $n frames"
done
"$exe" --headless --frames 3 --show No/Such/Template --data-dir "$data" >/dev/null 2>&1; [ $? -eq 2 ] \
    || fail "--show of a missing template did not give status 2"
# The default data folder fails as a given one does.
XDG_DATA_HOME=/proc/no-such-place "$exe" --headless --frames 3 >/dev/null 2>&1; [ $? -eq 1 ] \
    || fail "an unusable default data folder did not give status 1"
"$exe" --headless --frames 3 --data-dir /proc/no-such-place >/dev/null 2>&1; [ $? -eq 1 ] \
    || fail "an unusable --data-dir did not give status 1"
# A screenshot is a picture: no sound device is tried for it.
out=$("$exe" --screenshot "$data/quiet.png" --frames 2 --data-dir "$data" 2>&1) || fail "screenshot exited $?"
case "$out" in *"sound device"*|*"ALSA lib"*) fail "a screenshot run tried a sound device: $out" ;; esac
# The credential store's library (and the glib object and D-Bus layers it brings) is opened on
# the store's first use, which comes after the first frame: a run of one frame never loads it.
out=$(LD_DEBUG=files "$exe" --screenshot "$data/first.png" --frames 1 --data-dir "$data" 2>&1) || fail "one frame exited $?"
case "$out" in *"file=libc.so.6"*) ;; *) fail "LD_DEBUG=files showed no library loading: ${out:0:200}" ;; esac
case "$out" in *libsecret*|*libgio-2.0*) fail "the first frame loaded the credential store's library" ;; esac
# Under an X server whose graphics library rasterises on the processor (Xvfb's), the window is
# drawn by SDL's own software renderer, which needs a fraction of the library's memory.
if command -v Xvfb >/dev/null; then
    (
        source "$(dirname "$0")/../../tools/private_display.sh"
        private_display run_hextanks
        trap 'kill $xvfb 2>/dev/null' EXIT
        # Under the leak checker of a sanitised build, the display's system libraries (D-Bus)
        # keep what they allocate until the process ends: not the client's leak.
        out=$(env -u SDL_VIDEODRIVER ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$exe" --frames 2 \
            --data-dir "$data" 2>&1) || fail "a window run exited $?"
        case "$out" in
            *"graphics library draws on the processor"*) ;;
            *) fail "the window kept a software graphics library: ${out:0:300}" ;;
        esac
    ) || exit 1
fi
# Without a display the client says so first and alone.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" --frames 3 --data-dir "$data" 2>&1); status=$?
[ $status -eq 1 ] || fail "no display gave status $status"
[ "${out%%:*}" = "hextanks" ] || fail "something spoke before the client's no-display message: $out"
"$exe" --headless --screenshot "$data/x.png" >/dev/null 2>&1; [ $? -eq 2 ] || fail "--headless --screenshot was accepted"
"$exe" --size 10x10 --headless >/dev/null 2>&1; [ $? -eq 2 ] || fail "a tiny --size was accepted"
for bad in "" "host:0" "host:99999" "host:80x" "two words" ":4530" "udp://host" "[::1" "tcp://192.0.2.7:4530"; do
    "$exe" --headless --frames 1 --server "$bad" >/dev/null 2>&1; [ $? -eq 2 ] || fail "--server '$bad' was accepted"
done
for good in 127.0.0.1:1 tcp://127.0.0.1:1 "tls://[::1]:1" EMULATOR; do
    "$exe" --headless --frames 5 --data-dir "$data" --server "$good" >/dev/null 2>&1 || fail "--server $good exited $?"
done
"$exe" --headless --frames 1 --ca-file "$data/missing.pem" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a missing --ca-file was accepted"
"$exe" --help | grep -q -- "tcp://127.0.0.1" || fail "--help does not show the server forms"
echo ok

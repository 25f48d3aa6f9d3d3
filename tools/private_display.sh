# Sourced by the measuring scripts: starts an Xvfb display of its own (1280x720) whose files
# live in the folder $data, keeps its process id in $xvfb and exports DISPLAY. The caller's
# clean-up ends $xvfb. Usage: private_display NAME (NAME prefixes the error message).
private_display() {
    # The server writes the number it took to the descriptor it is given.
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$data/display" >"$data/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 1 100); do
        [ -s "$data/display" ] && break
        sleep 0.1
    done
    [ -s "$data/display" ] || { echo "$1: Xvfb did not start" >&2; cat "$data/xvfb.log" >&2; exit 1; }
    DISPLAY=":$(head -n1 "$data/display")"
    export DISPLAY
}

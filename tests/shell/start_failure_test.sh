#!/bin/sh
# The app refuses to start, with a one-line reason on standard error and a non-zero
# status, when its preference store cannot be read; it never replaces the file.
#   start_failure_test.sh PATH_TO_KELMORA
set -eu
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Kelmora/kelmora"
prefs="$home/.config/Kelmora/kelmora/$PREFS_FILE"
printf '{"is_setup_complete": tru' > "$prefs"
status=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    QT_QPA_PLATFORM=offscreen timeout 20 "$app" 2>"$home/err" || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    echo "expected a failed start, got status $status" >&2
    exit 1
fi
if ! grep -q "^kelmora: cannot open the preference store: " "$home/err"; then
    echo "missing reason on standard error:" >&2
    cat "$home/err" >&2
    exit 1
fi
if [ "$(cat "$prefs")" != '{"is_setup_complete": tru' ]; then
    echo "the unreadable preference file was changed" >&2
    exit 1
fi
echo "ok: status $status, $(cat "$home/err" | head -1)"

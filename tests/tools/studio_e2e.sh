#!/usr/bin/env bash
# The studio under an X server of its own (Xvfb), driven with xdotool, its state read from the
# lines it prints with ONDRISK_STUDIO_TRACE set. One scenario per run:
#   play     starts and shows the timeline; a still in the first band equals the capture tool's;
#            a click on the bar seeks into the lake, Right steps one beat, and the still there
#            (reached by that jump) equals the capture tool's too; Esc quits with exit code 0
#   silent   no audio device: it says so once on standard error, runs, and quits with exit code 0
#   tab      after a click on the timeline, Tab, each press held over several frames, hides and
#            shows the panels, and the keys are the studio's after it: Right steps, Esc quits
#   no_display  no X server: one line on standard error and exit code 0, at once
#
# Usage: studio_e2e.sh <scenario> <ondrisk-studio> <ondrisk-capture> <datafile.dat> <outdir>
set -uo pipefail
source "$(dirname "$(readlink -f "$0")")/../../scripts/xsession.sh"

scenario=$1
studio=$(readlink -f "$2")
capture=$(readlink -f "$3")
data=$(readlink -f "$4")
outdir=$5
mkdir -p "$outdir"
work=$(mktemp -d)
studio_pid=""
readonly SIZE=960x540  # the window, and so the render size the stills are made at

cleanup() {
  if [ -n "$studio_pid" ] && kill -0 "$studio_pid" 2>/dev/null; then
    kill -KILL "$studio_pid" 2>/dev/null
  fi
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  {
    echo "FAIL ($scenario): $*"
    echo "--- what the studio printed:"
    grep -v '^frametime' "$work/out" 2>/dev/null
    echo "--- its standard error:"
    cat "$work/err" 2>/dev/null
  } >&2
  exit 1
}

start_xvfb() {
  xsession_start 1280x800 || fail "$XSESSION_ERROR"
}

# Waits until the studio has printed a line matching $1 (at most $2 seconds, 120 by default).
await() {
  for _ in $(seq $((${2:-120} * 10))); do
    grep -qE "$1" "$work/out" 2>/dev/null && return 0
    kill -0 "$studio_pid" 2>/dev/null || fail "the studio ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no \"$1\" within ${2:-120} s"
}

# The number of lines matching $1 so far.
count() { grep -cE "$1" "$work/out" 2>/dev/null; }

# Waits for one more line matching $1 than there were ($2), and prints the newest.
next() {
  for _ in $(seq 1200); do
    [ "$(count "$1")" -gt "$2" ] && { grep -E "$1" "$work/out" | tail -n1; return 0; }
    kill -0 "$studio_pid" 2>/dev/null || fail "the studio ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no further \"$1\" within 120 s"
}

start_studio() {
  (cd "$work" && exec env ONDRISK_STUDIO_TRACE=1 "$@" "$studio" --size "$SIZE" --data "$data" \
     >"$work/out" 2>"$work/err") &
  studio_pid=$!
  await '^ready'
  await '^shown'
  window=""
  for _ in $(seq 50); do
    window=$(xdotool search --pid "$studio_pid" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window of the studio"
  xdotool windowfocus --sync "$window"
}

key() { xdotool windowfocus --sync "$window" key "$@"; }

# Esc, then the exit code, which must be 0.
quit() {
  key Escape
  for _ in $(seq 300); do kill -0 "$studio_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$studio_pid" 2>/dev/null && fail "still running 30 s after Esc"
  wait "$studio_pid"
  local code=$?
  studio_pid=""
  [ "$code" -eq 0 ] || fail "exit code $code after Esc"
}

# Saves a still with S and compares it byte for byte with the capture tool's at that instant.
still_equals_capture() {
  local before
  before=$(count '^status saved ')
  key s
  local line file seconds
  line=$(next '^status saved ' "$before") || exit 1
  file=${line#status saved }
  seconds=${file#ondrisk-}
  seconds=${seconds%.png}
  [ -f "$work/$file" ] || fail "no $file written"
  "$capture" --data "$data" --size "$SIZE" --at "$seconds" -o "$work/capture.png" >/dev/null 2>"$work/capture.err" ||
    fail "the capture tool failed: $(cat "$work/capture.err")"
  cp "$work/$file" "$outdir/$scenario-$file"
  cmp "$work/$file" "$work/capture.png" || fail "the studio's still at $seconds is not the capture tool's"
}

if [ "$scenario" = no_display ]; then
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$studio" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq 0 ] || fail "exit code $code without a display"
  # (SDL's own probes of the window systems may add lines of their own.)
  [ "$(grep -c '^ondrisk-studio: ' "$work/err")" -eq 1 ] &&
    grep -qx "ondrisk-studio: no display to open the studio's window on" "$work/err" ||
    fail "without a display it said: $(cat "$work/err")"
  echo "PASS ($scenario)"
  exit 0
fi

start_xvfb
case "$scenario" in
  play)
    start_studio SDL_AUDIODRIVER=dummy
    # The timeline shows: its bar of band colours along the bottom of the window.
    import -window "$window" "$work/window.png" || fail "cannot capture the window"
    cp "$work/window.png" "$outdir/play-window.png"
    hues=$(convert "$work/window.png" -crop 960x40+0+440 +repage -format %k info:)
    [ "$hues" -ge 18 ] || fail "the timeline's bar shows $hues colours, not the 18 bands'"

    # Pause where it plays, in the first band, and save the still there.
    before=$(count '^time ')
    key space
    first=$(next '^time ' "$before") || exit 1
    set -- $first
    [ "$2" -lt 41539 ] || fail "paused at $2 ms, past the first band"
    still_equals_capture

    # A click 85 % along the bar (the bar spans the window less 8 pixels each side) seeks into
    # the lake, whose glitter table is drawn from the random generator on its first call: its
    # picture is the capture tool's only if every band before it has been started in order.
    before=$(count '^seek ')
    xdotool mousemove --window "$window" $((8 + (960 - 16) * 85 / 100)) 465 click 1
    line=$(next '^seek ' "$before") || exit 1
    set -- $line
    clicked=$2
    end=$(grep -oE 'end [0-9]+' "$work/out" | head -n1 | cut -d' ' -f2)
    [ $((clicked * 100 / end)) -ge 84 ] && [ $((clicked * 100 / end)) -le 86 ] ||
      fail "the click at 85 % sought to $clicked ms of $end"
    await "^time $clicked "

    # Right steps one beat on.
    before=$(count '^time ')
    key Right
    line=$(next '^time ' "$before") || exit 1
    set -- $line
    awk -v a="$(grep "^time $clicked " "$work/out" | tail -n1 | cut -d' ' -f4)" -v b="$4" \
      'BEGIN { d = b - a; exit !(d > 0.998 && d < 1.002) }' || fail "Right moved from beat $(grep "^time $clicked " "$work/out" | tail -n1 | cut -d' ' -f4) to $4"
    still_equals_capture
    quit
    ;;
  tab)
    start_studio SDL_AUDIODRIVER=dummy
    before=$(count '^time ')
    key space
    next '^time ' "$before" >/dev/null || exit 1
    # A click on the timeline's bar (a seek) gives its panel the interface's focus, as using the
    # studio does; then each Tab press held for a few frames, as a person's press is on a fast
    # machine.
    before=$(count '^seek ')
    xdotool mousemove --window "$window" $((8 + (960 - 16) / 2)) 465 click 1
    next '^seek ' "$before" >/dev/null || exit 1
    for shown in 0 1; do
      before=$(count "^panels $shown")
      xdotool windowfocus --sync "$window" keydown Tab sleep 0.4 keyup Tab
      next "^panels $shown" "$before" >/dev/null || exit 1
    done
    before=$(count '^time ')
    key Right
    next '^time ' "$before" >/dev/null || exit 1
    quit
    ;;
  silent)
    start_studio SDL_AUDIODRIVER=nosuchdriver
    key space
    await '^time '
    quit
    said=$(grep -c 'no audio device' "$work/err")
    [ "$said" -eq 1 ] || fail "said \"no audio device\" $said times on standard error"
    ;;
  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS ($scenario)"

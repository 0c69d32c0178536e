#!/usr/bin/env bash
# One end-to-end run of the real program on an X server of its own (Xvfb, 640 x 480, white root
# window so that the demo's black frames stand out): answers the setup dialog with xdotool, sends
# keys or closes the window, captures the screen, and checks the exit code, standard error and
# the capture. Captures are kept in <outdir>/<scenario>-*.png.
#
# Usage: run_e2e.sh <scenario> <ondrisk> <wmclose> <outdir>
# Scenarios: no_display, exit, close_dialog, run, escape_twice, windowed_close, fatal_box,
# precalc, timeline, damaged_picture, damaged_music, package_folder, no_glx, no_audio, crash,
# huge_picture, corrupt_picture (see tests.cmake).
set -uo pipefail

scenario=$1
program=$2
wmclose=$3
outdir=$4
barwatch="$(dirname "$wmclose")/barwatch"  # built beside wmclose
mkdir -p "$outdir"
work=$(mktemp -d)
demo_pid=""
# shellcheck source=scripts/xsession.sh
source "$(dirname "$0")/../../scripts/xsession.sh"

readonly TITLE="Nimbrel NBR-04: Ondrisk"      # the first window, and every message box
readonly MS_TITLE="Nimbrel NBR-04: Ondrisk "  # the multisampled window (one trailing space)
readonly DIALOG=$XSESSION_DIALOG
readonly BOX="Nimbrel NBR-04: Ondrisk: "      # how a message box's text starts on stderr

cleanup() {
  # SDL turns SIGTERM into a quit request, but a process showing a modal box ignores it.
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill -TERM "$demo_pid" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$demo_pid" 2>/dev/null
  fi
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

# Reports the failure and ends the run; called inside $( ... ) it ends that subshell, whose
# caller then exits too (the "|| exit 1" after each capture of a helper's output).
fail() {
  {
    echo "FAIL ($scenario): $*"
    if [ -s "$work/stderr" ]; then
      echo "--- standard error of the program:"
      cat "$work/stderr"
    fi
  } >&2
  exit 1
}

# The desktop's mode, as the root window's geometry: 640 x 480, or 1024 x 768 with a 640 x 480
# mode added (start_xvfb_modes).
desktop=640x480

start_xvfb() {
  xsession_start "$desktop" -wr "$@" || fail "$XSESSION_ERROR"
}

# An X server whose desktop is 1024 x 768 and which offers 640 x 480 besides, added through
# RandR: the dialog picks 640 x 480, so a fullscreen demo switches the display away from the
# desktop's mode, and whether it comes back can be seen on the root window.
start_xvfb_modes() {
  desktop=1024x768
  start_xvfb "$@"
  xrandr --newmode 640x480_60 25.18 640 656 752 800 480 490 492 525 -hsync -vsync >/dev/null 2>&1 &&
    xrandr --addmode screen 640x480_60 || fail "xrandr could not add the 640 x 480 mode"
}

# Notes whether the display is in the demo's 640 x 480 mode now (sets $switched once it was).
switched=""
note_mode() {
  [ "$desktop" != 640x480 ] && xwininfo -root 2>/dev/null | grep -q "geometry 640x480+0+0" && switched=yes
  return 0
}

# Fails unless the display was seen in the demo's mode away from the desktop's.
expect_switched() {
  [ -n "$switched" ] || fail "the display was never seen in the 640 x 480 mode"
}

start_demo() {
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  # No sound yet; no accessibility bus or settings daemon on a bare X server.
  (cd "$rundir" && SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory exec "$@" "$program" \
    >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
}

# The program runs where its package is: the build folder, or a folder of the scenario's own
# with a damaged copy.
rundir=$(pwd)
program=$(realpath "$program")

# Flips $3 bytes, spread evenly, inside the package entry named $2 of the package $1.
damage_entry() {
  local package=$1 name=$2 count=$3
  read -r offset size < <(awk -v n="$name" '$1 == n { print $2, $3 }' datafile.txt)
  [ -n "$offset" ] || fail "no entry $name in datafile.txt"
  python3 - "$package" "$offset" "$size" "$count" <<'PY' || fail "could not damage $name"
import sys
path, offset, size, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
with open(path, "r+b") as f:
    data = bytearray(f.read())
    for k in range(count):
        at = offset + size // 4 + k * (size // 2) // count  # inside the data, past the headers
        data[at] ^= 0x5A
    f.seek(0)
    f.write(data)
PY
}

# Waits for the fatal box with text $1 above the demo window (or alone, without one), checks
# standard error, presses OK, and expects exit code 0 and the desktop's mode. A "*" in $1 stands
# for any words of a library's own from there on. $2, when given, is
# the reason's second line on standard error, as a pattern (SDL's own words may change).
expect_fatal_box() {
  local text=$1 reason=${2:-}
  local box="" start=${1%%\**}
  for _ in $(seq 300); do
    if grep -qF "$BOX$start" "$work/stderr"; then
      box=$(xwininfo -root -tree | grep -F "\"$TITLE\": " | grep -v " 640x480+0+0 " |
            awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $1; exit } }')
      [ -n "$box" ] && break
    fi
    kill -0 "$demo_pid" 2>/dev/null || { ended; fail "the program ended without a box ($how)"; }
    note_mode
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message box \"$text\""
  sleep 0.5
  capture box >/dev/null
  keys "$box" Return
  wait_exit 15
  if [ -n "$reason" ]; then
    local actual
    actual=$(cat "$work/stderr")
    # shellcheck disable=SC2053
    [[ "$actual" == "$BOX$text"$'\n'$reason ]] ||
      fail "standard error was \"$actual\", expected \"$BOX$text\" and a line \"$reason\""
  elif [ "$start" != "$text" ]; then
    local actual
    actual=$(cat "$work/stderr")
    # shellcheck disable=SC2053
    [[ "$actual" == "$BOX"$text ]] || fail "standard error was \"$actual\", expected \"$BOX$text\""
  else
    expect_stderr "$BOX$text"
  fi
  expect_desktop_mode
}

# Prints "<id> <geometry>" of the first window named exactly $1, nothing if there is none.
find_window() { xsession_find_window "$1"; }

# Waits up to $2 seconds for a window named $1 and sets $found to its id and geometry. Runs in
# the script's own shell (not in $( ... )), so that an early end of the program can be waited for
# and its exit code or signal reported.
wait_window() {
  xsession_wait_window "$1" "$2" "$demo_pid"
  local waited=$?
  found=$XSESSION_FOUND
  [ "$waited" -eq 0 ] && return 0
  if [ "$waited" -eq 2 ]; then
    ended
    fail "the program ended while waiting for \"$1\" ($how)"
  fi
  fail "no window \"$1\" after $2 s"
}

# Waits for the ended program and sets $how to its exit code, or the signal that ended it.
ended() {
  wait "$demo_pid"
  local code=$?
  demo_pid=""
  how="exit code $code"
  [ "$code" -gt 128 ] && how="signal $(kill -l $(( code - 128 )))"
}

keys() { xsession_keys "$@" || fail "xdotool could not send ${*:2}"; }

# Waits up to $1 seconds for the program to end and checks that its exit code is 0.
wait_exit() {
  for _ in $(seq $(( $1 * 10 ))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "the program did not end within $1 s"
  wait "$demo_pid"
  local code=$?
  demo_pid=""
  [ "$code" -eq 0 ] || fail "exit code $code"
}

expect_stderr() {
  local expected=$1
  local actual
  actual=$(cat "$work/stderr")
  [ "$actual" = "$expected" ] || fail "standard error was \"$actual\", expected \"$expected\""
}

capture() {
  import -window root "$outdir/$scenario-$1.png" || fail "import could not capture the screen"
  echo "$outdir/$scenario-$1.png"
}

# The brightest channel value of a capture, 0 to 1.
brightest() { identify -format '%[fx:maxima]' "$1"; }

# Captures the screen until it is all black (the demo's frames cover it), up to $2 seconds.
wait_black() {
  local shot
  for _ in $(seq $(( $2 * 3 ))); do
    shot=$(capture "$1") || exit 1
    [ "$(brightest "$shot")" = "0" ] && return 0
    sleep 0.3
  done
  fail "the screen is not all black after $2 s: $shot"
}

# How many pixels of row $2 of a capture are white, and how many are not black.
white_pixels() { convert "$1" -crop "640x1+0+$2" +repage -depth 8 txt:- | grep -c '#FFFFFF'; }
lit_pixels() { convert "$1" -crop "640x1+0+$2" +repage -depth 8 txt:- | grep -vc -e '#000000' -e '^#'; }

# The mean brightness, 0 to 1, of the 16:9 picture of a 640 x 480 capture (rows 60 to 419), and
# whether it is black to the eye: below 1 %, where the brightest title frames average 5 to 8 %.
picture_mean() { convert "$1" -crop 640x360+0+60 +repage -format '%[fx:mean]' info:; }
is_dark() { awk -v m="$(picture_mean "$1")" 'BEGIN { exit !(m < 0.01) }'; }

# Proves the display mode is the desktop's again: the root window keeps the screen size.
expect_desktop_mode() {
  xwininfo -root | grep -q "geometry $desktop+0+0" || fail "the root window is no longer $desktop"
}

# The guardians: a demo's, among its children, and those on this X server, by their display.
# (Found by either spelling of the name, so that a guardian of the wrong name is seen too.)
readonly GUARDIAN='[Oo]ndrisk-guard'
guardians_of() {
  local pid
  for pid in $(ps -eo pid=,ppid= | awk -v p="$1" '$2 == p { print $1 }'); do
    grep -qx "$GUARDIAN" "/proc/$pid/comm" 2>/dev/null && echo "$pid"
  done
}
guardians() {
  local pid
  for pid in $(pgrep -x "$GUARDIAN"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
  done
}

# The desktop's mode is back within a second of the demo's end ($1 says how it ended).
expect_mode_back() {
  local _
  for _ in $(seq 10); do
    xwininfo -root | grep -q "geometry $desktop+0+0" && return 0
    sleep 0.1
  done
  fail "the desktop's mode is not back 1 s after $1 ended the program ($how)"
}

# No guardian is left within a second: each ends with its restore.
expect_no_guardian() {
  local left="" _
  for _ in $(seq 10); do
    left=$(guardians)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  fail "a guardian (pid $left) is left 1 s after the demo ended"
}

if [ "$scenario" = no_display ]; then
  # No X server at all: the dialog cannot be shown, so the program leaves at once.
  unset DISPLAY
  start_demo
  wait_exit 10
  expect_stderr "ondrisk: no display to show the setup dialog on"
  echo "PASS ($scenario)"
  exit 0
fi

case "$scenario" in
  damaged_picture | damaged_music | package_folder | huge_picture | corrupt_picture | empty_picture | \
  short_music)
    mkdir -p "$work/run"
    rundir="$work/run"
    if [ "$scenario" = package_folder ]; then
      mkdir "$rundir/datafile.dat"
    elif [ "$scenario" != damaged_picture ] && [ "$scenario" != damaged_music ]; then
      # A package made with the spoiled file, and the program built on its table.
      kind=${scenario%_picture}
      [ "$scenario" = short_music ] && kind=half
      cp "tests/tampered/$kind/datafile.dat" "$rundir/datafile.dat" || fail "no tampered package"
      program=$(realpath "tests/tampered/$kind/ondrisk_$kind")
    else
      cp datafile.dat "$rundir/datafile.dat"
      entry=data/noise.jpg
      [ "$scenario" = damaged_music ] && entry=data/tune.ogg
      damage_entry "$rundir/datafile.dat" "$entry" 200
    fi
    ;;
esac

case "$scenario" in
  no_glx) start_xvfb_modes -extension GLX ;;
  damaged_picture | damaged_music | package_folder | no_audio | crash | huge_picture | corrupt_picture | \
  empty_picture | short_music | signal_* | guard_restart | pkill | two_demos | xkill)
    start_xvfb_modes ;;
  *) start_xvfb ;;
esac
if [ "$scenario" = fatal_box ]; then
  # Mesa drops GL_ARB_multitexture (with the other always-on extensions): the first check fails
  # while the fullscreen window is up.
  start_demo env MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture
elif [ "$scenario" = no_audio ]; then
  start_demo env SDL_AUDIODRIVER=nosuchdriver
elif [ "$scenario" = crash ]; then
  # In the sanitized build AddressSanitizer would take the signal over and end the process with
  # its own report and exit code: the signal is to end it here, as in a user's build.
  start_demo env ASAN_OPTIONS="${ASAN_OPTIONS:-}:handle_segv=0"
elif [ "$scenario" = two_demos ]; then
  start_demo env SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS=0
elif [ "$scenario" = precalc ]; then
  # SDL's disk driver writes what would be heard into a file, in real time: the music's proof.
  start_demo env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
else
  start_demo
fi
wait_window "$DIALOG" 20
dialog=$found
dialog_id=${dialog%% *}
capture dialog >/dev/null

case "$scenario" in
  exit)
    # From the mode list: aspect list, Fullscreen, Loop, Anti-alias, Exit; space presses it.
    keys "$dialog_id" Tab Tab Tab Tab Tab space
    for _ in $(seq 50); do
      [ -n "$(find_window "$TITLE")$(find_window "$MS_TITLE")" ] && fail "a demo window opened"
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.1
    done
    wait_exit 10
    expect_stderr ""
    ;;

  close_dialog)
    keys "$dialog_id" Escape
    wait_exit 10
    [ -z "$(find_window "$TITLE")$(find_window "$MS_TITLE")" ] || fail "a demo window opened"
    expect_stderr ""
    ;;

  run)
    # Return is Run: fullscreen and anti-aliased, the 640 x 480 mode selected.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    window=$found
    [ "${window#* }" = "640x480+0+0" ] || fail "the demo window is ${window#* }, not the mode's 640x480+0+0"
    [ -z "$(find_window "$DIALOG")" ] || fail "the dialog is still there"
    wait_black frames 15
    keys "${window%% *}" Escape
    wait_exit 15
    expect_stderr ""
    expect_desktop_mode
    ;;

  escape_twice)
    # Untick Anti-alias (mode list, aspect list, Fullscreen, Loop, Anti-alias), then Return.
    keys "$dialog_id" Tab Tab Tab Tab space Return
    wait_window "$TITLE" 30
    window=$found
    [ "${window#* }" = "640x480+0+0" ] || fail "the demo window is ${window#* }"
    [ -z "$(find_window "$MS_TITLE")" ] || fail "a multisampled window opened with Anti-alias off"
    wait_black frames 15
    keys "${window%% *}" Escape Escape
    wait_exit 15
    expect_stderr ""
    expect_desktop_mode
    ;;

  windowed_close)
    # Untick Fullscreen (mode list, aspect list, Fullscreen), then Return.
    keys "$dialog_id" Tab Tab space Return
    wait_window "$MS_TITLE" 30
    window=$found
    # No window manager, so the client area sits at the asked-for (0, 0).
    [ "${window#* }" = "640x480+0+0" ] || fail "the window's client area is ${window#* }"
    wait_black frames 15
    "$wmclose" "${window%% *}" || fail "wmclose failed"
    wait_exit 15
    expect_stderr ""
    ;;

  fatal_box)
    keys "$dialog_id" Return
    text="Your display adapter does not support the required extension GL_ARB_multitexture!"
    # The box is the window of that name that is not the 640 x 480 demo window beneath it.
    box=""
    for _ in $(seq 150); do
      box=$(xwininfo -root -tree | grep -F "\"$TITLE\": " | grep -v " 640x480+0+0 " |
            awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $1, $i; exit } }')
      [ -n "$box" ] && break
      kill -0 "$demo_pid" 2>/dev/null || fail "the program ended without a box"
      sleep 0.1
    done
    [ -n "$box" ] || fail "no message box window"
    xwininfo -root -tree | grep -F "\"$TITLE\": " | grep -q " 640x480+0+0 " ||
      fail "the demo window is not up beneath the box"
    grep -qF "$text" "$work/stderr" || fail "the box's text is not on standard error"
    # Above the demo window: xwininfo lists the root's children topmost first.
    order=$(xwininfo -root -tree | grep -F "\"$TITLE\": " | awk '{ print $1 }' | tr '\n' ' ')
    [ "${order%% *}" = "${box%% *}" ] || fail "the box is not the topmost window (order: $order)"
    sleep 0.5
    capture box >/dev/null
    box=${box%% *}
    keys "$box" Return
    wait_exit 15
    expect_stderr "$BOX$text"
    expect_desktop_mode
    ;;

  precalc)
    # The precalc bar: white, 18 pixels high across the middle of the 640 x 360 letterbox (rows
    # 231 to 249), growing from the left edge; the letterbox bars and the rest stay black. Then
    # the black frame, and the music plays.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    window=$found
    # The precalc is over in well under a second: barwatch grabs the screen every few
    # milliseconds and reports each new bar length, and whether the music file existed before
    # that grab, until the screen turns black.
    "$barwatch" "$work/audio.raw" 60 "$work/bar" >"$work/bar.txt"
    watched=$?
    kill -0 "$demo_pid" 2>/dev/null || fail "the program ended during the precalc"
    [ "$watched" = 0 ] || fail "the precalc's bar did not give way to black: $(tr '\n' ' ' <"$work/bar.txt")"
    lengths=()
    while read -r what length band music; do
      [ "$what" = bar ] || continue
      [ "$band" = "$length" ] || fail "the bar is not a band of rows: $length and $band pixels"
      [ "$music" = 1 ] && fail "the music started during the precalc"
      lengths+=("$length")
    done <"$work/bar.txt"
    echo "bar lengths seen: ${lengths[*]}"
    [ "${#lengths[@]}" -ge 2 ] || fail "the bar was seen ${#lengths[@]} times"
    previous=0
    for length in "${lengths[@]}"; do
      [ "$length" -ge "$previous" ] || fail "the bar shrank: ${lengths[*]}"
      [ "$length" -le 633 ] || fail "the bar is longer than 53/54 of the width: ${lengths[*]}"
      previous=$length
    done
    [ "${lengths[-1]}" -gt "${lengths[0]}" ] || fail "the bar did not grow: ${lengths[*]}"
    # barwatch ended on the black frame: a capture taken now could already show the title, the
    # pause being over on a busy machine. The bar's pictures are converted at the end.
    # Two seconds of black, then the track: the disk driver's file appears and keeps growing.
    for _ in $(seq 100); do
      [ -s "$work/audio.raw" ] && break
      sleep 0.1
    done
    [ -s "$work/audio.raw" ] || fail "no music 10 s after the precalc"
    before=$(stat -c %s "$work/audio.raw")
    sleep 1
    after=$(stat -c %s "$work/audio.raw")
    [ "$after" -gt "$before" ] || fail "the music does not play on"
    keys "${window%% *}" Escape
    wait_exit 15
    # Only the disk driver's own notes: no box, no asset read from outside the package.
    others=$(grep -v -e '^CRITICAL: ' -e '^$' "$work/stderr")
    [ -z "$others" ] || fail "standard error held \"$others\""
    expect_desktop_mode
    for i in $(seq "${#lengths[@]}"); do convert "$work/bar-$i.ppm" "$outdir/$scenario-bar-$i.png"; done
    ;;

  timeline)
    # The demo plays: after the precalc and its black pause the title brightens out of the black
    # within the first pattern (9.2 s); Page Down then seeks to the start of every following
    # pattern, one at a time, up to the last (33) before the track ends at 33.5. Every capture is
    # a frame of the timeline in its letterbox (the bars above and below stay black), none black
    # but those the timeline makes black (the closing title has faded out by 32), with no error
    # box. Loop is off, so the end of the track, half a pattern (4.6 s) after the last page, ends
    # the program.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    window=$found
    wait_black frames 15
    # The title's brightness rises with the time from 0 at the start to 1 at pattern 1: the first
    # frames out of the black are still too dark to tell from it, so the opening is taken once
    # its picture is as bright as a picture must be (about a fifth of a pattern in).
    start=$SECONDS
    lit=""
    while [ $(( SECONDS - start )) -lt 14 ]; do  # the pause, the first pattern, and some slack
      shot=$(capture opening) || exit 1
      if [ "$(brightest "$shot")" != "0" ] && ! is_dark "$shot"; then
        lit=$shot
        break
      fi
      sleep 0.2
    done
    [ -n "$lit" ] || fail "the picture is still black 14 s after the pause began"
    cp "$lit" "$outdir/$scenario-page-00.png"
    shots=("$outdir/$scenario-page-00.png")
    for page in $(seq 1 33); do
      keys "${window%% *}" Next
      sleep 0.7  # a few frames of the new pattern
      kill -0 "$demo_pid" 2>/dev/null || { ended; fail "the program ended at page $page ($how)"; }
      shot=$(capture "page-$(printf %02d "$page")") || exit 1
      # A seek lands on the first millisecond of the pattern, which can still be the black last
      # instant of the band before (the sunset's ends in black at 19); on a busy machine that
      # frame may be the one on the screen. A moment later the new band shows.
      for _ in 1 2 3; do
        [ "$page" -lt 32 ] && is_dark "$shot" || break
        sleep 1
        shot=$(capture "page-$(printf %02d "$page")") || exit 1
      done
      shots+=("$shot")
    done
    [ -z "$(xwininfo -root -tree | grep -F "\"$TITLE\": ")" ] || fail "a message box is up"
    wait_exit 15
    expect_stderr ""
    expect_desktop_mode
    # The 640 x 480 screen holds the 16:9 picture in rows 60 to 419.
    dark=()
    for shot in "${shots[@]}"; do
      page=${shot##*page-}
      page=$((10#${page%.png}))
      for bar in 640x60+0+0 640x60+0+420; do
        [ "$(convert "$shot" -crop "$bar" +repage -format '%[fx:maxima]' info:)" = "0" ] ||
          fail "the letterbox bar $bar is not black at pattern $page: $shot"
      done
      echo "pattern $page: mean brightness of the picture $(picture_mean "$shot")"
      if is_dark "$shot"; then
        dark+=("$page")
        [ "$page" -ge 32 ] || fail "the picture is black at pattern $page: $shot"
      fi
    done
    echo "dark at patterns: ${dark[*]:-none}"
    distinct=$(md5sum "${shots[@]}" | awk '{ print $1 }' | sort -u | wc -l)
    [ "$distinct" -ge 30 ] || fail "the pages look alike: $distinct different captures of ${#shots[@]}"
    ;;

  damaged_picture)
    # 200 bytes flipped inside a picture's entry: its checksum no longer matches, and the box
    # names the package and the entry, during the precalc above the fullscreen window.
    keys "$dialog_id" Return
    expect_fatal_box "datafile.dat is damaged: data/noise.jpg"
    expect_switched
    ;;

  damaged_music)
    # The same inside the music: found when the music is loaded, after the precalc.
    keys "$dialog_id" Return
    expect_fatal_box "datafile.dat is damaged: data/tune.ogg"
    expect_switched
    ;;

  package_folder)
    # A folder named datafile.dat: no package, said as such, with the reason on a second line.
    keys "$dialog_id" Return
    expect_fatal_box "error opening datafile.dat" "datafile.dat is not a regular file"
    expect_switched
    ;;

  no_glx)
    # An X server without GLX: the window cannot be made; SDL's reason follows the text.
    keys "$dialog_id" Return
    expect_fatal_box "Error occured while creating a window!" "SDL: ?*"
    ;;

  no_audio)
    # No audio driver of that name: the sound output cannot be opened; SDL's reason follows.
    keys "$dialog_id" Return
    expect_fatal_box "Error initializing output device." "SDL: ?*"
    expect_switched
    ;;

  crash)
    # A crash while fullscreen: the platform layer puts the desktop's mode back, says so, and the
    # signal ends the process as it would have.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    window=$found
    wait_black frames 15
    note_mode
    expect_switched
    kill -SEGV "$demo_pid"
    for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    ended
    [ "$how" = "signal SEGV" ] || fail "the program ended with $how, not SIGSEGV"
    expect_stderr "ondrisk: SIGSEGV: the desktop's display mode was put back"
    expect_desktop_mode
    ;;

  huge_picture)
    # A picture whose header claims 65500 x 65500 pixels (its checksum true): refused before
    # anything is allocated for it, with a box naming it, above the fullscreen window.
    keys "$dialog_id" Return
    expect_fatal_box "data/noise.jpg: the picture is 65500 x 65500 pixels, larger than the largest texture, 8192 x 8192"
    expect_switched
    ;;

  corrupt_picture)
    # Picture data that libjpeg decodes on through with a warning: a box naming the picture and
    # libjpeg's words, instead of a broken picture.
    keys "$dialog_id" Return
    expect_fatal_box "data/noise.jpg: Corrupt JPEG data*"
    expect_switched
    ;;

  empty_picture)
    # An empty picture entry, the next entry a whole picture: refused by its own name, never
    # decoded from the bytes that follow it in the package.
    keys "$dialog_id" Return
    expect_fatal_box "data/noise.jpg: 0 bytes are too few for a JPEG image"
    expect_switched
    ;;

  short_music)
    # The track cut to half: said when the music is loaded, naming it, instead of a demo that
    # ends halfway without a word.
    keys "$dialog_id" Return
    expect_fatal_box "data/tune.ogg is too short: it plays for 155.8 s, and the demo runs for 290.8 s"
    expect_switched
    ;;

  guard_restart)
    # The guardian killed on its own while the demo runs fullscreen: the demo starts another, which
    # puts the mode back when the demo is killed in its turn.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    wait_black frames 15
    note_mode
    expect_switched
    first=$(guardians_of "$demo_pid")
    [ -n "$first" ] || fail "no guardian beside the fullscreen demo"
    kill -KILL $first
    second=""
    for _ in $(seq 100); do
      second=$(guardians_of "$demo_pid")
      [ -n "$second" ] && [ "$second" != "$first" ] && break
      second=""
      sleep 0.1
    done
    [ -n "$second" ] || fail "no new guardian 10 s after the first was killed"
    kill -KILL "$demo_pid"
    ended
    expect_mode_back "SIGKILL after the guardian was replaced"
    expect_no_guardian
    ;;

  pkill)
    # What `pkill -KILL ondrisk`, `pkill -KILL -f ondrisk` and `killall -KILL ondrisk` would kill
    # of this demo's processes (only those: the machine may run other demos), killed at once: the
    # demo, never its guardian, which puts the mode back. pgrep matches as pkill does.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    wait_black frames 15
    note_mode
    expect_switched
    guardian=$(guardians_of "$demo_pid")
    [ -n "$guardian" ] || fail "no guardian beside the fullscreen demo"
    ps -o pid=,comm=,args= -p "$demo_pid,$guardian"
    matched=$( { pgrep ondrisk; pgrep -f ondrisk; pgrep -x ondrisk; } | sort -u)
    targets=()
    for pid in $matched; do
      [ "$pid" = "$demo_pid" ] || [ "$pid" = "$guardian" ] && targets+=("$pid")
    done
    [[ " ${targets[*]} " == *" $demo_pid "* ]] || fail "pgrep ondrisk does not find the demo (pid $demo_pid)"
    [[ " ${targets[*]} " == *" $guardian "* ]] && fail "pgrep ondrisk finds the guardian (pid $guardian) with the demo"
    kill -KILL "${targets[@]}"
    ended
    expect_mode_back "pkill -KILL ondrisk"
    expect_no_guardian
    ;;

  two_demos)
    # Two fullscreen demos, the second started while the first holds the display in its mode:
    # killing the first leaves the mode to the second, which is still fullscreen; killing the
    # second puts the desktop's mode back. (SDL takes a fullscreen window that loses the focus out
    # of fullscreen, and its mode with it, unless told otherwise: here both keep theirs, as on a
    # second screen or under a window manager that leaves them be.)
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    wait_black frames 15
    note_mode
    expect_switched
    first_pid=$demo_pid
    (cd "$rundir" && SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS=0 \
      exec "$program" >"$work/stdout2" 2>"$work/stderr2") &
    second_pid=$!
    xsession_wait_window "$DIALOG" 20 "$second_pid" || fail "no dialog of the second demo"
    keys "${XSESSION_FOUND%% *}" Return
    for _ in $(seq 300); do
      [ "$(xwininfo -root -tree | grep -cF "\"$MS_TITLE\": ")" -ge 2 ] && break
      kill -0 "$second_pid" 2>/dev/null || fail "the second demo ended: $(cat "$work/stderr2")"
      sleep 0.1
    done
    [ "$(xwininfo -root -tree | grep -cF "\"$MS_TITLE\": ")" -ge 2 ] || fail "the second demo's window did not open"
    sleep 2  # its precalc, into its fullscreen window
    kill -KILL "$first_pid"
    ended
    sleep 1.5
    xwininfo -root | grep -q "geometry 640x480+0+0" ||
      fail "the desktop's mode came back under the second demo, still fullscreen, when the first was killed"
    kill -0 "$second_pid" 2>/dev/null || fail "the second demo ended with the first"
    demo_pid=$second_pid
    kill -KILL "$demo_pid"
    ended
    expect_mode_back "SIGKILL of the second demo"
    ;;

  xkill)
    # The X connection cut, as xkill cuts a window's client: the demo ends with its text on
    # standard error, exit code 0, and the desktop's mode back.
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    window=$found
    wait_black frames 15
    note_mode
    expect_switched
    xkill -id "${window%% *}" >/dev/null || fail "xkill failed"
    wait_exit 15
    expect_stderr "${BOX}the connection to the display was closed: the demo ends"
    expect_mode_back "xkill"
    expect_no_guardian
    ;;

  signal_*)
    # The demo ended by a signal while fullscreen, whichever: the desktop's mode is back within a
    # second of its end, and no guardian is left. SIGINT and SIGTERM are SDL's quit requests (an
    # orderly end, exit code 0); the crash signals are put right by the demo's own handlers; every
    # other end, SIGKILL included, by the guardian.
    signal=${scenario#signal_}
    keys "$dialog_id" Return
    wait_window "$MS_TITLE" 30
    wait_black frames 15
    note_mode
    expect_switched
    kill -"$signal" "$demo_pid" || fail "could not send SIG$signal"
    for _ in $(seq 150); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$demo_pid" 2>/dev/null && fail "the program still runs 15 s after SIG$signal"
    ended
    back=""
    for _ in $(seq 10); do
      xwininfo -root | grep -q "geometry $desktop+0+0" && { back=yes; break; }
      sleep 0.1
    done
    [ -n "$back" ] || fail "the desktop's mode is not back 1 s after SIG$signal ended the program ($how)"
    # The guardian ends with the restore; one that is left is found by its name and display.
    expect_no_guardian
    echo "SIG$signal: the program ended with $how; the mode is $desktop again"
    ;;

  *)
    fail "unknown scenario"
    ;;
esac

echo "PASS ($scenario)"

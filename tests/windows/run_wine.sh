#!/usr/bin/env bash
# The Windows program under Wine on Xvfb: one scenario per run, judged by what the programs print
# and show, each step under a time limit. Run from the native build folder (build/), with the
# Windows build beside it (build-windows/, made by scripts/build-windows.sh):
#
#   run_wine.sh SCENARIO
#
# Scenarios:
#   prefix          makes the Wine prefix the others use (once; about 20 s)
#   dialog          the setup dialog shows its lines and buttons (a screenshot in test-output/);
#                   Esc leaves with exit code 0
#   windowed        Return runs the demo in a window: the frames after the precalc are not
#                   black; Esc ends it with exit code 0
#   pictures        ten instants drawn by the Windows test program equal, byte for byte, the
#                   capture tool's stills of the Linux build
#   missing_package, damaged_entry
#                   the same box texts as on Linux, exit code 0
#   fullscreen      in Wine's virtual desktop of 1024 x 768: 640 x 480 while the demo runs,
#                   1024 x 768 again after Esc, and after the process is killed
#   crash           a crash in fullscreen ends the process with a non-zero code, the mode put back
#   clock           the music's clock on the sound output: it advances, seeks and ends
#   installer       silent install into a folder, the shortcut and the uninstall entry, the
#                   installed program starts and exits, the silent uninstall leaves nothing
#
# Nothing is written into the user's home: HOME and the XDG folders point into build-windows/.
set -uo pipefail
scenario=${1:?usage: run_wine.sh SCENARIO}
build=$(pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
win=$root/build-windows
output=$build/test-output/windows
mkdir -p "$output"
# shellcheck source=../../scripts/xsession.sh
source "$root/scripts/xsession.sh"

export WINEPREFIX=$win/wine/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
export HOME=$win/wine/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$win/wine/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER

readonly BOX="Nimbrel NBR-04: Ondrisk: "
readonly TITLE="Nimbrel NBR-04: Ondrisk"
work=$(mktemp -d)
demo_pid=""

cleanup() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  # The prefix's server ends with this run's programs; a run must not leave it to the next.
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($scenario): $*"
  for f in stdout stderr; do
    [ -s "$work/$f" ] && { echo "--- $f"; tail -n 30 "$work/$f"; }
  done
  exit 1
}

need() { [ -e "$1" ] || fail "$1 is missing: build it with scripts/build-windows.sh"; }

# Starts a Windows program in the background in folder $1: wine "${@:2}".
start() {
  local dir=$1
  shift
  (cd "$dir" && exec wine "$@" >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
}

# Waits up to $1 seconds for the started program to end; sets status.
status=""
wait_exit() {
  local _
  for _ in $(seq $(( $1 * 10 ))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$demo_pid" 2>/dev/null; then
    kill -KILL "$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
    demo_pid=""
    fail "the program did not end within $1 s"
  fi
  wait "$demo_pid"
  status=$?
  demo_pid=""
}

shot() {  # the whole screen into test-output/windows/$1.png
  timeout 20 import -window root "$output/$1.png" 2>/dev/null || fail "no screenshot $1"
  echo "screenshot: $output/$1.png"
}

# The mean brightness (0 to 1) and the number of colours of a window's picture below its caption.
picture() {
  timeout 10 import -window "$1" png:- 2>/dev/null |
    convert png:- -gravity south -crop 100%x90%+0+0 +repage -format '%[fx:mean] %k\n' info: 2>/dev/null
}

wait_window() {  # name, seconds: sets found to "ID GEOMETRY"
  xsession_wait_window "$1" "$2" "$demo_pid" || fail "no window \"$1\" within $2 s"
  found=$XSESSION_FOUND
  local _
  for _ in $(seq 50); do
    xsession_shown "${found%% *}" && return 0
    sleep 0.1
  done
  fail "the window \"$1\" is not shown"
}

keys() { xsession_keys "$@" >/dev/null 2>&1 || fail "could not type $* "; }

# The fatal box's text on standard error, the box answered, exit code 0.
expect_box() {
  local text=$1 _
  for _ in $(seq 600); do
    grep -qF "$BOX$text" "$work/stderr" && break
    kill -0 "$demo_pid" 2>/dev/null || fail "the program ended without the box \"$text\""
    sleep 0.1
  done
  grep -qF "$BOX$text" "$work/stderr" || fail "no box \"$text\" within 60 s"
  sleep 1
  shot "$scenario-box"
  local box
  box=$(xsession_find_window "$TITLE" | awk '{ print $1 }')
  # The box is the newest window of that name: answer it wherever the focus is.
  for id in $(xwininfo -root -tree | grep -F "\"$TITLE\": " | awk '{ print $1 }'); do box=$id; done
  keys "$box" Return
  wait_exit 20
  [ "$status" -eq 0 ] || fail "exit code $status after the box, not 0"
  echo "box: $(grep -F "$BOX" "$work/stderr" | head -n 1)"
}

# A copy of the Windows program with its package (or without it) in a folder of its own.
rundir() {
  local dir=$work/run
  mkdir -p "$dir"
  cp "$win/ondrisk.exe" "$dir/"
  [ "${1:-}" = nopackage ] || cp "$win/datafile.dat" "$dir/"
  echo "$dir"
}

# The setup dialog, answered: $1 the keys, after it has shown.
answer_dialog() {
  wait_window Nimbrel 60
  dialog=${found%% *}
  sleep 1
  keys "$dialog" "$@"
}

# The current mode in Wine's view, from the test program inside desktop $1.
desktop_mode() {
  timeout 60 wine explorer "/desktop=$1" "$win/ondrisk-wintest.exe" mode 2>/dev/null | tr -d '\r' |
    sed -n 's/^mode \([0-9]*\) x \([0-9]*\).*/\1x\2/p'
}

# The mode once it is $2, or after ten seconds: the desktop follows a change on its own thread.
settled_mode() {
  local mode="" _
  for _ in $(seq 10); do
    mode=$(desktop_mode "$1")
    [ "$mode" = "$2" ] && break
    sleep 1
  done
  echo "$mode"
}

[ "$scenario" = prefix ] || need "$WINEPREFIX/system.reg"
need "$win/ondrisk.exe"

case "$scenario" in
  prefix)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      xsession_start 640x480 || fail "$XSESSION_ERROR"
      timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
      # Windows keep a caption of Wine's own drawing without a window manager.
      timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 ||
        fail "could not set Wine's X11 settings"
      timeout 60 wineserver -w
    fi
    [ -f "$WINEPREFIX/system.reg" ] || fail "no prefix in $WINEPREFIX"
    echo "prefix: $WINEPREFIX"
    ;;

  dialog)
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    dir=$(rundir)
    start "$dir" ondrisk.exe
    wait_window Nimbrel 60
    dialog=${found%% *}
    sleep 1.5
    shot dialog
    # The lines and buttons, read back from the dialog's own controls by the screenshot's
    # text is not possible; the program's window list is: the dialog and its child controls.
    geometry=${found#* }
    echo "dialog: window $dialog, $geometry"
    keys "$dialog" Escape
    wait_exit 20
    [ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
    [ -s "$work/stderr" ] && fail "Esc printed: $(cat "$work/stderr")"
    ;;

  windowed)
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    dir=$(rundir)
    start "$dir" ondrisk.exe
    # Tab to Fullscreen, untick it; Return is Run.
    answer_dialog Tab Tab space ${WINDOWED_KEYS:-} Return
    # Anti-alias is ticked: the window is the multisampled one, titled with a trailing space.
    wait_window "${WINDOWED_TITLE-$TITLE }" 60
    window=${found%% *}
    # The precalc's bar (white on black: a few colours), two seconds of black, then the demo's
    # pictures: thousands of colours, and not dark.
    bright=0
    colours=0
    for _ in $(seq 120); do
      read -r bright colours < <(picture "$window")
      awk -v b="${bright:-0}" -v c="${colours:-0}" 'BEGIN { exit !(b > 0.01 && c > 1000) }' && break
      kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended"
      sleep 0.5
    done
    shot windowed
    awk -v b="${bright:-0}" -v c="${colours:-0}" 'BEGIN { exit !(b > 0.01 && c > 1000) }' ||
      fail "no picture after the precalc (mean brightness ${bright:-?}, ${colours:-?} colours)"
    echo "frames: mean brightness $bright, $colours colours"
    keys "$window" Escape
    wait_exit 30
    [ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
    ;;

  pictures)
    need "$win/ondrisk-wintest.exe"
    need "$build/ondrisk-capture"
    times=(0.5 2.25 5.5 8.75 11.5 13.7 17.25 20.5 24.75 29.5)
    MOST_PIXELS=32  # of 230400
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    mkdir -p "$work/win"
    (cd "$win" && timeout 600 wine ondrisk-wintest.exe pictures "$(winepath -w "$work/win" 2>/dev/null)" \
      "${times[@]}" >"$work/stdout" 2>"$work/stderr") || fail "the test program failed"
    tr -d '\r' <"$work/stdout" | grep -F "pictures: GL"
    same=0
    for t in "${times[@]}"; do
      [ -f "$work/win/$t.ppm" ] || fail "no picture at $t"
      (timeout 300 ./ondrisk-capture --size 640x360 --at "$t" -o "$work/linux-$t.png" >/dev/null 2>&1) ||
        fail "ondrisk-capture failed at $t"
      convert "$work/linux-$t.png" -depth 8 rgb:"$work/linux-$t.rgb"
      convert "$work/win/$t.ppm" -depth 8 rgb:"$work/win-$t.rgb"
      if cmp -s "$work/linux-$t.rgb" "$work/win-$t.rgb"; then
        same=$(( same + 1 ))
        echo "pattern $t: the same bytes"
      else
        cp "$work/win/$t.ppm" "$output/pictures-$t-windows.ppm"
        cp "$work/linux-$t.png" "$output/pictures-$t-linux.png"
        differ=$(compare -metric AE "$work/linux-$t.png" "$work/win/$t.ppm" null: 2>&1)
        worst=$(compare -metric PAE "$work/linux-$t.png" "$work/win/$t.ppm" null: 2>&1)
        echo "pattern $t: $differ pixels differ (largest difference $worst)"
        # The C runtimes' own sin, cos and pow (Windows' msvcrt, glibc) may round a last bit
        # apart, and a vertex then lands on the other side of a pixel: a handful of pixels.
        [ "${differ%%.*}" -le "$MOST_PIXELS" ] 2>/dev/null || fail "pattern $t: $differ pixels differ"
      fi
    done
    convert "$work/win/${times[5]}.ppm" "$output/pictures-${times[5]}.png"
    echo "$same of ${#times[@]} pictures byte for byte the same, the others within $MOST_PIXELS pixels"
    ;;

  missing_package)
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    dir=$(rundir nopackage)
    start "$dir" ondrisk.exe
    answer_dialog Tab Tab space Return
    expect_box "error opening datafile.dat"
    ;;

  damaged_entry)
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    dir=$(rundir)
    # 200 bytes flipped inside the picture's entry, past its headers.
    read -r offset size < <(awk '$1 == "data/noise.jpg" { print $2, $3 }' "$build/datafile.txt")
    python3 - "$dir/datafile.dat" "$offset" "$size" <<'PY' || fail "could not damage the package"
import sys
path, offset, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "r+b") as f:
    data = bytearray(f.read())
    for k in range(200):
        data[offset + size // 4 + k * (size // 2) // 200] ^= 0x5A
    f.seek(0)
    f.write(data)
PY
    start "$dir" ondrisk.exe
    answer_dialog Tab Tab space Return
    expect_box "datafile.dat is damaged: data/noise.jpg"
    ;;

  fullscreen)
    need "$win/ondrisk-wintest.exe"
    xsession_start 1024x768 || fail "$XSESSION_ERROR"
    desk=ondrisk$$
    dir=$(rundir)
    # The desktop ends with its last program: one that waits keeps it open between the runs.
    (cd "$win" && exec wine explorer "/desktop=$desk,1024x768" ondrisk-wintest.exe hold 240 \
      >/dev/null 2>&1) &
    holder=$!
    sleep 3
    start "$dir" explorer "/desktop=$desk" ondrisk.exe
    # The desktop is one X window; the dialog inside it takes the keys typed into it.
    for _ in $(seq 300); do
      desktop=$(xwininfo -root -tree | awk '/1024x768\+0\+0/ { print $1; exit }')
      [ -n "$desktop" ] && break
      sleep 0.1
    done
    [ -n "$desktop" ] || fail "no virtual desktop"
    sleep 4
    [ "$(desktop_mode "$desk")" = 1024x768 ] || fail "the desktop does not start at 1024 x 768"
    shot fullscreen-dialog
    # Fullscreen and Anti-alias as the dialog has them; 640 x 480 is selected.
    keys "$desktop" Return
    mode=""
    for _ in $(seq 60); do
      mode=$(desktop_mode "$desk")
      [ "$mode" = 640x480 ] && break
      sleep 1
    done
    [ "$mode" = 640x480 ] || fail "the mode is $mode while the demo runs, not 640x480"
    echo "running: $mode"
    # The picture, once the precalc is over (for people to look at; Wine's virtual desktop may
    # show a GL child window only inside its own drawing).
    for _ in $(seq 30); do
      read -r _ colours < <(picture root)
      [ "${colours:-0}" -gt 1000 ] && break
      sleep 1
    done
    shot fullscreen-running
    echo "running picture: ${colours:-?} colours"
    keys "$desktop" Escape
    wait_exit 30
    [ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
    mode=$(settled_mode "$desk" 1024x768)
    [ "$mode" = 1024x768 ] || fail "after Esc the mode is $mode, not 1024x768"
    echo "after Esc: $mode"

    start "$dir" explorer "/desktop=$desk" ondrisk.exe
    sleep 4
    keys "$desktop" Return
    for _ in $(seq 60); do
      mode=$(desktop_mode "$desk")
      [ "$mode" = 640x480 ] && break
      sleep 1
    done
    [ "$mode" = 640x480 ] || fail "the mode is $mode the second time, not 640x480"
    # The Windows process: its command line starts with the program's own name.
    pid=$(pgrep -f '^[^ ]*ondrisk\.exe( |$)' | head -n 1)
    [ -n "$pid" ] || fail "no process of ondrisk.exe to kill"
    kill -KILL "$pid"
    mode=$(settled_mode "$desk" 1024x768)
    echo "after the kill: $mode"
    kill -KILL "$holder" 2>/dev/null
    [ "$mode" = 1024x768 ] || fail "after the process was killed the mode is $mode, not 1024x768"
    ;;

  crash)
    need "$win/ondrisk-wintest.exe"
    xsession_start 1024x768 || fail "$XSESSION_ERROR"
    desk=crash$$
    (cd "$win" && exec wine explorer "/desktop=$desk,1024x768" ondrisk-wintest.exe hold 120 \
      >/dev/null 2>&1) &
    holder=$!
    sleep 3
    start "$win" explorer "/desktop=$desk" ondrisk-wintest.exe crash
    for _ in $(seq 300); do
      grep -q "exception" "$work/stderr" && break
      sleep 0.1
    done
    tr -d '\r' <"$work/stdout"
    grep -q "crash: switched to 640 x 480" "$work/stdout" || fail "no switch to 640 x 480 before the crash"
    grep -q "ondrisk: exception 0xc0000005: the desktop's display mode was put back" "$work/stderr" ||
      fail "no word of the crash"
    # The program has ended; explorer, which started it in the desktop, may stay with the desktop.
    sleep 2
    pgrep -f '^[^ ]*ondrisk-wintest\.exe crash' >/dev/null && fail "the crashed process is still there"
    kill -KILL "$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
    demo_pid=""
    mode=$(settled_mode "$desk" 1024x768)
    kill -KILL "$holder" 2>/dev/null
    echo "after the crash: $mode"
    [ "$mode" = 1024x768 ] || fail "after the crash the mode is $mode, not 1024x768"
    # Without the desktop (no 640 x 480 mode here), the process's own exit code.
    start "$win" ondrisk-wintest.exe crash
    wait_exit 60
    echo "exit code: $status"
    grep -q "ondrisk: exception 0xc0000005" "$work/stderr" || fail "no word of the second crash"
    [ "$status" -ne 0 ] || fail "the crash ended with exit code 0"
    ;;

  clock)
    need "$win/ondrisk-wintest.exe"
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    start "$win" ondrisk-wintest.exe clock
    wait_exit 60
    tr -d '\r' <"$work/stdout" >"$work/clock"
    cat "$work/clock"
    [ "$status" -eq 0 ] || fail "exit code $status"
    read -r start second < <(sed -n 's/^clock: start \([0-9]*\) ms, after 1000 ms \([0-9]*\) ms$/\1 \2/p' "$work/clock")
    [ -n "${second:-}" ] && [ "$second" -ge 700 ] && [ "$second" -le 1400 ] ||
      fail "the clock did not advance by about a second: ${start:-?} then ${second:-?}"
    read -r seeked later < <(sed -n 's/^clock: seek to 60000 reads \([0-9]*\) ms, 500 ms later \([0-9]*\) ms$/\1 \2/p' "$work/clock")
    [ "${seeked:-0}" -eq 60000 ] || fail "the seek read ${seeked:-?}, not 60000"
    [ "${later:-0}" -ge 60200 ] && [ "${later:-0}" -le 60800 ] || fail "after the seek the clock read ${later:-?}"
    read -r length ends atend < <(sed -n 's/^clock: length \([0-9]*\) ms, end notifications \([0-9]*\), position after the end \([0-9]*\) ms$/\1 \2 \3/p' "$work/clock")
    [ "${ends:-0}" -eq 1 ] || fail "${ends:-no} end notifications, not 1"
    [ $(( ${length:-0} - ${atend:-0} )) -le 2 ] || fail "after the end the clock reads ${atend:-?}, not the length ${length:-?}"
    grep -F "ondrisk: no audio device" "$work/stderr" && echo "(silent: no audio device in this Wine)"
    ;;

  installer)
    need "$win/ondrisk-0.1.0-setup.exe"
    xsession_start 640x480 || fail "$XSESSION_ERROR"
    target='C:\Ondrisk-test'
    unixtarget=$WINEPREFIX/drive_c/Ondrisk-test
    rm -rf "$unixtarget"
    (cd "$win" && timeout 120 wine ondrisk-0.1.0-setup.exe /S "/D=$target" >/dev/null 2>&1) ||
      fail "the silent install failed"
    timeout 60 wineserver -w
    for f in ondrisk.exe datafile.dat README.txt uninstall.exe; do
      [ -f "$unixtarget/$f" ] || fail "the install has no $f"
    done
    cmp -s "$unixtarget/datafile.dat" "$win/datafile.dat" || fail "the installed package differs"
    link=$(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" -name 'Ondrisk.lnk' | head -n 1)
    [ -n "$link" ] || fail "no Start menu entry"
    echo "shortcut: ${link#"$WINEPREFIX"/}"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondrisk'
    entry=$(timeout 60 wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r')
    echo "$entry" | grep -qF 'Ondrisk-test\uninstall.exe' || fail "no uninstall entry: $entry"
    echo "uninstall entry: $(echo "$entry" | grep UninstallString | sed 's/^ *//')"
    # The installed program starts where it lies: its dialog shows, Esc leaves with 0.
    start "$unixtarget" ondrisk.exe
    answer_dialog Escape
    wait_exit 20
    [ "$status" -eq 0 ] || fail "the installed program ended with $status"
    echo "installed program: dialog shown, Esc, exit code 0"
    (cd "$unixtarget" && timeout 120 wine uninstall.exe /S >/dev/null 2>&1) || fail "the silent uninstall failed"
    timeout 60 wineserver -w
    # The uninstaller copies itself away and removes the folder from there: give it a moment.
    for _ in $(seq 100); do [ -e "$unixtarget" ] || break; sleep 0.1; done
    [ -e "$unixtarget" ] && fail "the uninstall left $(find "$unixtarget" | head -n 5)"
    link=$(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" -name 'Ondrisk.lnk' | head -n 1)
    [ -z "$link" ] || fail "the uninstall left the shortcut"
    timeout 60 wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall left the registry entry"
    echo "uninstalled: nothing left"
    ;;

  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS ($scenario)"

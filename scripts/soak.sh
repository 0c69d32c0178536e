#!/usr/bin/env bash
# The soak test: the real demo under Xvfb (640 x 480, fullscreen, 4 samples) with Loop on for
# DURATION seconds, in passes of SOAK_PASS seconds (default 150). Every pass begins with Home and
# goes on with a seek key pressed at random every 2 to 6 seconds, three in four of them Page Down
# and the rest Page Up: with the music playing on, a pass runs through the whole track, so every
# band is drawn in every pass. Two seconds after each Home, at the same point of every pass, the
# resident memory and the heap (mallinfo2: bytes in use, bytes held; the least of five readings,
# between frames) are read; a probe preloaded into the demo answers for the heap
# (tests/e2e/heapprobe.c).
#
# The first pass is the warm-up (scenes make their buffers on their first call). The verdict is
# the last three readings: when the heap in use of the later two has not risen above the first by
# more than SOAK_HEAP_KIB (default 1024), the passes are flat and there is no leak; a fall is no
# fault.
# A rise of the resident memory or of the heap held while the heap in use stays flat is the
# allocator's high-water mark stepping, and is reported as such. A leak climbs pass after pass.
# Besides that it passes only when the demo is still running at the end with no message box and
# nothing on standard error (a GL error ends the demo with a box), and Esc then ends it with exit
# code 0.
#
# Usage: scripts/soak.sh DURATION   (seconds, at least four passes; an hour is 3600)
# Readings go to build/test-output/soak/passes.csv, the keys to keys.log.
# LP_NUM_THREADS=1 keeps llvmpipe on one core, so the soak leaves the other to the machine.
set -uo pipefail
duration=${1:?usage: soak.sh DURATION_SECONDS}
cd "$(dirname "$0")/.."
root=$(pwd)
pass_seconds=${SOAK_PASS:-150}
heap_limit=${SOAK_HEAP_KIB:-1024}
passes=$(( duration / pass_seconds ))
[ "$passes" -ge 4 ] || { echo "soak: $duration s hold $passes passes of $pass_seconds s; four are the least (a warm-up and three to judge)"; exit 2; }
# Only what the soak runs: the program, its package and the heap probe.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "soak: cmake failed"; exit 1; }
fi
cmake --build build --target ondrisk heapprobe >/dev/null || { echo "soak: the build failed"; exit 1; }
out="$root/build/test-output/soak"
mkdir -p "$out"
work=$(mktemp -d)
demo_pid=""
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
readonly TITLE="Nimbrel NBR-04: Ondrisk"
readonly MS_TITLE="Nimbrel NBR-04: Ondrisk "

cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill -KILL "$demo_pid" 2>/dev/null
  fi
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "SOAK FAILED: $*"
  [ -s "$work/stderr" ] && { echo "--- standard error:"; cat "$work/stderr"; }
  exit 1
}

# Fails when the demo has ended, a box is up or something was said.
check() {
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the demo ended after $1 s (exit $?)"; }
  [ "$(xwininfo -root -tree | grep -cF "\"$TITLE\": ")" -eq 0 ] || fail "a message box is up after $1 s"
  [ -s "$work/stderr" ] && fail "standard error is not empty after $1 s"
  return 0
}

key() {
  timeout 10 xdotool windowfocus --sync "$window" key "$1" >/dev/null 2>&1 ||
    fail "xdotool could not send $1 after $(( SECONDS - start )) s"
  echo "$(( SECONDS - start )) $1" >>"$out/keys.log"
}

# Prints "<heap in use> <heap held>" in bytes, asked of the probe inside the demo.
heap_once() {
  rm -f "$work/heap"
  : >"$work/ask"
  for _ in $(seq 50); do
    [ -s "$work/heap" ] && { cat "$work/heap"; return 0; }
    sleep 0.1
  done
  fail "the heap probe did not answer"
}

# The heap between frames: the least of five readings 0.2 s apart, since a reading taken while a
# frame holds its temporaries (the driver's among them) counts them too. A leak raises the least.
heap() {
  local least="" held="" inuse h
  for _ in 1 2 3 4 5; do
    read -r inuse h <<<"$(heap_once)"
    if [ -z "$least" ] || [ "$inuse" -lt "$least" ]; then least=$inuse held=$h; fi
    sleep 0.2
  done
  echo "$least $held"
}

xsession_start 640x480 || fail "$XSESSION_ERROR"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
(cd "$root/build" && exec env LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 \
   GSETTINGS_BACKEND=memory HEAPPROBE_DIR="$work" LD_PRELOAD="$root/build/tests/libheapprobe.so" \
   ./ondrisk >"$work/stdout" 2>"$work/stderr") &
demo_pid=$!
xsession_wait_window "$XSESSION_DIALOG" 30 "$demo_pid" || fail "no setup dialog"
dialog=${XSESSION_FOUND%% *}
# Mode list, aspect list, Fullscreen, Loop: tick Loop, then Run.
xsession_keys "$dialog" Tab Tab Tab space Return || fail "could not answer the dialog"
xsession_wait_window "$MS_TITLE" 60 "$demo_pid" || fail "no demo window"
window=${XSESSION_FOUND%% *}
start=$SECONDS
sleep 5  # the precalc and its black pause

echo "pass,seconds,rss_kib,heap_in_use_kib,heap_held_kib" >"$out/passes.csv"
: >"$out/keys.log"
for pass in $(seq 1 "$passes"); do
  check $(( SECONDS - start ))
  key Home
  sleep 2
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status")
  read -r inuse held <<<"$(heap)"
  echo "$pass,$(( SECONDS - start )),$rss,$(( inuse / 1024 )),$(( held / 1024 ))" >>"$out/passes.csv"
  awk -v p="$pass" -v s=$(( SECONDS - start )) -v r="$rss" -v u="$inuse" -v h="$held" 'BEGIN {
    printf "pass %2d at %5d s: resident %7.1f MiB, heap in use %7.1f MiB, heap held %7.1f MiB\n",
      p, s, r / 1024, u / 1048576, h / 1048576 }'
  pass_end=$(( SECONDS + pass_seconds - 2 ))
  while [ "$SECONDS" -lt "$pass_end" ]; do
    sleep $(( 2 + RANDOM % 5 ))
    check $(( SECONDS - start ))
    if [ $(( RANDOM % 4 )) -lt 3 ]; then key Next; else key Prior; fi
  done
done

key Escape
for _ in $(seq 300); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end 30 s after Esc"
wait "$demo_pid"
code=$?
demo_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
[ -s "$work/stderr" ] && fail "standard error is not empty"

echo "soak: $duration s, $passes passes of $pass_seconds s, $(grep -c Next "$out/keys.log") Page Down," \
  "$(grep -c Prior "$out/keys.log") Page Up, $(grep -c Home "$out/keys.log") Home"
# The last three readings: how far each figure rose above the first of them.
read -r rss_rise inuse_rise held_rise <<<"$(tail -n 3 "$out/passes.csv" | awk -F, '
  NR == 1 { for (i = 3; i <= 5; i++) { first[i] = $i; rise[i] = 0 } }
  NR > 1 { for (i = 3; i <= 5; i++) if ($i - first[i] > rise[i]) rise[i] = $i - first[i] }
  END { print rise[3], rise[4], rise[5] }')"
echo "the last three passes rose above the first of them by: heap in use $inuse_rise KiB" \
  "(limit $heap_limit KiB), heap held $held_rise KiB, resident $rss_rise KiB"
[ "$inuse_rise" -le "$heap_limit" ] ||
  fail "the heap in use climbed by $inuse_rise KiB over the last three passes: a leak"
if [ "$rss_rise" -gt "$heap_limit" ] || [ "$held_rise" -gt "$heap_limit" ]; then
  echo "the resident memory or the heap held stepped while the heap in use stayed flat: the allocator's high-water mark, no leak"
fi
echo "SOAK PASSED"

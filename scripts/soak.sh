#!/usr/bin/env bash
# The soak test: the real demo under Xvfb (640 x 480, fullscreen, 4 samples) with Loop on for
# DURATION seconds, the resident memory sampled every 10 s. The first pass of the track plays
# untouched, so that every band has been drawn once (scenes make their buffers on their first
# call); from then on a seek key (Page Up, Page Down, Home) is pressed at random every 2 to 6
# seconds. It passes when the demo is still running at the end with no message box and nothing on
# standard error (a GL error ends the demo with a box), Esc then ends it with exit code 0, and the
# resident memory after the first pass (the first 330 s: precalc, pause and the 309 s track) grows
# by no more than SOAK_GROWTH_KIB (default 4096) over its highest value in that first pass.
#
# Usage: scripts/soak.sh DURATION   (seconds; an hour is 3600)
# The samples go to build/test-output/soak/rss.csv (seconds, KiB), the keys to keys.log.
# LP_NUM_THREADS=1 keeps llvmpipe on one core, so the soak leaves the other to the machine.
set -uo pipefail
duration=${1:?usage: soak.sh DURATION_SECONDS}
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh >/dev/null || { echo "soak: the build failed"; exit 1; }
out="$root/build/test-output/soak"
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
readonly TITLE="Nimbrel NBR-04: Ondrisk"
readonly MS_TITLE="Nimbrel NBR-04: Ondrisk "
readonly FIRST_PASS=330
growth_limit=${SOAK_GROWTH_KIB:-4096}

cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill -KILL "$demo_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "SOAK FAILED: $*"
  [ -s "$work/stderr" ] && { echo "--- standard error:"; cat "$work/stderr"; }
  exit 1
}

find_window() {
  xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": " | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $1; exit } }'
}

wait_window() {
  for _ in $(seq $(( $2 * 10 ))); do
    found=$(find_window "$1")
    [ -n "$found" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before \"$1\" showed"
    sleep 0.1
  done
  fail "no window \"$1\" after $2 s"
}

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/displayfd")"
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

unset SDL_VIDEODRIVER WAYLAND_DISPLAY
(cd "$root/build" && exec env LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 \
   GSETTINGS_BACKEND=memory ./ondrisk >"$work/stdout" 2>"$work/stderr") &
demo_pid=$!
wait_window "Nimbrel" 30
dialog=$found
# Mode list, aspect list, Fullscreen, Loop: tick Loop, then Run.
timeout 10 xdotool windowfocus --sync "$dialog" key --delay 60 Tab Tab Tab space Return ||
  fail "could not answer the dialog"
wait_window "$MS_TITLE" 60
window=$found
start=$SECONDS

echo "seconds,rss_kib" >"$out/rss.csv"
: >"$out/keys.log"
seeks=0
next_sample=0
next_key=$(( FIRST_PASS + 2 + RANDOM % 5 ))
while [ $(( SECONDS - start )) -lt "$duration" ]; do
  now=$(( SECONDS - start ))
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the demo ended after $now s (exit $?)"; }
  if [ "$now" -ge "$next_sample" ]; then
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status")
    echo "$now,$rss" >>"$out/rss.csv"
    next_sample=$(( next_sample + 10 ))
    boxes=$(xwininfo -root -tree | grep -F "\"$TITLE\": " | wc -l)
    [ "$boxes" -eq 0 ] || fail "a message box is up after $now s"
    [ -s "$work/stderr" ] && fail "standard error is not empty after $now s"
  fi
  if [ "$now" -ge "$next_key" ]; then
    r=$(( RANDOM % 20 ))
    if [ "$r" -lt 9 ]; then key=Next; elif [ "$r" -lt 18 ]; then key=Prior; else key=Home; fi
    timeout 10 xdotool windowfocus --sync "$window" key "$key" >/dev/null 2>&1 ||
      fail "xdotool could not send $key after $now s"
    echo "$now $key" >>"$out/keys.log"
    seeks=$(( seeks + 1 ))
    next_key=$(( now + 2 + RANDOM % 5 ))
  fi
  sleep 0.5
done

timeout 10 xdotool windowfocus --sync "$window" key Escape || fail "could not send Esc"
for _ in $(seq 300); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end 30 s after Esc"
wait "$demo_pid"
code=$?
demo_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
[ -s "$work/stderr" ] && fail "standard error is not empty"

# The memory curve: a line a minute, and the growth after the first pass.
echo "soak: $duration s, $seeks seeks ($(grep -c Next "$out/keys.log") Page Down, $(grep -c Prior "$out/keys.log") Page Up, $(grep -c Home "$out/keys.log") Home)"
echo "resident memory (MiB) each minute:"
awk -F, 'NR > 1 && $1 % 60 < 10 { printf "  %5d s  %7.1f\n", $1, $2 / 1024 }' "$out/rss.csv"
report=$(awk -F, -v first="$FIRST_PASS" '
  NR > 1 && $1 < first { if ($2 > early) early = $2 }
  NR > 1 && $1 >= first { if ($2 > late) late = $2; if (low == 0 || $2 < low) low = $2; n++ }
  END { printf "%d %d %d %d", early, late, low, n }' "$out/rss.csv")
read -r early late low samples <<<"$report"
echo "highest in the first pass: $(( early / 1024 )) MiB; after it: $(( low / 1024 ))..$(( late / 1024 )) MiB over $samples samples"
# Where it rose after the first pass: a leak climbs sample after sample, the allocator's high-water
# mark (the heap is backed by 2 MiB pages, and kept) steps now and then.
awk -F, -v first="$FIRST_PASS" 'NR > 1 && $1 >= first && prev && $2 > prev { printf "  rose at %d s by %d KiB\n", $1, $2 - prev }
  NR > 1 { if ($1 >= first - 10) prev = $2 }' "$out/rss.csv"
if [ "$samples" -gt 0 ]; then
  growth=$(( late - early ))
  echo "growth after the first pass: $growth KiB (limit $growth_limit KiB)"
  [ "$growth" -le "$growth_limit" ] || fail "the resident memory grew by $growth KiB after the first pass"
fi
echo "SOAK PASSED"

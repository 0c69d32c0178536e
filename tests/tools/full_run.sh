#!/usr/bin/env bash
# The whole demo through the capture tool, as a user renders it: every frame from pattern 0 to
# the end of the track at 30 frames a second, 640 x 360, into a Matroska video in a folder of its
# own. Passes when the run ends with status 0, standard error holds only the tool's own progress
# and closing lines (a GL error or any fatal text of the demo ends a capture with its text and
# status 1; a warning is written as "warning:"), and the video holds every frame the run counted.
#
# Usage: full_run.sh <ondrisk-capture>   (run in the build folder, where the package lies)
set -uo pipefail

capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL (full run): $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "--- the last lines of the tool's standard error:" >&2
    tr '\r' '\n' <"$work/stderr" | tail -n 20 >&2
  fi
  exit 1
}

start=$SECONDS
"$capture" --size 640x360 --fps 30 --preset ultrafast -o "$work/ondrisk.mkv" 2>"$work/stderr"
status=$?
elapsed=$(( SECONDS - start ))
[ "$status" -eq 0 ] || fail "the capture ended with status $status after $elapsed s"

# Progress lines are redrawn in place with carriage returns; split them into lines of their own.
tr '\r' '\n' <"$work/stderr" | grep -v -e '^$' >"$work/lines"
others=$(grep -v -e '^precalc ' -e '^frame ' -e '^ondrisk-capture: 640 x 360 at 30 fps, ' \
                 -e '^ondrisk-capture: wrote ' "$work/lines")
[ -z "$others" ] || fail "standard error held more than progress: $others"

frames=$(sed -n 's/^ondrisk-capture: 640 x 360 at 30 fps, .*: \([0-9]*\) frames$/\1/p' "$work/lines")
[ -n "$frames" ] || fail "the run did not say how many frames it makes"
[ "$frames" -gt 9000 ] || fail "$frames frames are not the whole demo at 30 fps"
grep -q "^frame $frames/$frames in " "$work/lines" || fail "the run did not end with frame $frames of $frames"
packets=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
          -of csv=p=0 "$work/ondrisk.mkv") || fail "ffprobe cannot read the video"
[ "$packets" = "$frames" ] || fail "the video holds $packets frames, the run made $frames"

echo "whole demo: $frames frames at 640 x 360, 30 fps, in $elapsed s ($(awk -v f="$frames" -v s="$elapsed" 'BEGIN { printf "%.1f", f / (s > 0 ? s : 1) }') frames a second)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "PASS (full run)"

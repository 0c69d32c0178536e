#!/usr/bin/env bash
# The installed capture tool with no display: its launcher, run from another working directory
# (and through a link to it), finds the installed package, writes its outputs in the caller's
# working directory, and lets the caller's own --data win.
#
# Usage: installed_capture.sh <prefix> <working dir>
set -uo pipefail
prefix=$1
workdir=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$workdir"
mkdir -p "$workdir"
cd "$workdir" || fail "cannot enter $workdir"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

"$prefix/bin/ondrisk-capture" --size 320x180 --at 13.7 -o "still 13.7.png" 2>stderr.txt ||
  fail "the still failed: $(cat stderr.txt)"
[ -f "still 13.7.png" ] || fail "no still in the working directory"
[ "$(identify -format '%wx%h' "still 13.7.png")" = 320x180 ] || fail "the still is not 320 x 180"
brightest=$(identify -format '%[fx:maxima]' "still 13.7.png")
[ "$brightest" != 0 ] || fail "the still is all black"
[ -z "$(find "$prefix" -newer stderr.txt -type f)" ] || fail "the capture wrote into the installed tree"

# A link to the launcher from elsewhere: it still finds the package, from its real place.
ln -s "$prefix/bin/ondrisk-capture" link
./link --size 32x18 --at 0.5s -o link.png 2>stderr.txt || fail "the launcher through a link failed: $(cat stderr.txt)"
[ -f link.png ] || fail "no still from the launcher through a link"

# The caller's --data comes after the launcher's, so it is the one read.
./link --data "$workdir/missing.dat" --at 1 -o missing.png 2>stderr.txt
code=$?
[ "$code" -eq 2 ] || fail "a missing --data exited with $code"
grep -qF -- "--data $workdir/missing.dat:" stderr.txt || fail "a missing --data said \"$(cat stderr.txt)\""
[ ! -e missing.png ] || fail "a picture was written without a package"
echo "installed capture: still, link and --data all as expected"

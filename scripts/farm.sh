#!/usr/bin/env bash
# A capture spread over workers: the range is cut into N parts (ondrisk-capture --part K/N), GNU
# parallel runs them on this machine or on ssh hosts that have the capture tool installed, and
# the parts are then joined into one video with the soundtrack (ondrisk-capture --join).
#
# Usage: farm.sh [FARM OPTION]... -o FILE.mkv|.mp4 [-- CAPTURE OPTION...]
#   -n, --parts N        how many parts (default: 4 per worker slot)
#   -j, --jobs J         parts at once on each host (default 1: a capture uses the cores itself)
#   -S, --sshlogin HOST  run the parts on HOST (parallel's --sshlogin: [user@]host, "ssh -p PORT
#                        host", or : for this machine); give it again for more hosts
#   --capture PROGRAM    the capture tool, on every host (default: ondrisk-capture from PATH, else
#                        the build's own next to this script)
#   --parts-dir DIR      where the parts are kept (default: FILE.parts next to the output)
#   -o FILE              the joined video
# The capture options (after --) are the range, size, fps, codec and the rest, the same for every
# part; --data and --audio are passed on to the join as well.
#
# A part is written under a partial name and renamed when whole, so a part file under its own
# name is complete: a second run skips it, and an interrupted farm resumes where it stopped. The
# parts are removed once the join has written the video. On ssh hosts each part is made under a
# plain name in a folder of the farm's own (ondrisk-farm-<digits> in the login folder) and
# brought back with rsync; a part that does not come back stays there, the farm fails before the
# join, and the next run fetches it. The hosts' folders are removed once the video is joined.
set -euo pipefail

usage() { sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; }
fail() { echo "farm.sh: $*" >&2; exit 2; }

parts="" jobs=1 output="" partsdir="" capture=""
hosts=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n|--parts) parts=${2:?}; shift 2 ;;
    -j|--jobs) jobs=${2:?}; shift 2 ;;
    -S|--sshlogin) hosts+=("${2:?}"); shift 2 ;;
    --capture) capture=${2:?}; shift 2 ;;
    --parts-dir) partsdir=${2:?}; shift 2 ;;
    -o) output=${2:?}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    *) fail "unknown option '$1' (see --help)" ;;
  esac
done
options=("$@")
[ -n "$output" ] || fail "give the joined video with -o FILE.mkv|.mp4"
case "${output,,}" in *.mkv|*.mp4) ;; *) fail "-o $output: the video is a .mkv or .mp4 file" ;; esac
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || fail "--jobs $jobs: a whole number from 1"
if [ -z "$parts" ]; then parts=$(( 4 * jobs * (${#hosts[@]} > 0 ? ${#hosts[@]} : 1) )); fi
[[ "$parts" =~ ^[1-9][0-9]*$ ]] || fail "--parts $parts: a whole number from 1"
if [ -z "$capture" ]; then
  capture=$(command -v ondrisk-capture || true)
  [ -n "$capture" ] || capture="$(cd "$(dirname "$0")/.." && pwd)/build/ondrisk-capture"
fi
command -v parallel >/dev/null || fail "GNU parallel is not installed (apt-get install parallel)"

# The options the join needs too.
joinoptions=()
for ((i = 0; i < ${#options[@]}; i++)); do
  case "${options[i]}" in
    --data|--audio) joinoptions+=("${options[i]}" "${options[i + 1]:-}"); i=$((i + 1)) ;;
    --data=*|--audio=*) joinoptions+=("${options[i]}") ;;
  esac
done

remote=()
for h in "${hosts[@]}"; do remote+=(--sshlogin "$h"); done

ext=${output##*.}
name=$(basename "${output%.*}")
[ -n "$partsdir" ] || partsdir="${output}.parts"
mkdir -p "$partsdir"
partname() { printf '%s.part%d-of-%d.%s' "$name" "$1" "$parts" "$ext"; }
# The hosts' folder of this farm (the output, the parts and the options): a plain name, the
# same for a rerun.
farmdir="ondrisk-farm-$(printf '%s\0' "$(realpath -m -- "$output")" "$parts" "${options[@]}" | md5sum | cut -c1-16)"
made=0

# The parts still to make: those with a file under their own name are whole.
todo=()
for ((k = 1; k <= parts; k++)); do
  if [ -s "$partsdir/$(partname "$k")" ]; then
    echo "farm.sh: part $k/$parts is done: $partsdir/$(partname "$k")" >&2
  else
    todo+=("$k")
  fi
done

if [ ${#todo[@]} -gt 0 ]; then
  echo "farm.sh: ${#todo[@]} of $parts parts to make, $jobs at once on each of" \
       "$([ ${#hosts[@]} -gt 0 ] && echo "${#hosts[@]} host(s)" || echo "this machine")" >&2
  if [ ${#hosts[@]} -gt 0 ]; then
    # On the hosts the parts are made under plain names (partK-of-N.EXT) in a folder of a plain
    # name of this farm's own in the login folder, so that no name of the user's passes through
    # a remote shell or rsync; every other word goes through parallel's own quoting (-q). A part
    # already there (made by an earlier run whose copy back failed) is only brought back. Each
    # comes back with rsync into the parts folder here and takes its own name there.
    echo "farm.sh: on the hosts the parts are made in $farmdir, in the login folder" >&2
    job='k=$1 n=$2 e=$3; shift 3; f=part$k-of-$n.$e
      if [ -s "$f" ]; then echo "farm.sh: part $k/$n was made here before: $f" >&2; else "$@" --part "$k/$n" -o "$f"; fi'
    (cd "$partsdir" && parallel -q --jobs "$jobs" "${remote[@]}" --halt now,fail=1 --line-buffer \
      --workdir "$farmdir" --return "part{}-of-$parts.$ext" \
      sh -c "$job" sh {} "$parts" "$ext" "$capture" "${options[@]}" ::: "${todo[@]}") || made=$?
  else
    tool=$(printf '%q ' "$capture" "${options[@]}")
    file=$(printf '%q' "$name").part{}-of-$parts.$ext
    parallel --jobs "$jobs" --halt now,fail=1 --line-buffer \
      "$tool --part {}/$parts -o $(printf '%q' "$partsdir")/$file" ::: "${todo[@]}" || made=$?
  fi
fi

# Parts that came back from the hosts take their names; every part must be here before the join.
missing=()
for ((k = 1; k <= parts; k++)); do
  back="$partsdir/part$k-of-$parts.$ext"
  [ -f "$back" ] && [ -s "$back" ] && mv -f -- "$back" "$partsdir/$(partname "$k")"
  [ -f "$partsdir/$(partname "$k")" ] && [ -s "$partsdir/$(partname "$k")" ] || missing+=("$k")
done
if [ ${#missing[@]} -gt 0 ]; then
  for k in "${missing[@]}"; do
    if [ ${#hosts[@]} -gt 0 ]; then
      echo "farm.sh: part $k/$parts did not come back: a host that made it keeps it as" \
           "$farmdir/part$k-of-$parts.$ext for the next run" >&2
    else
      echo "farm.sh: part $k/$parts was not made: $partsdir/$(partname "$k")" >&2
    fi
  done
  echo "farm.sh: ${#missing[@]} of $parts parts are missing (parallel's status ${made:-0}): not joined;" \
       "run the farm again to make or fetch them" >&2
  exit 1
fi
[ "${made:-0}" -eq 0 ] || { echo "farm.sh: parallel failed (status $made): not joined" >&2; exit 1; }

all=()
for ((k = 1; k <= parts; k++)); do all+=("$partsdir/$(partname "$k")"); done
"$capture" --join "${all[@]}" "${joinoptions[@]}" -o "$output"
rm -f -- "${all[@]}"
rmdir -- "$partsdir" 2>/dev/null || true
# Every part is here and joined: the hosts' copies go.
if [ ${#hosts[@]} -gt 0 ]; then
  parallel --nonall "${remote[@]}" rm -rf "$farmdir" || echo "farm.sh: $farmdir could not be removed on every host" >&2
fi

#!/usr/bin/env bash
# A capture spread over a Slurm cluster: one job array with a task per part (ondrisk-capture
# --part K/N), and a join job that waits for the whole array (afterok) and makes the video with
# the soundtrack (ondrisk-capture --join). The nodes need the capture tool installed and the
# parts folder shared (the output's folder, on a shared file system).
#
# Usage: farm-slurm.sh [OPTION]... -o FILE.mkv|.mp4 [-- CAPTURE OPTION...]
#   -n, --parts N         how many parts, one array task each (default 32)
#   --at-once M           at most M tasks running at once (sbatch's --array=...%M)
#   --capture PROGRAM     the capture tool on the nodes (default: ondrisk-capture from PATH)
#   --parts-dir DIR       where the parts are kept (default: FILE.parts next to the output)
#   --sbatch "OPTIONS"    more options for both sbatch calls (partition, time, account ...)
#   -o FILE               the joined video
# It prints the two job ids. A task whose part file exists whole (parts are written under a
# partial name and renamed when whole) ends at once, so submitting again resumes a farm.
# Each task writes its log to DIR/slurm-JOB_TASK.log.
set -euo pipefail

usage() { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; }
fail() { echo "farm-slurm.sh: $*" >&2; exit 2; }

# The batch steps: this script again, run by Slurm on a node.
if [ "${1:-}" = --task ] || [ "${1:-}" = --join ]; then
  step=$1 capture=$2 parts=$3 partsdir=$4 name=$5 ext=$6 output=$7
  shift 7
  [ "${1:-}" = -- ] && shift
  if [ "$step" = --task ]; then
    k=${SLURM_ARRAY_TASK_ID:?a task runs as a Slurm array task}
    file="$partsdir/$name.part$k-of-$parts.$ext"
    if [ -s "$file" ]; then echo "part $k/$parts is done: $file"; exit 0; fi
    exec "$capture" "$@" --part "$k/$parts" -o "$file"
  fi
  joinoptions=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --data|--audio) joinoptions+=("$1" "${2:-}"); shift 2 || shift ;;
      --data=*|--audio=*) joinoptions+=("$1"); shift ;;
      *) shift ;;
    esac
  done
  all=()
  for ((k = 1; k <= parts; k++)); do all+=("$partsdir/$name.part$k-of-$parts.$ext"); done
  "$capture" --join "${all[@]}" "${joinoptions[@]}" -o "$output"
  rm -f "${all[@]}"
  exit 0
fi

parts=32 atonce="" capture="" partsdir="" output="" extra=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n|--parts) parts=${2:?}; shift 2 ;;
    --at-once) atonce=${2:?}; shift 2 ;;
    --capture) capture=${2:?}; shift 2 ;;
    --parts-dir) partsdir=${2:?}; shift 2 ;;
    --sbatch) extra=${2:?}; shift 2 ;;
    -o) output=${2:?}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    *) fail "unknown option '$1' (see --help)" ;;
  esac
done
[ -n "$output" ] || fail "give the joined video with -o FILE.mkv|.mp4"
case "${output,,}" in *.mkv|*.mp4) ;; *) fail "-o $output: the video is a .mkv or .mp4 file" ;; esac
[[ "$parts" =~ ^[1-9][0-9]*$ ]] || fail "--parts $parts: a whole number from 1"
command -v sbatch >/dev/null || fail "no sbatch: this runs on a Slurm cluster's login node"
[ -n "$capture" ] || capture=$(command -v ondrisk-capture || echo ondrisk-capture)
output=$(realpath -m "$output")
[ -n "$partsdir" ] || partsdir="$output.parts"
partsdir=$(realpath -m "$partsdir")
mkdir -p "$partsdir"
ext=${output##*.}
name=$(basename "${output%.*}")
self=$(realpath "$0")
array="1-$parts${atonce:+%$atonce}"
# shellcheck disable=SC2086
tasks=$(sbatch --parsable $extra --array="$array" --job-name=ondrisk-parts --chdir="$PWD" \
  --output="$partsdir/slurm-%A_%a.log" "$self" --task "$capture" "$parts" "$partsdir" "$name" "$ext" "$output" -- "$@")
# shellcheck disable=SC2086
join=$(sbatch --parsable $extra --dependency="afterok:${tasks%%;*}" --job-name=ondrisk-join --chdir="$PWD" \
  --output="$partsdir/slurm-%j-join.log" "$self" --join "$capture" "$parts" "$partsdir" "$name" "$ext" "$output" -- "$@")
echo "parts: job array ${tasks%%;*} ($parts tasks); join: job ${join%%;*}, when every part is done"

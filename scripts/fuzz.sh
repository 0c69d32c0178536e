#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz/) one after another, each for a set time, and prints each
# target's executions and findings. Not part of the test suite: run by hand.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]   (default 600 s, every target)
#
# Targets are built with Debian's clang in build-fuzz/, seeded from the generated content in
# build/ (which scripts/build.sh makes), and work in build-fuzz/work/<target>/: corpus/ grows
# with what the fuzzer finds, crashes/ keeps the inputs that failed (each one to be turned into a
# test), log.txt is the fuzzer's own output. The corpora kept in the repository
# (tests/fuzz/corpus/<target>/, which the test suite replays) start each run, and a run without
# findings merges into them the inputs of its own that reach code they do not, up to a size per
# input (the capture target's inputs are whole packages: none is kept).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true

# name | seeds | largest input kept in the repository's corpus (bytes; 0: none): how each
# target's starting corpus is made from the content. A target is one line here and one
# ondrisk_fuzz_target() in tests/fuzz/CMakeLists.txt (and one ondrisk_fuzz_replay() in
# tests/fuzz/replay.cmake).
TARGETS=(
  "package|seed_package|8192"
  "jpeg|seed_jpeg|8192"
  "ogg|seed_ogg|8192"
  "options|seed_options|4096"
  "capture|seed_capture|0"
  "join|seed_join|512"
)

# What fuzzing needs beyond the build's own packages: clang and its libFuzzer runtime.
bash scripts/deps.sh fuzz || exit 1
bash scripts/build.sh >/dev/null || { echo "fuzz: the build of the content failed"; exit 1; }
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja >/dev/null || exit 1
cmake --build build-fuzz >/dev/null || { echo "fuzz: the targets do not build"; exit 1; }

# The real package's directory as the package target reads it (see package_fuzz.cpp): the
# entries of build/datafile.txt with true checksums, and the package cut after its first
# pictures, so that some entries lie beyond its end.
seed_package() {
  python3 - "$root/build/datafile.txt" "$root/build/datafile.dat" "$1" <<'PY'
import struct, sys
manifest, package, corpus = sys.argv[1:4]
names = {"data/tune.ogg": 0, "data/sky3.jpg": 1, "data/noise.jpg": 2}
entries = [line.split() for line in open(manifest)]
data = open(package, "rb").read()[:20000]
for variant in range(4):
    chosen = [e for e in entries if e[0] in names] + entries[:variant * 3]
    out = bytearray([len(chosen)])
    for name, offset, size in chosen:
        out += bytes([names.get(name, 3)]) + struct.pack("<II", int(offset), int(size)) + bytes([variant & 1 or 1])
    open(f"{corpus}/seed{variant}", "wb").write(out + data[: 4000 * (variant + 1)])
PY
}
seed_jpeg() { cp "$root"/build/data/*.jpg "$1/"; }
# The track's first pages (its headers and the start of the music) and a cut further in.
seed_ogg() {
  head -c 65536 "$root/build/data/tune.ogg" >"$1/head"
  head -c 200000 "$root/build/data/tune.ogg" >"$1/longer"
}

# A small package, as the capture target reads it (see capture_fuzz.cpp): every picture the real
# one's shrunk to 16 x 16 (the fonts as they are), and a track of silence as long as the real one, at four instants.
seed_capture() {
  local small="$1/../small"
  mkdir -p "$small"
  ffmpeg -nostdin -v error -y -f lavfi -i anullsrc=r=44100:cl=stereo -t 310 -c:a libvorbis -q:a 0 "$small/tune.ogg" || return 1
  while read -r name _ _; do
    [[ $name == *.jpg ]] || continue
    if [[ $name == */neuropol* ]]; then  # the fonts: their glyphs are found by their layout
      cp "$root/build/$name" "$small/"
      continue
    fi
    ffmpeg -nostdin -v error -y -i "$root/build/$name" -vf scale=16:16 -q:v 8 "$small/$(basename "$name")" || return 1
  done <"$root/build/datafile.txt"
  python3 - "$root/build/datafile.txt" "$small" "$1" <<'PY'
import os, struct, sys
manifest, small, corpus = sys.argv[1:4]
entries = [open(os.path.join(small, os.path.basename(line.split()[0])), "rb").read() for line in open(manifest)]
for n, instant in enumerate((0, 17, 70, 200)):
    out = bytes([instant]) + b"".join(struct.pack("<I", len(e)) for e in entries) + b"".join(entries)
    open(f"{corpus}/seed{n}", "wb").write(out)
PY
}

# The examples of the capture tool's --help, each as its arguments joined by zero bytes.
seed_options() {
  local i=0
  while IFS= read -r example; do
    read -r -a words <<<"$example"
    printf '%s\0' "${words[@]}" | head -c -1 >"$1/example$i"
    i=$((i + 1))
  done < <("$root/build/ondrisk-capture" --help | sed -n 's/^  ondrisk-capture //p')
}

# Changes to the parts the join target makes (see join_fuzz.cpp): a whole join of each pair, and
# the faults of each kind.
seed_join() {
  python3 - "$1" <<'PY'
import struct, sys
def change(kind, part, small, large):
    return bytes([kind, part]) + struct.pack("<HI", small & 0xFFFF, large & 0xFFFFFFFF)
seeds = {
    "whole-ffv1": bytes([0x02, 0x04]),
    "whole-h264": bytes([0x03, 0x04]),
    "reversed": bytes([0x02, 0x01]),
    "cut": bytes([0x02, 0x04]) + change(0, 0, 0, 1000),
    "fps": bytes([0x02, 0x04]) + change(2, 0, 5, 0),
    "start-sealed": bytes([0x02, 0x04]) + change(2, 1, 0x8006, 50000),
    "flipped": bytes([0x03, 0x04]) + change(1, 1, 0x3F5A, 2048),
    "output": bytes([0x02, 0x04]) + change(3, 1, 0, 0),
    "fifo": bytes([0x02, 0x04]) + change(4, 0, 0, 1),
}
for name, data in seeds.items():
    open(f"{sys.argv[1]}/{name}", "wb").write(data)
PY
}

total_findings=0
summary=()
for line in "${TARGETS[@]}"; do
  IFS='|' read -r name seeder keptsize <<<"$line"
  [ $# -gt 0 ] && [[ " $* " != *" $name "* ]] && continue
  dir="$root/build-fuzz/work/$name"
  kept="$root/tests/fuzz/corpus/$name"
  mkdir -p "$dir/corpus" "$dir/crashes" "$dir/seeds"
  "$seeder" "$dir/seeds"
  corpora=("$dir/corpus")
  [ -d "$kept" ] && corpora+=("$kept")
  echo "fuzzing $name for $seconds s ..."
  fuzz() {
    (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
       ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
       "$root/build-fuzz/fuzz_$name" -timeout=30 -rss_limit_mb=4096 -artifact_prefix="$dir/crashes/" "$@")
  }
  fuzz -max_total_time="$seconds" -max_len=262144 -print_final_stats=1 "${corpora[@]}" "$dir/seeds" >"$dir/log.txt" 2>&1
  code=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' | tail -1)
  findings=$(find "$dir/crashes" -type f | wc -l)
  total_findings=$(( total_findings + findings ))
  added=""
  if [ "$findings" -eq 0 ] && [ "$keptsize" -gt 0 ]; then
    # What this run found that the kept corpus does not reach, small inputs only.
    mkdir -p "$kept"
    before=$(ls "$kept" | wc -l)
    fuzz -merge=1 -max_len="$keptsize" "$kept" "$dir/corpus" "$dir/seeds" >"$dir/merge.txt" 2>&1
    added=", $(( $(ls "$kept" | wc -l) - before )) inputs added to tests/fuzz/corpus/$name"
  fi
  summary+=("$(printf '%-8s %10s executions in %s s, %d findings (exit %d)%s' "$name" "${execs:-?}" "$seconds" \
    "$findings" "$code" "$added")")
done
echo
printf '%s\n' "${summary[@]}"
echo "findings: $total_findings (inputs in build-fuzz/work/<target>/crashes/)"
[ "$total_findings" -eq 0 ]

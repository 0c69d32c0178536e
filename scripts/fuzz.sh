#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz/) one after another, each for a set time, and prints each
# target's executions and findings. Not part of the test suite: run by hand.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]   (default 600 s, every target)
#
# Targets are built with Debian's clang in build-fuzz/, seeded from the generated content in
# build/ (which scripts/build.sh makes), and work in build-fuzz/work/<target>/: corpus/ grows
# with what the fuzzer finds, crashes/ keeps the inputs that failed (each one to be turned into a
# test), log.txt is the fuzzer's own output.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true

# name | seeds: how each target's starting corpus is made from the content. A target is one line
# here and one ondrisk_fuzz_target() in tests/fuzz/CMakeLists.txt.
TARGETS=(
  "package|seed_package"
  "jpeg|seed_jpeg"
  "ogg|seed_ogg"
  "options|seed_options"
  "capture|seed_capture"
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

total_findings=0
summary=()
for line in "${TARGETS[@]}"; do
  name=${line%%|*}
  seeder=${line#*|}
  [ $# -gt 0 ] && [[ " $* " != *" $name "* ]] && continue
  dir="$root/build-fuzz/work/$name"
  mkdir -p "$dir/corpus" "$dir/crashes" "$dir/seeds"
  "$seeder" "$dir/seeds"
  echo "fuzzing $name for $seconds s ..."
  (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
     ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     "$root/build-fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=262144 -timeout=30 \
       -rss_limit_mb=4096 -artifact_prefix="$dir/crashes/" -print_final_stats=1 \
       "$dir/corpus" "$dir/seeds" >log.txt 2>&1)
  code=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' | tail -1)
  findings=$(find "$dir/crashes" -type f | wc -l)
  total_findings=$(( total_findings + findings ))
  summary+=("$(printf '%-8s %10s executions in %s s, %d findings (exit %d)' "$name" "${execs:-?}" "$seconds" "$findings" "$code")")
done
echo
printf '%s\n' "${summary[@]}"
echo "findings: $total_findings (inputs in build-fuzz/work/<target>/crashes/)"
[ "$total_findings" -eq 0 ]

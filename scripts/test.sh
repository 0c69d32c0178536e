#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless: GL tests on Mesa's llvmpipe through
# SDL's offscreen driver, end-to-end tests of the real program under Xvfb, and the Windows
# program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/build.sh
# The Windows program, cross-built and packaged beside build/: the tests labelled windows run it
# under Wine.
bash scripts/build-windows.sh
cd build
# Tests labelled "full" (the whole demo through the capture tool) take many minutes, and those
# labelled "pictures" only write pictures for people into build/test-output/, and tests labelled
# "slurm" start a one-node Slurm cluster as root: they run only when labels are chosen (-L full,
# -L pictures, -L slurm). A label exclusion of the caller's keeps them out as well.
args=()
labels=no
while [ $# -gt 0 ]; do
  case $1 in
    -L | --label-regex) labels=yes; args+=("$1" "${2-}"); shift ;;
    -LE | --label-exclude) labels=yes; args+=("$1" "(${2-})|^(full|pictures|slurm)\$"); shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
[ "$labels" = no ] && args+=(-LE '^(full|pictures|slurm)$')
ctest --output-on-failure -j2 "${args[@]}"
echo "test suite finished in $(( $(date +%s) - start )) s"

#!/usr/bin/env bash
# Builds what running the demo needs, and starts it: the program and its package datafile.dat
# (with the generators that make the package's content), none of the tests, benchmarks or tools
# (scripts/build.sh builds those). The package lies beside build/ondrisk, which is started from
# build/ so that it finds it.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "run: checking the Debian packages the build needs"
bash scripts/deps.sh
if [ ! -f build/build.ninja ]; then
  echo "run: configuring build/"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "run: building the demo and its package"
# Ninja's progress: steps done of all, and the seconds since the build began.
NINJA_STATUS="[%f/%t, %es] " cmake --build build --target ondrisk datafile
cd build
exec ./ondrisk

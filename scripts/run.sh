#!/usr/bin/env bash
# Builds everything and starts the demo. The package datafile.dat lies beside build/ondrisk,
# which is started from build/ so that it finds it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
exec ./ondrisk

#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# the whole test suite there. Any finding fails the run; leaks inside the system's libraries
# (Mesa, GTK, fontconfig, D-Bus) are suppressed, each with its reason, in
# tests/sanitize/lsan.supp. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
start=$(date +%s)
bash scripts/deps.sh

# Building runs the content generators and lists the tests of every test program: the
# sanitizers check those runs too, but leaks are looked for in the test run alone.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRISK_SANITIZE=ON \
  -DONDRISK_BENCH=OFF >/dev/null
cmake --build build-asan
echo "sanitized build finished in $(( $(date +%s) - start )) s"

# The dlclose stand-in keeps the GL driver loaded until the leak check at exit, so that reports
# from inside it name its functions. The sanitizer's runtime is linked dynamically (GCC), so a
# preloaded library ahead of it needs verify_asan_link_order=0.
export LD_PRELOAD="$root/build-asan/tests/libnodlclose.so"
#
# intercept_tls_get_addr=0: the runtime (GCC 12's) then no longer records the dynamic thread-local
# blocks that __tls_get_addr hands out. It guesses a block's bounds from a header that only old
# glibc wrote, and reads garbage when a block starts 16 bytes into a page (one heap layout in
# 256 for the GL driver's libraries, chosen by a program's arguments, folder and processor): the
# leak check's tracer then faults on that range and the run fails although nothing leaked
# (tests/sanitize/tls_page_offset.c makes that layout). The option only drops those ranges from
# the places searched for pointers; with this glibc the blocks stay reachable from each thread's
# vector of blocks, and a block lost by our code is reported all the same (tests/sanitize/
# leak_probe.c).
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
cd build-asan
# The tests labelled full (the whole demo through the capture tool) would take hours here; those
# labelled pictures only write pictures for people, and those labelled slurm start a Slurm cluster.
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(-LE '^(full|pictures|slurm)$')
ctest --output-on-failure -j2 "${args[@]}"
echo "sanitized test suite finished in $(( $(date +%s) - start )) s"

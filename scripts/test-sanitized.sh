#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-sanitize
# and runs the whole suite there. Any report (a memory error, undefined behaviour, a leak
# outside the system libraries listed in tests/sanitizers/lsan.supp) fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBATTERY_SANITIZE=ON \
    -DBATTERY_BUILD_BENCHMARKS=OFF -DBATTERY_BUILD_FUZZERS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"

export QT_QPA_PLATFORM=offscreen
# Full stacks for every allocation (the system's Qt has no frame pointers, so the fast
# unwinder would stop inside it): a leak then shows the frame of ours that made it.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

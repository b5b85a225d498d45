#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full
# build's CTest suite, the plain C++ libraries' tests under the address and
# undefined-behaviour sanitizers, the portal cache library's tests (its
# streaming reader, release and writer threads) under the thread sanitizer,
# a short libFuzzer run of each fuzz target, and the check that every C and
# C++ file is formatted as .clang-format says. FUZZ_SECONDS sets the length
# of each fuzz run (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder still finds what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

cmake --preset default >/dev/null
cmake --build --preset default -j 2
ctest --preset default

cmake --preset asan >/dev/null
cmake --build --preset asan -j 2
ctest --preset asan

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j 2
ctest --preset tsan

scripts/fuzz-smoke.sh build-asan "${FUZZ_SECONDS:-20}"

scripts/check-format.sh

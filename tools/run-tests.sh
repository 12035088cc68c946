#!/usr/bin/env bash
# Builds the engine with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Only what the tests need is built: benchmarks have their own option (README).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/asan}
jobs=${JOBS:-$(nproc)}
# -g1: line tables (stack traces keep file and line) without the full debug information,
# which would cost a third of the build. ENGINE_UNITY: the sources of each library compile in
# batches (CMakeLists.txt). ccache is used when it is installed.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_BENCHMARKS=OFF -DENGINE_UNITY=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# LP_NUM_THREADS=0: the software GL driver draws on the calling thread. Test processes then
# start no render threads of their own, which a two-core machine would only oversubscribe.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
# Leak detection is on, and a single allocation over 1 GB fails a test (a header or length
# taken on trust). The test executables get the same options from tests/CMakeLists.txt,
# with the preload that keeps Mesa's GL driver loaded until the leak check has run
# (tools/test-support/keep_gl_driver.c says why) and without the checker's guesswork about
# dynamic TLS bounds (tests/CMakeLists.txt says why). No suppression covers any code of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:max_allocation_size_mb=1024:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Only a test whose failure is the leak checker's own crash at exit runs a second time;
# the summary names each test that needed one (tools/test-support/ctest_retry.sh).
bash tools/test-support/ctest_retry.sh "$build" "$jobs"

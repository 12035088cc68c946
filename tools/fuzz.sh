#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang: the same harnesses and engine
# libraries as the test build (which replays each target's seeds as the test fuzz_<target>),
# here every library instrumented for coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer. The targets: the image readers (tlg, tga, png, jpeg, bmp), the
# Squirrel compiler and VM (squirrel) and its compiled-closure reader (squirrel_closure), the
# Lua source filter (lua_filter), script text (script), the archive index (archive_index), data
# files as loadFile reads them (data_file), save states (save_state), the settings file
# (settings), already.dat (already), sound headers and loop comments (sound), movie containers
# (movie) and Theora streams through the Theora plug-in (theora). With a target name and a
# time, runs one:
#   tools/fuzz.sh                 build all targets into build/fuzz
#   tools/fuzz.sh tlg 300         build, then fuzz the TLG reader for 300 seconds
#   tools/fuzz.sh squirrel 600 -runs=1000000   further libFuzzer options follow the time
# A run starts from the seeds the tests replay (tests/fuzz/make_seeds.cpp) and what earlier
# runs added to build/fuzz/corpus_<target>/, writes build/fuzz/fuzz-<target>.log and keeps
# its findings in build/fuzz/artifacts/<target>/, so that several targets may be fuzzed at
# the same time. A finding is replayed by the test build's target: add it to
# tests/fuzz/seeds/<target>/ once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
# Runs started side by side build one after the other into the same folder.
exec 9>"$out/.build-lock"
flock 9
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_C_COMPILER="${CC_FUZZ:-clang}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DENGINE_FUZZ=ON -DENGINE_SANITIZE=ON -DENGINE_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$out" --target fuzz_targets -j "${JOBS:-$(nproc)}"
# The seeds, into each target's corpus (inputs earlier runs added stay).
ASAN_OPTIONS=detect_leaks=0 "$out/tests/fuzz/make_seeds" "$root" "$out/seeds"
for seeds in "$out"/seeds/*; do
  mkdir -p "$out/corpus_$(basename "$seeds")"
  cp -r "$seeds"/. "$out/corpus_$(basename "$seeds")/"
done
flock -u 9
if [ $# -ge 2 ]; then
  target=$1
  seconds=$2
  cd "$out"
  shift 2
  # One process on a shared machine; further libFuzzer options (-runs=...) follow the time.
  # Scripts for the compiler stay short: a kilobyte holds every construct. An input to either
  # Squirrel target reaches tens of thousands of coverage features, and the entropic schedule
  # costs more per feature than running the input: these two run without it.
  limits=()
  if [ "$target" = squirrel ]; then limits=(-max_len=1024 -entropic=0); fi
  if [ "$target" = squirrel_closure ]; then limits=(-entropic=0); fi
  # Each target has its own log and its own folder of findings, so that targets fuzzed at the
  # same time keep theirs: fuzz-<target>.log and artifacts/<target>/.
  mkdir -p "artifacts/$target"
  # Undefined behaviour stops the run as a crash does, so that the input is kept. The engine's
  # reports are printed, not shown (tests/fuzz/engine_setup.cpp), and the target's own output
  # is dropped (-close_fd_mask=3): the log holds libFuzzer's lines and the sanitizers' reports.
  # No window is opened.
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="artifacts/$target/" "${limits[@]}" "$@" "corpus_$target" 2>&1 | tee "fuzz-$target.log"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (not part of the normal build): the image readers
# (tlg, tga, png, jpeg, bmp), the Squirrel compiler and VM (squirrel) and its compiled-closure reader
# (squirrel_closure), the Lua source filter
# (lua_filter), script text (script), the archive index (archive_index), data files as
# loadFile reads them (data_file), save states (save_state), the settings file (settings),
# already.dat (already), sound headers and loop comments (sound), movie containers (movie)
# and Theora streams through the plug-in (theora). With a target name and a time, runs one:
#   tools/fuzz.sh                 build all targets into build/fuzz
#   tools/fuzz.sh tlg 300         build, then fuzz the TLG reader for 300 seconds
#   tools/fuzz.sh squirrel 600 -runs=1000000   further libFuzzer options follow the time
# A run writes build/fuzz/fuzz-<target>.log and keeps its findings in build/fuzz/artifacts/<target>/,
# so that several targets may be fuzzed at the same time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
# Runs started side by side build one after the other into the same folder.
exec 9>"$out/.build-lock"
flock 9
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root" -I"$out/generated")
# Units that hold only message strings: compiled by g++, since clang has no
# -fexec-charset=CP932. Prints the object's path.
compile_cp932() {
  local o="$out/obj/$(echo "$1" | tr / _).o"
  "${CXX_CP932:-g++}" -std=c++20 -O1 -finput-charset=UTF-8 -fexec-charset=CP932 -I"$root" -c "$root/$1" -o "$o"
  echo "$o"
}
# The image library and the runtime units it needs, the archive reader among them (message
# texts keep their UTF-8 bytes here, and reports are dropped: tests/fuzz/report_stubs.cpp).
mkdir -p "$out/generated"
"$cxx" -std=c++20 -O1 "$root/runtime/tablegen/gen_cp932.cpp" -o "$out/gen_cp932"
"$out/gen_cp932" "$out/generated/cp932_tables.cpp"
units=($(cd "$root" && ls images/*.cpp | grep -v '^images/lookahead')
       runtime/convert.cpp runtime/cpu.cpp runtime/fastmath.cpp runtime/matrix.cpp runtime/files.cpp
       runtime/paths.cpp runtime/dbcs.cpp runtime/dbcs_convert.cpp runtime/dbcs_tables.cpp runtime/system_text.cpp
       platform/large_block.cpp platform/clock.cpp
       runtime/messages_cp932.cpp runtime/crc.cpp runtime/crc_clmul.cpp platform/files.cpp
       script/archive/archive.cpp settings/settings.cpp tests/fuzz/report_stubs.cpp)
objs=()
mkdir -p "$out/obj"
for u in "${units[@]}"; do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address -c "$root/$u" -o "$o"
  objs+=("$o")
done
"$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address -c "$out/generated/cp932_tables.cpp" -o "$out/obj/cp932_tables.o"
objs+=("$out/obj/cp932_tables.o")
libs=(-lpng -ljpeg -lz -lpthread)
for t in tlg tga png jpeg bmp; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_$t.cpp" "${objs[@]}" "${libs[@]}" -o "$out/fuzz_$t"
done
# The Squirrel library stands alone: its own units, one target for scripts, one for compiled closures.
sqobjs=()
for u in $(cd "$root" && ls squirrel/src/*.cpp squirrel/stdlib/*.cpp); do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -I"$root/squirrel/include" -I"$root/squirrel/src" -fsanitize=fuzzer-no-link,address,undefined \
    -c "$root/$u" -o "$o"
  sqobjs+=("$o")
done
for t in squirrel squirrel_closure; do
  "$cxx" "${flags[@]}" -I"$root/squirrel/include" -fsanitize=fuzzer,address,undefined "$root/tests/fuzz/fuzz_$t.cpp" \
    "${sqobjs[@]}" -o "$out/fuzz_$t"
done
# Small seeds for the compiler: the conformance scripts cut at their blank lines.
mkdir -p "$out/corpus_squirrel"
for f in "$root"/tests/squirrel/conformance/*.nut; do
  awk -v pre="$out/corpus_squirrel/$(basename "$f" .nut)_" 'BEGIN{n=0} /^$/{n++; next} {print > (pre n ".nut")}' "$f"
done
# Real compiled files for the closure reader: those small pieces compiled by the runner (the
# pieces that compile on their own), so that one input stays a few kilobytes.
"$cxx" "${flags[@]}" -I"$root/squirrel/include" -fsanitize=address,undefined "$root/squirrel/sq/main.cpp" "${sqobjs[@]}" \
  -o "$out/sq"
mkdir -p "$out/corpus_squirrel_closure"
echo 'writeclosuretofile(vargv[1], loadfile(vargv[0]));' > "$out/write_closure.nut"
for f in "$out"/corpus_squirrel/*.nut; do
  "$out/sq" "$out/write_closure.nut" "$f" "$out/corpus_squirrel_closure/$(basename "$f" .nut).cnut" >/dev/null 2>&1 || true
done
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_lua_filter.cpp" "$root/script/lua/lua_source_filter.cpp" \
  "$out/obj/runtime_dbcs_tables.cpp.o" "$out/obj/cp932_tables.o" -o "$out/fuzz_lua_filter"
# Script text: the tokenizer, the label scan and the expression evaluator, with the table
# and calls of the line loop stubbed (tests/fuzz/script_stubs.cpp). Their message units hold
# only strings and are compiled by g++, since clang has no -fexec-charset=CP932.
script_objs=("${objs[@]}")
for u in script/core/tokenizer.cpp script/core/labels.cpp script/core/expression.cpp script/core/variables.cpp \
         runtime/keyvalue.cpp tests/fuzz/script_stubs.cpp; do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address -c "$root/$u" -o "$o"
  script_objs+=("$o")
done
for u in script/core/script_cp932.cpp script/core/script_host_cp932.cpp; do script_objs+=("$(compile_cp932 "$u")"); done
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_script.cpp" "${script_objs[@]}" "${libs[@]}" \
  -o "$out/fuzz_script"
mkdir -p "$out/corpus_script"
cp "$root/demo/game/scripts/script/0.txt" "$out/corpus_script/demo.txt"
cp "$root/demo/game/scripts-en/script/0.txt" "$out/corpus_script/demo-en.txt"
# The archive index and compressed data files: their readers with the runtime units they
# use; the report functions behind them are dropped (tests/fuzz/report_stubs.cpp).
readers=(script/archive/data_files.cpp runtime/safe_write.cpp)
reader_objs=("${objs[@]}")
for u in "${readers[@]}"; do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address -c "$root/$u" -o "$o"
  reader_objs+=("$o")
done
for t in archive_index data_file; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_$t.cpp" "${reader_objs[@]}" "${libs[@]}" \
    -o "$out/fuzz_$t"
done
# The readers of the player's and the game's other files: the save-state text and its check
# (save_state), the settings file (settings), already.dat (already), WAVE headers and Ogg loop
# comments (sound), the movie containers with their frames (movie), and Theora streams
# through the Theora plug-in (theora). The sound device, the line loop and the variable
# commands they would reach are stubbed (tests/fuzz/persist_stubs.cpp); these targets also
# check undefined behaviour.
more_objs=("${reader_objs[@]}")
for u in persist/save_format.cpp persist/settings_file.cpp persist/settings_keys.cpp persist/already_file.cpp \
         graphics/device_settings.cpp sound/sound_cache.cpp \
         sound/loop_comment.cpp sound/movie/movie_container.cpp tests/fuzz/persist_stubs.cpp; do
  o="$out/obj/ub_$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$root/$u" -o "$o"
  more_objs+=("$o")
done
more_objs+=("$out/obj/runtime_keyvalue.cpp.o")
for u in persist/persist_cp932.cpp sound/sound_messages_cp932.cpp; do more_objs+=("$(compile_cp932 "$u")"); done
for t in already sound movie; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined "$root/tests/fuzz/fuzz_$t.cpp" "${more_objs[@]}" \
    "${libs[@]}" -o "$out/fuzz_$t"
done
# Saves and settings go on through a frame: a restored state's sprites into their tables,
# their motions, quakes, commit, draw order and placement, and a message typed out with the
# restored or read speeds. The window, the GPU, fonts and the interpreter are stand-ins
# (tests/fuzz/frame_stubs.cpp).
frame_objs=("${more_objs[@]}")
for u in persist/save_sprite_restore.cpp persist/save_screen_restore.cpp persist/save_message_restore.cpp \
         graphics/sprites/sprite_registry.cpp graphics/sprites/sprite_tables.cpp \
         graphics/sprites/sprite_geometry.cpp graphics/sprites/sprite_placement.cpp graphics/sprites/sprite_memory.cpp \
         graphics/sprites/sprite_objects.cpp graphics/sprites/sprite_commit.cpp graphics/sprites/sprite_movie_hooks.cpp \
         graphics/motion/motion_frame.cpp graphics/motion/motion_steps.cpp graphics/motion/motion_chain.cpp \
         graphics/motion/easing.cpp graphics/motion/screen_motion.cpp graphics/motion/frame_commit.cpp \
         graphics/screen_transform.cpp graphics/graphics_hooks.cpp graphics/text_hooks.cpp \
         text/message_layout.cpp text/commands/typing_commands.cpp script/core/reading_modes.cpp \
         tests/fuzz/frame_steps.cpp tests/fuzz/frame_stubs.cpp; do
  o="$out/obj/ub_$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" $(pkg-config --cflags freetype2) -fsanitize=fuzzer-no-link,address,undefined -c "$root/$u" -o "$o"
  frame_objs+=("$o")
done
for u in graphics/sprites/sprite_messages_cp932.cpp graphics/motion/motion_messages_cp932.cpp; do
  frame_objs+=("$(compile_cp932 "$u")")
done
for t in save_state settings; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined "$root/tests/fuzz/fuzz_$t.cpp" "${frame_objs[@]}" \
    "${libs[@]}" -o "$out/fuzz_$t"
done
# The plug-in's callback types are its own (a C interface): calls across it are not checked
# for matching C++ function types.
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize=function "$root/tests/fuzz/fuzz_theora.cpp" \
  "$root/plugins/theora/theora_lib.cpp" $(pkg-config --cflags --libs theoradec ogg) -o "$out/fuzz_theora"
"$cxx" "${flags[@]}" -fsanitize=address "$root/tests/fuzz/make_image_seeds.cpp" "${objs[@]}" "${libs[@]}" -o "$out/make_seeds"
mkdir -p "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp" \
  "$out/corpus_lua_filter" "$out/corpus_archive_index" "$out/corpus_data_file" "$out/corpus_save_state" \
  "$out/corpus_settings" "$out/corpus_already" "$out/corpus_sound" "$out/corpus_movie" "$out/corpus_theora"
# Seeds: saves, settings and movies as the tests write them, when the test data is at hand.
cp "$root"/tests/fuzz/seeds/save_state/* "$out/corpus_save_state/" 2>/dev/null || true
cp "$root"/tests/fuzz/seeds/settings/* "$out/corpus_settings/" 2>/dev/null || true
cp "$root"/tests/fuzz/seeds/already/* "$out/corpus_already/" 2>/dev/null || true
cp "$root"/tests/fuzz/seeds/sound/* "$out/corpus_sound/" 2>/dev/null || true
cp "$root"/tests/fuzz/seeds/movie/* "$out/corpus_movie/" 2>/dev/null || true
cp "$root"/tests/fuzz/seeds/theora/* "$out/corpus_theora/" 2>/dev/null || true
"$out/make_seeds" "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp" >/dev/null
# Movie seeds from the first JPEG seed: our container with three frames, and the same frames
# in a Motion-JPEG AVI.
python3 - "$out/corpus_jpeg" "$out/corpus_movie" <<'SEEDS'
import os, struct, sys
source, target = sys.argv[1], sys.argv[2]
frame = open(os.path.join(source, sorted(os.listdir(source))[0]), "rb").read()
chunks = b"".join(b"00dc" + struct.pack("<I", len(frame)) + frame + (b"\0" if len(frame) & 1 else b"")
                  for _ in range(3)) + b"EOF "
head = b"MJPG" + struct.pack("<IIIIIIIII", len(chunks), 0, 0, 0, 3000, 3, 16, 16, 0) + struct.pack("<I", 0)
open(os.path.join(target, "three.mjpg"), "wb").write(head + chunks)
avi = bytearray(2048)
avi[0:4] = b"RIFF"
avi[4:8] = struct.pack("<I", 2048 + len(chunks) - 8)
avi[48:52] = struct.pack("<I", 3)
avi[64:72] = struct.pack("<II", 16, 16)
avi[132:136] = struct.pack("<I", 10)
avi[196:200] = b"MJPG"
open(os.path.join(target, "three.avi"), "wb").write(bytes(avi) + chunks)
SEEDS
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
  # Undefined behaviour stops the run as a crash does, so that the input is kept.
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="artifacts/$target/" "${limits[@]}" "$@" "corpus_$target" 2>&1 | tee "fuzz-$target.log"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (not part of the normal build): the image readers
# (tlg, tga, png, jpeg, bmp), the Squirrel compiler and VM (squirrel) and its compiled-closure
# reader (squirrel_closure), the Lua source filter (lua_filter), script text (script), the
# archive index (archive_index) and data files as loadFile reads them (data_file). With a target
# name and a time, runs one:
#   tools/fuzz.sh                 build all targets into build/fuzz
#   tools/fuzz.sh tlg 300         build, then fuzz the TLG reader for 300 seconds
#   tools/fuzz.sh squirrel 600 -runs=1000000   further libFuzzer options follow the time
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root" -I"$out/generated")
# The image library and the runtime units it needs, the archive reader among them (message
# texts keep their UTF-8 bytes here, and reports are dropped: tests/fuzz/report_stubs.cpp).
mkdir -p "$out/generated"
"$cxx" -std=c++20 -O1 "$root/runtime/tablegen/gen_cp932.cpp" -o "$out/gen_cp932"
"$out/gen_cp932" "$out/generated/cp932_tables.cpp"
units=($(cd "$root" && ls images/*.cpp)
       runtime/convert.cpp runtime/cpu.cpp runtime/fastmath.cpp runtime/matrix.cpp runtime/files.cpp
       runtime/paths.cpp runtime/dbcs.cpp runtime/dbcs_convert.cpp runtime/dbcs_tables.cpp runtime/system_text.cpp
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
# Real compiled files for the closure reader: the conformance scripts compiled by the runner.
"$cxx" "${flags[@]}" -I"$root/squirrel/include" -fsanitize=address,undefined "$root/squirrel/sq/main.cpp" "${sqobjs[@]}" \
  -o "$out/sq"
mkdir -p "$out/corpus_squirrel_closure"
echo 'writeclosuretofile(vargv[1], loadfile(vargv[0]));' > "$out/write_closure.nut"
for f in "$root"/tests/squirrel/conformance/*.nut; do
  "$out/sq" "$out/write_closure.nut" "$f" "$out/corpus_squirrel_closure/$(basename "$f" .nut).cnut" >/dev/null 2>&1 || true
done
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_lua_filter.cpp" "$root/script/lua/lua_source_filter.cpp" \
  -o "$out/fuzz_lua_filter"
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
for u in script/core/script_cp932.cpp script/host/script_host_cp932.cpp; do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "${CXX_CP932:-g++}" -std=c++20 -O1 -finput-charset=UTF-8 -fexec-charset=CP932 -I"$root" -c "$root/$u" -o "$o"
  script_objs+=("$o")
done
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
"$cxx" "${flags[@]}" -fsanitize=address "$root/tests/fuzz/make_image_seeds.cpp" "${objs[@]}" "${libs[@]}" -o "$out/make_seeds"
mkdir -p "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp" \
  "$out/corpus_lua_filter" "$out/corpus_archive_index" "$out/corpus_data_file"
"$out/make_seeds" "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp" >/dev/null
if [ $# -ge 2 ]; then
  target=$1
  seconds=$2
  cd "$out"
  shift 2
  exec "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "$@" "corpus_$target"
fi

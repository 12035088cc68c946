#!/usr/bin/env bash
# Builds the libFuzzer targets of the image readers (TLG, TGA, PNG, JPEG, BMP) and of the
# Squirrel compiler and VM (squirrel) with clang
# (not part of the normal build)
# and, with a target name and a time, runs one:
#   tools/fuzz.sh                 build all targets into build/fuzz
#   tools/fuzz.sh tlg 300         build, then fuzz the TLG reader for 300 seconds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root" -I"$out/generated")
# The image library and the runtime units it needs (message texts keep their UTF-8 bytes here).
mkdir -p "$out/generated"
"$cxx" -std=c++20 -O1 "$root/runtime/tablegen/gen_cp932.cpp" -o "$out/gen_cp932"
"$out/gen_cp932" "$out/generated/cp932_tables.cpp"
units=($(cd "$root" && ls images/*.cpp)
       runtime/convert.cpp runtime/cpu.cpp runtime/fastmath.cpp runtime/matrix.cpp runtime/files.cpp
       runtime/paths.cpp runtime/dbcs.cpp runtime/dbcs_convert.cpp runtime/dbcs_tables.cpp platform/files.cpp)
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
# The Squirrel library stands alone: its own units, one target for scripts and compiled closures.
sqobjs=()
for u in $(cd "$root" && ls squirrel/src/*.cpp squirrel/stdlib/*.cpp); do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -I"$root/squirrel/include" -I"$root/squirrel/src" -fsanitize=fuzzer-no-link,address,undefined \
    -c "$root/$u" -o "$o"
  sqobjs+=("$o")
done
"$cxx" "${flags[@]}" -I"$root/squirrel/include" -fsanitize=fuzzer,address,undefined "$root/tests/fuzz/fuzz_squirrel.cpp" \
  "${sqobjs[@]}" -o "$out/fuzz_squirrel"
mkdir -p "$out/corpus_squirrel"
cp "$root"/tests/squirrel/conformance/*.nut "$out/corpus_squirrel/"
"$cxx" "${flags[@]}" -fsanitize=address "$root/tests/fuzz/make_image_seeds.cpp" "${objs[@]}" "${libs[@]}" -o "$out/make_seeds"
mkdir -p "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp"
"$out/make_seeds" "$out/corpus_tlg" "$out/corpus_tga" "$out/corpus_png" "$out/corpus_jpeg" "$out/corpus_bmp" >/dev/null
if [ $# -ge 2 ]; then
  target=$1
  seconds=$2
  cd "$out"
  exec "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "corpus_$target"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets of the image readers with clang (not part of the normal build)
# and, with a target name and a time, runs one:
#   tools/fuzz.sh                 build all targets into build/fuzz
#   tools/fuzz.sh tlg 300         build, then fuzz the TLG reader for 300 seconds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root" -DENGINE_OWN_CODECS_ONLY)
# The units the TLG and TGA readers need (the message texts keep their UTF-8 bytes here).
units=(images/image.cpp images/tlg.cpp images/tlg5.cpp images/tlg6_decode.cpp images/tlg6_encode.cpp
       images/tlg_stream.cpp images/tlg_kernels.cpp images/tlg_kernels_x86.cpp images/slide_compressor.cpp
       images/tga.cpp images/tga_library.cpp images/tlg_messages_cp932.cpp images/yuv.cpp
       runtime/cpu.cpp runtime/fastmath.cpp runtime/matrix.cpp)
objs=()
mkdir -p "$out/obj"
for u in "${units[@]}"; do
  o="$out/obj/$(echo "$u" | tr / _).o"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address -c "$root/$u" -o "$o"
  objs+=("$o")
done
for t in tlg tga; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$root/tests/fuzz/fuzz_$t.cpp" "${objs[@]}" -o "$out/fuzz_$t"
done
"$cxx" "${flags[@]}" -fsanitize=address "$root/tests/fuzz/make_tlg_tga_seeds.cpp" "${objs[@]}" -o "$out/make_seeds"
mkdir -p "$out/corpus_tlg" "$out/corpus_tga"
"$out/make_seeds" "$out/corpus_tlg" "$out/corpus_tga" >/dev/null
if [ $# -ge 2 ]; then
  target=$1
  seconds=$2
  cd "$out"
  exec "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "corpus_$target"
fi

#!/usr/bin/env bash
# Runs every Squirrel conformance script through our sq runner and through a reference interpreter
# and lists each script whose standard output or error output differs, or that crashes or times out
# in one of them, then the count.
#
#   tools/sq-diff.sh REFERENCE [options] [NAME_PATTERN...]
#     REFERENCE      path of the reference interpreter (run as REFERENCE file.nut)
#     --sq PATH      our runner (default: build/asan/squirrel/sq)
#     --dir DIR      the scripts (default: tests/squirrel/conformance)
#     -v             show the differences (diff -u of reference against ours)
#     NAME_PATTERN   shell patterns of script names without .nut (default: all), e.g. 'lang_*'
#     --not PATTERN  skip the scripts matching PATTERN (may repeat)
#
# Each script runs in the scripts' folder, as the conformance test runs it, with a time limit of
# 20 s. Exit status: 0 when nothing differs, 1 when something does, 2 on a usage error.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
ours="$root/build/asan/squirrel/sq"
dir="$root/tests/squirrel/conformance"
verbose=0
ref=""
patterns=()
skips=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sq) ours=$(realpath "$2"); shift 2 ;;
    --dir) dir=$(realpath "$2"); shift 2 ;;
    --not) skips+=("$2"); shift 2 ;;
    -v) verbose=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) if [ -z "$ref" ]; then ref=$(realpath "$1"); else patterns+=("$1"); fi; shift ;;
  esac
done
if [ -z "$ref" ] || [ ! -x "$ref" ] || [ ! -x "$ours" ]; then
  echo "usage: tools/sq-diff.sh REFERENCE [--sq OUR_SQ] [--dir DIR] [-v] [NAME_PATTERN...] [--not PATTERN]" >&2
  [ -n "$ref" ] && [ ! -x "$ref" ] && echo "sq-diff: cannot run '$ref'" >&2
  [ ! -x "$ours" ] && echo "sq-diff: cannot run '$ours' (build the sq target or give --sq)" >&2
  exit 2
fi
[ ${#patterns[@]} -eq 0 ] && patterns=('*')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run BINARY NAME PREFIX: stdout, stderr and "status N" (or the signal) into files
run() {
  (cd "$dir" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} timeout 20 "$1" "$2.nut" >"$3.out" 2>"$3.err" </dev/null) 2>/dev/null
  local rc=$?
  if [ $rc -eq 124 ]; then echo "timed out" >"$3.rc"
  elif [ $rc -gt 128 ] && [ $rc -le 192 ]; then echo "killed by signal $((rc - 128))" >"$3.rc"
  else echo "ran" >"$3.rc"  # the exit status itself is the runner's: ours fails after an error
  fi
}

scripts=0
differing=0
for path in "$dir"/*.nut; do
  name=$(basename "$path" .nut)
  take=0
  for p in "${patterns[@]}"; do [[ $name == $p ]] && take=1; done
  for p in "${skips[@]+"${skips[@]}"}"; do [[ $name == $p ]] && take=0; done
  [ $take -eq 1 ] || continue
  scripts=$((scripts + 1))
  run "$ref" "$name" "$work/ref"
  run "$ours" "$name" "$work/ours"
  what=()
  cmp -s "$work/ref.out" "$work/ours.out" || what+=("stdout")
  cmp -s "$work/ref.err" "$work/ours.err" || what+=("stderr")
  cmp -s "$work/ref.rc" "$work/ours.rc" || what+=("reference $(cat "$work/ref.rc"), ours $(cat "$work/ours.rc")")
  [ ${#what[@]} -eq 0 ] && continue
  differing=$((differing + 1))
  line="$name: ${what[0]}"
  for w in "${what[@]:1}"; do line+="; $w"; done
  echo "$line"
  if [ $verbose -eq 1 ]; then
    for s in out err; do
      cmp -s "$work/ref.$s" "$work/ours.$s" ||
        diff -u --label "reference std$s" --label "ours std$s" "$work/ref.$s" "$work/ours.$s" | sed 's/^/    /'
    done
  fi
done
echo "$differing of $scripts scripts differ"
[ $differing -eq 0 ]

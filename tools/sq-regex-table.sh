#!/usr/bin/env bash
# Compares regexp searches of our Squirrel with a reference interpreter over a table of ordinary
# patterns and text sizes (tools/sq-regex-table.nut holds the cases): each row gives the answer
# (null, the match and its captures, or the error) and the CPU seconds of each. A manual
# check, not a test: the large rows take seconds to minutes.
#
#   tools/sq-regex-table.sh REFERENCE [options] [NAME_PATTERN...]
#     REFERENCE       path of the reference interpreter (run as REFERENCE file.nut ...)
#     --sq PATH       our runner (default: build/release/squirrel/sq, else build/asan/squirrel/sq)
#     --sizes "N..."  text sizes in bytes (default: "1024 4096 16384 32768 65536")
#     --slow          the pathological cases instead of the ordinary ones
#     --timeout S     seconds each run may take (default: 120)
#     NAME_PATTERN    shell patterns of case names (default: all)
#
#   tools/sq-regex-table.sh /path/to/sq-3.0.4 --sizes 70000 'a*'   # runs longer than 65,536
#
# A row whose answers differ is marked DIFF. Not counted: "ref timed out", where the reference
# ran out of time, and "ref slow", where ours stopped as too complex and the reference took 10
# seconds or more (ours answers what 3.0.4 answers within about 10 seconds; docs/squirrel.md).
# Exit status: 0 when no answer differs, 1 when one does, 2 on a usage error.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
ours="$root/build/release/squirrel/sq"
[ -x "$ours" ] || ours="$root/build/asan/squirrel/sq"
sizes="1024 4096 16384 32768 65536"
which=list
limit=120
slow=10  # seconds
ref=""
patterns=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sq) ours=$(realpath "$2"); shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --slow) which=slow; shift ;;
    --timeout) limit="$2"; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) if [ -z "$ref" ]; then ref=$(realpath "$1"); else patterns+=("$1"); fi; shift ;;
  esac
done
if [ -z "$ref" ] || [ ! -x "$ref" ] || [ ! -x "$ours" ]; then
  echo "usage: tools/sq-regex-table.sh REFERENCE [--sq OUR_SQ] [--sizes \"N...\"] [--slow] [--timeout S] [NAME_PATTERN...]" >&2
  exit 2
fi
[ ${#patterns[@]} -eq 0 ] && patterns=('*')
cd "$root/tools" || exit 2

# run BINARY NAME SIZE: "result|seconds", or "timed out|-"
run() {
  local line
  line=$(ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} timeout "$limit" "$1" sq-regex-table.nut "$2" "$3" 2>&1 </dev/null)
  if [ $? -eq 124 ]; then echo "timed out|-"; else echo "${line#"$2|$3|"}"; fi
}

differing=0
rows=0
printf '%-28s %6s  %-14s %8s %8s  %s\n' "case" "size" "" "ref s" "ours s" "answer"
while IFS= read -r name; do
  take=0
  for p in "${patterns[@]}"; do [[ $name == $p ]] && take=1; done
  [ $take -eq 1 ] || continue
  for size in $sizes; do
    rows=$((rows + 1))
    theirs=$(run "$ref" "$name" "$size")
    mine=$(run "$ours" "$name" "$size")
    tr=${theirs%|*} ts=${theirs##*|} mr=${mine%|*} ms=${mine##*|}
    if [ "$tr" = "$mr" ]; then mark="same" answer="$tr"
    elif [ "$tr" = "timed out" ]; then mark="ref timed out" answer="ours: $mr"
    elif [[ $mr == *"too complex"* ]] && awk "BEGIN { exit !($ts >= $slow) }"; then
      mark="ref slow" answer="ref: $tr; ours: $mr"
    else mark="DIFF" answer="ref: $tr; ours: $mr"; differing=$((differing + 1))
    fi
    printf '%-28s %6s  %-14s %8s %8s  %.90s\n' "$name" "$size" "$mark" "$ts" "$ms" "$answer"
  done
done < <("$ours" sq-regex-table.nut "$which")
echo "$differing of $rows rows differ"
[ $differing -eq 0 ]

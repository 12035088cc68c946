#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or a header of
# another folder that the folder's public header (<folder>/<folder>.h) does not export
# (the layers are drawn in docs/architecture.md); and, inside a folder split in rooms, when a
# file includes a header of a room above its own (check_subfolder_order).
set -euo pipefail
cd "$(dirname "$0")/.."

folders='platform|runtime|settings|squirrel|script|images|graphics|text|sound|shell|persist|plugin_host|app'

# What each public header exports: the headers it includes, one "exports HEADER" per line.
exports() {
  for public in $(git ls-files --cached --others --exclude-standard -- '*.h' |
                  grep -E "^($folders)/[a-z_]+\.h$" | awk -F/ '$2 == $1 ".h"'); do
    sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/exports \1/p' "$public"
  done
}

# check_subfolder_order FOLDER LOWEST NEXT ... HIGHEST: inside FOLDER, each item (a
# subfolder name, or "." for the folder's own root files) may include headers of its own
# item and of the items before it only. The folder's public header (FOLDER/FOLDER.h) bundles
# every item for the layers above and is not checked. Fails, naming file and include, on an
# include that goes up, and on a file in a subfolder that is not in the list.
check_subfolder_order() {
  local folder=$1
  shift
  git ls-files --cached --others --exclude-standard -- "$folder/*.cpp" "$folder/*.h" "$folder/*.c" |
    grep -v "^$folder/$folder\.h\$" |
    xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' /dev/null |
    awk -v folder="$folder" -v order="$*" '
      BEGIN { n = split(order, item, " "); for (i = 1; i <= n; ++i) rank[item[i]] = i }
      # The item of a path under folder/: "." for its root files, else its first subfolder.
      function label(it) { return it == "." ? folder "/ (root files)" : folder "/" it }
      function itemOf(path) {
        sub("^" folder "/", "", path)
        if (path !~ /\//) return "."
        sub(/\/.*$/, "", path)
        return path
      }
      {
        split($0, part, ":")
        file = part[1]; line = part[2]
        include = $0; sub(/^[^"]*"/, "", include); sub(/".*$/, "", include)
        own = itemOf(file)
        if (!(own in rank)) {
          if (!(file in told)) { print file ": lies in " folder "/" own ", which the order of " folder "/ does not list"; failures++ }
          told[file] = 1
          next
        }
        if (index(include, folder "/") != 1) next
        target = itemOf(include)
        if (!(target in rank)) { print file ":" line ": includes " include ", outside the order of " folder "/"; failures++ }
        else if (rank[target] > rank[own])
          { print file ":" line ": includes " include " from " label(target) ", above " label(own); failures++ }
      }
      END {
        if (failures > 0) { print failures " include(s) against the order inside " folder "/ (docs/architecture.md)"; exit 1 }
        print folder "/: every include points to its own room or one below it"
      }'
}

includes() {
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' |
    grep -E "^($folders)/" |
    xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' /dev/null
}

status=0
{ exports; includes; } |
  awk '
    # Layer of a path (a source file or an include): its top folder. -1 for unlayered paths.
    function layer(path) {
      if (path ~ /^(platform|plugins)\//) return 0  # plugins/: the plug-ins interface headers
      if (path ~ /^runtime\//) return 1
      if (path ~ /^(squirrel|settings)\//) return 2
      if (path ~ /^script\//) return 3
      if (path ~ /^images\//) return 4
      if (path ~ /^graphics\//) return 5
      if (path ~ /^text\//) return 6
      if (path ~ /^sound\//) return 7
      if (path ~ /^shell\//) return 8
      if (path ~ /^persist\//) return 9
      if (path ~ /^plugin_host\//) return 10
      if (path ~ /^app\//) return 11
      return -1
    }
    function folder(path) { sub(/\/.*$/, "", path); return path }
    $1 == "exports" { exported[$2] = 1; next }
    {
      split($0, part, ":")
      file = part[1]; line = part[2]
      include = $0; sub(/^[^"]*"/, "", include); sub(/".*$/, "", include)
      own = layer(file); target = layer(include)
      if (own < 0 || target < 0) next
      to = folder(include)
      public = to "/" to ".h"
      if (target > own) {
        print file ":" line ": includes " include " from a higher layer"; failures++
      } else if (to == folder(file) || to == "plugins" || include == public) {
        next
      } else if (to == "script") {
        print file ":" line ": includes " include "; outside script/ only script/script.h is public"; failures++
      } else if (!(include in exported)) {
        print file ":" line ": includes " include ", which " public " does not export"; failures++
      }
    }
    END {
      if (failures > 0) { print failures " include(s) against the layers (docs/architecture.md)"; exit 1 }
      print "layers: every include points down, to a public header or one it exports"
    }' || status=1

# check_apart FOLDER A B: the sibling rooms A and B of FOLDER include nothing of each other.
check_apart() {
  local folder=$1 a=$2 b=$3 from to found=0
  for from in "$a" "$b"; do
    to=$([ "$from" = "$a" ] && echo "$b" || echo "$a")
    if git ls-files --cached --others --exclude-standard -- "$folder/$from/*" |
         xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$folder/$to/" /dev/null; then
      found=1
    fi
  done
  if [ "$found" = 1 ]; then
    echo "$folder/$a and $folder/$b are siblings: neither includes the other (docs/architecture.md)"
    return 1
  fi
  echo "$folder/: $a and $b stay apart"
}

# Inside graphics/: the device level (root files) lowest, the commands on top.
check_subfolder_order graphics . sprites motion transitions commands || status=1
# Inside script/: the archive lowest, the language hosts side by side above the commands.
check_subfolder_order script archive core host commands lua squirrel . || status=1
check_apart script lua squirrel || status=1
exit $status

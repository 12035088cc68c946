#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or a private header
# of the script subsystem from outside it (the layers are drawn in docs/architecture.md).
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' |
  grep -E '^(platform|runtime|squirrel|settings|script|images|graphics|text|sound|shell|persist|plugin_host|app)/' |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' /dev/null |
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
    {
      split($0, part, ":")
      file = part[1]; line = part[2]
      include = $0; sub(/^[^"]*"/, "", include); sub(/".*$/, "", include)
      own = layer(file); target = layer(include)
      if (own < 0 || target < 0) next
      if (target > own) {
        print file ":" line ": includes " include " from a higher layer"; failures++
      } else if (include ~ /^script\// && include != "script/script.h" && file !~ /^(script|app)\//) {
        print file ":" line ": includes " include "; outside script/ only script/script.h is public"; failures++
      }
    }
    END {
      if (failures > 0) { print failures " include(s) against the layers (docs/architecture.md)"; exit 1 }
      print "layers: every include points down"
    }'

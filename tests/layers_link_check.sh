#!/usr/bin/env bash
# The layers' libraries, checked on what they link (run by CTest as the test "layers_link"): no
# library of a folder leaves a symbol undefined that a library of a folder not below it defines,
# so no layer calls up or sideways even where the link line would let the call through (a
# static library's object resolves against whatever the link has already pulled in).
#
#   tests/layers_link_check.sh <folder with libondrisk_<folder>.a>
set -euo pipefail
dir=$1
# Each folder and the folders below it (platform < core < assets < music, render < geometry <
# demo < app; music and render side by side).
declare -A below=(
  [platform]=""
  [core]="platform"
  [assets]="platform core"
  [music]="platform core assets"
  [render]="platform core assets"
  [geometry]="platform core assets music render"
  [demo]="platform core assets music render geometry"
  [app]="platform core assets music render geometry demo"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in "${!below[@]}"; do
  lib=$dir/libondrisk_$folder.a
  [[ -f $lib ]] || { echo "layers_link: $lib is missing" >&2; exit 1; }
  nm -g --defined-only "$lib" 2>/dev/null | awk 'NF == 3 && $2 != "U" && $2 != "V" && $2 != "W" { print $3 }' | sort -u > "$work/$folder.defined"
  nm -u "$lib" 2>/dev/null | awk 'NF >= 2 && $1 == "U" { print $2 }' | sort -u > "$work/$folder.undefined"
done
faults=0
for folder in "${!below[@]}"; do
  for other in "${!below[@]}"; do
    [[ $other == "$folder" || " ${below[$folder]} " == *" $other "* ]] && continue
    # Symbols the folder takes from a layer it may not reach; what the folder defines itself
    # (an inline function, a template) does not count.
    comm -12 "$work/$folder.undefined" "$work/$other.defined" | comm -23 - "$work/$folder.defined" > "$work/hits"
    while read -r symbol; do
      echo "$folder/ calls $other/: $(echo "$symbol" | c++filt)" >&2
      faults=$((faults + 1))
    done < "$work/hits"
  done
done
if (( faults )); then
  echo "layers_link: $faults calls against the layers" >&2
  exit 1
fi
echo "layers_link: ${#below[@]} libraries call only the layers below them"

#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a space in its name) and checks the layout: every
# file in its folder and nothing else, the package the same bytes as the build's, the icons at
# their sizes, the launchers free of build paths, and the demo's launcher refusing clearly when
# the package's folder is missing.
#
# Usage: install_tree.sh <build dir> <prefix>
set -uo pipefail
build=$1
prefix=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$build/test-output/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$build/test-output/install.log")"

icons=(16 22 24 32 48 64 128 256)
expected=(
  bin/ondrisk
  bin/ondrisk-capture
  bin/ondrisk-studio
  libexec/ondrisk/ondrisk
  libexec/ondrisk/ondrisk-capture
  libexec/ondrisk/ondrisk-studio
  share/applications/ondrisk.desktop
  share/applications/ondrisk-studio.desktop
  share/doc/ondrisk/changelog.Debian.gz
  share/doc/ondrisk/copyright
  share/man/man1/ondrisk-capture.1.gz
  share/man/man1/ondrisk-studio.1.gz
  share/man/man6/ondrisk.6.gz
  share/ondrisk/datafile.dat
)
for size in "${icons[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/ondrisk.png"); done
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$actual" = "$wanted" ] || fail "the installed files differ from the layout:
$(diff <(echo "$wanted") <(echo "$actual"))"

for program in bin/ondrisk bin/ondrisk-capture bin/ondrisk-studio libexec/ondrisk/ondrisk \
    libexec/ondrisk/ondrisk-capture libexec/ondrisk/ondrisk-studio; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for program in libexec/ondrisk/ondrisk libexec/ondrisk/ondrisk-capture libexec/ondrisk/ondrisk-studio; do
  if readelf -d "$prefix/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$program still looks for libraries in the build folder"
  fi
done
for launcher in bin/ondrisk bin/ondrisk-capture bin/ondrisk-studio; do
  sh -n "$prefix/$launcher" || fail "$launcher is not a valid shell script"
  grep -qF "$build" "$prefix/$launcher" && fail "$launcher names the build folder"
done
cmp -s "$build/datafile.dat" "$prefix/share/ondrisk/datafile.dat" || fail "the installed package differs from the build's"
for size in "${icons[@]}"; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/ondrisk.png"
  got=$(identify -format '%wx%h %[channels]' "$icon") || fail "$icon is not a picture"
  [ "$got" = "${size}x${size} srgba" ] || fail "$icon is $got, not ${size}x${size} with alpha"
done
for page in man1/ondrisk-capture.1.gz man1/ondrisk-studio.1.gz man6/ondrisk.6.gz; do
  gzip -t "$prefix/share/man/$page" || fail "$page is not a whole gzip file"
done

# Without the package's folder beside it the demo's launcher says where it looked and fails,
# rather than leaving the demo to show an error box about datafile.dat.
lonely=$(mktemp -d)
trap 'rm -rf "$lonely"' EXIT
mkdir -p "$lonely/bin"
cp "$prefix/bin/ondrisk" "$lonely/bin/"
out=$("$lonely/bin/ondrisk" 2>&1)
code=$?
[ "$code" -eq 1 ] || fail "the launcher without its package's folder exited with $code"
case "$out" in
  "ondrisk: cannot enter $lonely/bin/../share/ondrisk, where the demo's package datafile.dat should lie") ;;
  *) fail "the launcher without its package's folder said \"$out\"" ;;
esac
echo "installed into $prefix: ${#expected[@]} files"

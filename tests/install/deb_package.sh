#!/usr/bin/env bash
# The Debian package, made by cpack -G DEB from the build into a folder of its own and looked at
# without installing it: its name and version, the dependencies dpkg-shlibdeps found, every file
# of the install in its place under /usr with the binaries stripped, and no error from lintian.
# lintian's full output is kept beside the package (lintian.txt).
#
# Usage: deb_package.sh <build dir> <output folder>
set -uo pipefail
build=$1
out=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/ondrisk_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single ondrisk_*.deb: $(ls "$out")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ondrisk ] || fail "the package is named $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "the architecture is $(field Architecture)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+-1$ ]] || fail "the version is $(field Version)"
[ "$(basename "$deb")" = "ondrisk_$(field Version)_$(field Architecture).deb" ] || fail "the file is named $(basename "$deb")"
depends=$(field Depends)
echo "Depends: $depends"
# What the programs link, as dpkg-shlibdeps names the libraries' packages, and the GL that SDL
# opens at run time.
for library in libc6 'libstdc\+\+6' 'libsdl2-2\.0-0' libgtk-3-0 libopengl0 libglu1-mesa libjpeg62-turbo \
               libvorbisfile3 'libavcodec[0-9]+' 'libavformat[0-9]+' 'libswscale[0-9]+' libpng16-16 libgl1 libegl1; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $6 }')
expected=(
  ./usr/bin/ondrisk ./usr/bin/ondrisk-capture ./usr/bin/ondrisk-studio
  ./usr/libexec/ondrisk/ondrisk ./usr/libexec/ondrisk/ondrisk-capture ./usr/libexec/ondrisk/ondrisk-studio
  ./usr/share/ondrisk/datafile.dat
  ./usr/share/applications/ondrisk.desktop ./usr/share/applications/ondrisk-studio.desktop
  ./usr/share/icons/hicolor/16x16/apps/ondrisk.png ./usr/share/icons/hicolor/256x256/apps/ondrisk.png
  ./usr/share/man/man6/ondrisk.6.gz ./usr/share/man/man1/ondrisk-capture.1.gz
  ./usr/share/man/man1/ondrisk-studio.1.gz
  ./usr/share/doc/ondrisk/copyright ./usr/share/doc/ondrisk/changelog.Debian.gz
)
for path in "${expected[@]}"; do
  grep -qE " $path\$" <<<"$contents" || fail "$path is not in the package"
done
for program in ./usr/bin/ondrisk ./usr/bin/ondrisk-capture ./usr/bin/ondrisk-studio ./usr/libexec/ondrisk/ondrisk \
               ./usr/libexec/ondrisk/ondrisk-capture ./usr/libexec/ondrisk/ondrisk-studio; do
  grep -qE "^-rwxr-xr-x $program\$" <<<"$contents" || fail "$program is not rwxr-xr-x"
done

unpacked="$out/unpacked"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb could not unpack the package"
for program in ondrisk ondrisk-capture ondrisk-studio; do
  file -b "$unpacked/usr/libexec/ondrisk/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
zcat "$unpacked/usr/share/doc/ondrisk/changelog.Debian.gz" | head -n1 | grep -qF "ondrisk ($(field Version))" ||
  fail "the changelog's first entry is not version $(field Version)"

lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1
cat "$out/lintian.txt"
errors=$(grep -c '^E: ' "$out/lintian.txt")
[ "$errors" -eq 0 ] || fail "lintian found $errors errors"
echo "lintian: no errors, $(grep -c '^W: ' "$out/lintian.txt") warnings"

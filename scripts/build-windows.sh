#!/usr/bin/env bash
# Cross-builds Ondrisk for 64-bit Windows into build-windows/, on Debian:
#   - installs the cross compiler, NASM, NSIS, Wine, Xvfb and xdotool when any is missing;
#   - builds zlib, libogg, libvorbis and libjpeg-turbo static for Windows from Debian's own source
#     packages, once, into build-windows/deps/ (kept and reused on later runs);
#   - takes the content (datafile.dat, the generated sources, the logo) from the native build in
#     build/, building the generators there when needed: they run on this machine, not under Wine;
#   - builds build-windows/ondrisk.exe (static, stripped), the test program, the zip and the
#     NSIS installer.
# Extra arguments go to the Windows build (for example a target name).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-windows
deps=$out/deps
prefix=$deps/install
start=$(date +%s)
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
command -v ccache >/dev/null || unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

# ---- Debian packages -------------------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix nasm nsis wine wine64 xvfb xauth xdotool x11-utils
          imagemagick dpkg-dev cmake ninja-build ccache)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- the content, from the native build ------------------------------------------------------
bash scripts/deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "build-windows: the content, from the native build in build/"
cmake --build build --target content

# ---- zlib, libogg, libvorbis, libjpeg-turbo from Debian's source packages ----------------------------
# The deb-src entries live in a private apt folder of their own, made from the system's deb
# entries, so that the system's apt configuration is left as it is.
mkdir -p "$deps"
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$deps/src"
  : >"$apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1
              -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  # The newest version first; where a mirror lacks its files (a security update's sources can be
  # missing), the release's own.
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  for name in "$@"; do
    (cd "$deps/src" && { apt-get "${opts[@]}" source -qq --download-only "$name" ||
                         apt-get "${opts[@]}" source -qq --download-only "$name/$codename"; })
  done
}

# The unpacked source folder of a source package (its name-version folder), unpacked once.
unpacked() {
  local dsc
  dsc=$(ls "$deps/src/$1"_*.dsc 2>/dev/null | head -n 1)
  local dir="$deps/src/$1"
  if [ ! -d "$dir" ]; then
    (cd "$deps/src" && dpkg-source --no-check -x "$(basename "$dsc")" "$1" >/dev/null)
  fi
  echo "$dir"
}

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX="$prefix" -DONDRISK_WINDOWS_DEPS="$prefix" -DBUILD_SHARED_LIBS=OFF
       -DCMAKE_POLICY_DEFAULT_CMP0091=NEW)

build_library() {  # name, CMake options...
  local name=$1
  shift
  [ -f "$deps/built-$name" ] && return 0
  local src
  src=$(unpacked "$name")
  echo "build-windows: building $name for Windows"
  rm -rf "$deps/build/$name"
  cmake -S "$src" -B "$deps/build/$name" "${cross[@]}" "$@" >"$deps/build-$name.log" 2>&1 ||
    { cat "$deps/build-$name.log"; exit 1; }
  if [ "$name" = zlib ]; then
    # Debian's zlib source leaves out the Windows DLL's resource script: the static library
    # alone is built, and installed by hand.
    cmake --build "$deps/build/$name" --target zlibstatic >>"$deps/build-$name.log" 2>&1 ||
      { tail -n 60 "$deps/build-$name.log"; exit 1; }
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$deps/build/$name/libzlibstatic.a" "$prefix/lib/libz.a"
    cp "$src/zlib.h" "$deps/build/$name/zconf.h" "$prefix/include/"
  else
    cmake --build "$deps/build/$name" --target install >>"$deps/build-$name.log" 2>&1 ||
      { tail -n 60 "$deps/build-$name.log"; exit 1; }
  fi
  touch "$deps/built-$name"
}

need=()
for name in zlib libogg libvorbis libjpeg-turbo; do
  [ -f "$deps/built-$name" ] || need+=("$name")
done
if [ ${#need[@]} -gt 0 ]; then
  libstart=$(date +%s)
  have=()
  for name in "${need[@]}"; do
    ls "$deps/src/$name"_*.dsc >/dev/null 2>&1 || have+=("$name")
  done
  [ ${#have[@]} -gt 0 ] && fetch_sources "${have[@]}"
  build_library zlib
  build_library libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  build_library libvorbis -DOgg_DIR="$prefix/lib/cmake/Ogg" -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a" -DBUILD_TESTING=OFF
  build_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_INSTALL_DEFAULT_LIBDIR=lib
  echo "build-windows: libraries built in $(( $(date +%s) - libstart )) s"
fi

# ---- the program, its test program and its packages ------------------------------------------
if [ ! -f "$out/build.ninja" ]; then
  cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DONDRISK_WINDOWS_DEPS="$prefix" -DONDRISK_NATIVE_BUILD="$root/build" \
    >/dev/null
fi
cmake --build "$out" "$@"
echo "build-windows: finished in $(( $(date +%s) - start )) s"

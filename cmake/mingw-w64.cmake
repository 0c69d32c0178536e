# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (GCC, posix threads).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The libraries built for Windows (libogg, libvorbis, libjpeg-turbo) are looked for under
# ONDRISK_WINDOWS_DEPS (scripts/build-windows.sh builds them into build-windows/deps/), never among
# the build machine's own. Wine runs the .exe files that CTest starts.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDRISK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDRISK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDRISK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDRISK_MINGW}-windres)
set(CMAKE_AR ${ONDRISK_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ONDRISK_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ONDRISK_MINGW})
if(ONDRISK_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ONDRISK_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The variables above reach try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDRISK_WINDOWS_DEPS)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

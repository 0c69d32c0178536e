# The components the Windows program is built on: Windows' own libraries (user32, gdi32,
# opengl32, glu32, winmm) from mingw-w64, and libogg, libvorbis, libjpeg-turbo and zlib built
# static from Debian's source packages into ONDRISK_WINDOWS_DEPS (scripts/build-windows.sh).
# ondrisk_deps carries what the program links, as on Linux.
set(ONDRISK_WINDOWS_DEPS "" CACHE PATH "where the Windows builds of libogg, libvorbis, libjpeg-turbo and zlib are installed")
set(ONDRISK_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build whose generated content the Windows build takes")
if(NOT EXISTS ${ONDRISK_WINDOWS_DEPS}/include/vorbis/vorbisfile.h)
  message(FATAL_ERROR "no Windows libraries under ONDRISK_WINDOWS_DEPS='${ONDRISK_WINDOWS_DEPS}': scripts/build-windows.sh builds them")
endif()

# One imported static library of the deps folder, by its file name(s); the first that exists.
function(ondrisk_windows_library target)
  foreach(name ${ARGN})
    set(path ${ONDRISK_WINDOWS_DEPS}/lib/${name})
    if(EXISTS ${path})
      add_library(${target} STATIC IMPORTED)
      set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${path}
        INTERFACE_INCLUDE_DIRECTORIES ${ONDRISK_WINDOWS_DEPS}/include)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "none of ${ARGN} in ${ONDRISK_WINDOWS_DEPS}/lib")
endfunction()
ondrisk_windows_library(ondrisk_win_vorbisfile libvorbisfile.a)
ondrisk_windows_library(ondrisk_win_vorbis libvorbis.a)
ondrisk_windows_library(ondrisk_win_ogg libogg.a)
ondrisk_windows_library(ondrisk_win_jpeg libjpeg.a)
ondrisk_windows_library(ondrisk_win_zlib libzlibstatic.a libz.a)

add_library(ondrisk_deps INTERFACE)
target_link_libraries(ondrisk_deps INTERFACE
  ondrisk_win_vorbisfile ondrisk_win_vorbis ondrisk_win_ogg ondrisk_win_jpeg ondrisk_win_zlib
  glu32 opengl32 winmm gdi32 user32)
# One file to ship: the C and C++ runtimes and winpthreads linked in, nothing stripped later.
add_link_options(-static -static-libgcc -static-libstdc++)

# GL's headers need these three names; given here, they do not pull in windows.h, whose message
# and key macros would rename the platform layer's own names of them (platform/win32_internal.h).
add_compile_definitions("$<$<COMPILE_LANGUAGE:C,CXX>:WINGDIAPI=__declspec(dllimport);APIENTRY=__stdcall;CALLBACK=__stdcall>")
# mingw-w64's math.h names M_PI and its kin under strict standard C++ only when asked, as
# glibc's names them by default.
add_compile_definitions("$<$<COMPILE_LANGUAGE:C,CXX>:_USE_MATH_DEFINES>")

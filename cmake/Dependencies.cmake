# The real components the demo is built on, all from Debian packages (scripts/deps.sh installs
# them). ondrisk_deps carries what the program links; the content generators link what they need.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# Xlib and RandR: a crash puts the desktop's display mode back over a connection of its own.
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_library(GLU_LIBRARY GLU REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
find_package(Threads REQUIRED)
# The capture tool alone links the ffmpeg libraries (H.264 and AAC encoding, Matroska and MP4);
# ondrisk_deps does not carry them, so the demo never does.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libswscale libswresample libavutil)

add_library(ondrisk_deps INTERFACE)
target_link_libraries(ondrisk_deps INTERFACE
  OpenGL::GL ${GLU_LIBRARY} JPEG::JPEG ZLIB::ZLIB PkgConfig::SDL2 PkgConfig::GTK3 PkgConfig::XRANDR PkgConfig::VORBIS
  Threads::Threads m)

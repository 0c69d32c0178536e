# The sources of the fuzz targets that compile what they fuzz on their own, with their own
# stand-ins for the rest (fuzz_support.h): one list for the fuzzing build (tests/fuzz/
# CMakeLists.txt, clang with libFuzzer) and the replay of their corpora in the test suite
# (tests/fuzz/replay.cmake). FUZZ_ROOT is the source tree. The capture and join targets run the
# whole tool: the fuzzing build compiles every layer instrumented, the replay links its libraries.
set(FUZZ_package_SOURCES ${FUZZ_ROOT}/tests/fuzz/package_fuzz.cpp ${FUZZ_ROOT}/assets/package.cpp)
set(FUZZ_jpeg_SOURCES ${FUZZ_ROOT}/tests/fuzz/jpeg_fuzz.cpp ${FUZZ_ROOT}/assets/picture.cpp
  ${FUZZ_ROOT}/render/texture.cpp ${FUZZ_ROOT}/platform/sdl_headless.cpp ${FUZZ_ROOT}/platform/sdl_video.cpp)
set(FUZZ_ogg_SOURCES ${FUZZ_ROOT}/tests/fuzz/ogg_fuzz.cpp ${FUZZ_ROOT}/platform/sdl_sound.cpp)
set(FUZZ_options_SOURCES ${FUZZ_ROOT}/tests/fuzz/options_fuzz.cpp ${FUZZ_ROOT}/tools/capture/options.cpp
  ${FUZZ_ROOT}/tools/capture/formats.cpp)

# The fuzz targets' corpora, kept in tests/fuzz/corpus/<target>/ (scripts/fuzz.sh adds what each
# run finds), replayed as a regression test: every input runs once through its target's entry,
# built with the program's compiler (and the sanitizers in the sanitized build), no fuzzing.
# A target with a corpus folder has a test, fuzz_replay_<target>.
set(FUZZ_ROOT ${CMAKE_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
set(fuzzcorpus ${CMAKE_CURRENT_LIST_DIR}/corpus)

function(ondrisk_fuzz_replay name)
  add_executable(fuzzreplay_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/replay_main.cpp ${ARGN})
  target_include_directories(fuzzreplay_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(fuzzreplay_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(IS_DIRECTORY ${fuzzcorpus}/${name})
    add_test(NAME fuzz_replay_${name} COMMAND fuzzreplay_${name} ${fuzzcorpus}/${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT_MODIFICATION "${ONDRISK_TEST_ENV}"
      TIMEOUT 600)
  endif()
endfunction()

# The targets with stand-ins of their own compile what they fuzz.
find_package(ZLIB REQUIRED)
ondrisk_fuzz_replay(package ${FUZZ_package_SOURCES})
target_link_libraries(fuzzreplay_package PRIVATE ZLIB::ZLIB)
ondrisk_fuzz_replay(jpeg ${FUZZ_jpeg_SOURCES})
target_link_libraries(fuzzreplay_jpeg PRIVATE ondrisk_deps)
ondrisk_fuzz_replay(ogg ${FUZZ_ogg_SOURCES})
target_link_libraries(fuzzreplay_ogg PRIVATE ondrisk_deps)
ondrisk_fuzz_replay(options ${FUZZ_options_SOURCES})
target_link_libraries(fuzzreplay_options PRIVATE ondrisk_deps)

# The targets that run the whole tool link it, with its main under another name.
add_library(fuzzreplay_tool OBJECT ${CMAKE_CURRENT_LIST_DIR}/capture_main.cpp)
target_link_libraries(fuzzreplay_tool PRIVATE ondrisk_capture)
ondrisk_fuzz_replay(capture ${CMAKE_CURRENT_LIST_DIR}/capture_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/real_directory.cpp
  $<TARGET_OBJECTS:fuzzreplay_tool>)
target_include_directories(fuzzreplay_capture PRIVATE ${ONDRISK_GENERATED_DIR})
target_link_libraries(fuzzreplay_capture PRIVATE ondrisk_capture)
add_dependencies(fuzzreplay_capture datafile)
ondrisk_fuzz_replay(join ${CMAKE_CURRENT_LIST_DIR}/join_fuzz.cpp $<TARGET_OBJECTS:fuzzreplay_tool>)
target_compile_definitions(fuzzreplay_join PRIVATE ONDRISK_FUZZ_PACKAGE_DEFAULT="${CMAKE_BINARY_DIR}/datafile.dat")
target_link_libraries(fuzzreplay_join PRIVATE ondrisk_capture)
add_dependencies(fuzzreplay_join datafile)

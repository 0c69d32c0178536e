# The sanitized build (scripts/sanitize.sh configures it with ONDRISK_SANITIZE=ON): the dlclose
# stand-in that the test run preloads, beside the tests.
add_library(nodlclose SHARED ${CMAKE_CURRENT_LIST_DIR}/nodlclose.c)
# The stand-in itself is not instrumented: it is preloaded before the sanitizer's runtime.
target_compile_options(nodlclose PRIVATE -fno-sanitize=all)
target_link_options(nodlclose PRIVATE -fno-sanitize=all)
set_target_properties(nodlclose PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The sanitized build (scripts/sanitize.sh configures it with ONDRISK_SANITIZE=ON): the dlclose
# stand-in that the test run preloads, beside the tests.
add_library(nodlclose SHARED ${CMAKE_CURRENT_LIST_DIR}/nodlclose.c)
# The stand-in itself is not instrumented: it is preloaded before the sanitizer's runtime.
target_compile_options(nodlclose PRIVATE -fno-sanitize=all)
target_link_options(nodlclose PRIVATE -fno-sanitize=all)
set_target_properties(nodlclose PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The sanitized run's own checks, run with its options (scripts/sanitize.sh sets them for ctest):
# - a library's dynamic thread-local block 16 bytes into a page does not crash the leak check's
#   tracer at exit (tls_page_offset.c says why it would);
# - the leak check is on: a block lost on purpose is reported.
add_library(tls_module MODULE ${CMAKE_CURRENT_LIST_DIR}/tls_module.c)
target_compile_options(tls_module PRIVATE -fno-sanitize=all)
target_link_options(tls_module PRIVATE -fno-sanitize=all)
add_executable(tls_page_offset ${CMAKE_CURRENT_LIST_DIR}/tls_page_offset.c)
target_link_libraries(tls_page_offset PRIVATE ${CMAKE_DL_LIBS})
add_test(NAME sanitize_tls_page_offset COMMAND tls_page_offset $<TARGET_FILE:tls_module>)
set_tests_properties(sanitize_tls_page_offset PROPERTIES SKIP_RETURN_CODE 77 LABELS sanitize)
add_executable(leak_probe ${CMAKE_CURRENT_LIST_DIR}/leak_probe.c)
add_test(NAME sanitize_leak_check COMMAND leak_probe)
set_tests_properties(sanitize_leak_check PROPERTIES LABELS sanitize
  PASS_REGULAR_EXPRESSION "LeakSanitizer: detected memory leaks")

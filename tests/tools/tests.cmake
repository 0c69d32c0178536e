# tests/tools: the capture tool. Its library is linked into the unit tests; the end-to-end cases
# run the built program from the build folder, where the package lies.
foreach(t test_tools_capture_options test_tools_capture_clock test_tools_capture_run)
  target_link_libraries(${t} PRIVATE ondrisk_capture)
endforeach()
add_dependencies(test_tools_capture_run ondrisk-capture)
target_compile_definitions(test_tools_capture_run PRIVATE
  ONDRISK_CAPTURE="$<TARGET_FILE:ondrisk-capture>")

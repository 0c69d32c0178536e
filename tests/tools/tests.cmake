# tests/tools: the capture tool. Its library is linked into the unit tests; the end-to-end cases
# run the built program from the build folder, where the package lies.
foreach(t test_tools_capture_options test_tools_capture_clock test_tools_capture_run)
  target_link_libraries(${t} PRIVATE ondrisk_capture)
endforeach()
add_dependencies(test_tools_capture_run ondrisk-capture ondrisk-capture_empty ondrisk-capture_half
  ondrisk-capture_damaged)
target_compile_definitions(test_tools_capture_run PRIVATE
  ONDRISK_CAPTURE="$<TARGET_FILE:ondrisk-capture>")

# The whole demo at 30 fps through the capture tool: many minutes on 2 cores, so it has a label
# of its own that the default run (scripts/test.sh) leaves out; `scripts/test.sh -L full` runs it.
add_test(NAME capture_full_run
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/full_run.sh $<TARGET_FILE:ondrisk-capture>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(capture_full_run PROPERTIES LABELS full TIMEOUT 5400)

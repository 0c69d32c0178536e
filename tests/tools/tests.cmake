# tests/tools: the capture tool. Its library is linked into the unit tests; the end-to-end cases
# run the built program from the build folder, where the package lies.
foreach(t test_tools_capture_options test_tools_capture_clock test_tools_capture_run)
  target_link_libraries(${t} PRIVATE ondrisk_capture)
endforeach()
add_dependencies(test_tools_capture_run ondrisk-capture)
target_compile_definitions(test_tools_capture_run PRIVATE
  ONDRISK_CAPTURE="$<TARGET_FILE:ondrisk-capture>")

# The whole demo at 30 fps through the capture tool: many minutes on 2 cores, so it has a label
# of its own that the default run (scripts/test.sh) leaves out; `scripts/test.sh -L full` runs it.
add_test(NAME capture_full_run
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/full_run.sh $<TARGET_FILE:ondrisk-capture>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(capture_full_run PROPERTIES LABELS full TIMEOUT 5400)

# The studio: its call list against the timeline's calls (a unit test on its library), and the
# program itself under Xvfb, driven with xdotool (studio_e2e.sh).
foreach(t test_tools_studio_calls test_tools_studio_clock)
  target_link_libraries(${t} PRIVATE ondrisk_studio)
endforeach()
foreach(scenario play silent no_display)
  add_test(NAME studio_${scenario}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/studio_e2e.sh ${scenario} $<TARGET_FILE:ondrisk-studio>
            $<TARGET_FILE:ondrisk-capture> ${CMAKE_BINARY_DIR}/datafile.dat
            ${CMAKE_BINARY_DIR}/test-output/studio)
  set_tests_properties(studio_${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
endforeach()

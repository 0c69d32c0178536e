# The Windows program under Wine (label windows): the Windows build in build-windows/ beside this
# folder, made by scripts/build-windows.sh (scripts/test.sh runs it before the tests), run on Xvfb
# by tests/windows/run_wine.sh. The first test makes the Wine prefix that the others share; they
# take one Wine at a time (RESOURCE_LOCK), beside the other tests. Not in the sanitized run:
# nothing of the Windows program is built with the sanitizers.
set(ONDRISK_WINE_TESTS dialog windowed pictures missing_package damaged_entry fullscreen crash clock
  installer)
set(run_wine ${CMAKE_CURRENT_LIST_DIR}/run_wine.sh)
add_test(NAME windows_prefix COMMAND bash ${run_wine} prefix WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(windows_prefix PROPERTIES LABELS windows TIMEOUT 400 RESOURCE_LOCK wine
  FIXTURES_SETUP wineprefix PASS_REGULAR_EXPRESSION "PASS \\(prefix\\)")
foreach(scenario ${ONDRISK_WINE_TESTS})
  add_test(NAME windows_${scenario} COMMAND bash ${run_wine} ${scenario}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(windows_${scenario} PROPERTIES LABELS windows TIMEOUT 300
    RESOURCE_LOCK wine FIXTURES_REQUIRED wineprefix
    PASS_REGULAR_EXPRESSION "PASS \\(${scenario}\\)" FAIL_REGULAR_EXPRESSION "FAIL \\(")
endforeach()
# The pictures test runs the capture tool of this build for its references.
set_tests_properties(windows_pictures PROPERTIES TIMEOUT 600)

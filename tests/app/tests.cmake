# tests/app: the shell's helper program. displayprobe opens the display as start-up does, so that
# the GL checks can run in processes of their own under Mesa's environment overrides.
add_executable(displayprobe ${CMAKE_CURRENT_LIST_DIR}/displayprobe.cpp)
target_link_libraries(displayprobe PRIVATE ondrisk_layers)
set_target_properties(displayprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(test_app_glchecks displayprobe)
target_compile_definitions(test_app_glchecks PRIVATE
  ONDRISK_DISPLAYPROBE="$<TARGET_FILE:displayprobe>")

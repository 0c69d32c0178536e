# tests/tools: the capture tool. Its library is linked into the unit tests; the end-to-end cases
# run the built program from the build folder, where the package lies.
foreach(t test_tools_capture_options test_tools_capture_clock test_tools_capture_run test_tools_capture_video
    test_tools_capture_blend)
  target_link_libraries(${t} PRIVATE ondrisk_capture)
endforeach()
foreach(t test_tools_capture_run test_tools_capture_video test_tools_capture_blend)
  add_dependencies(${t} ondrisk-capture)
  target_compile_definitions(${t} PRIVATE ONDRISK_CAPTURE="$<TARGET_FILE:ondrisk-capture>")
endforeach()
# The run's cases also run the tool on the damaged packages of tests/e2e (an empty picture, a
# track cut to half, a damaged track).
add_dependencies(test_tools_capture_run ondrisk-capture_empty ondrisk-capture_half
  ondrisk-capture_damaged)

# The whole demo at 30 fps through the capture tool: many minutes on 2 cores, so it has a label
# of its own that the default run (scripts/test.sh) leaves out; `scripts/test.sh -L full` runs it.
add_test(NAME capture_full_run
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/full_run.sh $<TARGET_FILE:ondrisk-capture>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(capture_full_run PROPERTIES LABELS full TIMEOUT 5400)

# scripts/farm.sh: the parts of a short range through GNU parallel and joined, with two local
# workers and over ssh to the loopback (an sshd of the test's own); 77 is a skip. The sanitized
# build runs the local case alone: a login over ssh starts the tool without the sanitizers'
# settings (suppressions, the GL driver kept loaded), and the tool itself is the same.
set(farmmodes local ssh)
if(ONDRISK_SANITIZE)
  set(farmmodes local)
endif()
foreach(mode ${farmmodes})
  add_test(NAME capture_farm_${mode}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/farm_test.sh ${mode} $<TARGET_FILE:ondrisk-capture>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(capture_farm_${mode} PROPERTIES LABELS farm SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# scripts/farm-slurm.sh on a one-node Slurm that the test starts as root (munged, slurmctld and
# slurmd of its own): under a label of its own that the default run leaves out (-L slurm).
add_test(NAME capture_farm_slurm
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/farm_slurm_test.sh $<TARGET_FILE:ondrisk-capture>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(capture_farm_slurm PROPERTIES LABELS slurm SKIP_RETURN_CODE 77 TIMEOUT 600)

# The demo's pictures at 90 instants over every band, at 640 x 360 and 1280 x 720, against the
# digests main drew before the fill cuts (tests/data/frame_digests/, where their source is noted).
# The small size takes under a minute on two cores and runs by default; the large one takes about
# two on a busy machine, so it also carries the label `full` that the default run leaves out
# (`scripts/test.sh -L digests` runs both).
# frame_digests is built with the benchmarks (the sanitized build leaves them out).
if(ONDRISK_BENCH)
  foreach(size 640x360 1280x720)
    add_test(NAME frame_digests_${size}
      COMMAND $<TARGET_FILE:frame_digests> --size ${size}
              --check ${CMAKE_SOURCE_DIR}/tests/data/frame_digests/${size}.txt)
    set(labels digests)
    if(size STREQUAL "1280x720")
      set(labels "digests;full")
    endif()
    set_tests_properties(frame_digests_${size} PROPERTIES LABELS "${labels}" TIMEOUT 900
      ENVIRONMENT_MODIFICATION "${ONDRISK_TEST_ENV}")
  endforeach()
endif()

# The studio: its call list against the timeline's calls (a unit test on its library), and the
# program itself under Xvfb, driven with xdotool (studio_e2e.sh).
foreach(t test_tools_studio_calls test_tools_studio_clock)
  target_link_libraries(${t} PRIVATE ondrisk_studio)
endforeach()
foreach(scenario play silent no_display tab)
  add_test(NAME studio_${scenario}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/studio_e2e.sh ${scenario} $<TARGET_FILE:ondrisk-studio>
            $<TARGET_FILE:ondrisk-capture> ${CMAKE_BINARY_DIR}/datafile.dat
            ${CMAKE_BINARY_DIR}/test-output/studio)
  set_tests_properties(studio_${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
endforeach()

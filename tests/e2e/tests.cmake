# End-to-end tests of the real program under Xvfb: the setup dialog answered with xdotool, keys
# sent, the screen captured, the exit code and standard error checked. Each test starts its own
# X server on a display number the server picks itself (-displayfd), so tests never share one.
find_package(X11 REQUIRED)
add_executable(wmclose ${CMAKE_CURRENT_LIST_DIR}/wmclose.c)
target_link_libraries(wmclose PRIVATE X11::X11)
set_target_properties(wmclose PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The precalc's bar watched every few milliseconds (the precalc is over in well under a second);
# run_e2e.sh finds it beside wmclose.
add_executable(barwatch ${CMAKE_CURRENT_LIST_DIR}/barwatch.c)
target_link_libraries(barwatch PRIVATE X11::X11)
set_target_properties(barwatch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# Packages with one file spoiled before packing (tamper.cpp), each with a copy of the program and
# of the capture tool built on its own directory table: the package's checksums hold, and the
# decoder has to find the fault. tests/tampered/<kind>/ holds the package; ondrisk_<kind> and
# ondrisk-capture_<kind> the programs, the same as the build's but for the table. The kinds:
# a huge, a corrupt and an empty data/noise.jpg, and data/tune.ogg cut to half its length or with
# damaged pages.
add_executable(e2e_tamper ${CMAKE_CURRENT_LIST_DIR}/tamper.cpp)
target_link_libraries(e2e_tamper PRIVATE JPEG::JPEG)
target_include_directories(e2e_tamper PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(e2e_tamper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set(ONDRISK_TAMPERED_KINDS huge:noise.jpg corrupt:noise.jpg empty:noise.jpg half:tune.ogg
  damaged:tune.ogg)
foreach(pair ${ONDRISK_TAMPERED_KINDS})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 kind)
  list(GET pair 1 file)
  set(dir ${CMAKE_BINARY_DIR}/tests/tampered/${kind})
  add_custom_command(
    OUTPUT ${dir}/datafile.dat ${dir}/datafile.txt ${dir}/package_directory.cpp
    COMMAND e2e_tamper ${ONDRISK_DATA_DIR} ${dir}/data ${file} ${kind}
    COMMAND ondrisk_pack ${dir}/data data/ ${CMAKE_SOURCE_DIR}/content/pack/names.txt
            ${dir}/datafile.dat ${dir}/datafile.txt ${dir}/package_directory.cpp
    DEPENDS e2e_tamper ondrisk_pack ${CMAKE_BINARY_DIR}/datafile.dat
    COMMENT "Packing a package with a ${kind} data/${file}"
    VERBATIM)
  add_executable(ondrisk_${kind} ${CMAKE_SOURCE_DIR}/app/main.cpp ${dir}/package_directory.cpp)
  target_link_libraries(ondrisk_${kind} PRIVATE ondrisk_layers)
  set_target_properties(ondrisk_${kind} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  add_executable(ondrisk-capture_${kind} ${CMAKE_SOURCE_DIR}/tools/capture/main.cpp
    ${dir}/package_directory.cpp)
  target_link_libraries(ondrisk-capture_${kind} PRIVATE ondrisk_capture)
  set_target_properties(ondrisk-capture_${kind} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
endforeach()

set(ONDRISK_E2E_SCENARIOS
  no_display      # no X server: the program leaves at once with exit code 0
  exit            # Exit in the dialog: no demo window, exit code 0
  close_dialog    # Esc in the dialog (closing it): the same
  run             # the defaults: fullscreen, 4 samples, black after the precalc, Esc ends
  escape_twice    # Anti-alias off: the first window; Esc twice still shuts down once
  windowed_close  # windowed: closing the window ends the program
  fatal_box       # a missing extension: the error box above the fullscreen window, exit code 0
  precalc         # the progress bar grows in the letterbox, black, then the music; Esc ends
  timeline        # the title within the first pattern, Page Down through every pattern to the
                  # end, each in its letterbox and none black but where the timeline fades; the
                  # track's end ends the program
  damaged_picture # a picture's entry damaged: the box names package and entry, exit code 0
  damaged_music   # the music's entry damaged: the same when the music is loaded
  package_folder  # datafile.dat is a folder: "error opening datafile.dat" and the reason
  no_glx          # an X server without GLX: the window fails, SDL's reason on standard error
  no_audio        # no such audio driver: the output fails, SDL's reason on standard error
  crash           # SIGSEGV while fullscreen: the desktop mode put back, the signal ends it
  huge_picture    # a picture claiming 65500 x 65500 pixels: a box naming it, no crash
  corrupt_picture # a picture libjpeg only warns about: a box naming it, not a broken picture
  empty_picture   # an empty picture entry: a box naming it, not the next entry's picture
  short_music     # the track cut to half: a box naming it when the music is loaded
  guard_restart   # the guardian killed alone: the demo starts another, which puts the mode back
  pkill           # what pkill/killall aimed at "ondrisk" kill: the demo, not its guardian
  two_demos       # killing one of two fullscreen demos leaves the mode to the other
  xkill           # the X connection cut: the text on standard error, exit code 0, the mode back
)
# Every signal that ends a process by default, each sent to the fullscreen demo: the desktop's
# mode is back within a second and no guardian is left (signal_KILL among them). SIGPIPE is not
# among them: the demo's libraries ignore it, and it plays on.
set(ONDRISK_E2E_SIGNALS HUP INT QUIT ILL TRAP ABRT BUS FPE KILL USR1 SEGV USR2 ALRM TERM
  STKFLT XCPU XFSZ VTALRM PROF IO PWR SYS RTMIN RTMAX)
foreach(signal ${ONDRISK_E2E_SIGNALS})
  list(APPEND ONDRISK_E2E_SCENARIOS signal_${signal})
endforeach()
foreach(scenario ${ONDRISK_E2E_SCENARIOS})
  add_test(NAME e2e_${scenario}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_e2e.sh ${scenario} $<TARGET_FILE:ondrisk>
            $<TARGET_FILE:wmclose> ${CMAKE_BINARY_DIR}/test-output/e2e
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_${scenario} PROPERTIES TIMEOUT 240 LABELS e2e)
endforeach()
# Paging through all 34 patterns renders and captures the heaviest scenes on llvmpipe, at a
# few seconds a page on a busy machine: more time.
set_tests_properties(e2e_timeline PROPERTIES TIMEOUT 420)

# The soak's probe of the demo's heap (scripts/soak.sh preloads it): mallinfo2 on request.
add_library(heapprobe SHARED ${CMAKE_CURRENT_LIST_DIR}/heapprobe.c)
set_target_properties(heapprobe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

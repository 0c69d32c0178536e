# Installing: the build installed into a prefix with a space in its name, the installed demo run
# through its launcher under Xvfb from another working directory (labelled e2e like the other
# runs of the real program), the installed capture tool with no display, the manual pages and the
# desktop entry checked, and the Debian package made and linted (never installed: that changes
# the machine, and is checked by hand).
set(install_root ${CMAKE_BINARY_DIR}/test-install)
set(install_prefix "${install_root}/pre fix")
set(install_elsewhere "${install_root}/elsewhere dir")
file(MAKE_DIRECTORY ${install_elsewhere})

add_test(NAME install_tree
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_tree.sh ${CMAKE_BINARY_DIR} ${install_prefix})
set_tests_properties(install_tree PROPERTIES FIXTURES_SETUP installed TIMEOUT 120 LABELS install)

# The launcher in the prefix, started where there is no datafile.dat: Exit in the dialog, and
# a run through the precalc (which reads every picture of the package) to Esc.
foreach(scenario exit run)
  add_test(NAME e2e_installed_${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e.sh ${scenario} "${install_prefix}/bin/ondrisk"
            $<TARGET_FILE:wmclose> ${CMAKE_BINARY_DIR}/test-output/e2e/installed
    WORKING_DIRECTORY ${install_elsewhere})
  set_tests_properties(e2e_installed_${scenario} PROPERTIES
    FIXTURES_REQUIRED installed TIMEOUT 120 LABELS "e2e;install")
endforeach()

add_test(NAME install_capture
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installed_capture.sh ${install_prefix}
          ${CMAKE_BINARY_DIR}/test-output/install-capture)
set_tests_properties(install_capture PROPERTIES
  FIXTURES_REQUIRED installed TIMEOUT 120 LABELS install
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;SDL_VIDEODRIVER=unset:")

add_test(NAME install_manpages
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/manpages.sh ${ONDRISK_MANPAGE_DIR} $<TARGET_FILE:ondrisk-capture>)
set_tests_properties(install_manpages PROPERTIES LABELS install)

add_test(NAME install_desktop_entry
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/ondrisk.desktop
          ${CMAKE_SOURCE_DIR}/packaging/ondrisk-studio.desktop)
set_tests_properties(install_desktop_entry PROPERTIES LABELS install FAIL_REGULAR_EXPRESSION "error|warning")

add_test(NAME install_deb_package
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/test-output/deb)
set_tests_properties(install_deb_package PROPERTIES TIMEOUT 300 LABELS install)

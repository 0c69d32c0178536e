# The Windows packages, made by every Windows build (scripts/build-windows.sh):
#   ondrisk-<version>-win64.zip     a folder with ondrisk.exe, datafile.dat and README.txt
#   ondrisk-<version>-setup.exe     a 64-bit NSIS installer of the same files, with a Start menu
#                                   entry, an uninstaller and an entry in Add/Remove Programs;
#                                   /S installs (and the uninstaller's /S removes) silently
find_program(ONDRISK_MAKENSIS makensis REQUIRED)
set(stage ${CMAKE_BINARY_DIR}/stage/ondrisk-${PROJECT_VERSION})
set(zip ${CMAKE_BINARY_DIR}/ondrisk-${PROJECT_VERSION}-win64.zip)
set(installer ${CMAKE_BINARY_DIR}/ondrisk-${PROJECT_VERSION}-setup.exe)
set(nsi ${CMAKE_CURRENT_LIST_DIR}/ondrisk.nsi)
set(readme ${CMAKE_CURRENT_LIST_DIR}/README.txt)

add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ondrisk> ${CMAKE_BINARY_DIR}/datafile.dat ${stage}/
  COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
          ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ondrisk-${PROJECT_VERSION}
  DEPENDS ondrisk ${CMAKE_BINARY_DIR}/datafile.dat ${readme}
  COMMENT "Zipping ondrisk-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
add_custom_command(OUTPUT ${installer}
  COMMAND ${ONDRISK_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DOUTFILE=${installer} ${nsi}
  DEPENDS ${zip} ${nsi}
  COMMENT "Making the installer ondrisk-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${zip} ${installer})

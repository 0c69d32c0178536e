# The package: datafile.dat (the files of data/ one after another, sorted by name) beside the
# program in build/, its manifest datafile.txt, and its directory compiled into the program.
#
# The package's files are the names of pack/names.txt (read in content/CMakeLists.txt); the rule
# depends on exactly those files in data/, so one that no generator makes stops the build.

# The packer: the package rule runs it, and the tests run it on folders of their own.
add_executable(ondrisk_pack pack/pack.cpp)
target_link_libraries(ondrisk_pack PRIVATE ZLIB::ZLIB)
set_target_properties(ondrisk_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

set(package_files "")
foreach(name ${ONDRISK_PACKAGE_NAMES})
  list(APPEND package_files ${ONDRISK_DATA_DIR}/${name})
endforeach()

# The table's names are the files' paths from the program's working directory, build/.
file(RELATIVE_PATH data_prefix ${CMAKE_BINARY_DIR} ${ONDRISK_DATA_DIR})
set(data_prefix "${data_prefix}/")

set(package_file ${CMAKE_BINARY_DIR}/datafile.dat)
set(package_manifest ${CMAKE_BINARY_DIR}/datafile.txt)
set(package_source ${ONDRISK_GENERATED_DIR}/package_directory.cpp)
add_custom_command(
  OUTPUT ${package_file} ${package_manifest} ${package_source}
  COMMAND ondrisk_pack ${ONDRISK_DATA_DIR} ${data_prefix} ${ONDRISK_PACKAGE_NAMES_FILE}
          ${package_file} ${package_manifest} ${package_source}
  DEPENDS ondrisk_pack ${ONDRISK_PACKAGE_NAMES_FILE} ${package_files}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing data/ into datafile.dat"
  VERBATIM)
# Not "package": CMake keeps that name for CPack's target (cpack, the Debian package).
add_custom_target(datafile ALL DEPENDS ${package_file} ${package_manifest})
target_sources(ondrisk_content PRIVATE ${package_source})

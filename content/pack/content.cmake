# The package: datafile.dat (the files of data/ one after another, sorted by name) beside the
# program in build/, its manifest datafile.txt, and its directory compiled into the program.
# Included last, after every generator has added its files to ONDRISK_DATA_FILES.
#
# The package's files are listed in pack/names.txt; the rule depends on exactly those files in
# ${ONDRISK_DATA_DIR}. ONDRISK_PACKAGE=OFF builds without the package (and without the program's
# directory table), for trees that do not have every generator yet.
option(ONDRISK_PACKAGE "Pack data/ into datafile.dat and compile its directory into the program" ON)

# The packer is always built: the tests run it on folders of their own.
add_executable(ondrisk_pack pack/pack.cpp)
set_target_properties(ondrisk_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(ondrisk_content ondrisk_pack)

set(ONDRISK_PACKAGE_NAMES_FILE ${CMAKE_CURRENT_SOURCE_DIR}/pack/names.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ONDRISK_PACKAGE_NAMES_FILE})
file(STRINGS ${ONDRISK_PACKAGE_NAMES_FILE} package_names REGEX "^[^#]")
set(package_files "")
foreach(name ${package_names})
  list(APPEND package_files ${ONDRISK_DATA_DIR}/${name})
endforeach()

# What the generators make against what the package holds.
set(missing_files ${package_files})
if(ONDRISK_DATA_FILES)
  list(REMOVE_ITEM missing_files ${ONDRISK_DATA_FILES})
endif()
set(extra_files ${ONDRISK_DATA_FILES})
list(REMOVE_ITEM extra_files ${package_files})

# The table's names are the files' paths from the program's working directory, build/.
file(RELATIVE_PATH data_prefix ${CMAKE_BINARY_DIR} ${ONDRISK_DATA_DIR})
set(data_prefix "${data_prefix}/")

set(ONDRISK_PACKAGE_FILE ${CMAKE_BINARY_DIR}/datafile.dat)
set(ONDRISK_PACKAGE_MANIFEST ${CMAKE_BINARY_DIR}/datafile.txt)
set(ONDRISK_PACKAGE_SOURCE ${ONDRISK_GENERATED_DIR}/package_directory.cpp)

if(ONDRISK_PACKAGE AND NOT ONDRISK_DATA_FILES)
  # A tree without any data generator (a branch that works on other parts) cannot pack at all.
  message(WARNING "No generator in content/ makes the package's files: datafile.dat and the "
                  "program's directory table are not built.")
elseif(ONDRISK_PACKAGE)
  if(extra_files)
    string(REPLACE ";" "\n  " list "${extra_files}")
    message(FATAL_ERROR "These generated files are not in the package (content/pack/names.txt):\n  ${list}")
  endif()
  if(missing_files)
    string(REPLACE ";" "\n  " list "${missing_files}")
    message(FATAL_ERROR "No generator in content/ makes these files of the package:\n  ${list}\n"
                        "Configure with -DONDRISK_PACKAGE=OFF to build without datafile.dat.")
  endif()
  add_custom_command(
    OUTPUT ${ONDRISK_PACKAGE_FILE} ${ONDRISK_PACKAGE_MANIFEST} ${ONDRISK_PACKAGE_SOURCE}
    COMMAND ondrisk_pack ${ONDRISK_DATA_DIR} ${data_prefix} ${ONDRISK_PACKAGE_NAMES_FILE}
            ${ONDRISK_PACKAGE_FILE} ${ONDRISK_PACKAGE_MANIFEST} ${ONDRISK_PACKAGE_SOURCE}
    DEPENDS ondrisk_pack ${ONDRISK_PACKAGE_NAMES_FILE} ${package_files}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing data/ into datafile.dat"
    VERBATIM)
  target_sources(ondrisk_content PRIVATE ${ONDRISK_PACKAGE_SOURCE})
  # Lets the tests compare the compiled-in directory with the package.
  target_compile_definitions(ondrisk_content PUBLIC ONDRISK_HAS_PACKAGE=1)
  list(APPEND ONDRISK_CONTENT_FILES ${ONDRISK_PACKAGE_FILE} ${ONDRISK_PACKAGE_MANIFEST})
endif()

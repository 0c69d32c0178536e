# The Windows program, cross-built with mingw-w64 (cmake/mingw-w64.cmake): the layers are the
# same libraries as on Linux with the platform layer's win32_* files; the content comes from the
# native build (ONDRISK_NATIVE_BUILD), whose generators run on the build machine.
#
#   ondrisk.exe          the demo: static, stripped, importing only Windows' own DLLs
#   ondrisk-wintest.exe  the test program run under Wine (tests/windows/)
#   the zip and the NSIS installer (packaging/windows/)

# ---- the content of the native build -----------------------------------------------------------
set(ONDRISK_NATIVE_SOURCES
  ${ONDRISK_GENERATED_DIR}/package_directory.cpp
  ${ONDRISK_GENERATED_DIR}/models_data.cpp
  ${ONDRISK_GENERATED_DIR}/recorded_levels.cpp)
set(ONDRISK_NATIVE_PACKAGE ${ONDRISK_NATIVE_BUILD}/datafile.dat)
set(ONDRISK_NATIVE_LOGO ${ONDRISK_CONTENT_DIR}/logo.png)
foreach(file ${ONDRISK_NATIVE_SOURCES} ${ONDRISK_NATIVE_PACKAGE} ${ONDRISK_NATIVE_LOGO})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the native build makes it (cmake --build build --target content, which scripts/build-windows.sh runs)")
  endif()
endforeach()

add_library(ondrisk_content STATIC ${ONDRISK_NATIVE_SOURCES})
target_include_directories(ondrisk_content PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ondrisk_content PUBLIC ondrisk_deps)
target_link_libraries(ondrisk_platform PUBLIC ondrisk_content)
file(GLOB level_files ${ONDRISK_CONTENT_DIR}/levels/*.f32)
set_source_files_properties(${ONDRISK_GENERATED_DIR}/recorded_levels.cpp PROPERTIES OBJECT_DEPENDS "${level_files}")

# The package beside the program, as on Linux.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/datafile.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${ONDRISK_NATIVE_PACKAGE} ${CMAKE_BINARY_DIR}/datafile.dat
  DEPENDS ${ONDRISK_NATIVE_PACKAGE}
  COMMENT "Copying the package from the native build")

# ---- resources: the dialog, the logo as a 24-bit bitmap, the version -----------------------------
find_program(ONDRISK_CONVERT convert REQUIRED)  # ImageMagick
set(resource_dir ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${resource_dir})
add_custom_command(OUTPUT ${resource_dir}/logo.bmp
  COMMAND ${ONDRISK_CONVERT} ${ONDRISK_NATIVE_LOGO} -type TrueColor BMP3:${resource_dir}/logo.bmp
  DEPENDS ${ONDRISK_NATIVE_LOGO}
  COMMENT "Converting the logo to the dialog's bitmap")
file(WRITE ${resource_dir}/version.h.in
  "#define ONDRISK_VERSION_COMMAS @PROJECT_VERSION_MAJOR@,@PROJECT_VERSION_MINOR@,@PROJECT_VERSION_PATCH@,0\n"
  "#define ONDRISK_VERSION_STRING \"@PROJECT_VERSION@\"\n")
configure_file(${resource_dir}/version.h.in ${resource_dir}/version.h @ONLY)
add_custom_target(windows_content ALL DEPENDS ${CMAKE_BINARY_DIR}/datafile.dat ${resource_dir}/logo.bmp)

# ---- the demo ------------------------------------------------------------------------------------
add_executable(ondrisk WIN32 app/main.cpp resources/ondrisk.rc)
target_include_directories(ondrisk PRIVATE ${resource_dir})
set_source_files_properties(resources/ondrisk.rc PROPERTIES OBJECT_DEPENDS "${resource_dir}/logo.bmp;${resource_dir}/version.h")
target_link_libraries(ondrisk PRIVATE ondrisk_app)
target_link_options(ondrisk PRIVATE -s)
add_dependencies(ondrisk windows_content)
set_target_properties(ondrisk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# ---- the test program, run under Wine by the native build's tests labelled windows ---------------
add_executable(ondrisk-wintest tests/windows/wintest.cpp resources/ondrisk.rc)
target_include_directories(ondrisk-wintest PRIVATE ${resource_dir})
target_link_libraries(ondrisk-wintest PRIVATE ondrisk_app)
target_link_options(ondrisk-wintest PRIVATE -s)
set_target_properties(ondrisk-wintest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(${CMAKE_SOURCE_DIR}/packaging/windows/windows.cmake)

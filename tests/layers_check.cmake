# The layering rule of the tree, checked on the sources (run by CTest as the test "layers"):
#   - every folder of the program includes only its own layer and the layers below it:
#     platform < core < music, assets, render, geometry < demo < app
#     (the four middle folders share one layer: they include each other's headers);
#   - nothing outside platform/ (and its tests in tests/platform/) includes an SDL or GTK header.
# Tests, benchmarks, tools and content stand beside the layers and may include any of them.
#
#   cmake -DSOURCE_DIR=<tree> -P tests/layers_check.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers_check: give -DSOURCE_DIR=<the source tree>")
endif()

set(allowed_platform platform)
set(allowed_core platform core)
set(middle platform core music assets render geometry)
set(allowed_music ${middle})
set(allowed_assets ${middle})
set(allowed_render ${middle})
set(allowed_geometry ${middle})
set(allowed_demo ${middle} demo)
set(allowed_app ${middle} demo app)
set(layers platform core music assets render geometry demo app)

# Headers of the system layer's libraries: SDL 2 and GTK 3 with GDK and GLib.
set(system_header "^(SDL2?/|SDL[_.]|gtk/|gdk/|gdk-pixbuf/|glib[/.-]|gio/)")

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.in)
foreach(file ${sources})
  if(file MATCHES "^(build[^/]*|\\.git)/")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder "${file}")
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(header MATCHES "${system_header}" AND NOT folder STREQUAL "platform"
       AND NOT file MATCHES "^tests/platform/")
      list(APPEND faults "${file}: ${header} (SDL and GTK belong to platform/)")
    endif()
    if(folder IN_LIST layers AND line MATCHES "\"")
      string(REGEX MATCH "^[^/]+" target "${header}")
      if(target IN_LIST layers AND NOT target IN_LIST allowed_${folder})
        list(APPEND faults "${file}: ${header} (${folder}/ is below ${target}/)")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files follow the layering rule")

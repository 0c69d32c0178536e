# The layering rule of the tree, checked on the sources (run by CTest as the test "layers"):
#   - every folder of the program includes only its own layer and the layers below it:
#     platform < core < assets < music, render < geometry < demo < app
#     (music and render stand side by side: neither includes the other);
#   - tools/ stands beside app/: it includes the layers up to demo/, and of app/ only the start-up
#     steps and the headless display that the demo's own start-up is made of (app/app.h,
#     app/headless.h, app/glchecks.h), and the shared picture files (content/common/);
#   - bench/ includes what tools/ may, the tools themselves (tools/), the test support
#     (tests/support/) and its own helpers;
#   - no layer includes tools/, bench/, tests/ or content/;
#   - nothing outside platform/ (and its tests in tests/platform/) includes an SDL or GTK header.
# Tests and content stand beside everything and may include any layer.
#
#   cmake -DSOURCE_DIR=<tree> -P tests/layers_check.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers_check: give -DSOURCE_DIR=<the source tree>")
endif()

set(allowed_platform platform)
set(allowed_core ${allowed_platform} core)
set(allowed_assets ${allowed_core} assets)
set(allowed_music ${allowed_assets} music)
set(allowed_render ${allowed_assets} render)
set(allowed_geometry ${allowed_assets} music render geometry)
set(allowed_demo ${allowed_geometry} demo)
set(allowed_app ${allowed_demo} app)
set(allowed_tools ${allowed_demo} tools)
set(allowed_bench ${allowed_demo} tools bench)
set(layers platform core assets music render geometry demo app)
# The folders whose includes are held to a list; the folders any of them could reach.
set(checked ${layers} tools bench)
set(targets ${layers} tools bench tests content)
# Single headers outside a folder's list that it may still include.
set(extra_tools app/app.h app/headless.h app/glchecks.h "content/common/.*")
set(extra_bench ${extra_tools} "tests/support/.*")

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
    if(folder IN_LIST checked AND line MATCHES "\"")
      string(REGEX MATCH "^[^/]+" target "${header}")
      if(target IN_LIST targets AND NOT target IN_LIST allowed_${folder})
        set(excepted FALSE)
        foreach(extra ${extra_${folder}})
          if(header MATCHES "^${extra}$")
            set(excepted TRUE)
          endif()
        endforeach()
        if(NOT excepted)
          list(APPEND faults "${file}: ${header} (${folder}/ may not include ${target}/)")
        endif()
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

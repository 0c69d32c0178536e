# The one way to GL state, checked on the sources (run by CTest as the test "glstate"): demo/ sets
# no GL state itself. Scenes, transitions and the timeline ask the render layer for state by the
# flags word or by its named calls (render/state.h, render/texture.h); transforms, colours,
# vertices and the draws themselves (glPushMatrix, glScalef, glColor4f, glBegin ... glEnd,
# glDrawElements, the array pointers) are drawing and stay where they are.
#
#   cmake -DSOURCE_DIR=<tree> -P tests/glstate_check.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "glstate_check: give -DSOURCE_DIR=<the source tree>")
endif()

# GL's state functions: switches, texture units, matrix mode, masks and functions of the
# fragment tests and blending, fog, lighting and material, clip planes, attribute stacks,
# texture objects, parameters, environments and uploads, viewport and clear values.
set(state_calls
  "glEnable" "glDisable" "glEnableClientState" "glDisableClientState"
  "glActiveTexture(ARB)?" "glClientActiveTexture(ARB)?" "glMatrixMode"
  "glColorMask" "glDepthMask" "glStencilMask" "glBlendFunc" "glBlendEquation" "glAlphaFunc"
  "glDepthFunc" "glStencilFunc" "glStencilOp" "glLogicOp" "glCullFace" "glFrontFace"
  "glShadeModel" "glPolygonMode" "glPolygonOffset" "glLineWidth" "glPointSize" "glHint"
  "glFog[fi]v?" "glLight[fi]v?" "glLightModel[fi]v?" "glMaterial[fi]v?" "glColorMaterial"
  "glClipPlane" "glPushAttrib" "glPopAttrib" "glPushClientAttrib" "glPopClientAttrib"
  "glBindTexture" "glGenTextures" "glDeleteTextures" "glTexParameter[fi]v?" "glTexEnv[fi]v?"
  "glTexGen[fi]v?" "glTex(Sub)?Image[123]D" "glCopyTex(Sub)?Image[12]D" "glPixelStore[fi]"
  "glViewport" "glScissor" "glDepthRange" "glClearColor" "glClearDepth" "glClearStencil")
string(JOIN "|" alternatives ${state_calls})
set(pattern "(^|[^A-Za-z0-9_])(${alternatives})[ \t]*\\(")

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/demo/*.h ${SOURCE_DIR}/demo/*.cpp)
foreach(file ${sources})
  # One list entry a line: the characters that CMake's lists read (";" and brackets) go first.
  file(READ ${SOURCE_DIR}/${file} content)
  string(REGEX REPLACE "[][;]" " " content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments may name GL's functions.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${pattern}")
      list(APPEND faults "${file}:${number}: ${CMAKE_MATCH_2} (set it through render/state.h)")
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "GL state set outside the render layer:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "glstate: ${count} files of demo/ set GL state only through the render layer")

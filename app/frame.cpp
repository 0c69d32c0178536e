// One frame: the timeline draws, the buffers are swapped, and the pending GL error, if any, ends
// the program with its name.
#include <GL/gl.h>

#include "app/app.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "platform/platform.h"

void demo_frame() {
  timeline();
  vaneSwap();
  vaneCheckglerror();
}

void vaneCheckglerror() {
  GLenum error = glGetError();  // one error per frame
  if (error == GL_NO_ERROR) return;
  switch (error) {
    case GL_INVALID_ENUM: vaneFatal("GL_INVALID_ENUM");
    case GL_INVALID_VALUE: vaneFatal("GL_INVALID_VALUE");
    case GL_INVALID_OPERATION: vaneFatal("GL_INVALID_OPERATION");
    case GL_STACK_OVERFLOW: vaneFatal("GL_STACK_OVERFLOW");
    case GL_STACK_UNDERFLOW: vaneFatal("GL_STACK_UNDERFLOW");
    case GL_OUT_OF_MEMORY: vaneFatal("GL_OUT_OF_MEMORY");
    default: vaneFatal("UNKNOWN GL_ERROR");
  }
}

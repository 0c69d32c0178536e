// Swapping and the per-frame GL error check.
#include <GL/gl.h>

#include "app/shell.h"
#include "platform/platform.h"

void vaneSwap() { platform::gl_swapcurrent(); }

void vaneCheckglerror() {
  GLenum error = glGetError();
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

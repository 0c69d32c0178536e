// The demo timeline. Until the schedule of scenes exists, a frame is a black screen.
#include "demo/timeline.h"

#include <GL/gl.h>

void timeline() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

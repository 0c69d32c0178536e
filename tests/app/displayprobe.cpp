// Opens the demo's display the way start-up does (window, target sizes, GL checks), without the
// dialog, and reports what came of it, so that tests can run the window and GL checks in a
// process of their own under Mesa's environment overrides. Then draws one black frame and shuts down.
//
// Usage: displayprobe <fullscreen 0|1> <antialias 0|1> <modeindex> [glerror]
// Prints one "name=value" line per finding on standard output; fatal texts go to standard error.
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "core/core.h"
#include "platform/platform.h"
#include "render/state.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: displayprobe <fullscreen> <antialias> <modeindex> [glerror]\n");
    return 2;
  }
  fullscreen = std::atoi(argv[1]);
  antialias = std::atoi(argv[2]);
  modeindex = std::atoi(argv[3]);
  letterbox = 0.75f;
  open_display();

  GLint samples = 0, alpha = 0, depth = 0, stencil = 0, viewport[4] = {};
  glGetIntegerv(GL_SAMPLES, &samples);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::printf("screen=%dx%d\n", int(screenwidth), int(screenheight));
  std::printf("viewport=%dx%d\n", int(viewport[2]), int(viewport[3]));
  std::printf("target=%dx%d\n", int(targetwidth), int(targetheight));
  std::printf("antialias=%d\n", int(antialias));
  std::printf("samples=%d\n", int(samples));
  std::printf("alpha=%d depth=%d stencil=%d\n", int(alpha), int(depth), int(stencil));
  std::printf("clampmode=%s\n", clampmode == GL_CLAMP_TO_EDGE ? "GL_CLAMP_TO_EDGE"
                                 : clampmode == GL_CLAMP     ? "GL_CLAMP"
                                                             : "other");
  std::printf("entrypoints=%d\n", vanegl::glMultiTexCoord2fARB && vanegl::glActiveTextureARB &&
                                      vanegl::glClientActiveTextureARB);
  // Whatever the window changes left in the queue: a quit message would end the demo at once.
  int quits = 0;
  platform::Message message;
  while (platform::peek_message(&message))
    if (message.message == platform::WM_QUIT) quits++;
  std::printf("quits=%d\n", quits);
  std::fflush(stdout);

  if (argc > 4 && std::strcmp(argv[4], "glerror") == 0) glEnable(0x7fff);  // not a capability
  // One black frame, swapped and checked as every frame is: the one the start-up draws after its
  // precalc (a frame of the timeline needs the precalc's assets).
  vaneResetstate(colblack);
  vaneSwap();
  vaneCheckglerror();
  demo_shutdown();
  std::printf("closed\n");
  return 0;
}

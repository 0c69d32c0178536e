// Offscreen GL surfaces for tests and the capture tool: a hidden SDL window on the offscreen
// video driver (EGL pbuffers on Mesa's llvmpipe) with the demo's pixel format.
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace platform {

// Creates offscreen GL surfaces: it picks SDL's offscreen video driver unless one is already
// chosen, starts video, sets a fixed pixel format, and opens a hidden GL window whose context it
// makes current. Each surface owns that window and context, and glsurface_close releases them in
// reverse order. gl_getproc and gl_swapcurrent act on whatever context is current.
struct Glsurface {
  SDL_Window* window;
  SDL_GLContext context;
};

Glsurface* glsurface_open(int width, int height, int samples) {
  // This must happen before video_init, which tries SDL only once, so later calls cannot switch
  // the driver.
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!video_init()) {
    std::fprintf(stderr, "glsurface_open: %s\n", SDL_GetError());
    return nullptr;
  }
  // Clears attributes left by earlier windows so only this format applies.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // samples 0 turns multisampling off; samples 4 asks for one buffer of four samples.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  SDL_Window* window = SDL_CreateWindow("ondrisk offscreen", 0, 0, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    std::fprintf(stderr, "glsurface_open: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    std::fprintf(stderr, "glsurface_open: %s\n", SDL_GetError());
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return new Glsurface{window, context};
}

void glsurface_swap(Glsurface* surface) { SDL_GL_SwapWindow(surface->window); }

void glsurface_close(Glsurface* surface) {
  if (!surface) return;
  // Detaches the context before deleting it, so nothing stays current on a dead context.
  SDL_GL_MakeCurrent(surface->window, nullptr);
  SDL_GL_DeleteContext(surface->context);
  SDL_DestroyWindow(surface->window);
  delete surface;
}

void* gl_getproc(const char* name) { return SDL_GL_GetProcAddress(name); }

void gl_swapcurrent() {
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_SwapWindow(window);
}

}  // namespace platform

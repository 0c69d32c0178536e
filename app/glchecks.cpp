// GL extensions and capabilities: the required extensions and texture units, the multitexture
// entry points, the switch to a multisampled window, the alpha channel and the clamp mode.
#include "app/glchecks.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"

namespace {

constexpr int TEXTURE_UNITS = 4;  // the combine set-ups use units 0 to 3

// The multisampled window's title: the demo's title with one trailing space.
constexpr const char MULTISAMPLE_TITLE[] = "Nimbrel NBR-04: Ondrisk ";

}  // namespace

bool tokenmatch(const char* list, const char* name) {
  if (!list || !name) return false;
  size_t length = std::strlen(name);
  const char* token = list;
  while (*token) {
    const char* end = std::strchr(token, ' ');
    if (!end) end = token + std::strlen(token);
    if (size_t(end - token) == length && std::memcmp(token, name, length) == 0) return true;
    if (*end == '\0') break;
    token = end + 1;
  }
  return false;
}

GLenum versionclamp(const char* version) {
  int major = 0, minor = 0;
  if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && major * 10 + minor >= 12)
    return GL_CLAMP_TO_EDGE;
  return GL_CLAMP;
}

bool vaneExtension(const char* name) {
  return tokenmatch(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void* vaneGetproc(const char* name) { return platform::gl_getproc(name); }

void vaneCheckextensions() {
  if (!vaneExtension("GL_ARB_multitexture"))
    vaneFatal("Your display adapter does not support the required extension GL_ARB_multitexture!");
  if (!vaneExtension("GL_ARB_texture_env_combine"))
    vaneFatal("Your display adapter does not support the required extension  GL_ARB_texture_env_combine!");

  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  if (units < TEXTURE_UNITS)
    vaneFatalf("Your display adapter has only %i multitexturing units, and %i is needed", int(units),
               TEXTURE_UNITS);

  vanegl::glMultiTexCoord2fARB =
      reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(vaneGetproc("glMultiTexCoord2fARB"));
  vanegl::glActiveTextureARB =
      reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(vaneGetproc("glActiveTextureARB"));
  vanegl::glClientActiveTextureARB =
      reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(vaneGetproc("glClientActiveTextureARB"));
  if (!vanegl::glMultiTexCoord2fARB || !vanegl::glActiveTextureARB ||
      !vanegl::glClientActiveTextureARB)
    vaneFatal("wglGetProcAddress error on multitexture!");

  if (antialias == 1) {
    if (!vaneExtension("GL_ARB_multisample")) {
      antialias = 0;
      vaneWarn("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    // The multisampled pixel format is chosen by the platform layer itself when the new window
    // is made (vaneMultisample); there is no window-system entry point to fetch for it first.
    if (antialias == 1 && !vaneMultisample(fullscreen, 16, MULTISAMPLE_TITLE, 0, 0, window_proc))
      vaneFatal("Multisample init failed!");
  }
  npot = 0;
}

void vaneCheckcaps() {
  GLint red = 0, green = 0, blue = 0, alpha = 0, stencil = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (alpha == 0) vaneFatal("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
  clampmode = versionclamp(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

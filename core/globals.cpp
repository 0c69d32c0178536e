// The ground's globals, with the values they hold before the setup dialog has run, and the two
// forms of the letterboxed picture's height.
#include "core/core.h"

std::atomic<int32_t> quitflag{0};
float pausetime = 0.0f;
int32_t running = 0;
float tempo = 104.0f;

int32_t fullscreen = 1;
int32_t loopmusic = 0;
int32_t antialias = 0;
int32_t modeindex = -1;
float aspect = 1.2f;
float letterbox = 0.75f;

int32_t screenwidth = 640, screenheight = 480;
int32_t targetwidth = 0, targetheight = 0;

namespace vanegl {
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
}  // namespace vanegl

GLenum clampmode = GL_CLAMP;
int32_t npot = 0;

int32_t vaneLetterboxheight() { return int32_t(vaneLetterboxexact()); }

float vaneLetterboxexact() { return float(screenheight) * letterbox; }

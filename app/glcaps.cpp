// GL extensions and capabilities.
#include "app/glcaps.h"

#include "platform/platform.h"

namespace vanegl {
// Each pointer stays null until vaneCheckextensions fetches it.
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
}  // namespace vanegl

// This is the default until vaneCheckcaps picks a value from the GL version.
GLenum clampmode = GL_CLAMP;
int32_t npot = 0;

void* vaneGetproc(const char* name) { return platform::gl_getproc(name); }

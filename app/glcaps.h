// GL extensions and capabilities: the checks made once after the window opens, and the
// multitexture entry points that the rendering core calls.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdint>

// Mesa's GL/gl.h declares these three as functions already; the entry points fetched at run time
// live in a namespace of their own: call them as vanegl::glActiveTextureARB(...).
namespace vanegl {
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
}  // namespace vanegl

extern GLenum clampmode;  // GL_CLAMP_TO_EDGE from GL 1.2 on, else GL_CLAMP
extern int32_t npot;      // always 0: textures are padded to powers of two

bool vaneExtension(const char* name);  // name is a whole token of the extensions string
void* vaneGetproc(const char* name);   // an entry point's address, null if absent
void vaneCheckextensions();            // returns only if the demo can run; may go multisampled
void vaneCheckcaps();                  // the frame buffer has alpha; picks clampmode

// The pure parts of the checks, for any string:
bool tokenmatch(const char* list, const char* name);  // name is a space-separated token of list
GLenum versionclamp(const char* version);  // GL_CLAMP_TO_EDGE for "1.2" and later, else GL_CLAMP

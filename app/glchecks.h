// The GL extension and capability checks, made once after the window opens (start-up): the
// required extensions and texture units, the multitexture entry points fetched into the ground's
// vanegl namespace, the switch to a multisampled window, the alpha channel and the clamp mode.
#pragma once
#include <GL/gl.h>

bool vaneExtension(const char* name);  // name is a whole token of the extensions string
void* vaneGetproc(const char* name);   // an entry point's address, null if absent
void vaneCheckextensions();            // returns only if the demo can run; may go multisampled
void vaneCheckcaps();                  // the frame buffer has alpha; picks clampmode

// The pure parts of the checks, for any string:
bool tokenmatch(const char* list, const char* name);  // name is a space-separated token of list
GLenum versionclamp(const char* version);  // GL_CLAMP_TO_EDGE for "1.2" and later, else GL_CLAMP

// Helpers shared by the files that create textures (not for other modules).
#pragma once
#include <GL/gl.h>

#include "render/texture.h"

// A new record with a fresh GL name, bound to GL_TEXTURE_2D on the active unit. The flags are
// stored as given.
Texture* newtexture(int32_t width, int32_t height, float s, float t, float r, int32_t flags);
// Level 0 of the bound texture from RGBA pixels, at the record's size.
void uploadlevel0(const Texture* texture, GLint format, const uint8_t* pixels);

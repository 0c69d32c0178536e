// Mipmap chains, uploaded level by level to the texture bound to GL_TEXTURE_2D.
//
// Both take width, height and a buffer of width x height RGBA texels that they use as work
// space: on return it holds the last (1 x 1) level. The caller owns the buffer.
#pragma once
#include <cstdint>

// The careful chain for creation time: a separable 16-tap windowed-sinc filter in linear light
// (colour squared, alpha linear). Scratch from the pool, returned before it ends.
void vaneMipmaps(int32_t width, int32_t height, uint8_t* pixels);
// The cheap chain for per-frame re-uploads: 2 x 2 averages in place, no allocation.
void vaneBoxmipmaps(int32_t width, int32_t height, uint8_t* pixels);

// Pictures in memory: JPEG assets decoded with libjpeg into RGB bytes, and a texture's padded
// RGBA picture made from a colour image, an alpha image and a pixel callback. Bytes only: the
// render layer uploads them (render/texture.h).
//
// Pixels are 4 bytes per texel, R, G, B, A, rows tightly packed, row 0 first. Padded sizes are
// powers of two.
#pragma once
#include <cstdint>

// A pixel callback: one packed pixel in, one out (bits 0-7 red, 8-15 green, 16-23 blue,
// 24-31 alpha).
typedef uint32_t (*Pixelfunc)(uint32_t pixel);

// The smallest power of two p with 2 <= p <= 65536 and p >= n; 0 when n <= 1 or n > 65536.
int32_t vanePow2(int32_t n);

// The longest side a picture may have: at most 8192, and lower when the GL's texture limit is
// lower (the render layer sets it before it loads a texture).
constexpr int32_t LARGEST_PICTURE = 8192;
extern int32_t picturelimit;

// Decodes a JPEG asset into a new buffer of width x height x 3 bytes (R, G, B) that the caller
// releases with free(). Greyscale images come out as RGB; other colour formats and damaged
// files stop the program with a message.
uint8_t* vaneLoadjpeg(const char* name, int32_t* width, int32_t* height);
// A texture's picture from a colour asset, an alpha asset (its red channel becomes alpha), or
// both, with an optional pixel callback: vanePow2(width) x vanePow2(height) texels, the picture
// in the corner at row 0 and opaque white around it. The buffer is the loader's own and serves
// the next load too: use it before the next call. width and height are the picture's own size.
uint8_t* vaneLoadpicture(const char* colour, const char* alpha, Pixelfunc callback,
                         int32_t* width, int32_t* height);

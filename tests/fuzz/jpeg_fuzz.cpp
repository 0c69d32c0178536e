// Fuzzes the JPEG texture path from memory: the input is the picture's file, read through the
// program's own decoder, checks and padded texture on a headless GL context (Mesa's llvmpipe), as
// a colour image and, when the input's last byte is odd, as its own alpha image too.
//
// The asset is loaded from the input in place of the package, and the progress bar and
// the texture operations that this path does not use are left out.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "render/texture.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
const uint8_t* input;
size_t inputsize;
}  // namespace

// The asset's bytes: the input, whole, in a buffer of its own exactly as long, so that a read
// past its end is ASan's to find.
uint32_t vaneFilesize(const char*) { return uint32_t(inputsize); }
void* vaneFileload(const char*) {
  void* copy = std::malloc(inputsize ? inputsize : 1);
  if (inputsize) std::memcpy(copy, input, inputsize);
  return copy;
}

// Not on this path.
void vaneProgress() {}
void vaneBindtexture(const Texture*, int32_t) {}
int32_t vaneRand() { return 0; }
void vaneMipmaps(int32_t, int32_t, uint8_t*) {}
void vaneBoxmipmaps(int32_t, int32_t, uint8_t*) {}
void platform::message_reason(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::Glsurface* surface = platform::glsurface_open(64, 64, 0);
  if (!surface || size == 0) return 0;
  input = data;
  inputsize = size;
  if (setjmp(fuzz::back) == 0) {
    bool alpha = data[size - 1] & 1;
    Texture* t = vaneLoadtexture("fuzz.jpg", alpha ? "fuzz.jpg" : nullptr, nullptr, 1, 1, 1, 0);
    glDeleteTextures(1, &t->name);
    delete t;
  }
  if (setjmp(fuzz::back) == 0) {
    int32_t w, h;
    std::free(vaneLoadjpeg("fuzz.jpg", &w, &h));
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return 0;
}

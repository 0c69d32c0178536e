// Image loading: JPEG assets from the package decoded with libjpeg, and textures made from a
// colour image, an alpha image and a pixel callback.
#include <GL/glu.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "assets/package.h"
#include "assets/progress.h"
#include "assets/texture.h"
#include "assets/texture_create.h"
#include "core/core.h"
#include "render/state.h"

namespace {

const char* decoding;  // the asset being decoded, for the error text

// libjpeg's own message for a damaged file, through the fatal box instead of a silent exit.
[[noreturn]] void jpegfatal(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  vaneFatalf("%s: %s", decoding, text);
}

const char* colourspacename(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCCK";
    default: return "unknown";
  }
}

}  // namespace

uint8_t* vaneLoadjpeg(const char* name, int32_t* width, int32_t* height) {
  FILE* stream = vaneFileopen(name);
  decoding = name;

  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  error.error_exit = jpegfatal;
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, stream);
  jpeg_read_header(&cinfo, TRUE);

  // Every texture is built from three bytes per pixel. Greyscale becomes RGB in the decoder;
  // four-channel images have no single sure conversion and are refused.
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_RGB;
      break;
    default:
      vaneFatalf("%s: %s JPEG images are not supported, only colour and greyscale", name,
                 colourspacename(cinfo.jpeg_color_space));
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3)
    vaneFatalf("%s: JPEG decodes to %d components, not 3", name, cinfo.output_components);

  int32_t w = int32_t(cinfo.output_width), h = int32_t(cinfo.output_height);
  size_t rowbytes = size_t(w) * 3;
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              JDIMENSION(w * cinfo.output_components), 1);
  uint8_t* rgb = static_cast<uint8_t*>(std::malloc(rowbytes * size_t(h)));
  while (cinfo.output_scanline < cinfo.output_height) {
    size_t y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, row, 1);
    std::memcpy(rgb + y * rowbytes, row[0], rowbytes);
  }

  *width = w;
  *height = h;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(stream);
  decoding = nullptr;
  return rgb;
}

Texture* vaneLoadtexture(const char* colour, const char* alpha, Pixelfunc callback, float a,
                         float b, float r, int32_t flags) {
  if (!colour && !alpha) vaneFatal("stoopid");

  int32_t w = 0, h = 0;
  uint8_t* alphaimage = nullptr;
  uint8_t* colourimage = nullptr;
  if (alpha) alphaimage = vaneLoadjpeg(alpha, &w, &h);
  if (colour) {
    int32_t aw = w, ah = h;
    colourimage = vaneLoadjpeg(colour, &w, &h);
    // The alpha image is read at the colour image's coordinates: it must not be smaller.
    if (alphaimage && (aw != w || ah != h))
      vaneFatalf("%s is %d x %d but its alpha image %s is %d x %d", colour, w, h, alpha, aw, ah);
  }

  // Texels outside the picture stay opaque white.
  int32_t W = vanePow2(w), H = vanePow2(h);
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size_t(W) * size_t(H) * 4));
  std::memset(pixels, 255, size_t(W) * size_t(H) * 4);
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      size_t source = (size_t(y) * w + x) * 3;
      uint8_t* texel = pixels + (size_t(y) * W + x) * 4;
      uint8_t R = 255, G = 255, B = 255, A = 255;
      if (colourimage) R = colourimage[source], G = colourimage[source + 1],
                       B = colourimage[source + 2];
      if (alphaimage) A = alphaimage[source];
      if (callback) {
        uint32_t packed = uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16 | uint32_t(A) << 24;
        packed = callback(packed);
        R = uint8_t(packed), G = uint8_t(packed >> 8), B = uint8_t(packed >> 16),
        A = uint8_t(packed >> 24);
      }
      texel[0] = R, texel[1] = G, texel[2] = B, texel[3] = A;
    }
  }

  Texture* texture = newtexture(W, H, float(w) / float(W) * a, float(h) / float(H) * b, r,
                                flags & TF_CREATEMASK);
  if (texture->flags & TF_NOMIPMAP) uploadlevel0(texture, GL_RGBA8, pixels);
  else gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

  std::free(colourimage);
  std::free(alphaimage);
  std::free(pixels);
  vaneProgress();
  return texture;
}

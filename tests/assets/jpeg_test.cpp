// Textures from JPEG assets: decoding, padding and scales, alpha images, pixel callbacks, repeat
// factors, and the fatal paths. The JPEGs are written by the tests with libjpeg and read through
// the test double of the package loader (support_fileopen.cpp).
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "app/shell.h"
#include "assets/progress.h"
#include "assets/texture.h"
#include "content/common/imageio.h"
#include "render/state.h"
#include "tests/assets/support_fileopen.h"
#include "tests/assets/texread.h"
#include "tests/support/gl_fixture.h"

namespace {

// A picture with something different in every texel: red across, green down, blue mixed.
std::vector<uint8_t> picture(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(x * 255 / std::max(1, w - 1));
      p[1] = uint8_t(y * 255 / std::max(1, h - 1));
      p[2] = uint8_t((x * 7 + y * 13) & 255);
    }
  return rgb;
}

// Writes an RGB picture as the asset `name`; returns what libjpeg decodes from it.
std::vector<uint8_t> writeasset(const std::string& name, const std::vector<uint8_t>& rgb, int w,
                                int h) {
  EXPECT_TRUE(testassets::make(name, [&](const std::string& file) {
    return imageio::writejpeg(file, rgb.data(), w, h, 90);
  }));
  std::vector<uint8_t> decoded;
  int dw = 0, dh = 0;
  EXPECT_TRUE(imageio::readjpeg(testassets::path(name), &decoded, &dw, &dh));
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  return decoded;
}

// Writes a JPEG of another colour space straight through libjpeg: greyscale (1 component) or
// CMYK (4 components).
void writeraw(const std::string& name, const std::vector<uint8_t>& samples, int w, int h,
              int components, J_COLOR_SPACE space) {
  testassets::make(name, [&](const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * w * components]);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return true;
  });
}

void writebytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  testassets::make(name, [&](const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
  });
}

std::vector<uint8_t> filebytes(const std::string& name) {
  FILE* f = std::fopen(testassets::path(name).c_str(), "rb");
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

uint32_t identity(uint32_t pixel) { return pixel; }

// Swaps red and blue and makes alpha the inverse of red: shows the packing order.
uint32_t swapinvert(uint32_t pixel) {
  uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
  return b | g << 8 | r << 16 | (255 - r) << 24;
}

}  // namespace

class Jpeg : public gltest::Context<640, 480> {
 protected:
  void SetUp() override { running = 0; }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

TEST_F(Jpeg, LoadjpegDecodesRgbRows) {
  auto decoded = writeasset("data/gradient.jpg", picture(37, 23), 37, 23);
  int32_t w = 0, h = 0;
  uint8_t* rgb = vaneLoadjpeg("data/gradient.jpg", &w, &h);
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + size_t(w) * h * 3), decoded);
  std::free(rgb);
}

TEST_F(Jpeg, PaddedToPowersOfTwoWithOpaqueWhite) {
  auto decoded = writeasset("data/wide.jpg", picture(200, 100), 200, 100);
  int32_t steps = progresscount;
  Texture* t = vaneLoadtexture("data/wide.jpg", nullptr, nullptr, 1, 1, 1, 0);
  EXPECT_EQ(progresscount, steps + 1);
  EXPECT_EQ(t->width, 256);
  EXPECT_EQ(t->height, 128);
  EXPECT_EQ(t->s, 0.78125f);
  EXPECT_EQ(t->t, 0.78125f);
  EXPECT_EQ(t->r, 1.0f);
  EXPECT_EQ(t->flags, 0);
  EXPECT_EQ(texread::levels(t->name), 9) << "a full chain from 256 x 128";
  texread::Level l = texread::level(t->name, 0);
  int wrong = 0;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 256; x++) {
      const uint8_t* texel = l.at(x, y);
      if (x >= 200 || y >= 100) {
        wrong += texel[0] != 255 || texel[1] != 255 || texel[2] != 255 || texel[3] != 255;
      } else {
        const uint8_t* p = &decoded[(size_t(y) * 200 + x) * 3];
        wrong += texel[0] != p[0] || texel[1] != p[1] || texel[2] != p[2] || texel[3] != 255;
      }
    }
  EXPECT_EQ(wrong, 0) << "texels that differ from the picture or the white padding";
  imageio::writepng(std::string(ONDRISK_TEST_OUTPUT) + "/jpeg-padded-256x128.png", l.rgba.data(),
                    256, 128, 4);
  // Row 0 of the file is row 0 of the texture (t = 0): the green ramp starts at 0 there.
  EXPECT_LT(l.at(100, 0)[1], 8);
  EXPECT_GT(l.at(100, 99)[1], 247);

  Texture* flat = vaneLoadtexture("data/wide.jpg", nullptr, nullptr, 1, 1, 1,
                                  TF_NOMIPMAP | TF_CLAMP | RF_ADD);
  EXPECT_EQ(flat->flags, TF_NOMIPMAP);
  EXPECT_EQ(texread::levels(flat->name), 1);
}

TEST_F(Jpeg, AlphaImages) {
  auto colour = writeasset("data/colour.jpg", picture(64, 32), 64, 32);
  std::vector<uint8_t> other(64 * 32 * 3);
  for (size_t i = 0; i < other.size(); i++) other[i] = uint8_t((i / 3) % 64 * 4);
  auto alpha = writeasset("data/colour_a.jpg", other, 64, 32);

  struct Case {
    const char* what;
    const char *colourname, *alphaname;
    const std::vector<uint8_t>* rgb;  // null: white
    const std::vector<uint8_t>* a;    // its red is alpha
  };
  const Case cases[] = {
      {"colour and alpha from one file", "data/colour.jpg", "data/colour.jpg", &colour, &colour},
      {"colour and a separate alpha file", "data/colour.jpg", "data/colour_a.jpg", &colour,
       &alpha},
      {"alpha only", nullptr, "data/colour_a.jpg", nullptr, &alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture* t = vaneLoadtexture(c.colourname, c.alphaname, nullptr, 1, 1, 1, TF_NOMIPMAP);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 32);
    EXPECT_EQ(t->s, 1.0f);
    texread::Level l = texread::level(t->name, 0);
    int wrong = 0;
    for (int i = 0; i < 64 * 32; i++) {
      const uint8_t* texel = &l.rgba[size_t(i) * 4];
      for (int k = 0; k < 3; k++) wrong += texel[k] != (c.rgb ? (*c.rgb)[i * 3 + k] : 255);
      wrong += texel[3] != (*c.a)[i * 3];
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Jpeg, PixelCallbacks) {
  auto decoded = writeasset("data/call.jpg", picture(32, 16), 32, 16);
  Texture* plain = vaneLoadtexture("data/call.jpg", nullptr, nullptr, 1, 1, 1, TF_NOMIPMAP);
  Texture* same = vaneLoadtexture("data/call.jpg", nullptr, identity, 1, 1, 1, TF_NOMIPMAP);
  EXPECT_EQ(texread::level(plain->name, 0).rgba, texread::level(same->name, 0).rgba)
      << "an identity callback changes nothing";

  Texture* swapped = vaneLoadtexture("data/call.jpg", nullptr, swapinvert, 1, 1, 1, TF_NOMIPMAP);
  texread::Level l = texread::level(swapped->name, 0);
  int wrong = 0;
  for (int i = 0; i < 32 * 16; i++) {
    const uint8_t* p = &decoded[size_t(i) * 3];
    const uint8_t* texel = &l.rgba[size_t(i) * 4];
    wrong += texel[0] != p[2] || texel[1] != p[1] || texel[2] != p[0] || texel[3] != 255 - p[0];
  }
  EXPECT_EQ(wrong, 0) << "red in bits 0-7, green 8-15, blue 16-23, alpha 24-31";
  // The padding is not passed through the callback: a 20 x 10 picture keeps white around it.
  writeasset("data/small.jpg", picture(20, 10), 20, 10);
  Texture* small = vaneLoadtexture("data/small.jpg", nullptr, swapinvert, 1, 1, 1, TF_NOMIPMAP);
  const uint8_t* pad = texread::level(small->name, 0).at(31, 15);
  EXPECT_EQ(std::vector<uint8_t>(pad, pad + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
}

// Repeat factors (3, 1) on a power-of-two picture: red left half, blue right half. Drawn over
// the letterbox, the picture appears three times across.
TEST_F(Jpeg, RepeatFactors) {
  std::vector<uint8_t> halves(64 * 32 * 3);
  for (int i = 0; i < 64 * 32; i++) {
    bool left = i % 64 < 32;
    halves[i * 3] = left ? 255 : 0;
    halves[i * 3 + 2] = left ? 0 : 255;
  }
  writeasset("data/halves.jpg", halves, 64, 32);
  Texture* once = vaneLoadtexture("data/halves.jpg", nullptr, nullptr, 1, 1, 1, 0);
  Texture* t = vaneLoadtexture("data/halves.jpg", nullptr, nullptr, 3, 1, 1, 0);
  EXPECT_EQ(t->s, 3 * once->s);
  EXPECT_EQ(t->t, once->t);

  vaneResetstate(colblack);
  vaneOverlaymode(0);
  vaneBindtexture(t, TF_NEAREST);
  vaneQuad();
  gltest::Frame f = gltest::readframe(640, 480);
  // Sixths of the 640 wide viewport, sampled in their middles: red, blue, red, blue, red, blue.
  for (int k = 0; k < 6; k++) {
    int x = int((k + 0.5) * 640 / 6);
    const uint8_t* p = f.at(x, 240);
    bool red = k % 2 == 0;
    EXPECT_GT(red ? p[0] : p[2], 200) << "sixth " << k;
    EXPECT_LT(red ? p[2] : p[0], 60) << "sixth " << k;
  }
  for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
  gltest::writepng(f, "jpeg-repeat3");
}

TEST_F(Jpeg, GreyscaleComesOutAsRgb) {
  std::vector<uint8_t> grey(40 * 20);
  for (int i = 0; i < 40 * 20; i++) grey[i] = uint8_t(60 + (i % 40) * 4);
  writeraw("data/grey.jpg", grey, 40, 20, 1, JCS_GRAYSCALE);
  int32_t w = 0, h = 0;
  uint8_t* rgb = vaneLoadjpeg("data/grey.jpg", &w, &h);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 20);
  int worst = 0;
  for (int i = 0; i < 40 * 20; i++) {
    EXPECT_EQ(rgb[i * 3], rgb[i * 3 + 1]);
    EXPECT_EQ(rgb[i * 3], rgb[i * 3 + 2]);
    worst = std::max(worst, std::abs(int(rgb[i * 3]) - int(grey[i])));
  }
  EXPECT_LE(worst, 4);
  std::free(rgb);
}

TEST_F(Jpeg, FatalCases) {
  writeasset("data/big.jpg", picture(64, 32), 64, 32);
  writeasset("data/big_a.jpg", picture(32, 32), 32, 32);
  std::vector<uint8_t> cmyk(16 * 16 * 4, 100);
  writeraw("data/cmyk.jpg", cmyk, 16, 16, 4, JCS_CMYK);
  writebytes("data/notjpeg.jpg", std::vector<uint8_t>(300, 'G'));
  std::vector<uint8_t> whole = filebytes("data/big.jpg");
  writebytes("data/cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + 20));
  std::vector<uint8_t> badframe = whole;
  for (size_t i = 0; i + 9 < badframe.size(); i++)
    if (badframe[i] == 0xFF && badframe[i + 1] == 0xC0) {  // the frame header: zero its height
      badframe[i + 5] = 0;
      badframe[i + 6] = 0;
      break;
    }
  writebytes("data/badframe.jpg", badframe);

  auto load = [](const char* colour, const char* alpha) {
    vaneLoadtexture(colour, alpha, nullptr, 1, 1, 1, 0);
  };
  EXPECT_EXIT(load(nullptr, nullptr), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: stoopid");
  EXPECT_EXIT(load("data/cmyk.jpg", nullptr), ::testing::ExitedWithCode(0),
              "data/cmyk.jpg: CMYK JPEG images are not supported");
  EXPECT_EXIT(load("data/notjpeg.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/notjpeg.jpg: Not a JPEG file: starts with 0x47 0x47");
  EXPECT_EXIT(load("data/cut.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/cut.jpg: JPEG datastream contains no image");
  EXPECT_EXIT(load("data/badframe.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/badframe.jpg: Empty JPEG image");
  EXPECT_EXIT(load("data/big.jpg", "data/big_a.jpg"), ::testing::ExitedWithCode(0),
              "data/big.jpg is 64 x 32 but its alpha image data/big_a.jpg is 32 x 32");
}

// Textures from JPEG assets: decoding, padding and scales, alpha images, pixel callbacks, repeat
// factors, and the fatal paths. The JPEGs are encoded here with libjpeg and packed into a
// datafile.dat of this program's own, in a working folder of its own, listed in this program's
// directory table in the place of the generated one: the real package loader reads them.
#include <GL/gl.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "assets/package.h"
#include "content/common/imageio.h"
#include "core/core.h"
#include "render/progress.h"
#include "render/state.h"
#include "render/texture.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/jpeg_verdict.h"
#include "tests/support/package_fixture.h"
#include "tests/support/texread.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with something different in every texel: red across, green down, blue mixed.
Bytes picture(int w, int h) {
  Bytes rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(x * 255 / std::max(1, w - 1));
      p[1] = uint8_t(y * 255 / std::max(1, h - 1));
      p[2] = uint8_t((x * 7 + y * 13) & 255);
    }
  return rgb;
}

// A JPEG file of `components` samples per pixel in `space`: RGB, greyscale or CMYK.
Bytes encode(const Bytes& samples, int w, int h, int components = 3, J_COLOR_SPACE space = JCS_RGB) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * w * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// What libjpeg itself decodes from a colour JPEG file: RGB rows.
Bytes decode(const Bytes& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Bytes rgb(size_t(cinfo.output_width) * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * cinfo.output_width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

// Red left half, blue right half.
Bytes halves(int w, int h) {
  Bytes rgb(size_t(w) * h * 3, 0);
  for (int i = 0; i < w * h; i++) {
    bool left = i % w < w / 2;
    rgb[i * 3] = left ? 255 : 0;
    rgb[i * 3 + 2] = left ? 0 : 255;
  }
  return rgb;
}

// A picture whose red differs from the colour picture's: the alpha file of the alpha cases.
Bytes alphapicture(int w, int h) {
  Bytes rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t((i / 3) % 64 * 4);
  return rgb;
}

Bytes greyramp(int w, int h) {
  Bytes grey(size_t(w) * h);
  for (int i = 0; i < w * h; i++) grey[i] = uint8_t(60 + (i % w) * 4);
  return grey;
}

// A whole file with the height of its frame header set to 0.
Bytes zeroheight(Bytes file) {
  for (size_t i = 0; i + 9 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = 0;
      file[i + 6] = 0;
      break;
    }
  return file;
}

// A whole file whose frame header claims `w` x `h` pixels.
Bytes claimsize(Bytes file, int w, int h) {
  for (size_t i = 0; i + 9 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = uint8_t(h >> 8), file[i + 6] = uint8_t(h);
      file[i + 7] = uint8_t(w >> 8), file[i + 8] = uint8_t(w);
      break;
    }
  return file;
}

using jpegverdict::judge;
using jpegverdict::Verdict;

// The file with a few bytes of its picture data flipped, at the first place where libjpeg only
// warns about the damage and decodes on (a broken picture with no error).
Bytes corrupted(const Bytes& file) {
  size_t scan = 0;
  for (size_t i = 0; i + 1 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i + 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
  for (size_t at = scan + 4; at + 8 < file.size(); at++) {
    Bytes damaged = file;
    for (size_t k = at; k < at + 3; k++) damaged[k] ^= 0xA5;
    Verdict v = judge(damaged);
    if (v.warnings > 0 && !v.error) return damaged;
  }
  std::abort();  // no such place: the fixture needs another picture
}

// A whole picture whose first bytes also make a cut entry of the package.
const Bytes& whole_picture() {
  static const Bytes file = encode(picture(64, 32), 64, 32);
  return file;
}

struct Asset {
  const char* name;
  Bytes bytes;
};

// Every asset of this program's package, in the package's order. The cut file comes last, so
// that its stream ends where the file does, as a short file on disk would.
const std::vector<Asset>& assets() {
  static const std::vector<Asset> list = [] {
    std::vector<Asset> a = {
        {"data/gradient.jpg", encode(picture(37, 23), 37, 23)},
        {"data/wide.jpg", encode(picture(200, 100), 200, 100)},
        {"data/colour.jpg", encode(picture(64, 32), 64, 32)},
        {"data/colour_a.jpg", encode(alphapicture(64, 32), 64, 32)},
        {"data/call.jpg", encode(picture(32, 16), 32, 16)},
        {"data/small.jpg", encode(picture(20, 10), 20, 10)},
        {"data/halves.jpg", encode(halves(64, 32), 64, 32)},
        {"data/grey.jpg", encode(greyramp(40, 20), 40, 20, 1, JCS_GRAYSCALE)},
        {"data/big.jpg", encode(picture(64, 32), 64, 32)},
        {"data/big_a.jpg", encode(picture(32, 32), 32, 32)},
        {"data/cmyk.jpg", encode(Bytes(16 * 16 * 4, 100), 16, 16, 4, JCS_CMYK)},
        {"data/notjpeg.jpg", Bytes(300, 'G')},
        {"data/badframe.jpg", zeroheight(encode(picture(64, 32), 64, 32))},
        {"data/huge.jpg", claimsize(encode(picture(16, 16), 16, 16), 65500, 65500)},
        {"data/corrupt.jpg", corrupted(encode(picture(64, 32), 64, 32))},
        {"data/row.jpg", encode(picture(300, 1), 300, 1)},
        {"data/column.jpg", encode(picture(1, 40), 1, 40)},
        // Entries cut short, each followed by a whole picture that a decoder reading on past
        // its entry's end would find and show.
        {"data/empty.jpg", Bytes()},
        {"data/after_empty.jpg", encode(picture(16, 16), 16, 16)},
        {"data/onebyte.jpg", Bytes(1, 0xFF)},
        {"data/after_onebyte.jpg", encode(picture(16, 16), 16, 16)},
        {"data/half.jpg", Bytes(whole_picture().begin(), whole_picture().begin() + 200)},
        {"data/after_half.jpg", whole_picture()},
    };
    while (a.size() + 1 < size_t(PACKAGE_ENTRIES)) a.push_back({"data/unused.bin", Bytes(1, 0)});
    Bytes whole = a[8].bytes;
    a.push_back({"data/cut.jpg", Bytes(whole.begin(), whole.begin() + 20)});
    return a;
  }();
  return list;
}

const Bytes& bytesof(const char* name) {
  for (const Asset& a : assets())
    if (std::strcmp(a.name, name) == 0) return a.bytes;
  std::abort();
}

Direntry entry(int i) {
  uint32_t offset = 0;
  for (int k = 0; k < i; k++) offset += uint32_t(assets()[k].bytes.size());
  return fixtures::direntry(assets()[i].name, offset, uint32_t(assets()[i].bytes.size()));
}

}  // namespace

extern const Direntry package_directory[PACKAGE_ENTRIES] = {
    entry(0),  entry(1),  entry(2),  entry(3),  entry(4),  entry(5),  entry(6),
    entry(7),  entry(8),  entry(9),  entry(10), entry(11), entry(12), entry(13),
    entry(14), entry(15), entry(16), entry(17), entry(18), entry(19), entry(20),
    entry(21), entry(22), entry(23), entry(24), entry(25), entry(26), entry(27)};

#define SUM(i) fixtures::checksum(assets()[i].bytes)
extern const uint32_t package_checksums[PACKAGE_ENTRIES] = {
    SUM(0),  SUM(1),  SUM(2),  SUM(3),  SUM(4),  SUM(5),  SUM(6),  SUM(7),  SUM(8),  SUM(9),
    SUM(10), SUM(11), SUM(12), SUM(13), SUM(14), SUM(15), SUM(16), SUM(17), SUM(18), SUM(19),
    SUM(20), SUM(21), SUM(22), SUM(23), SUM(24), SUM(25), SUM(26), SUM(27)};
#undef SUM

namespace {

uint32_t identity(uint32_t pixel) { return pixel; }

// Swaps red and blue and makes alpha the inverse of red: shows the packing order.
uint32_t swapinvert(uint32_t pixel) {
  uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
  return b | g << 8 | r << 16 | (255 - r) << 24;
}

}  // namespace

// Each test process (death tests run in processes of their own) works in a fresh folder with the
// package written into it.
class Jpeg : public gltest::Context<640, 480> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<640, 480>::SetUpTestSuite();
    workdir = new fixtures::Workdir;
    std::vector<fixtures::Packagepart> parts;
    for (const Asset& a : assets()) parts.push_back({a.name, &a.bytes});
    fixtures::write_package(package_directory, PACKAGE_ENTRIES, parts);
  }
  static void TearDownTestSuite() {
    delete workdir;
    gltest::Context<640, 480>::TearDownTestSuite();
  }
  void SetUp() override { running = 0; }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
  static fixtures::Workdir* workdir;
};
fixtures::Workdir* Jpeg::workdir = nullptr;

TEST_F(Jpeg, LoadjpegDecodesRgbRows) {
  Bytes decoded = decode(bytesof("data/gradient.jpg"));
  int32_t w = 0, h = 0;
  uint8_t* rgb = vaneLoadjpeg("data/gradient.jpg", &w, &h);
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + size_t(w) * h * 3), decoded);
  std::free(rgb);
}

TEST_F(Jpeg, PaddedToPowersOfTwoWithOpaqueWhite) {
  Bytes decoded = decode(bytesof("data/wide.jpg"));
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
  delete t;
  delete flat;
}

TEST_F(Jpeg, AlphaImages) {
  Bytes colour = decode(bytesof("data/colour.jpg"));
  Bytes alpha = decode(bytesof("data/colour_a.jpg"));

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
    delete t;
  }
}

TEST_F(Jpeg, PixelCallbacks) {
  Bytes decoded = decode(bytesof("data/call.jpg"));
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
  Texture* small = vaneLoadtexture("data/small.jpg", nullptr, swapinvert, 1, 1, 1, TF_NOMIPMAP);
  texread::Level level = texread::level(small->name, 0);
  const uint8_t* pad = level.at(31, 15);
  EXPECT_EQ(std::vector<uint8_t>(pad, pad + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
  delete plain;
  delete same;
  delete swapped;
  delete small;
}

// Repeat factors (3, 1) on a power-of-two picture: red left half, blue right half. Drawn over
// the letterbox, the picture appears three times across.
TEST_F(Jpeg, RepeatFactors) {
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
  delete once;
  delete t;
}

TEST_F(Jpeg, GreyscaleComesOutAsRgb) {
  Bytes grey = greyramp(40, 20);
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
  auto load = [](const char* colour, const char* alpha) {
    vaneLoadtexture(colour, alpha, nullptr, 1, 1, 1, 0);
  };
  EXPECT_EXIT(load(nullptr, nullptr), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: stoopid");
  EXPECT_EXIT(load("data/cmyk.jpg", nullptr), ::testing::ExitedWithCode(0),
              "data/cmyk.jpg: CMYK JPEG images are not supported");
  EXPECT_EXIT(load("data/notjpeg.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/notjpeg.jpg: Not a JPEG file: starts with 0x47 0x47");
  // A file that ends early: libjpeg warns and would decode on with made-up data.
  EXPECT_EXIT(load("data/cut.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/cut.jpg: Premature end of JPEG file");
  // Damaged picture data that libjpeg only warns about stops the demo like an error.
  EXPECT_TRUE(judge(bytesof("data/corrupt.jpg")).warnings > 0);
  EXPECT_EXIT(load("data/corrupt.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/corrupt.jpg: Corrupt JPEG data");
  EXPECT_EXIT(load("data/colour.jpg", "data/corrupt.jpg"), ::testing::ExitedWithCode(0),
              "Ondrisk: data/corrupt.jpg: Corrupt JPEG data");
  // A header that claims more than any texture can hold is refused before anything is
  // allocated for it (it asked for 13 GB once).
  EXPECT_EXIT(load("data/huge.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/huge.jpg: the picture is 65500 x 65500 pixels, larger than the "
              "largest texture");
  EXPECT_EXIT(std::free(vaneLoadjpeg("data/huge.jpg", nullptr, nullptr)),
              ::testing::ExitedWithCode(0), "data/huge.jpg: the picture is 65500 x 65500");
  EXPECT_EXIT(load("data/badframe.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/badframe.jpg: Empty JPEG image");
  EXPECT_EXIT(load("data/big.jpg", "data/big_a.jpg"), ::testing::ExitedWithCode(0),
              "data/big.jpg is 64 x 32 but its alpha image data/big_a.jpg is 32 x 32");
  // A side of one pixel has no power of two from 2 to pad to: said so, not "out of memory".
  EXPECT_EXIT(load("data/row.jpg", nullptr), ::testing::ExitedWithCode(0),
              "Ondrisk: data/row.jpg: the picture is 300 x 1 pixels: a side of one pixel cannot "
              "make a texture");
  EXPECT_EXIT(load(nullptr, "data/column.jpg"), ::testing::ExitedWithCode(0),
              "Ondrisk: data/column.jpg: the picture is 1 x 40 pixels: a side of one pixel cannot "
              "make a texture");
  // As an RGB picture it is fine: only textures need the powers of two.
  int32_t w = 0, h = 0;
  std::free(vaneLoadjpeg("data/row.jpg", &w, &h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 1);
}

// A decoder sees its entry's bytes and no more: an entry cut short is refused by its own name,
// never decoded from the picture that follows it in the package.
TEST_F(Jpeg, EntriesCutShortAreRefusedNotReadOnPast) {
  struct Case {
    const char* name;
    const char* said;
  };
  const Case cases[] = {
      {"data/empty.jpg", "Ondrisk: data/empty.jpg: 0 bytes are too few for a JPEG image"},
      {"data/onebyte.jpg", "Ondrisk: data/onebyte.jpg: 1 bytes are too few for a JPEG image"},
      {"data/half.jpg", "Ondrisk: data/half.jpg: Premature end of JPEG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(vaneLoadtexture(c.name, nullptr, nullptr, 1, 1, 1, 0),
                ::testing::ExitedWithCode(0), c.said);
    EXPECT_EXIT(vaneLoadtexture(nullptr, c.name, nullptr, 1, 1, 1, 0),
                ::testing::ExitedWithCode(0), c.said);
    EXPECT_EXIT(std::free(vaneLoadjpeg(c.name, nullptr, nullptr)), ::testing::ExitedWithCode(0),
                c.said);
  }
  // The pictures after them are whole and load.
  for (const char* after : {"data/after_empty.jpg", "data/after_onebyte.jpg", "data/after_half.jpg"}) {
    int32_t w = 0, h = 0;
    std::free(vaneLoadjpeg(after, &w, &h));
    EXPECT_GT(w, 0) << after;
  }
}

// The picture in memory is what the texture's level 0 holds, byte for byte: the decode and the
// upload are apart, and nothing is lost between them.
TEST_F(Jpeg, PictureIsTheTexturesLevelZero) {
  for (const char* alpha : {static_cast<const char*>(nullptr), "data/colour.jpg"}) {
    int32_t w = 0, h = 0;
    uint8_t* pixels = vaneLoadpicture("data/colour.jpg", alpha, nullptr, &w, &h);
    std::vector<uint8_t> picture(pixels, pixels + size_t(vanePow2(w)) * vanePow2(h) * 4);
    Texture* t = vaneLoadtexture("data/colour.jpg", alpha, nullptr, 1, 1, 1, TF_NOMIPMAP);
    EXPECT_EQ(texread::level(t->name, 0).rgba, picture) << (alpha ? "with alpha" : "colour");
    glDeleteTextures(1, &t->name);
    delete t;
  }
}

// The longest side a picture may have is the loader's bound until a texture load reads GL's own
// limit; a lower bound refuses a picture above it before decoding it.
TEST_F(Jpeg, PicturesAreHeldToTheLimit) {
  EXPECT_EXIT(
      {
        picturelimit = 64;
        std::free(vaneLoadjpeg("data/wide.jpg", nullptr, nullptr));
      },
      ::testing::ExitedWithCode(0),
      "data/wide.jpg: the picture is 200 x 100 pixels, larger than the largest texture, 64 x 64");
  picturelimit = 64;
  Texture* t = vaneLoadtexture("data/wide.jpg", nullptr, nullptr, 1, 1, 1, 0);
  EXPECT_EQ(picturelimit, LARGEST_PICTURE) << "llvmpipe takes more than the loader's bound";
  glDeleteTextures(1, &t->name);
  delete t;
}

// The asset set-up on a 640 x 480 context at the 4:3 choice: the progress steps of its rows,
// which rows draw from the random generator, texture records that describe their textures, the
// pixel callbacks, and digests of the point sets as the real set-up makes them.
#include "demo/asset_setup.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "assets/noise.h"
#include "assets/package.h"
#include "assets/pointsets.h"
#include "core/core.h"
#include "core/math.h"
#include "render/progress.h"
#include "render/state.h"
#include "tests/support/digest.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/texread.h"

// The assets come from the build's datafile.dat (the tests run in the build folder).
TEST(PixelCallbacks, ValuesOfTheLoadedTextures) {
  auto pack = [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; };
  struct Case {
    uint32_t (*callback)(uint32_t);
    uint32_t in, out;
  };
  const Case cases[] = {
      {pix_white, pack(10, 20, 30, 77), pack(255, 255, 255, 77)},
      {pix_fadealpha, pack(0, 5, 6, 9), pack(0, 5, 6, 255)},
      {pix_fadealpha, pack(63, 5, 6, 9), pack(63, 5, 6, 3)},
      {pix_fadealpha, pack(64, 5, 6, 9), pack(64, 5, 6, 0)},
      {pix_fadealpha, pack(255, 0, 0, 0), pack(255, 0, 0, 0)},
      {pix_cutalpha, pack(128, 1, 2, 200), pack(128, 1, 2, 0)},
      {pix_cutalpha, pack(129, 1, 2, 200), pack(129, 1, 2, 3)},
      {pix_cutalpha, pack(212, 1, 2, 0), pack(212, 1, 2, 252)},
      {pix_cutalpha, pack(213, 1, 2, 0), pack(213, 1, 2, 255)},
      {pix_cutalpha, pack(255, 1, 2, 0), pack(255, 1, 2, 255)},
      {pix_invert, pack(0, 100, 255, 3), pack(255, 155, 0, 255)},
      {pix_contrast, pack(128, 200, 255, 0), pack(0, 144, 254, 255)},
      {pix_contrast, pack(0, 127, 129, 9), pack(0, 0, 2, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.callback(c.in), c.out) << std::hex << c.in;
}

namespace {

// What each of the 53 rows does to the progress counter and to the random generator.
struct Rowrecord {
  int32_t steps;
  bool drew;
};

std::vector<Rowrecord> rows;
int32_t steps_before;

using fixtures::digest;

}  // namespace

class AssetSetup : public gltest::Context<640, 480> {
 protected:
  // The start-up from the end of the display set-up: its two textures, then every row in order,
  // recording what each row did.
  static void SetUpTestSuite() {
    gltest::Context<640, 480>::SetUpTestSuite();
    vaneDisplaytextures();
    steps_before = progresscount;
    for (const Assetrow& row : assetrows) {
      int32_t count = progresscount;
      uint32_t state = randstate;
      row.make();
      rows.push_back({progresscount - count, randstate != state});
    }
  }
};

// The bar ends full: the display set-up's two steps and the rows' 52 make the 54 it counts to.
// Every texture and the font is one creation, one step; a row that forgets its step, or draws
// one too many, moves every later bar.
TEST_F(AssetSetup, EveryCreationDrawsOneStepAndTheBarEndsFull) {
  ASSERT_EQ(rows.size(), size_t(ASSET_ROWS));
  EXPECT_EQ(steps_before, 2);
  EXPECT_EQ(progresscount, PROGRESS_STEPS);
  for (int i = 0; i < ASSET_ROWS; i++) {
    const std::string kind = assetrows[i].kind;
    if (kind == "texture from JPEG" || kind == "generated texture" || kind == "font") {
      EXPECT_EQ(rows[i].steps, 1) << "row " << i + 1 << ", " << kind;
    }
  }
}

TEST_F(AssetSetup, OnlyThePermutationTheNoiseTextureAndThePointSetsDrawRandomNumbers) {
  for (int i = 0; i < ASSET_ROWS; i++) {
    int row = i + 1;
    bool draws = row == 1 || row == 4 || row >= 50;
    EXPECT_EQ(rows[i].drew, draws) << "row " << row;
  }
}

// Every texture record describes the GL texture it names: its stored size is the texture's
// level 0, both powers of two; it has a mipmap chain unless the record says TF_NOMIPMAP; and a
// texture made for a copy of the screen covers the letterboxed picture's share of it.
TEST_F(AssetSetup, EveryTextureRecordDescribesItsTexture) {
  const std::pair<const char*, Texture*> textures[] = {
      {"whitetex", whitetex},         {"blanktex128", blanktex128},   {"noisetex", noisetex},
      {"levelbars", levelbars},       {"blanktex64", blanktex64},     {"levelhistory", levelhistory},
      {"blanktex32", blanktex32},     {"blanktex128x64", blanktex128x64},
      {"blanktex256", blanktex256},   {"blanktex512", blanktex512},   {"noisecuttex", noisecuttex},
      {"skyclouds3tex", skyclouds3tex}, {"sky2btex", sky2btex},       {"sky3tex", sky3tex},
      {"sky4tex", sky4tex},           {"suntex", suntex},             {"spacetex", spacetex},
      {"flaretex", flaretex},         {"flare1tex", flare1tex},       {"flare2tex", flare2tex},
      {"groundtex", groundtex},       {"ground2tex", ground2tex},     {"gridtex", gridtex},
      {"gridinvtex", gridinvtex},     {"cloudshadowstex", cloudshadowstex},
      {"cloudspritetex", cloudspritetex}, {"horizon2tex", horizon2tex}, {"envitex", envitex},
      {"envicontrasttex", envicontrasttex}, {"invenvitex", invenvitex},
      {"blueenvi5tex", blueenvi5tex}, {"sunsetenvitex", sunsetenvitex}, {"redenvitex", redenvitex},
      {"blackenvitex", blackenvitex}, {"raidattex", raidattex},       {"frametex", frametex},
      {"frame2tex", frame2tex},       {"screentex1", screentex1},     {"screentex2", screentex2},
      {"screentex3", screentex3},
  };
  for (auto [name, t] : textures) {
    SCOPED_TRACE(name);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(glIsTexture(t->name));
    texread::Level level0 = texread::level(t->name, 0);
    EXPECT_EQ(t->width, level0.width);
    EXPECT_EQ(t->height, level0.height);
    EXPECT_EQ(vanePow2(t->width), t->width);
    EXPECT_EQ(vanePow2(t->height), t->height);
    int chain = 1 + int(std::log2(std::max(t->width, t->height)));
    EXPECT_EQ(texread::levels(t->name), (t->flags & TF_NOMIPMAP) ? 1 : chain);
  }
  for (Texture* screen : {screentex1, screentex2, screentex3}) {
    EXPECT_EQ(screen->width, targetwidth);
    EXPECT_EQ(screen->height, targetheight);
    EXPECT_FLOAT_EQ(screen->s, float(screenwidth) / float(targetwidth));
    EXPECT_FLOAT_EQ(screen->t, vaneLetterboxexact() / float(targetheight));
  }
  ASSERT_NE(screenpyramid, nullptr);
  EXPECT_EQ(screenpyramid->count, 9);  // 1024 x 512 down to 4 x 2
  ASSERT_NE(screenlist, nullptr);
  EXPECT_EQ(screenlist->count, 4);
  // The screen list is cleared to (1, 1, 1, 0); the blank textures to (0, 0, 0, 0).
  texread::Level list = texread::level(screenlist->textures[0].name, 0);
  EXPECT_EQ(list.at(5, 5)[0], 255);
  EXPECT_EQ(list.at(5, 5)[3], 0);
  texread::Level bars = texread::level(levelbars->name, 0);
  EXPECT_EQ(bars.at(3, 3)[3], 0);
}

TEST_F(AssetSetup, LoadedTexturesHaveTheirRowsRepeatsAndCallbacks) {
  struct Case {
    const char* file;
    Texture* texture;
    float repeat;
  };
  const Case cases[] = {
      {"data/noise.jpg", noisecuttex, 1},     {"data/skyclouds3.jpg", skyclouds3tex, 2},
      {"data/sky2b.jpg", sky2btex, 3},         {"data/sky3.jpg", sky3tex, 3},
      {"data/sky4.jpg", sky4tex, 3},           {"data/sun.jpg", suntex, 1},
      {"data/space.jpg", spacetex, 1},         {"data/flare.jpg", flaretex, 1},
      {"data/flare1.jpg", flare1tex, 1},       {"data/flare2.jpg", flare2tex, 1},
      {"data/ground.jpg", groundtex, 1},       {"data/ground2.jpg", ground2tex, 1},
      {"data/grid.jpg", gridtex, 1},           {"data/grid.jpg", gridinvtex, 1},
      {"data/cloudshadows.jpg", cloudshadowstex, 1}, {"data/cloudsprite.jpg", cloudspritetex, 1},
      {"data/horizon2.jpg", horizon2tex, 1},   {"data/envi.jpg", envitex, 1},
      {"data/envi.jpg", envicontrasttex, 1},   {"data/invenvi.jpg", invenvitex, 1},
      {"data/blueenvi5.jpg", blueenvi5tex, 1}, {"data/sunsetenvi.jpg", sunsetenvitex, 1},
      {"data/redenvi.jpg", redenvitex, 1},     {"data/blackenvi.jpg", blackenvitex, 1},
      {"data/raidat.jpg", raidattex, 1},       {"data/frame.jpg", frametex, 1},
      {"data/frame2.jpg", frame2tex, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.texture, nullptr) << c.file;
    int32_t w = 0, h = 0;
    std::free(vaneLoadjpeg(c.file, &w, &h));
    EXPECT_EQ(c.texture->width, vanePow2(w)) << c.file;
    EXPECT_EQ(c.texture->height, vanePow2(h)) << c.file;
    EXPECT_FLOAT_EQ(c.texture->s, float(w) / float(vanePow2(w)) * c.repeat) << c.file;
    EXPECT_FLOAT_EQ(c.texture->t, float(h) / float(vanePow2(h))) << c.file;
    EXPECT_EQ(c.texture->flags, 0) << c.file;
  }
  // The callbacks and alpha images, texel by texel against the plain loads.
  texread::Level grid = texread::level(gridtex->name, 0), inverted = texread::level(gridinvtex->name, 0);
  texread::Level envi = texread::level(envitex->name, 0), contrast = texread::level(envicontrasttex->name, 0);
  texread::Level sun = texread::level(suntex->name, 0), flare2 = texread::level(flare2tex->name, 0);
  texread::Level noise = texread::level(noisecuttex->name, 0);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 5) {
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(inverted.at(x, y)[k], 255 - grid.at(x, y)[k]);
        EXPECT_EQ(contrast.at(x, y)[k], vaneClampbyte(2 * envi.at(x, y)[k] - 256));
        EXPECT_EQ(flare2.at(x, y)[k], 255);
      }
      EXPECT_EQ(sun.at(x, y)[3], sun.at(x, y)[0]);
      EXPECT_EQ(noise.at(x, y)[3], vaneClampbyte(3 * noise.at(x, y)[0] - 384));
    }
}

TEST_F(AssetSetup, FontMeshesAndPointSets) {
  ASSERT_NE(font, nullptr);
  for (int i = 0; i < 64; i++) EXPECT_GT(font->widths[uint8_t(FONT_CHARSET[i])], 0.0f);
  struct Case {
    const char* name;
    Mesh* mesh;
    int32_t vertices, faces;
    bool texcoords;
  };
  const Case meshes[] = {
      {"box", boxmesh, 24, 12, true},           {"sphere", spheremesh, 289, 512, true},
      {"big grid", biggridmesh, 1089, 2048, true}, {"small grid", smallgridmesh, 1089, 2048, true},
      {"split cube", splitcubemesh, 480, 768, false}, {"rounded cube", roundcubemesh, 386, 768, true},
      {"long model", longmesh, 1730, 3456, true},
  };
  for (const Case& c : meshes) {
    ASSERT_NE(c.mesh, nullptr) << c.name;
    EXPECT_EQ(c.mesh->vertexcount, c.vertices) << c.name;
    EXPECT_EQ(c.mesh->facecount, c.faces) << c.name;
    EXPECT_EQ(c.mesh->texcoords != nullptr, c.texcoords) << c.name;
  }
  // The big grid is 1024 units wide, the small one 32.
  EXPECT_FLOAT_EQ(biggridmesh->positions[0], -528.0f);
  EXPECT_FLOAT_EQ(smallgridmesh->positions[0], -16.5f);

  EXPECT_EQ(cloudcount, CLOUD_POINTS);
  EXPECT_EQ(cloudcount2, CLOUD2_POINTS);
  EXPECT_EQ(blobcount, BLOB_POINTS);
  EXPECT_EQ(swirlcount, SWIRL_POINTS);
  for (auto [colours, n] : {std::pair{cloudcolors, cloudcount}, std::pair{cloudcolors2, cloudcount2}}) {
    ASSERT_NE(colours, nullptr);
    int shaded = 0;
    for (int32_t i = 0; i < n; i++) {
      ASSERT_GE(colours[3 * i], 0.0f);
      ASSERT_LE(colours[3 * i], 1.0f);
      ASSERT_EQ(colours[3 * i], colours[3 * i + 1]);
      ASSERT_EQ(colours[3 * i], colours[3 * i + 2]);
      shaded += colours[3 * i] < 1.0f;
    }
    EXPECT_GT(shaded, n / 10);  // a cloud shadows itself
  }
}

TEST_F(AssetSetup, DigestsOfThePointSetsOfTheRealSetup) {
  // The points depend on every random number drawn before them in the set-up: the permutation
  // (1024 draws), then the noise texture (65536), then the clouds, the blob and the swirl.
  EXPECT_EQ(digest(cloudpoints, 3 * size_t(cloudcount)), 12050601330048641573ull);
  EXPECT_EQ(digest(cloudpoints2, 3 * size_t(cloudcount2)), 7347712612706164708ull);
  EXPECT_EQ(digest(blobpoints, 3 * size_t(blobcount)), 13165458240392169354ull);
  EXPECT_EQ(digest(swirlpoints, 3 * size_t(swirlcount)), 13982371018583738776ull);
  EXPECT_EQ(digest(reinterpret_cast<const float*>(noiseperm), NOISE_SIZE), 1837113900439699315ull);
}

TEST_F(AssetSetup, TheLastBarCoversAllButOneStep) {
  // The 54th step drew the bar at 53/54 of the letterbox's width, then counted.
  gltest::Frame f = gltest::readframe(width, height, GL_FRONT);
  gltest::writepng(f, "setup-lastbar");
  int right = -1;
  for (int x = 0; x < 640; x++)
    if (f.at(x, 240)[0] == 255) right = x;
  EXPECT_NEAR(right + 1, 640.0 * 53.0 / 54.0, 1.0);
}

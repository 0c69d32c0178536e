// Particle systems: the depth sort, the kept list, sprite corners, batching on the GL, and the
// cloud shadowing against an all-pairs reference.
#include "geometry/particles.h"
#include "geometry/particles_local.h"

#include <GL/gl.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/scratch.h"
#include "core/core.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/rendertex.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/release.h"

namespace {

void setkeys(const std::vector<float>& keys) {
  for (size_t i = 0; i < keys.size(); i++) depthlist[i] = {keys[i], int32_t(i)};
}

uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

}  // namespace

// ---- radix sort -----------------------------------------------------------------------------

TEST(Radixsort, OrdersNegativeKeysZerosAndPositives) {
  std::vector<float> keys = {3.5f, -0.0f, -2.0f, 0.0f, 1e-30f, -1e30f, 2.0f, -1e-30f,
                             1e30f, -2.5f, 0.5f, -0.0f, 0.0f};
  setkeys(keys);
  vaneRadixsort(uint32_t(keys.size()));
  std::vector<float> expect = {-1e30f, -2.5f, -2.0f, -1e-30f, -0.0f, -0.0f, 0.0f,
                               0.0f,   1e-30f, 0.5f, 2.0f,    3.5f,  1e30f};
  for (size_t i = 0; i < keys.size(); i++) {
    EXPECT_EQ(bits(depthlist[i].key), bits(expect[i])) << "entry " << i;
    EXPECT_EQ(bits(keys[depthlist[i].index]), bits(depthlist[i].key)) << "pair kept together";
  }
  // -0 sorts before +0, and of equal keys the earlier particle comes first.
  EXPECT_EQ(depthlist[4].index, 1);
  EXPECT_EQ(depthlist[5].index, 11);
  EXPECT_EQ(depthlist[6].index, 3);
  EXPECT_EQ(depthlist[7].index, 12);
}

TEST(Radixsort, IsStableOnManyEqualKeysAcrossAllBytes) {
  // Keys that differ in every byte of their bit pattern, each repeated, shuffled by a fixed LCG.
  const int n = 50000;
  std::vector<float> keys(n);
  uint32_t s = 12345;
  for (int i = 0; i < n; i++) {
    s = s * 1664525u + 1013904223u;
    keys[i] = float(int32_t(s >> 20) - 2048) * 0.37f;  // 4096 distinct values, both signs
  }
  setkeys(keys);
  vaneRadixsort(n);
  for (int i = 1; i < n; i++) {
    ASSERT_LE(depthlist[i - 1].key, depthlist[i].key) << i;
    if (depthlist[i - 1].key == depthlist[i].key) {
      ASSERT_LT(depthlist[i - 1].index, depthlist[i].index) << "equal keys keep their order";
    }
  }
}

TEST(Radixsort, CountZeroAndOneLeaveTheList) {
  setkeys({7.0f, -1.0f});
  vaneRadixsort(0);
  EXPECT_EQ(depthlist[0].key, 7.0f);
  vaneRadixsort(1);
  EXPECT_EQ(depthlist[0].key, 7.0f);
  EXPECT_EQ(depthlist[1].key, -1.0f);
}

TEST(RadixsortDeathTest, MoreThanTheListHoldsIsFatal) {
  EXPECT_EXIT(vaneRadixsort(100001), ::testing::ExitedWithCode(0), "Ondrisk: dumbass");
}

// ---- depth keys and the kept list -------------------------------------------------------------

TEST(Particlekeys, AreOneAtTheTargetsDistanceAndKeptFarthestFirst) {
  Camera cam = vaneDefaultcamera(2.0f);  // eye (0, 0, -2) looking at the origin
  const float positions[] = {0, 0, 0,   5, 3, -2,  0, 0, 2,  0, 0, -3,  1, 1, -1};
  ps_keys(positions, 5, cam);
  EXPECT_FLOAT_EQ(depthlist[0].key, 1.0f);   // at the target
  EXPECT_FLOAT_EQ(depthlist[1].key, 0.0f);   // on the eye plane
  EXPECT_FLOAT_EQ(depthlist[2].key, 2.0f);
  EXPECT_FLOAT_EQ(depthlist[3].key, -0.5f);  // behind the eye
  EXPECT_FLOAT_EQ(depthlist[4].key, 0.5f);

  int32_t idx[5];
  float keys[5];
  // Unsorted: the last index first; the eye-plane and behind particles dropped.
  ASSERT_EQ(ps_keep(5, 0, idx, keys), 3);
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(idx[2], 0);
  ASSERT_EQ(ps_keep(5, PF_BEHIND, idx, keys), 5);
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx[4], 0);

  // Sorted: farthest first; of equal keys the higher index first.
  depthlist[1].key = 1.0f;
  vaneRadixsort(5);
  ASSERT_EQ(ps_keep(5, PF_SORT, idx, keys), 4);
  std::vector<int32_t> order(idx, idx + 4);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 0, 4}));
}

// ---- sprite corners -------------------------------------------------------------------------

TEST(Particlecorners, FollowTheRotationIndex) {
  // The first batch fills the angle tables from the shared generator: 1024 draws.
  uint32_t state = randstate;
  ps_angles();
  std::vector<int32_t> randomindex(1024);
  for (int i = 0; i < 1024; i++) {
    state = state * 69069u + 1u;
    randomindex[i] = int32_t(state >> 17) & 1023;
  }
  EXPECT_EQ(randstate, state);
  ps_angles();
  EXPECT_EQ(randstate, state) << "only the first call draws";

  const Vector R = {1, 0, 0}, U = {0, 1, 0};
  const float pos[] = {10, 20, 30, 0, 0, 0, 0, 0, 0};
  const float rot[] = {0.0f, 1.0f, 1.5f};
  const float sizes[] = {2.0f, 1.0f, 1.0f};
  const float colours[] = {0.5f, 0.25f, 1.0f, 1, 1, 1, 1, 1, 1};
  const int32_t idx[] = {0, 1, 2};
  float corners[36], tex[24], rgba[48];

  // Index 0 is -pi/4: the screen-aligned square, half-diagonal s, top-left first.
  ps_build(pos, nullptr, sizes, colours, idx, 1, R, U, 3.0f, 2.0f, 0, corners, tex, rgba);
  float h = 6.0f * std::sqrt(0.5f);
  const float square[12] = {10 - h, 20 + h, 30, 10 + h, 20 + h, 30,
                            10 + h, 20 - h, 30, 10 - h, 20 - h, 30};
  for (int i = 0; i < 12; i++) EXPECT_NEAR(corners[i], square[i], 1e-4) << i;
  const float quadtex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  for (int i = 0; i < 8; i++) EXPECT_EQ(tex[i], quadtex[i]);
  for (int v = 0; v < 4; v++) {
    EXPECT_FLOAT_EQ(rgba[4 * v], 1.0f);
    EXPECT_FLOAT_EQ(rgba[4 * v + 1], 0.5f);
    EXPECT_FLOAT_EQ(rgba[4 * v + 2], 2.0f);
    EXPECT_FLOAT_EQ(rgba[4 * v + 3], 1.0f);
  }

  // Rotation 1 is index 1023 (just short of a full turn), 1.5 is 1534 AND 1023 = 510.
  ps_build(pos, rot, nullptr, nullptr, idx, 3, R, U, 1.0f, 1.0f, PF_ROTATE, corners, tex, rgba);
  for (int k = 1; k < 3; k++) {
    int a = k == 1 ? 1023 : 510;
    double angle = 2 * M_PI * a / 1024 - M_PI / 4;
    EXPECT_NEAR(corners[12 * k + 0], std::sin(angle), 1e-5) << "S on the right axis";
    EXPECT_NEAR(corners[12 * k + 1], std::cos(angle), 1e-5) << "C on the up axis";
    EXPECT_NEAR(corners[12 * k + 3], std::cos(angle), 1e-5);
    EXPECT_NEAR(corners[12 * k + 4], -std::sin(angle), 1e-5);
  }
  // PF_ROTATE without rotation values: the random table's entry at the index AND 1023.
  const float far[3 * 1030] = {};
  const int32_t some[] = {0, 5, 1029};
  ps_build(far, nullptr, nullptr, nullptr, some, 3, R, U, 1.0f, 1.0f, PF_ROTATE, corners, tex,
           rgba);
  for (int k = 0; k < 3; k++) {
    double angle = 2 * M_PI * randomindex[some[k] & 1023] / 1024 - M_PI / 4;
    EXPECT_NEAR(corners[12 * k], std::sin(angle), 1e-5) << some[k];
    EXPECT_NEAR(corners[12 * k + 1], std::cos(angle), 1e-5) << some[k];
  }
  // Without PF_ROTATE the rotation values are ignored.
  ps_build(pos, rot, nullptr, nullptr, idx + 1, 1, R, U, 1.0f, 1.0f, 0, corners, tex, rgba);
  EXPECT_NEAR(corners[0], -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(corners[1], std::sqrt(0.5), 1e-6);
}

// ---- cloud shadowing ------------------------------------------------------------------------

TEST(Shadow, TenOccludersInFrontDarkenToFactorPowTenAndNeverItself) {
  // The light far up; a column of eleven points under it, 3 units apart: the lowest point has ten
  // occluders between it and the light, the highest none. A stray point to the side is unshadowed.
  std::vector<float> cloud;
  for (int i = 0; i < 11; i++) cloud.insert(cloud.end(), {0.0f, -3.0f * i, 0.0f});
  cloud.insert(cloud.end(), {50.0f, -30.0f, 0.0f});
  const float light[3] = {0, 1000, 0};
  float* grey = ps_shadow(cloud.data(), 12, cloud.data(), 12, light, 2.0f, 0.95f);
  for (int i = 0; i < 11; i++) {
    EXPECT_NEAR(grey[3 * i], std::pow(0.95f, float(i)), 1e-5) << "point " << i;
    EXPECT_EQ(grey[3 * i], grey[3 * i + 1]);
    EXPECT_EQ(grey[3 * i], grey[3 * i + 2]);
  }
  EXPECT_EQ(grey[33], 1.0f);
  EXPECT_NEAR(grey[30], 0.5987369f, 1e-5);  // 0.95^10
  delete[] grey;
}

TEST(Shadow, SplitByPlanesTestsEachPairAtMostOnceAndMissesFew) {
  // A random cloud against the all-pairs reference. Each receiver lands in exactly one group, so
  // no pair is counted twice: no point comes out darker than the reference. Occluders are copied
  // to both sides only within the radius of a plane, while the shadow cone is a little wider, so
  // a few pairs across a plane are missed: a few points come out lighter.
  const int n = 3000;
  std::vector<float> cloud(3 * n);
  uint32_t s = 99;
  auto rnd = [&] {
    s = s * 69069u + 1u;
    return float(s >> 8) / 16777216.0f;
  };
  for (auto& c : cloud) c = rnd() * 60.0f - 30.0f;
  const float lights[2][3] = {{0, 1000, 0}, {0, 200, -800}};
  for (const auto& light : lights) {
    void* mark = tempmalloc(0);
    auto* rec = static_cast<Shadowrecord*>(tempmalloc(n * sizeof(Shadowrecord)));
    std::vector<float> reference(n, 1.0f);
    for (int i = 0; i < n; i++) {
      Vector d = {light[0] - cloud[3 * i], light[1] - cloud[3 * i + 1],
                  light[2] - cloud[3 * i + 2]};
      rec[i].distance = float(std::sqrt(double(vaneDot(d, d))));
      vaneNormalize(&d);
      rec[i].direction = d;
    }
    ps_xleaf(rec, n, rec, n, reference.data(), 1.5f, 0.9f);
    float* grey = ps_shadow(cloud.data(), n, cloud.data(), n, light, 1.5f, 0.9f);
    int shadowed = 0, same = 0;
    for (int i = 0; i < n; i++) {
      ASSERT_GE(grey[3 * i], reference[i] * 0.99999f) << "point " << i;
      shadowed += reference[i] < 1.0f;
      same += std::fabs(grey[3 * i] - reference[i]) < 1e-6f;
    }
    EXPECT_GT(shadowed, n / 10) << "the fixture must shadow a fair share";
    EXPECT_GT(same, n * 3 / 4);  // about 84 % on this cloud
    tmpfree(mark);
    EXPECT_EQ(tempmalloc(0), mark) << "the pool is back at its mark";
    delete[] grey;
  }
}

// ---- drawing on the GL ----------------------------------------------------------------------

class Particles : public gltest::Context<128, 128> {
 protected:
  void SetUp() override {
    vaneResetstate(nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cam = vaneDefaultcamera(10.0f);
    vaneSetcamera(cam);
  }
  Camera cam;
};

TEST_F(Particles, BatchesHoldAtMost1024Kept) {
  std::vector<float> pos(3 * 3000, 0.0f);
  struct Case {
    int count, behind;  // particles in front of the eye, and behind it
    int32_t pflags;
    int batches;
  } cases[] = {{0, 0, 0, 0},       {1024, 0, PF_SORT, 1},     {1025, 0, 0, 2},
               {1024, 500, 0, 1},  {1024, 500, PF_BEHIND, 2}, {2048, 1, PF_SORT, 2},
               {2049, 0, 0, 3}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.count + c.behind; i++) pos[3 * i + 2] = i < c.count ? 1.0f : -20.0f;
    vaneDrawparticles(pos.data(), nullptr, nullptr, nullptr, c.count + c.behind, cam, nullptr,
                      0.01f, 1.0f, c.pflags, RF_NODEPTH);
    EXPECT_EQ(ps_batches, c.batches) << c.count << " + " << c.behind;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Particles, SortedDrawPutsTheNearestOnTop) {
  // Three overlapping opaque sprites at different depths, colours red, green, blue; the array
  // order puts the nearest first, so only a back-to-front sort draws it last (on top).
  const float pos[] = {0, 0, -5, 0.3f, 0, 0, -0.3f, 0, 5};  // near, middle, far
  const float col[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  vaneDrawparticles(pos, nullptr, nullptr, col, 3, cam, nullptr, 2.0f, 1.0f, PF_SORT,
                    RF_NODEPTH);
  gltest::Frame f = gltest::readframe(width, height);
  gltest::writepng(f, "particles-sorted");
  const uint8_t* centre = f.at(64, 64);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);

  // Unsorted: drawn from the last index to the first, so index 0 (red) is still last; reverse
  // the array and the far sprite (now index 0) lands on top.
  const float rpos[] = {-0.3f, 0, 5, 0.3f, 0, 0, 0, 0, -5};
  const float rcol[] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  glClear(GL_COLOR_BUFFER_BIT);
  vaneDrawparticles(rpos, nullptr, nullptr, rcol, 3, cam, nullptr, 2.0f, 1.0f, 0, RF_NODEPTH);
  f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(64, 64)[2], 255);
  EXPECT_EQ(f.at(64, 64)[0], 0);
  // Sorted, the red one comes back on top.
  glClear(GL_COLOR_BUFFER_BIT);
  vaneDrawparticles(rpos, nullptr, nullptr, rcol, 3, cam, nullptr, 2.0f, 1.0f, PF_SORT,
                    RF_NODEPTH);
  f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(64, 64)[0], 255);
}

TEST_F(Particles, SpriteIsScreenAlignedSquareOfHalfDiagonalSize) {
  // At 10 units with a 90 degree field of view the view is 10 units high each way from the centre
  // (64 pixels) and 10 x 16/9 units wide (the projection is always 16:9). A sprite of size 5 has
  // the half-width 5 / sqrt 2 = 3.54 units: 22.6 pixels up and 12.7 pixels across.
  const float pos[] = {0, 0, 0};
  vaneDrawparticles(pos, nullptr, nullptr, nullptr, 1, cam, nullptr, 5.0f, 1.0f, 0, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(width, height);
  gltest::writepng(f, "particles-one-sprite");
  int lit = 0, minx = 999, maxx = -1, miny = 999, maxy = -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (f.at(x, y)[0] > 128) {
        lit++;
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  EXPECT_NEAR(maxx - minx + 1, 25.5, 1.5);
  EXPECT_NEAR(maxy - miny + 1, 45.3, 1.5);
  EXPECT_NEAR(lit, 25.5 * 45.3, 60) << "a filled rectangle, not a diamond";
  EXPECT_NEAR((minx + maxx) / 2.0, 63.5, 1);
  EXPECT_NEAR((miny + maxy) / 2.0, 63.5, 1);
}

TEST_F(Particles, KeepsNoStateAndFreesTheScratch) {
  std::vector<float> pos(3 * 2000);
  for (int i = 0; i < 2000; i++) pos[3 * i + 2] = float(i % 17) - 8.0f;
  void* before = tempmalloc(0);
  GLint blend = 0;
  vaneDrawparticles(pos.data(), nullptr, nullptr, nullptr, 2000, cam, nullptr, 0.1f, 1.0f,
                    PF_SORT | PF_ROTATE | PF_BEHIND, RF_ADD);
  EXPECT_EQ(tempmalloc(0), before);
  glGetIntegerv(GL_BLEND, &blend);
  EXPECT_EQ(blend, GL_FALSE);
  GLint arrays = 0;
  glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
  EXPECT_EQ(arrays, GL_FALSE);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Particles, SortedFrameOf42000AllocatesNothingOnTheHeap) {
  const int n = 42000;
  std::vector<float> pos(3 * n), rot(n, 0.3f);
  for (int i = 0; i < n; i++) pos[3 * i] = float(i % 200) * 0.05f - 5, pos[3 * i + 2] = float(i % 37) - 5;
  // The first frame fills the angle tables and grows the quad index array once.
  vaneDrawparticles(pos.data(), rot.data(), nullptr, nullptr, n, cam, nullptr, 0.05f, 1.0f,
                    PF_SORT | PF_ROTATE, RF_ADD);
  long before = newcount::allocations;
  vaneDrawparticles(pos.data(), rot.data(), nullptr, nullptr, n, cam, nullptr, 0.05f, 1.0f,
                    PF_SORT | PF_ROTATE, RF_ADD);
  EXPECT_EQ(newcount::allocations, before);
  EXPECT_EQ(ps_batches, 42);
}

TEST_F(Particles, CloudOfSoftSpritesBlendsBackToFront) {
  // A round sprite fading out to its rim (a triangle in its top half shows the turn), 300
  // sprites in a ring of colours, sorted, turned, alpha-blended.
  std::vector<uint8_t> px;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      float dx = (x - 15.5f) / 16, dy = (y - 15.5f) / 16;
      float a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
      bool mark = dy < -0.3f && std::fabs(dx) < -dy - 0.3f;
      uint8_t g = mark ? 60 : 255;
      px.insert(px.end(), {255, g, g, uint8_t(a * 255)});
    }
  Texture* sprite = rendertex::make(32, 32, px);
  const int n = 300;
  std::vector<float> pos, col, rot;
  for (int i = 0; i < n; i++) {
    float a = 2 * float(M_PI) * i / n;
    pos.insert(pos.end(), {6 * std::cos(a), 2 * std::sin(3 * a), 6 * std::sin(a)});
    col.insert(col.end(), {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 0.8f});
    rot.push_back(float(i) / n);
  }
  Camera c = vaneDefaultcamera(9.0f);
  c.eye = {0, 4, -8};
  c.fov = 60;
  vaneSetcamera(c);
  glClearColor(0.05f, 0.05f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vaneDrawparticles(pos.data(), rot.data(), nullptr, col.data(), n, c, sprite, 2.0f, 1.0f,
                    PF_SORT | PF_ROTATE, RF_ALPHA | RF_NOZWRITE);
  gltest::Frame f = gltest::readframe(width, height);
  gltest::writepng(f, "particles-cloud");
  int lit = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) lit += f.at(x, y)[0] > 60;
  EXPECT_GT(lit, width * height / 8);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(sprite);
}

TEST_F(Particles, MoreThanTheDepthListHoldsIsFatal) {
  std::vector<float> pos(3 * 100001, 0.0f);
  EXPECT_EXIT(vaneDrawparticles(pos.data(), nullptr, nullptr, nullptr, 100001, cam, nullptr,
                                1.0f, 1.0f, 0, 0),
              ::testing::ExitedWithCode(0), "Ondrisk: dumbass");
}

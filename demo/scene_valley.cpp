// The valley scene: a winding valley whose slopes rise on both sides of a rippling river that
// carries an orange trace of the music's loudness, thick orange haze, and two glossy tubes, one
// black and one red, that dive out of the sky one pattern apart and snake along the valley. The
// view cuts every quarter pattern between a high view from behind, a low view from ahead and a
// close view near the river. Everything is drawn in a frame that moves along the valley's floor
// line with the scene time.
//
//   valley        the floor line
//   cameras       the cuts and the three cameras
//   tubes         the paths, the rings and the draw of both tubes
//   scene_valley  the frame
//
// Its state: the tubes' faces, made on the first call of draw_tubes, and one vertex array that
// both tubes are rebuilt into. The landscape draws from the scratch pool; the river (the sea)
// keeps its own buffers (demo/sea.h).
#include "demo/scene_valley.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/asset_setup.h"
#include "demo/scene_helpers.h"
#include "demo/landscape.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "demo/sea.h"
#include "geometry/dynamic.h"
#include "geometry/mesh.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"

namespace {

constexpr float PI = 3.14159265358979f;

const float haze[4] = {1.0f, 0.78f, 0.12f, 0.0f};   // the orange air the distance fades into
const float orange[3] = {1.0f, 0.78f, 0.12f};       // the loudness trace on the river
const float slopelight[3] = {0.57735027f, 0.57735027f, 0.57735027f};  // (1, 1, 1) normalised

// Near plane of the three cameras. With the frame buffer's 16 depth bits, a near plane of 0.01
// leaves depth steps of several units where the river lies sharp (50 to 100 units away), and the
// valley floor a few units beneath the water tears through it in shards that change with every
// frame; at 0.1, as in the other scenes over the landscape, the steps stay under a unit there.
constexpr float VALLEY_NEAR = 0.1f;

}  // namespace

// ---- valley -----------------------------------------------------------------------------------

// ---- cameras ----------------------------------------------------------------------------------

int32_t valley_cameraindex(float x) {
  int32_t n = int32_t(4.0f * x + 1.0f) % 3;
  return n < 0 ? n + 3 : n;  // before x = -0.25 the cycle runs on backwards, never out of it
}

Camera valley_camera(float q, int32_t n) {
  Camera c = vaneDefaultcamera(1.0f);
  c.near = VALLEY_NEAR;
  c.far = 1024.0f;
  c.shift = vaneVector(-0.3334f, 0.3334f, 0.0f);
  c.up = vaneVector(0.0f, 1.0f, 0.0f);
  c.roll = 20.0f * std::sin(PI * q);
  if (n == VALLEY_CAMERA_A) {
    c.eye = vaneVector(10.0f * std::sin(2.4771f * q), 35.0f, -30.0f);
    c.target = vaneVector(0.0f, 4.0f, 0.0f);
    c.fov = 50.0f;
  } else if (n == VALLEY_CAMERA_B) {
    // 10/32 further along the valley line: 40 units ahead, looking back at the frame's origin.
    Vector p0 = valley_point(q, VALLEY_SIZE, VALLEY_N, VALLEY_MEANDER);
    Vector p1 = valley_point(q + 10.0f / 32.0f, VALLEY_SIZE, VALLEY_N, VALLEY_MEANDER);
    c.eye = vaneVector(p1.x - p0.x - std::sin(1.27f * PI * q), p1.y - p0.y, p1.z - p0.z);
    c.target = vaneVector(0.0f, 0.0f, 0.0f);
    c.fov = 70.0f;
  } else {
    c.eye = vaneVector(-std::sin(0.37f * PI * q), -6.0f, 15.0f * std::cos(0.37f * PI * q));
    c.target = vaneVector(2.0f * std::sin(2.087f * q), 4.0f, 2.0f * std::sin(1.876f * q));
    c.fov = 90.0f;
  }
  return c;
}

// ---- tubes ------------------------------------------------------------------------------------

Vector tube_point(float s, float k, float size, int32_t n, float meander) {
  Vector base = valley_point(s / 32.0f, size, n, meander);
  float lift = 256.0f * vaneEase(k + 1.75f - s / 64.0f);
  return vaneVector(
      base.x + 2.0f * std::sin(0.5f * std::sin(1.274881f * s) + 0.24562f * s) +
          8.0f * std::sin(6.971f * k + 0.27152f * s),
      base.y + 2.0f * std::sin(0.5f * std::sin(1.716681f * s) + 0.38412f * s) +
          8.0f * std::sin(5.162f * k + 0.15143f * s) + 5.0f + lift,
      base.z + 2.0f * std::sin(0.5f * std::sin(1.497612f * s) + 0.22866f * s) +
          8.0f * std::sin(0.23712f * s + 8.612f * k));
}

float tube_radius(int32_t j, float dy) {
  float steep = std::fabs(dy);
  float w = 2.0f * (vaneClamp(1.0f - steep * steep * steep) *
                        vaneClamp(0.2f * std::sin(0.2f * float(j)) + 0.8f) +
                    0.1f);
  constexpr int32_t TAPER = 16;  // rings over which each end narrows to a point
  if (j <= TAPER - 1) w *= float(j) / float(TAPER);
  if (j >= VALLEY_TUBE_RINGS - TAPER) w *= float(VALLEY_TUBE_RINGS - 1 - j) / float(TAPER);
  return w;
}

void tube_faces(int32_t* faces) {
  int32_t* f = faces;
  for (int32_t i = 0; i < VALLEY_TUBE_RINGS - 1; i++)
    for (int32_t n = 0; n < VALLEY_TUBE_SIDES; n++) {
      int32_t m = VALLEY_TUBE_SIDES * i + n;
      int32_t l = VALLEY_TUBE_SIDES * i + (n + 1) % VALLEY_TUBE_SIDES;
      f[0] = m, f[1] = l, f[2] = m + VALLEY_TUBE_SIDES;
      f[3] = l, f[4] = l + VALLEY_TUBE_SIDES, f[5] = m + VALLEY_TUBE_SIDES;
      f += 6;
    }
}

void tube_vertices(float a, int32_t k, float size, int32_t n, float meander, float* vertices) {
  float around[VALLEY_TUBE_SIDES][2];  // sine and cosine of each side's angle
  for (int32_t i = 0; i < VALLEY_TUBE_SIDES; i++) {
    float angle = 2.0f * PI * float(i) / float(VALLEY_TUBE_SIDES);
    around[i][0] = std::sin(angle), around[i][1] = std::cos(angle);
  }
  float s0 = 32.0f * a, tube = float(k);
  float ring[VALLEY_TUBE_SIDES * 3];
  Vector p = tube_point(s0, tube, size, n, meander);
  for (int32_t j = 0; j < VALLEY_TUBE_RINGS; j++) {
    Vector q = tube_point(s0 + 0.1f * float(j + 1), tube, size, n, meander);
    Vector d = vaneVector(q.x - p.x, q.y - p.y, q.z - p.z);
    float w = tube_radius(j, d.y);
    for (int32_t i = 0; i < VALLEY_TUBE_SIDES; i++) {
      ring[3 * i] = w * around[i][0];
      ring[3 * i + 1] = w * around[i][1];
      ring[3 * i + 2] = 0.0f;
    }
    place_ring(d, p, ring, vertices + 3 * VALLEY_TUBE_SIDES * j, VALLEY_TUBE_SIDES);
    p = q;  // this ring's next point is the next ring's own
  }
}

namespace {

bool tubesbuilt = false;
int32_t tubefacelist[VALLEY_TUBE_FACES * 3];       // made on the first call and kept
float tubevertexarray[VALLEY_TUBE_VERTICES * 3];   // rebuilt for each tube in every call

}  // namespace

void draw_tubes(float a, float alphabase, float alphascale, float size, int32_t n,
                float meander) {
  if (!tubesbuilt) {
    tube_faces(tubefacelist);
    tubesbuilt = true;
  }
  Texture* const skins[2] = {blackenvitex, redenvitex};
  for (int32_t k = 0; k < 2; k++) {
    tube_vertices(a, k, size, n, meander, tubevertexarray);
    vaneBindtexture(skins[k], TF_SPHEREMAP);
    vaneDrawdynamicfade(tubevertexarray, nullptr, tubefacelist, VALLEY_TUBE_VERTICES,
                        VALLEY_TUBE_FACES, alphabase, alphascale, 0.0f, 1.0f, 0);
  }
}

// ---- scene_valley -----------------------------------------------------------------------------

void scene_valley(float x, float g, Texture* target) {
  float q = 2.0f * x;
  vaneResetstate(colblack);
  Vector p0 = valley_point(q, VALLEY_SIZE, VALLEY_N, VALLEY_MEANDER);
  rendertarget = &screenlist->textures[0];
  vaneSetcamera(valley_camera(q, valley_cameraindex(x)));

  // Sky.
  glPushMatrix();
  glScalef(512.0f, 512.0f, 512.0f);
  vaneBindtexture(sky3tex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT);
  glPopMatrix();

  // Tubes, a quarter of a scene pattern behind the frame, clear of the haze.
  glPushMatrix();
  glTranslatef(-p0.x, -p0.y, -p0.z);
  draw_tubes(q - 0.25f, -2.0f, 0.05f, VALLEY_SIZE, VALLEY_N, VALLEY_MEANDER);
  glPopMatrix();

  vaneFog(haze, 64.0f, 200.0f);

  // Slopes: the ground texture following the height, times the noise.
  vaneMultitex2(groundtex, 0, noisetex, 0, RF_MUL);
  draw_landscape(q, -2.0f, 0.05f, VALLEY_SIZE, VALLEY_N, p0.x, p0.z, 0.3f, 1, -18.0f,
                 VALLEY_MEANDER, 1.0f, slopelight, 1.0f, 0);

  // River: the inverted grid in the orange tint, plus the loudness trace laid along the valley,
  // plus the red reflection. The grid and the waves are fixed to the ground while the frame
  // moves over it.
  update_levelhistory(g, 0.2f, -1.0f, 0.0005f, orange);
  glColor4f(orange[0], orange[1], orange[2], 1.0f);  // the sea's draw brings its own white
  vaneMultitex4sep(gridinvtex, 0, levelhistory, TF_PLANAR_XZ, redenvitex, TF_SPHEREMAP, nullptr,
                   0, RF_ADD, RF_MUL, RF_ADD, RF_MUL, 0, 0);
  vaneTextranslate(1, -0.5f, -0.5f, 0.0f);
  vaneTexscale(1, 1.0f / 128.0f, 1.0f / 128.0f, 0.0f);
  vaneTexscale(0, 0.5f, 0.5f, 1.0f);
  vaneTextranslate(0, 0.5f * p0.x, 0.5f * p0.z, 0.0f);
  draw_sea(q, -2.0f, 0.05f, 0.5f * p0.x, 0.5f * p0.y, 0.5f * p0.z);

  vaneNolighting();

  // Glow of the far and opaque parts, laid over the sharp picture.
  vaneBlurchain(screenlist);
  rendertarget = target;
  vaneStack(screenlist, 4, 0);

  vaneOverlay(frametex, 1.0f, -1.0f, 1.0f, 1.0f, RF_MUL);  // the frame, mirrored left to right
  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}

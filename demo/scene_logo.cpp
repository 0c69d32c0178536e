// The logo scene: the group's short name in glossy blobs over a rolling sea under a horizon sky in
// white fog, the camera cutting every quarter pattern. Variant 0 types the credits at the lower
// left; variant 1 winds a black glossy tube in from the distance around the logo.
//
//   cameras       the cuts and the three cameras
//   logo          the blobs of logo_pattern
//   tube          the path and the rings of the tube, and its draw
//   credits       the role and name lines, typed in and wiped out
//   scene_logo    the frame
//
// Its state: the tube's faces and vertex buffer, made on the first call of variant 1, and the
// two colour arrays of the credit lines. The sea keeps its own (demo/sea.h).
#include "demo/scene_logo.h"

#include <cmath>
#include <cstdlib>

#include "demo/asset_setup.h"
#include "demo/content_tables.h"
#include "demo/scene_helpers.h"
#include "demo/scenes.h"
#include "demo/sea.h"
#include "geometry/dynamic.h"
#include "geometry/mesh.h"
#include "render/combine.h"
#include "render/font.h"
#include "render/overlay.h"
#include "render/passes.h"

namespace {
constexpr float PI = 3.14159265358979f;
}

// ---- cameras ----------------------------------------------------------------------------------

int32_t logo_cameraindex(float x, int32_t variant) {
  return std::abs(int32_t(4.0f * x) % 2) + (variant ? 1 : 0);
}

Camera logo_camera(float x, int32_t n) {
  Camera c = vaneDefaultcamera(1.0f);
  c.near = 0.1f;
  c.far = 256.0f;
  if (n == 0) {
    float r = 4.0f * std::sin(1.3765f * PI * x) + 21.0f;
    c.eye = vaneVector(r * std::sin(2.972f * x), 0.5f * r * std::sin(2.291f * x),
                       r * std::cos(2.972f * x));
    c.target = vaneVector(4.0f * std::sin(1.276f * x), 2.0f * std::sin(0.851f * x) - 1.0f,
                          2.0f * std::sin(1.576f * x));
    c.shift = vaneVector(-0.25f, 0.0f, 0.0f);
    c.fov = 80.0f;
    c.roll = 15.0f;
  } else if (n == 1) {
    float w = std::trunc(x) - 0.8632f * x;
    c.eye = vaneVector(22.0f * std::sin(w), 7.0f * std::sin(-2.7612f * x) + 15.0f,
                       15.0f * std::cos(w));
    c.target = vaneVector(3.0f * std::sin(3.7612f * x), 2.0f, 0.0f);
    c.shift = vaneVector(-0.25f, 0.0f, 0.0f);
    c.fov = 60.0f;
    c.roll = 20.0f * std::sin(PI * x);
  } else {
    float k = std::trunc(x);
    c.eye = vaneVector(14.0f * std::sin(1.9729f * k), 8.0f, 14.0f * std::cos(1.9729f * k));
    Vector p = logo_path_smooth(32.0f * x + 102.4f);
    c.target = vaneVector(0.5f * p.x, 0.5f * p.y, 0.5f * p.z);
    c.fov = 90.0f;
  }
  return c;
}

// ---- logo -------------------------------------------------------------------------------------

int32_t logo_blobs(float x, float scale, Blob* blobs) {
  int32_t count = 0;
  for (int32_t j = 0; j < LOGO_ROWS; j++)
    for (int32_t c = 0; c < LOGO_COLUMNS; c++) {
      float a = logo_pattern[j][c];
      if (a <= 0.0f) continue;
      // Cells 4 units apart; the logo's middle is one cell left of the origin.
      Blob& b = blobs[count++];
      b.x = 4.0f * (float(c) - 4.5f);
      b.y = 4.0f * (2.5f - float(j));
      b.size = (0.8f * a + 0.4f * std::sin(0.15f * b.x + 0.15f * b.y + 8.0f * PI * x)) * scale;
    }
  return count;
}

// ---- tube -------------------------------------------------------------------------------------

Vector logo_path(float s) {
  return vaneVector(
      12.0f * std::sin(0.22152f * s) + 2.0f * std::sin(0.14562f * s + 0.5f * std::sin(1.274881f * s)),
      8.0f * std::sin(0.25143f * s) + 2.0f * std::sin(0.18412f * s + 0.5f * std::sin(0.716681f * s)),
      12.0f * std::sin(0.13712f * s) + 2.0f * std::sin(0.12866f * s + 0.5f * std::sin(1.497612f * s)) +
          256.0f * vaneEase(2.5f - s / 64.0f));
}

Vector logo_path_smooth(float s) {
  return vaneVector(12.0f * std::sin(0.22152f * s), 8.0f * std::sin(0.25143f * s),
                    12.0f * std::sin(0.13712f * s));
}

void logo_tube(float x, float* vertices) {
  float s0 = 32.0f * x;
  float ring[TUBE_SIDES * 3];
  Vector p = logo_path(s0);
  for (int32_t e = 0; e < TUBE_RINGS; e++) {
    Vector q = logo_path(0.1f * float(e + 1) + s0);
    Vector d = vaneVector(q.x - p.x, q.y - p.y, q.z - p.z);
    float steep = std::fabs(d.y);
    float radius = vaneClamp(0.2f * std::sin(0.2f * float(e)) + 0.8f) *
                       vaneClamp(1.0f - steep * steep * steep) + 0.1f;
    if (e <= 15) radius *= float(e) / 16.0f;
    if (e >= TUBE_RINGS - 16) radius *= float(TUBE_RINGS - 1 - e) / 16.0f;
    for (int32_t n = 0; n < TUBE_SIDES; n++) {
      float angle = 2.0f * PI * float(n) / float(TUBE_SIDES);
      ring[3 * n] = radius * std::sin(angle);
      ring[3 * n + 1] = radius * std::cos(angle);
      ring[3 * n + 2] = 0.0f;
    }
    place_ring(d, p, ring, vertices + 3 * TUBE_SIDES * e, TUBE_SIDES);
    p = q;  // this ring's next point is the next ring's own
  }
}

namespace {

int32_t* tubefaces = nullptr;    // made on the first call of variant 1 and kept
float* tubevertices = nullptr;   // rewritten in every call

void draw_logo_tube(float x, float a, float b) {
  if (!tubefaces) {
    tubefaces = new int32_t[size_t(TUBE_FACES) * 3];
    tubevertices = new float[size_t(TUBE_VERTICES) * 3];
    int32_t* f = tubefaces;
    for (int32_t d = 0; d < TUBE_RINGS - 1; d++)
      for (int32_t i = 0; i < TUBE_SIDES; i++) {
        int32_t u = TUBE_SIDES * d + i, v = TUBE_SIDES * d + ((i + 1) & (TUBE_SIDES - 1));
        f[0] = u, f[1] = v, f[2] = u + TUBE_SIDES;
        f[3] = v, f[4] = v + TUBE_SIDES, f[5] = u + TUBE_SIDES;
        f += 6;
      }
  }
  logo_tube(x, tubevertices);
  vaneDrawdynamicfade(tubevertices, nullptr, tubefaces, TUBE_VERTICES, TUBE_FACES, a, b, 0.0f,
                      1.0f, 0);
}

}  // namespace

// ---- credits ----------------------------------------------------------------------------------

namespace {
constexpr int32_t CREDIT_CHARS = 32;  // colour entries per line
float creditcolorsa[CREDIT_CHARS][4];
float creditcolorsb[CREDIT_CHARS][4];
}  // namespace

Creditlines logo_credits(float x) {
  Creditlines c = {false, " ", " ", 0.0f, 0.0f};
  if (x < 0.125f || x >= 2.25f) return c;
  c.shown = true;
  if (x >= 0.125f && x < 1.125f) c.a = "music";
  if (x >= 1.125f && x < 2.125f) c.a = "visuals";
  if (x >= 0.25f && x < 1.25f) c.b = credit_music;
  if (x >= 1.25f && x < 2.25f) c.b = credit_visuals;
  c.phasea = std::fmod(x - 0.125f, 1.0f);
  c.phaseb = std::fmod(x - 0.25f, 1.0f);
  return c;
}

void draw_credits(float x) {
  vaneOverlaymode(0);
  Creditlines c = logo_credits(x);
  if (!c.shown) return;
  wipe_colors(creditcolorsa, c.phasea, CREDIT_CHARS);
  wipe_colors(creditcolorsb, c.phaseb, CREDIT_CHARS);
  vaneText(font, -0.9f, -0.8f, 0.0f, 0.05f, 1.0f, 0, creditcolorsa, RF_ALPHA, "%s", c.a);
  vaneText(font, -0.9f, -0.9f, 0.0f, 0.065f, 1.0f, 0, creditcolorsb, RF_ALPHA, "%s", c.b);
}

// ---- scene_logo -------------------------------------------------------------------------------

void scene_logo(float x, float g, int32_t variant, float logoscale, int32_t credits,
                Texture* target) {
  (void)g;
  vaneResetstate(colblack);
  rendertarget = &screenlist->textures[0];
  vaneSetcamera(logo_camera(x, logo_cameraindex(x, variant)));

  // Sky.
  glPushMatrix();
  glScalef(200.0f, 200.0f, 200.0f);
  vaneBindtexture(horizon2tex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT);
  glPopMatrix();

  vaneFog(colwhite, 32.0f, 64.0f);

  // The sea: its grid times the environment's reflection.
  vaneMultitex2(gridtex, 0, envitex, TF_SPHEREMAP, RF_MUL);
  draw_sea(x, -0.5f, 0.05f, 0.0f, 0.0f, 0.0f);

  // The logo: red glossy blobs, faded in with their distance from the eye.
  vaneBindtexture(redenvitex, TF_SPHEREMAP);
  Blob blobs[LOGO_ROWS * LOGO_COLUMNS];
  int32_t count = logo_blobs(x, logoscale, blobs);
  for (int32_t i = 0; i < count; i++) {
    glPushMatrix();
    glTranslatef(blobs[i].x, blobs[i].y, 0.0f);
    glScalef(blobs[i].size, blobs[i].size, blobs[i].size);
    vaneDrawmeshfade(roundcubemesh, -0.5f, 0.05f, 0);
    glPopMatrix();
  }

  if (variant) {
    vaneBindtexture(blackenvitex, TF_SPHEREMAP);
    draw_logo_tube(x, -0.5f, 0.05f);
  }

  // Glow of the far and opaque parts, laid over the sharp picture.
  vaneBlurchain(screenlist);
  rendertarget = target;
  vaneStack(screenlist, 4, 0);

  if (credits) draw_credits(x);
  vaneOverlay(frametex, 1.0f, -1.0f, -1.0f, 1.0f, RF_MUL);
  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}

// The title scene: the demo opens and closes with it. Inside a star-textured sky sphere the camera
// swings around the origin, where a cloud of points zooms endlessly into itself (five nested
// copies, each a third of the next), sparks fly out of the centre, a floor disc carries the music
// levels and, early on, a small environment-mapped cube spins near the camera. From scene time 2
// to 4 the title ripples over the picture; a bluish glow, a frame and at the very end a
// refraction of the whole picture complete it. The timeline plays it forwards up to pattern 4.5
// and backwards from 30.75 on.
//
// Sections:
//   1. constants
//   2. the scene's arithmetic: view, shells, particles
//   3. draw_title
//   4. scene_title, and the level disc it draws
#include "demo/scene_title.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/pointsets.h"
#include "core/core.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/scene_helpers.h"
#include "demo/scenes.h"
#include "geometry/mesh.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/font.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"

// ---- 1. constants -----------------------------------------------------------------------------
namespace {

constexpr double PI = 3.14159265358979323846;

// The title's lines: the group's short name and name up to scene time 3, then the production's
// number and name.
constexpr const char TITLE_GROUP[] = "nbr";
constexpr const char TITLE_GROUP_NAME[] = "nimbrel";
constexpr const char TITLE_NUMBER[] = "04";
constexpr const char TITLE_NAME[] = "ondrisk";
constexpr int32_t TITLE_WIPE = 32;  // entries of the small line's colour wipe

constexpr float SKY_RADIUS = 512.0f;
constexpr float GREY = 0.666f;       // the sky's and cube's colour at full brightness
constexpr float SPRITE_SIZE = 0.1f;
constexpr float DISC_RADIUS = 16.0f;
constexpr int32_t DISC_WEDGES = 32;
constexpr float DISC_WRAPS = 5.0f;   // the level bars go five times around the disc
constexpr float DISC_LEVELSCALE = 0.04f;
constexpr float GLOW_COLOUR[4] = {0.7f, 0.8f, 1.0f, 1.0f};
constexpr int32_t RIPPLE_COLUMNS = 32, RIPPLE_ROWS = 16;

float square(float v) { return float(std::pow(double(v), 2.0)); }

}  // namespace

// ---- 2. the scene's arithmetic ----------------------------------------------------------------

Titleview title_view(float x) {
  const float a = float(PI * std::sin(x * PI / 2));                // the orbit's angle
  const float zoom = x >= 3.75f ? 35.0f * square(2.0f * (x - 3.75f)) : 0.0f;  // degrees off
  const float lift = x < 3.0f ? square(3.0f - x) : 0.0f;          // the descent at the start
  Titleview view;
  view.q = std::fmod(4.0f * x, 16.0f);
  view.camera = vaneDefaultcamera(1.0f);
  view.camera.eye = vaneVector(2.0f * std::sin(a), 1.2f * std::sin(0.77f * a) + lift,
                               2.0f * std::cos(a));
  view.camera.shift = vaneVector(0.333f, 0.333f, 0.0f);
  view.camera.near = 0.01f;
  view.camera.far = 2048.0f;
  view.camera.fov = 80.0f - zoom;
  view.camera.roll = 90.0f * x;
  return view;
}

void title_shells(float q, Cloudshell shells[TITLE_SHELLS]) {
  // The fraction is taken from below, so that it lies in 0..1 for a negative phase too (scene
  // times below 0): the weights stay between 0 and 1 and sizes never turn negative.
  const float first = std::floor(q);
  const float frac = q - first;
  for (int32_t n = 0; n < TITLE_SHELLS; n++) {
    shells[n].scale = float(std::pow(3.0, double(q - (first + float(n)))));
    shells[n].weight = n == 0 ? 1.0f - frac : n == TITLE_SHELLS - 1 ? frac : 1.0f;
  }
}

int32_t title_particles(float x, const float* randoms, float* positions, float* colours,
                        float* sizes) {
  int32_t n = 0;
  auto append = [&](float px, float py, float pz, float grey, float size) {
    positions[3 * n] = px, positions[3 * n + 1] = py, positions[3 * n + 2] = pz;
    colours[3 * n] = colours[3 * n + 1] = colours[3 * n + 2] = grey;
    sizes[n] = size;
    n++;
  };

  Cloudshell shells[TITLE_SHELLS];
  title_shells(title_view(x).q, shells);
  for (const Cloudshell& shell : shells)
    for (int32_t i = 0; i < swirlcount; i++) {
      const float* p = swirlpoints + 3 * i;
      append(-shell.scale * p[0], -shell.scale * p[1], -shell.scale * p[2], swirlweights[i],
             swirlscales[i] * shell.scale * shell.weight);
    }

  // Each spark runs from the centre outwards along its own direction and starts again; odd ones
  // are white, even ones black.
  auto r = [randoms](int32_t index) { return randoms[index % TITLE_RANDOMS]; };
  for (int32_t j = 0; j < TITLE_SPARKS; j++) {
    float dx = r(j + 124) - r(j + 387);
    float dy = (r(j + 271) - r(j + 672)) * 0.333f;
    float dz = r(j + 827) - r(j + 192);
    const float length = float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
    if (length > 0.0f) dx /= length, dy /= length, dz /= length;  // a zero one stays at the centre
    const float along = std::fmod(0.01f * float(j) + 2.0f * x, 1.0f);
    append(along * dx, along * dy, along * dz, float(j & 1), (1.0f - along) * 0.25f);
  }
  return n;
}

// ---- 3. draw_title ----------------------------------------------------------------------------

void draw_title(float x, Texture* texture) {
  static float wipe[TITLE_WIPE][4];
  const float f = std::fmod(x, 1.0f);
  const float alpha = float(std::pow(0.5 * vaneTriangle(2.0f * x) + 0.5, 0.25));
  const float size = 0.075f * (f + 1.0f);
  const bool group = x < 3.0f;

  vaneResetstate(colblack);
  rendertarget = texture;
  vaneOverlaymode(0);
  glColor4f(0.0f, 0.0f, 0.0f, alpha);
  vaneText(font, 0.0f, 0.0f, 0.0f, 3.0f * size, 1.0f, 1, nullptr, RF_ALPHA, "%s",
           group ? TITLE_GROUP : TITLE_NUMBER);
  wipe_colors(wipe, f, TITLE_WIPE);
  vaneText(font, 0.0f, 0.0f, 0.0f, size, 1.0f, 1, wipe, RF_ALPHA, "%s",
           group ? TITLE_GROUP_NAME : TITLE_NAME);
  vaneCopyscreen(texture);
}

// ---- 4. scene_title ---------------------------------------------------------------------------
namespace {

// The floor disc in the plane y = 0: 32 wedges around the origin, the level bars running from the
// centre to the rim and wrapping five times around; the same coordinates on units 0 and 1.
void draw_disc() {
  const float step = DISC_WRAPS / float(DISC_WEDGES);
  auto corner = [](float s, float t, float x, float z) {
    vanegl::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
    vanegl::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
    glVertex3f(x, 0.0f, z);
  };
  glBegin(GL_TRIANGLES);
  for (int32_t i = 0; i < DISC_WEDGES; i++) {
    const double a0 = i * PI / 16, a1 = (i + 1) * PI / 16;
    corner((float(i) + 0.5f) * step, 0.0f, 0.0f, 0.0f);
    corner(float(i) * step, 1.0f, DISC_RADIUS * float(std::sin(a0)),
           DISC_RADIUS * float(std::cos(a0)));
    corner(float(i + 1) * step, 1.0f, DISC_RADIUS * float(std::sin(a1)),
           DISC_RADIUS * float(std::cos(a1)));
  }
  glEnd();
}

}  // namespace

void scene_title(float x, float g, float brightness, float ripple, Texture* target) {
  // Made on the first call and kept: the particle buffers, sized for every frame, and the
  // sparks' random table.
  static float *positions = nullptr, *colours = nullptr, *sizes = nullptr;
  static float randoms[TITLE_RANDOMS];
  if (!positions) {
    const int32_t capacity = TITLE_SHELLS * swirlcount + TITLE_SPARKS;
    positions = new float[size_t(capacity) * 3];
    colours = new float[size_t(capacity) * 3];
    sizes = new float[size_t(capacity)];
    for (float& r : randoms) r = vaneRandf();
  }
  const Titleview view = title_view(x);

  if (x >= 1.75f) draw_title(x, blanktex512);

  // The 3D picture goes into the area of the glow pyramid's first level.
  vaneResetstate(colblack);
  rendertarget = &screenpyramid->textures[0];
  vaneSetcamera(view.camera);
  glColor3f(GREY * brightness, GREY * brightness, GREY * brightness);

  // The sky, seen from inside.
  glPushMatrix();
  glScalef(SKY_RADIUS, SKY_RADIUS, SKY_RADIUS);
  vaneBindtexture(spacetex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT | RF_NODEPTH);
  glPopMatrix();

  // The cube of the first two patterns, close to the camera on its way down.
  if (x < 2.0f) {
    vaneBindtexture(blueenvi5tex, TF_SPHEREMAP);
    glPushMatrix();
    glTranslatef(0.96f * view.camera.eye.x, 4.0f, 0.96f * view.camera.eye.z);
    glScalef(0.02f, 0.02f, 0.02f);
    glRotatef(360.0f * x, 1.0f, 1.0f, 0.0f);
    vaneDrawmesh(roundcubemesh, 0);
    glPopMatrix();
  }

  // The cloud's shells and the sparks.
  const int32_t count = title_particles(x, randoms, positions, colours, sizes);
  vaneDrawparticles(positions, nullptr, sizes, colours, count, view.camera, flare2tex,
                    SPRITE_SIZE, brightness, PF_SORT | PF_BEHIND, RF_ALPHA | RF_NOZWRITE);

  // The level disc, added over everything.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  update_levelbars(g, DISC_LEVELSCALE, 0.0f);
  vaneMultitex2(levelbars, 0, raidattex, 0, RF_MUL);
  vaneRendermode(RF_NOCULL | RF_NODEPTH | RF_ADD);
  draw_disc();

  // The title, rippling in over the picture.
  if (x >= 2.0f && x < 4.0f) {
    const float f = std::fmod(x, 1.0f);
    vaneRipple(blanktex512, 0, nullptr, 0, x, ripple_height, RIPPLE_COLUMNS, RIPPLE_ROWS, 4.0f,
               0.75f * square(f), 4.0f, RF_ALPHA);
  }

  vaneGlow(screenpyramid, 1, 2.0f, 5, GLOW_COLOUR);
  if (ripple > 0.0f) {
    // The glowing picture refracted through the height field and lit by the inverted
    // environment: the refracted copy replaces the picture.
    rendertarget = screentex3;
    vanePyramidsum(screenpyramid, 0.0f, 0);
    rendertarget = target;
    vaneRipple(screentex3, 1, invenvitex, RF_MUL, x, ripple_height, RIPPLE_COLUMNS, RIPPLE_ROWS,
               3.0f, ripple, 4.0f, 0);
  } else {
    rendertarget = target;
    vanePyramidsum(screenpyramid, 0.0f, 0);
  }

  vaneOverlay(frametex, 1.0f, 1.0f, -1.0f, 1.0f, RF_MUL);  // the frame darkens the edges
  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}

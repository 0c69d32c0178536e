// The tunnel scene: a glossy red shape grows and spins at the centre of a wobbling tunnel that
// rushes past, its picture smeared into a rippling echo; the walls carry a grid, blue reflections
// and cells flickering with the music; from 22.75 a stream of flares races past, parting around
// the shape. The frame's alpha is left as a mask (the shape, its echo and glow, the flares),
// scaled or raised by alpha_ramp, for the timeline's blends with the valley and the landscape.
//
// Sections:
//   the tunnel        tunnel_radius, tunnel_mesh, draw_tunnel
//   the shape's echo  shape_warp, the smear switch and frequency
//   cameras           the wide orbit, the closer view, the cut every half pattern
//   flares            the stream, its swell and the push-out
//   the alpha mask    alpha_ramp
//   the frame         tunnel_shape, tunnel_picture, scene_tunnel
#include "demo/scene_tunnel.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/scene_helpers.h"
#include "demo/kopu.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "geometry/dynamic.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"

namespace {

constexpr float PI = 3.14159265358979f;

// The flare stream, recomputed every frame from 22.75 on.
float flarepositions[TUNNEL_FLARES * 3];
float flaresizes[TUNNEL_FLARES];

// The flares part around this sphere: effective radius 8 (mode 0 halves it).
const Sphere flaresphere = {{0, 0, 0}, 16, 0, 0};

}  // namespace

// ---- the tunnel -------------------------------------------------------------------------------

float tunnel_radius(float a, float s, float unused, int32_t n) {
  (void)unused;
  const float phi = PI * s;
  const float m = float(n);
  return 2.0f + 0.5f * std::sin(0.37596f * m - 1.127f * a) * std::sin(2 * phi + 3.827f * a) -
         0.5f * std::sin(0.435885f * m - 2.912f * a) * std::sin(5 * phi + 2.262f * a) +
         0.5f * std::sin(0.14136f * m - 5.891f * a) * std::sin(3 * phi + 4.872f * a);
}

void tunnel_mesh(float a, float b, float c, int32_t d, int32_t e, float f, float* positions,
                 float* texcoords, int32_t* faces) {
  // Rings keep their number, and so their shape, while they slide along z as b grows.
  const int32_t first = int32_t(std::floor(b)) - e;
  for (int32_t i = 0; i <= 2 * e; i++) {
    const int32_t n = first + i;
    for (int32_t j = 0; j < d; j++) {
      const float alpha = float(j) * 2 * PI / float(d);
      const float r = c * tunnel_radius(a, float(j) / float(d), 0, n);
      float* p = positions + 3 * (d * i + j);
      float* t = texcoords + 3 * (d * i + j);
      p[0] = r * std::sin(alpha), p[1] = r * std::cos(alpha), p[2] = f * (float(n) - b);
      t[0] = float(j), t[1] = float(n), t[2] = 0;
    }
  }
  for (int32_t i = 0; i < 2 * e; i++)
    for (int32_t j = 0; j < d; j++) {
      const int32_t p = d * i + j, q = d * (i + 1) + j;
      const int32_t p1 = d * i + (j + 1) % d, q1 = d * (i + 1) + (j + 1) % d;
      int32_t* face = faces + 6 * (d * i + j);
      face[0] = p, face[1] = q, face[2] = p1;
      face[3] = q, face[4] = q1, face[5] = p1;
    }
}

void draw_tunnel(float a, float b, float c, int32_t d, int32_t e, float f, int32_t flags) {
  void* mark = tempmalloc(0);
  const int32_t vertices = (2 * e + 1) * d, triangles = 4 * d * e;
  float* positions = static_cast<float*>(tempmalloc(uint32_t(vertices) * 3 * sizeof(float)));
  float* texcoords = static_cast<float*>(tempmalloc(uint32_t(vertices) * 3 * sizeof(float)));
  int32_t* faces = static_cast<int32_t*>(tempmalloc(uint32_t(triangles) * 3 * sizeof(int32_t)));
  tunnel_mesh(a, b, c, d, e, f, positions, texcoords, faces);
  vaneDrawdynamic(positions, texcoords, faces, vertices, triangles, flags);
  tmpfree(mark);
}

// ---- the shape's echo -------------------------------------------------------------------------

Vector shape_warp(float a, Vector point, float b, float c) {
  const float u = point.x, v = point.y;
  return Vector{0.1f * c * std::sin(std::sin(12 * b * u + a) + 7 * a - 4 * b * v),
                0.1f * c * std::sin(std::cos(9 * b * v - a) + 8 * a + 6 * b * u), 0};
}

bool tunnel_smearing(float e) { return e >= TUNNEL_SMEARFROM; }

float tunnel_smearfrequency(float t) {
  return 0.4f * std::sin(std::sin(3.72f * PI * t) + 2.61f * PI * t) + 1.0f;
}

// ---- cameras ------------------------------------------------------------------------------------

namespace {

Camera tunnelcamera(Vector eye, float fov, float t) {
  Camera c = vaneDefaultcamera(1);
  c.eye = eye;
  c.target = Vector{0, 0, 0};
  c.up = Vector{0, 1, 0};
  c.near = 0.01f;
  c.far = 1024;
  c.shift = Vector{0.333f, 0, 0};
  c.roll = 20 * std::sin(PI * t);
  c.fov = fov;
  return c;
}

Camera camera_in_use(float t, float k) {
  return tunnel_shot(t) == 1 ? tunnel_camera1(t, k) : tunnel_camera2(t, k);
}

}  // namespace

Camera tunnel_camera1(float t, float k) {
  return tunnelcamera(
      Vector{8 * k * std::sin(4 * t), 8 * k * std::sin(1.8f * t), 10 * k * std::cos(4 * t)}, 90, t);
}

Camera tunnel_camera2(float t, float k) {
  return tunnelcamera(Vector{3 * k * std::sin(4 * t), 4 * k * std::sin(1.8f * t), 11 * k}, 60, t);
}

int32_t tunnel_shot(float t) { return int64_t(std::floor(2 * t)) % 2 == 0 ? 1 : 2; }

// ---- flares -------------------------------------------------------------------------------------

bool tunnel_flaring(float t) { return t >= TUNNEL_FLARESFROM; }

float tunnel_flareswell(float t) {
  if (t >= TUNNEL_FLARESNORMAL) return 1.0f;
  return 2.0f * float(std::pow((t - TUNNEL_FLARESFROM) * 4.0f, 2.0f));
}

void tunnel_flares(float t, float* positions, float* sizes) {
  const float g = tunnel_flareswell(t);
  for (int32_t i = 0; i < TUNNEL_FLARES; i++) {
    const float m = float(i);
    float* p = positions + 3 * i;
    p[0] = 16 * std::sin(std::sin(1.9277f * m) + 0.29172f * m);
    p[1] = 16 * std::cos(0.29172f * m + std::sin(1.1242f * m));
    // 192 units a pattern along z, wrapping every 128 units.
    p[2] = 64 - std::fmod(192 * t + 0.05f * m, 128.0f);
    sizes[i] = g * (0.4f * std::sin(m + 32 * PI * t) + 0.5f);
  }
  push_particles(&flaresphere, 1, positions, TUNNEL_FLARES, 1, 1);
}

// ---- the alpha mask ---------------------------------------------------------------------------

Alpharamp tunnel_alpharamp(float x) {
  if (x < 0.5f) return Alpharamp{RF_MUL, 2 * x};
  return Alpharamp{RF_ADD, 2 * (x - 0.5f)};
}

void alpha_ramp(float x) {
  const Alpharamp ramp = tunnel_alpharamp(x);
  vaneNotexture();
  vaneColormask(false, false, false, true);
  vaneOverlaymode(ramp.flags);
  glColor4f(1, 1, 1, ramp.alpha);
  vaneQuad();
  vaneColormask(true, true, true, true);
}

// ---- the frame ----------------------------------------------------------------------------------

void tunnel_shape(float t, float amount, float smear, const Camera& camera, bool cleared) {
  rendertarget = screentex3;
  vaneSetcamera(camera);
  glPushMatrix();
  glColor4f(0.6f, 0.6f, 0.6f, 1);
  glRotatef(720 * t, 0, 1, 0);
  vaneBindtexture(redenvitex, TF_SPHEREMAP);
  build_shape(t, amount, SHAPE_BUILD | SHAPE_DRAW);
  // On a cleared frame buffer the copy that the smear takes is black beyond the shape's pixels:
  // its layers need only draw where they read them.
  Texrect where{};
  const bool bounded = cleared && shape &&
                       vaneProjectrect(shape->positions, shape->vertexcount, screentex3, 2, &where);
  glPopMatrix();

  vaneNoalphatest();
  rendertarget = &screenpyramid->textures[0];
  // The smear copies the sharp shape into screentex3, clears, and adds 33 displaced copies.
  if (tunnel_smearing(smear))
    vaneSmearwithin(screentex3, bounded ? &where : nullptr, t, shape_warp, 32, 16, 16,
                    tunnel_smearfrequency(t), smear, SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
}

void tunnel_picture(float t, float distance, float amount, float smear, Texture* target) {
  const bool flaring = tunnel_flaring(t);
  if (flaring) tunnel_flares(t, flarepositions, flaresizes);

  // The reset clears the viewport of the target current before it: the shape's copy holds the
  // shape alone when that takes in the shape's target.
  const bool cleared = vaneViewportcovers(screentex3);
  vaneResetstate(colblack);
  const Camera one = tunnel_camera1(t, distance);
  const Camera camera = camera_in_use(t, distance);
  tunnel_shape(t, amount, smear, camera, cleared);

  // The walls, behind the shape: the blend (1 - destination alpha, destination alpha) keeps the
  // shape's pixels (alpha 1) in front.
  vaneSetcamera(camera);  // the smear changed the matrices
  vaneFog(colblack, 64, 256);
  update_levelnoise(t, 0.1f, 0);
  vaneMultitex4sep(gridtex, 0, blueenvi5tex, TF_SPHEREMAP, blanktex32, TF_NEAREST, nullptr, 0,
                   RF_MUL, RF_MUL, RF_ADD, RF_MUL, 0, 0);
  glColor4f(0.7f, 0.7f, 0.7f, 0);
  draw_tunnel(t, TUNNEL_SPEED * t, TUNNEL_SCALE, TUNNEL_SIDES, TUNNEL_HALFRINGS, TUNNEL_SPACING,
              RF_INVDSTALPHA | RF_CULLFRONT);

  // The flares keep their depth keys from the wide orbit whichever camera is in use.
  if (flaring)
    vaneDrawparticles(flarepositions, nullptr, flaresizes, nullptr, TUNNEL_FLARES, one, flare2tex,
                      0.75f, 0.7f, 0, RF_ALPHA | RF_NOZWRITE);

  vaneGlow(screenpyramid, 1, 2, 5, colwhite);
  rendertarget = target;
  vanePyramidsum(screenpyramid, 0, 0);
  vaneOverlay(frametex, 1, 1, 1, 1, RF_MUL);
}

void scene_tunnel(float x, float ramp, float distance, float amount, float smear,
                  Texture* target) {
  tunnel_picture(x, distance, amount, smear, target);
  alpha_ramp(ramp);
  if (target) vaneCopyscreen(target);
}

// The sunset scene: the long model hovering and rocking in a low sun's glare, orange clouds
// streaming past, a luminous layer of music levels level with the model, the camera circling
// the model and cutting to a close view for the last quarter of every pattern; a glow over the
// bright parts and a dark frame multiplied over all of it.
//
// Sections: the orbit (sway, shots, cameras) · the clouds (wrap and cull) · the frame.
#include <cmath>
#include <cstddef>

#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/scene_helpers.h"
#include "demo/scenes.h"
#include "demo/sunset.h"
#include "geometry/mesh.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"

namespace {

constexpr float PI = 3.14159265358979f;

constexpr int32_t LAST_SHOT = 6;           // held from a = 3 to the end of the scene
constexpr float FAR_SHOT = 10.0f;          // odd shots are this much further out
constexpr float CLOSE_FROM = 0.75f;        // the close view's share of a pattern starts here
constexpr float CLOUD_WRAP = 200.0f;       // the cloud slab repeats every 200 units
constexpr float SKY_RADIUS = 1000.0f;
// The sky sphere is centred below the cameras, so straight ahead it lies up to 1034 units deep
// (the close view looks down on the model from 11 units away). The far plane stands well beyond
// that: a far plane at 1024 would clip the middle of the sky, and with a 16-bit depth buffer any
// part of it deeper than about 950 would round to the cleared depth and fail the depth test,
// leaving a black hole behind the model.
constexpr float CAMERA_FAR = 2048.0f;
const float CLOUD_TINT[3] = {0.68f, 0.35f, 0.07f};  // the sunset's orange on the shadowed greys
const float SUN_POSITION[3] = {0.0f, 200.0f, -800.0f};

}  // namespace

// ---- the orbit ------------------------------------------------------------------------------

Sunsetview sunset_view(float a) {
  Sunsetview v;
  v.sway = 1.5f * std::sin(0.46718f * a);
  float shot = std::floor(2.0f * a);
  v.shot = shot < 0.0f ? 0 : shot > float(LAST_SHOT) ? LAST_SHOT : int32_t(shot);
  v.angle = 1.5f * float(v.shot) + 0.35f * PI * std::sin(0.45f * PI * a);
  v.radius = 2.0f * std::sin(2.4678f * a) + FAR_SHOT * float(v.shot % 2) + 6.0f;
  v.drift = -16.0f * v.sway * std::sin(2.16f * a);
  v.travel = (a - 100.0f) * 64.0f;
  float rock = v.sway * std::cos(2.16f * a);
  v.yaw = -7.5f * rock;
  v.bank = -22.5f * rock;
  return v;
}

bool sunset_isclose(float a) { return std::fmod(a, 1.0f) >= CLOSE_FROM; }

namespace {

// Both cameras look at the model's centre with a 60-degree lens.
Camera sunset_basecamera() {
  Camera c = vaneDefaultcamera(1.0f);
  c.target = vaneVector(0.0f, SUNSET_CENTRE, 0.0f);
  c.fov = 60.0f;
  c.near = 0.1f;
  c.far = CAMERA_FAR;
  return c;
}

}  // namespace

Camera sunset_orbitcamera(float a, const Sunsetview& v) {
  Camera c = sunset_basecamera();
  float r = v.radius;
  c.eye = vaneVector(r * std::sin(v.angle), SUNSET_CENTRE + 0.3f * r * std::sin(4.29182f * a),
                     r * std::cos(v.angle));
  c.shift = vaneVector(-0.5f * std::sin(v.angle), 0.0f, 0.0f);
  c.roll = 0.0f;
  return c;
}

Camera sunset_closecamera(float a, const Sunsetview& v) {
  Camera c = sunset_basecamera();
  c.eye = vaneVector(0.0f, SUNSET_CENTRE + 5.0f + 0.3f * v.radius * std::sin(4.29182f * a), 10.0f);
  c.shift = vaneVector(0.0f, 0.0f, 0.0f);
  c.roll = 10.0f * std::sin(2.9712f * a);
  return c;
}

Camera sunset_camera(float a, const Sunsetview& v) {
  return sunset_isclose(a) ? sunset_closecamera(a, v) : sunset_orbitcamera(a, v);
}

// ---- the clouds ------------------------------------------------------------------------------

int32_t sunset_clouds(const float* points, const float* colours, int32_t count, float drift,
                      float travel, const float* randoms, float* keptpoints, float* keptcolours,
                      float* keptrotations) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; i++) {
    const float* p = points + 3 * i;
    // C's fmod keeps the sign of its first argument: points drifted below 0 wrap to the far side.
    float x = (std::fmod(drift + p[0], CLOUD_WRAP) - 100.0f) * 4.0f;
    float y = std::fmod(p[1], CLOUD_WRAP) * 3.0f;
    float z = (std::fmod(travel + p[2], CLOUD_WRAP) + 100.0f) * 4.0f;
    if (x * x + z * z >= SUNSET_CLOUDREACH2) continue;
    float* q = keptpoints + 3 * kept;
    q[0] = x, q[1] = y, q[2] = z;
    const float* c = colours + 3 * i;
    float* d = keptcolours + 3 * kept;
    for (int k = 0; k < 3; k++) d[k] = c[k] * CLOUD_TINT[k];
    keptrotations[kept] = randoms[i % SUNSET_RANDOMS];
    kept++;
  }
  return kept;
}

// ---- the frame -------------------------------------------------------------------------------

namespace {

// Made on the first frame and kept for the run: room for every cloud point, and the rotation
// values of the cloud sprites.
float* keptpoints = nullptr;
float* keptcolours = nullptr;
float* keptrotations = nullptr;
float randoms[SUNSET_RANDOMS];

void sunset_firstcall() {
  if (keptpoints) return;
  keptpoints = new float[size_t(cloudcount2) * 3];
  keptcolours = new float[size_t(cloudcount2) * 3];
  keptrotations = new float[size_t(cloudcount2)];
  for (float& r : randoms) r = vaneRandf();
}

}  // namespace

void scene_sunset(float x, float g, float brightness, Texture* target) {
  Sunsetview v = sunset_view(x);
  sunset_firstcall();
  int32_t clouds = sunset_clouds(cloudpoints2, cloudcolors2, cloudcount2, v.drift, v.travel,
                                 randoms, keptpoints, keptcolours, keptrotations);

  vaneResetstate(colblack);
  Camera camera = sunset_camera(x, v);
  // Render at the size of the glow's first level, so that the glow reads the whole picture.
  rendertarget = &screenpyramid->textures[0];
  vaneSetcamera(camera);

  // Sky: the inside of a large sphere.
  glColor4f(brightness, brightness, brightness, 1.0f);
  glPushMatrix();
  glScalef(SKY_RADIUS, SKY_RADIUS, SKY_RADIUS);
  vaneBindtexture(sky2btex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT);
  glPopMatrix();

  // The low sun behind the model.
  vaneDrawparticles(SUN_POSITION, nullptr, nullptr, nullptr, 1, camera, suntex, 200.0f,
                    brightness, 0, RF_SCREEN | RF_NODEPTH);

  // The model: the sunset reflected on it, the music's bars laid over it from above.
  update_levelbars(g, 0.0333f, 0.0f);
  vaneMultitex2(sunsetenvitex, TF_SPHEREMAP, levelbars, TF_PLANAR_XZ, RF_ADD);
  vaneTexscale(1, 0.05f, 0.05f, 0.05f);
  glColor4f(brightness, brightness, brightness, 1.0f);
  glPushMatrix();
  glTranslatef(0.0f, SUNSET_CENTRE, 0.0f);
  glRotatef(v.yaw, 0.0f, 1.0f, 0.0f);
  glRotatef(v.bank, 0.0f, 0.0f, 1.0f);
  glScalef(0.3f, 0.3f, 0.3f);
  glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  vaneDrawmesh(longmesh, 0);
  glPopMatrix();

  // The level layer: 16 rows of upcoming levels stretched out behind the model, fading into the
  // dark with distance. The grid's 64 level columns repeat twice across it.
  vaneFog(colblack, 0.0f, 256.0f);
  update_levelgrid(g, 0.05f, -0.1f, 1.0f / 512.0f);
  vaneTexscale(0, 0.0625f, 0.03125f, 1.0f);
  glColor4f(brightness, brightness, brightness, 1.0f);
  glPushMatrix();
  glTranslatef(v.drift, SUNSET_CENTRE, 0.0f);
  glScalef(4.0f, 4.0f, -16.0f);
  vaneDrawmesh(smallgridmesh, RF_NOCULL | RF_NOZWRITE | RF_ADD);
  glPopMatrix();
  vaneNofog();

  // The clouds, sorted back to front and turned.
  vaneDrawparticles(keptpoints, keptrotations, nullptr, keptcolours, clouds, camera,
                    cloudspritetex, 11.0f, brightness, PF_SORT | PF_ROTATE,
                    RF_ALPHA | RF_NOZWRITE);
  vaneNoalphatest();

  // Glow of the bright parts, spread as ghosts into the target (or the screen).
  vaneGlow(screenpyramid, 5, 2.0f, 5, colwhite);
  rendertarget = target;
  vaneGhosting(screenpyramid, 0.5f, 0);

  // The dark frame, turned by half a turn, multiplied over the picture.
  vaneOverlay(frametex, 1.0f, -1.0f, -1.0f, 1.0f, RF_MUL);

  // The opaque alpha is for the copy, which the timeline blends by; on the screen nothing after
  // this scene reads the frame's alpha before the next frame clears it.
  if (target) {
    vaneAlphafill(1.0f, 0);
    vaneCopyscreen(target);
  }
}

// The landscape flight: a low flight over the endless rolling landscape under a cloudy sky. The
// ground scrolls towards the viewer and sways from side to side, cloud sprites drift overhead
// with their shadows sliding over the ground, and pale stripes on the ground pulse with the
// music. At every whole scene time the view cuts between a nearly level and a steep view.
//
// Its only state is the wrapped cloud buffer, made on the first call and kept; the landscape grid
// is rebuilt in the scratch pool every frame.
#include "demo/scene_landscape.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/asset_setup.h"
#include "demo/scene_helpers.h"
#include "demo/landscape.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "geometry/mesh.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"

namespace {

const float skyfog[4] = {0.76f, 0.84f, 0.87f, 0.0f};  // the haze both fogs fade into
const float sunlight[3] = {0.0f, 1000.0f, 0.0f};      // straight down: every slope lit fully

float* wrappedclouds = nullptr;  // one position per cloud point, made on the first call

}  // namespace

Flight landscape_flight(float a, float speed) {
  Flight f;
  float whole = std::trunc(a);
  f.odd = int32_t(whole) % 2;
  if (f.odd < 0) f.odd = -f.odd;
  f.e = a + whole;
  f.sway = -16.0f * speed * std::sin(2.16f * f.e);
  f.travel = 64.0f * f.e * speed;
  f.drift = f.travel + 16.0f * f.e;
  return f;
}

Camera landscape_camera(const Flight& f, float lift) {
  Camera c = vaneDefaultcamera(1.0f);
  float odd = float(f.odd);
  c.eye = vaneVector(0.0f, LANDSCAPE_LIFT * lift + 10.0f * std::sin(2.5277f * f.e) + 10.0f * odd,
                     129.0f - 20.0f * odd);
  c.target = vaneVector(0.0f, 5.0f - 100.0f * odd, 0.0f);
  c.fov = 60.0f;
  c.near = 0.1f;
  c.far = 2048.0f;
  c.roll = 25.0f * std::cos(2.16f * f.e);
  return c;
}

void landscape_clouds(const float* points, int32_t count, float sway, float drift, float* out) {
  for (int32_t i = 0; i < count; i++) {
    const float* p = points + 3 * i;
    float* o = out + 3 * i;
    o[0] = (std::fmod(sway + p[0], 64.0f) - 32.0f) * 4.0f;
    o[1] = std::fmod(p[1], 64.0f) * 2.0f;
    o[2] = (std::fmod(drift + p[2], 64.0f) - 32.0f) * 4.0f;
  }
}

void scene_landscape(float x, float g, float ignored, float lift, float speed,
                     Texture* target) {
  (void)ignored;
  Flight f = landscape_flight(x, speed);
  if (!wrappedclouds) wrappedclouds = new float[size_t(cloudcount) * 3];
  landscape_clouds(cloudpoints, cloudcount, f.sway, f.drift, wrappedclouds);

  vaneResetstate(colblack);
  Camera camera = landscape_camera(f, lift);
  rendertarget = target;
  vaneSetcamera(camera);

  // Sky.
  glPushMatrix();
  glScalef(1024.0f, 1024.0f, 1024.0f);
  vaneBindtexture(skyclouds3tex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT | RF_NODEPTH);
  glPopMatrix();

  vaneFog(skyfog, 200.0f, 900.0f);

  // Ground: its texture times the noise, times the cloud shadows anchored to the ground and
  // drifting with the clouds, plus the level stripes that keep their place around the viewer.
  glPushMatrix();
  glScalef(4.0f, 4.0f, 4.0f);
  update_levelbars(g, 0.05f, 0.0f);
  vaneMultitex4(ground2tex, 0, noisetex, 0, cloudshadowstex, TF_PLANAR_XZ, levelbars,
                TF_PLANAR_XZ, RF_MUL, RF_MUL, RF_ADD);
  vaneTextranslate(2, -0.5f, -0.5f, 0.0f);
  vaneTexscale(2, 1.0f / 128.0f, 1.0f / 128.0f, 0.0f);
  vaneTextranslate(2, -2.0f * f.sway, -2.0f * f.drift, 0.0f);
  vaneTexscale(3, 1.0f / 128.0f, 1.0f / 128.0f, 0.0f);
  draw_landscape(f.e, 0.0f, 0.0f, LANDSCAPE_SIZE, LANDSCAPE_N, -2.0f * f.sway, -2.0f * f.travel,
                 0.0f, 0, -40.0f, 0.0f, 1.0f, sunlight, 1.0f, 0);
  glPopMatrix();

  // Clouds, fading out quickly with distance.
  vaneFog(skyfog, 0.0f, 220.0f);
  vaneDrawparticles(wrappedclouds, nullptr, nullptr, cloudcolors, cloudcount, camera,
                    cloudspritetex, 7.0f, 1.0f, PF_SORT | PF_ROTATE, RF_ALPHA | RF_NOZWRITE);

  vaneOverlay(frame2tex, 1.0f, 1.0f, 1.0f, 1.0f, RF_ADD);
  // The opaque alpha is for the copy, which the timeline blends by; on the screen nothing after
  // this scene reads the frame's alpha before the next frame clears it.
  if (target) {
    vaneAlphafill(1.0f, 0);
    vaneCopyscreen(target);
  }
}

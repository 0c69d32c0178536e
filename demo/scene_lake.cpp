// The lake: a calm lake between soft hills under a pale blue sky. Eight thin tubes weave through
// the air above the water, each glowing with one band of the music; hills and tubes are mirrored
// in the lake, sparks glitter on the water, and the distance fades into haze and glow. The view
// cuts every half pattern between a raised camera and one just above the water.
//
//   frame         the valley's floor line the scene moves with, and the cameras
//   tubes         the paths, rings and band columns of the eight tubes, and their draw
//   glitter       the sparks on the water
//   water line    the clip planes and the mirror of the two passes
//   composite     the glow's layers, the fourth lowered
//   scene_lake    the frame
//
// Its state: the tubes' faces (made on the first call of draw_lake_tubes) with the vertex and
// texture-coordinate arrays they are rebuilt into, and the glitter's random table (drawn on the
// first call of draw_glitter). The landscape and the sparks live in the scratch pool per call.
#include "demo/scene_lake.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/scene_helpers.h"
#include "demo/landscape.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "geometry/dynamic.h"
#include "geometry/mesh.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"

namespace {

constexpr float PI = 3.14159265358979f;

const float hillfog[4] = {0.61f, 0.76f, 0.9f, 0.0f};               // the hills' pale blue haze
const float reflectionfog[4] = {0.40626f, 0.50616f, 0.5994f, 0.0f};  // the same, darker, below
const float hazefog[4] = {0.75f, 0.75f, 0.75f, 0.0f};              // the haze over the water
const float nofog[4] = {0.0f, 0.0f, 0.0f, 0.0f};                  // what light fades to
const float light[3] = {0.0f, 1.0f, 1.0f};  // from above and behind the cameras, not normalised

const double abovewater[4] = {0.0, 1.0, 0.0, 0.0};   // keeps y >= 0
const double belowwater[4] = {0.0, -1.0, 0.0, 0.0};  // keeps y <= 0

}  // namespace

// ---- frame --------------------------------------------------------------------------------------

Vector lake_frame(float a) { return valley_point(a, LAKE_SIZE, LAKE_N, LAKE_MEANDER); }

int32_t lake_cameraindex(float a) {
  return std::abs(int32_t(std::trunc(2.0f * a)) % 2) == 0 ? 1 : 2;
}

Camera lake_camera(float a, int32_t n) {
  Camera c = vaneDefaultcamera(1.0f);
  c.fov = 90.0f;
  c.near = 0.1f;
  c.far = 2048.0f;
  c.shift = vaneVector(0.333f, 0.0f, 0.0f);
  c.up = vaneVector(0.0f, 1.0f, 0.0f);
  c.roll = 10.0f * std::sin(0.5f * PI * a);
  if (n == 1) {
    c.eye = vaneVector(12.0f * std::sin(PI * std::sin(0.47626f * PI * a)),
                       12.0f + 2.0f * std::sin(1.8f * a), -50.0f);
    c.target = vaneVector(0.0f, -20.0f, 5.0f * std::sin(2.5f * PI * a) - 25.0f);
  } else {
    c.eye = vaneVector(6.0f * std::sin(5.09187f * a), 1.0f, -50.0f);
    c.target = vaneVector(0.0f, 4.0f, -45.0f);
  }
  return c;
}

// ---- tubes --------------------------------------------------------------------------------------

float lake_tube_amplitude(float a) { return vaneClamp(0.5f * a); }

Vector lake_tube_point(float s, float k, float size, int32_t n, float meander, float v) {
  Vector base = valley_point(s / 32.0f, size, n, meander);
  float x = 3.0f * std::sin(0.57152f * s + 6.971f * k) +
            std::sin(0.5f * std::sin(1.274881f * s - k) + 0.64562f * s + 3.3f * k);
  float y = 3.0f * std::sin(5.162f * k + 0.45143f * s) +
            std::sin(0.5f * std::sin(1.716681f * s - k) + 4.2f * k + 0.88412f * s);
  float z = 3.0f * std::sin(0.63712f * s + 8.612f * k) +
            std::sin(0.5f * std::sin(1.497612f * s - k) + 0.42866f * s + 1.7f * k);
  return vaneVector(base.x + v * x, base.y + v * y + 5.0f, base.z + v * z);
}

float lake_tube_radius(Vector d, int32_t j) {
  // Without a direction (all rings on one point) the tube has no length: nothing to see.
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return 0.0f;
  float steep = std::fabs(d.y);
  float h = 0.5f * (vaneClamp(1.0f - steep * steep * steep) *
                        vaneClamp(0.2f * std::sin(0.2f * float(j)) + 0.8f) +
                    0.1f);
  if (j <= 15) h *= float(j) / 16.0f;
  if (j > 43) h *= float(LAKE_RINGS - 1 - j) / 16.0f;
  return h;
}

void lake_tube(float a, int32_t i, float size, int32_t n, float meander, float* vertices) {
  float v = lake_tube_amplitude(a);
  float k = float(i);
  float beta = 1.4f * k + PI * a;
  // The tube's back end; its rings follow 0.1 v apart along the path.
  float start = 32.0f * a - 12.0f - v * (std::sin(beta) + 2.0f);
  float ring[3 * LAKE_SIDES];
  Vector p = lake_tube_point(start, k, size, n, meander, v);
  for (int32_t j = 0; j < LAKE_RINGS; j++) {
    Vector q = lake_tube_point(start + 0.1f * float(j + 1) * v, k, size, n, meander, v);
    Vector d = vaneVector(q.x - p.x, q.y - p.y, q.z - p.z);
    float h = lake_tube_radius(d, j);
    for (int32_t m = 0; m < LAKE_SIDES; m++) {
      float angle = 2.0f * PI * float(m) / float(LAKE_SIDES);
      ring[3 * m] = h * std::sin(angle);
      ring[3 * m + 1] = h * std::cos(angle);
      ring[3 * m + 2] = 0.0f;
    }
    place_ring(d, p, ring, vertices + 3 * LAKE_SIDES * j, LAKE_SIDES);
    p = q;  // this ring's next point is the next ring's own
  }
}

void lake_tube_faces(int32_t* faces) {
  int32_t* f = faces;
  for (int32_t i = 0; i < LAKE_RINGS - 1; i++)
    for (int32_t m = 0; m < LAKE_SIDES; m++) {
      int32_t u = LAKE_SIDES * i + m, l = LAKE_SIDES * i + (m + 1) % LAKE_SIDES;
      f[0] = u, f[1] = l, f[2] = u + LAKE_SIDES;
      f[3] = l, f[4] = l + LAKE_SIDES, f[5] = u + LAKE_SIDES;
      f += 6;
    }
}

void lake_tube_texcoords(int32_t i, float* texcoords) {
  // levelbars holds bands 4 to 19 in four columns each across its 64; tube i samples band 2i + 4
  // in the middle of its columns (8i + 2 of 64), so that linear filtering and the mipmaps down
  // to 16 texels across never mix in the neighbouring band.
  float s = (float(i) + 0.25f) / 8.0f;
  for (int32_t j = 0; j < LAKE_RINGS; j++)
    for (int32_t m = 0; m < LAKE_SIDES; m++) {
      float* c = texcoords + 3 * (LAKE_SIDES * j + m);
      c[0] = s, c[1] = float(j) / float(LAKE_RINGS), c[2] = 0.0f;
    }
}

namespace {

bool tubesmade = false;                           // the faces, made on the first call
int32_t tubefaces[3 * LAKE_TUBE_FACES];
float tubevertices[3 * LAKE_TUBE_VERTICES];       // rebuilt for every tube
float tubetexcoords[3 * LAKE_TUBE_VERTICES];

}  // namespace

void draw_lake_tubes(float a, float g, float alphabase, float alphascale, float size, int32_t n,
                     float meander) {
  (void)g;
  if (!tubesmade) {
    lake_tube_faces(tubefaces);
    tubesmade = true;
  }
  for (int32_t i = 0; i < LAKE_TUBES; i++) {
    lake_tube(a, i, size, n, meander, tubevertices);
    lake_tube_texcoords(i, tubetexcoords);
    // The distance alpha and the depth first, then the glow over whatever lies behind.
    vaneColormask(false, false, false, true);
    vaneDrawdynamicfade(tubevertices, tubetexcoords, tubefaces, LAKE_TUBE_VERTICES,
                        LAKE_TUBE_FACES, alphabase, alphascale, 0.0f, 1.0f, 0);
    vaneColormask(true, true, true, false);
    vaneDrawdynamicfade(tubevertices, tubetexcoords, tubefaces, LAKE_TUBE_VERTICES,
                        LAKE_TUBE_FACES, alphabase, alphascale, 0.0f, 1.0f,
                        RF_SCREEN | RF_NODEPTH | RF_NOCULL);
  }
  vaneColormask(true, true, true, true);
}

// ---- glitter ------------------------------------------------------------------------------------

void lake_glitter(float a, float bx, float y0, float bz, const float* r, float* positions,
                  float* sizes) {
  for (int32_t i = 0; i < GLITTER_SPARKS; i++) {
    float* p = positions + 3 * i;
    p[0] = std::fmod(128.0f * r[(i + 176) % GLITTER_TABLE] - bx, 64.0f) - 32.0f;
    p[1] = y0;
    p[2] = std::fmod(128.0f * r[(i + 486) % GLITTER_TABLE] - bz, 128.0f) + 64.0f;
    sizes[i] = vaneClamp(std::sin(float(i) + 40.0f * PI * a)) *
               (0.5f * r[(i + 412) % GLITTER_TABLE] + 0.5f);
  }
}

namespace {

bool glittermade = false;  // the random table, drawn on the first call
float glittertable[GLITTER_TABLE];

}  // namespace

void draw_glitter(float a, float bx, float y0, float bz, const Camera& camera) {
  void* mark = tempmalloc(0);
  if (!glittermade) {
    for (float& r : glittertable) r = vaneRandf();
    glittermade = true;
  }
  float* positions = static_cast<float*>(tempmalloc(GLITTER_SPARKS * 3 * sizeof(float)));
  float* sizes = static_cast<float*>(tempmalloc(GLITTER_SPARKS * sizeof(float)));
  lake_glitter(a, bx, y0, bz, glittertable, positions, sizes);
  // A wide dark halo in the alpha channel (kept out of the glow), then the small bright spark.
  vaneColormask(false, false, false, true);
  vaneDrawparticles(positions, nullptr, sizes, nullptr, GLITTER_SPARKS, camera, flare1tex, 2.5f,
                    0.65f, 0, RF_MUL | RF_NOZWRITE);
  // Light laid on by screen blending fades to nothing in fog, not to the fog's colour: a sprite
  // fogged to the haze grey would show its whole square.
  vanePushattrib(GL_FOG_BIT);
  vaneFogcolour(nofog);
  vaneColormask(true, true, true, false);
  vaneDrawparticles(positions, nullptr, sizes, nullptr, GLITTER_SPARKS, camera, flare1tex, 1.0f,
                    0.75f, 0, RF_SCREEN | RF_NOZWRITE);
  vaneColormask(true, true, true, true);
  vanePopattrib();
  tmpfree(mark);
}

// ---- water line ---------------------------------------------------------------------------------

void lake_direct_begin() {
  vaneClipplane(0, abovewater);
}

void lake_direct_end() { vaneNoclipplane(0); }

void lake_mirror_begin() {
  // The plane is taken in world coordinates, before the mirror: it keeps the mirror images below
  // the water, that is the parts of the world above it.
  vaneClipplane(1, belowwater);
  glPushMatrix();
  glScalef(1.0f, -1.0f, 1.0f);
}

void lake_mirror_end() {
  glPopMatrix();
  vaneNoclipplane(1);
}

// ---- composite ----------------------------------------------------------------------------------

float lake_composite_shift(int32_t level) { return level == 3 ? 0.1f : 0.0f; }

void lake_composite(const Texlist* list, int32_t n, int32_t flags) {
  int32_t m = list->count < n ? list->count : n;
  vanePushall();
  vaneClearcolour();
  vaneOrtho();
  for (int32_t i = 0; i < m; i++) {
    vaneBindtexture(&list->textures[i], flags | TF_CLAMP);
    vaneRendermode(flags | RF_NOCULL | RF_NODEPTH | (i > 0 ? RF_ALPHA : 0));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glTranslatef(0.0f, -lake_composite_shift(i), 0.0f);
    vaneQuad();
    glPopMatrix();
  }
  vanePopall();
}

// ---- scene_lake ---------------------------------------------------------------------------------

namespace {

// The tubes' textures: the music's bands down their columns, times a pattern, times the
// environment's reflection.
void tubetextures() {
  vaneMultitex4(levelbars, 0, raidattex, 0, envicontrasttex, TF_SPHEREMAP, nullptr, 0, RF_MUL,
                RF_MUL, 0);
}

// One landscape grid around the frame, as the hills or as their reflection.
void hills(float a, Vector v, float brightness, int32_t flags) {
  vaneMultitex2(ground2tex, 0, noisetex, 0, RF_MUL);
  draw_landscape(a, -1.5f, 0.025f, LAKE_SIZE, LAKE_N, v.x, v.z, 0.5f, 0, -3.0f, LAKE_MEANDER,
                 brightness, light, 0.75f, flags);
}

void tubes(float a, float g, Vector v) {
  glPushMatrix();
  glTranslatef(-v.x, -v.y, -v.z);
  draw_lake_tubes(a, g, -1.5f, 0.025f, LAKE_SIZE, LAKE_N, LAKE_MEANDER);
  glPopMatrix();
}

}  // namespace

void scene_lake(float x, float g, Texture* target) {
  vaneResetstate(colblack);
  Vector v = lake_frame(x);
  Camera camera = lake_camera(x, lake_cameraindex(x));
  rendertarget = &screenlist->textures[0];
  vaneSetcamera(camera);

  // Sky, three quarters into the glow.
  glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
  glPushMatrix();
  glScalef(1024.0f, 1024.0f, 1024.0f);
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  vaneBindtexture(sky4tex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT);
  glPopMatrix();

  // The hills above the water.
  vaneFog(hillfog, 20.0f, 256.0f);
  lake_direct_begin();
  hills(x, v, 1.0f, 0);
  lake_direct_end();

  // Their reflection and the tubes' below the water: mirrored, so the winding turns round.
  vaneFog(reflectionfog, 20.0f, 256.0f);
  lake_mirror_begin();
  hills(x, v, 0.666f, RF_CULLFRONT);
  update_levelbars(g, 0.7f, 0.3f);
  tubetextures();
  tubes(x, g, v);
  lake_mirror_end();
  vaneNofog();

  // The water: ripples into the alpha channel, the reflection darkened by them, and the haze
  // added with the distance (the fog colour alone, on black).
  vaneColormask(false, false, false, true);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  vaneBindtexture(noisecuttex, 0);
  vaneMatrixmode(GL_TEXTURE);
  glTranslatef(0.0f, v.z / 8.0f, 0.0f);  // the ripples stay put on the lake as the frame moves
  glScalef(0.2f, 4.0f, 4.0f);
  vaneMatrixmode(GL_MODELVIEW);
  vaneDrawmesh(biggridmesh, TF_NEAREST | RF_NOZWRITE);
  vaneColormask(true, true, true, false);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  vaneDrawmesh(biggridmesh, RF_MUL | RF_NOZWRITE);
  vaneFog(hazefog, 40.0f, 100.0f);
  vaneNotexture();
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
  vaneDrawmesh(biggridmesh, RF_ADD | RF_NOZWRITE);
  vaneColormask(true, true, true, true);

  draw_glitter(x, v.x, v.y, v.z + 256.0f, camera);

  // The tubes above the water.
  tubetextures();
  tubes(x, g, v);

  // Glow of the far parts, the fourth level a little lower.
  vaneBlurchain(screenlist);
  rendertarget = target;
  lake_composite(screenlist, 4, 0);

  vaneOverlay(frame2tex, 1.0f, 1.0f, 1.0f, 1.0f, RF_ADD);
  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}

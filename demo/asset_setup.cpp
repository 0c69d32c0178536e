// The asset set-up: the table of its 53 rows and the globals they fill.
#include "demo/asset_setup.h"

#include <cstdlib>

#include "assets/noise.h"
#include "assets/pointsets.h"
#include "core/math.h"
#include "geometry/particles.h"
#include "geometry/solids.h"
#include "render/progress.h"
#include "render/state.h"

// The globals are filled by the rows of assetrows below, one row per pointer except the mesh row
// that sets three. A pointer stays null until its row has run, so nothing may read it before
// vaneSetupassets returns.
Texture *whitetex, *blanktex128, *noisetex, *levelbars, *blanktex64, *levelhistory, *blanktex32,
    *blanktex128x64, *blanktex256, *blanktex512;
Texture *noisecuttex, *skyclouds3tex, *sky2btex, *sky3tex, *sky4tex, *suntex, *spacetex, *flaretex,
    *flare1tex, *flare2tex, *groundtex, *ground2tex, *gridtex, *gridinvtex, *cloudshadowstex,
    *cloudspritetex, *horizon2tex, *envitex, *envicontrasttex, *invenvitex, *blueenvi5tex,
    *sunsetenvitex, *redenvitex, *blackenvitex, *raidattex, *frametex, *frame2tex;
Font* font;
Texlist *screenpyramid, *screenlist;
Texture *screentex1, *screentex2, *screentex3;
Mesh *boxmesh, *spheremesh, *biggridmesh, *smallgridmesh, *splitcubemesh, *roundcubemesh, *longmesh;
float *cloudpoints, *cloudcolors, *cloudpoints2, *cloudcolors2;
int32_t cloudcount, cloudcount2;

// ---- pixel callbacks ----------------------------------------------------------------------------

namespace {

// The channels are held as int32_t so that sums such as 3 * r - 384 can go negative before
// vaneClampbyte brings them back to 0..255.
struct Rgba {
  int32_t r, g, b, a;
};

// Red comes from the low byte and alpha from the top byte. For example, 0x80FF4020 unpacks to r
// 32, g 64, b 255 and a 128.
Rgba unpack(uint32_t p) {
  return {int32_t(p & 255), int32_t((p >> 8) & 255), int32_t((p >> 16) & 255), int32_t(p >> 24)};
}

// This is the inverse of unpack. Each channel must already be in 0..255, or its high bits would
// spill into the next channel.
uint32_t pack(Rgba c) {
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

}  // namespace

uint32_t pix_white(uint32_t pixel) {
  Rgba c = unpack(pixel);
  return pack({255, 255, 255, c.a});
}

uint32_t pix_fadealpha(uint32_t pixel) {
  Rgba c = unpack(pixel);
  // Alpha falls by 4 for each step of red. Red 0 gives 255, red 32 gives 127, and red 64 or more
  // gives -1 or less, which is clamped to 0.
  return pack({c.r, c.g, c.b, vaneClampbyte(255 - 4 * c.r)});
}

uint32_t pix_cutalpha(uint32_t pixel) {
  Rgba c = unpack(pixel);
  // Any red below 128 gives a fully transparent pixel. Red 200 gives 216, and red 213 gives 639 -
  // 384 = 255, fully opaque.
  return pack({c.r, c.g, c.b, vaneClampbyte(3 * c.r - 384)});
}

uint32_t pix_invert(uint32_t pixel) {
  Rgba c = unpack(pixel);
  // The source alpha is dropped, so every inverted pixel is opaque.
  return pack({255 - c.r, 255 - c.g, 255 - c.b, 255});
}

uint32_t pix_contrast(uint32_t pixel) {
  Rgba c = unpack(pixel);
  // The mapping is v to 2v - 256 per channel. 128 or less becomes 0, 192 becomes 128, and 255
  // becomes 254.
  return pack({vaneClampbyte(2 * c.r - 256), vaneClampbyte(2 * c.g - 256),
               vaneClampbyte(2 * c.b - 256), 255});
}

// ---- the rows -----------------------------------------------------------------------------------

namespace {

// The file goes in the colour slot with no alpha file. `a` goes only in the first of the three
// scale arguments; the sky rows pass 2 and 3.
Texture* jpeg(const char* name, float a = 1.0f, Pixelfunc callback = nullptr) {
  return vaneLoadtexture(name, nullptr, callback, a, 1.0f, 1.0f, 0);
}

// The file goes only in the second slot, with no colour file. Passing the callback lets flare2tex
// whiten its colour channels.
Texture* jpegalpha(const char* name, Pixelfunc callback = nullptr) {
  return vaneLoadtexture(nullptr, name, callback, 1.0f, 1.0f, 1.0f, 0);
}

// A cloud: its points and one step, then their self-shadowing (receivers and occluders alike)
// and one step.
float* cloud(float** points, int32_t* count, int32_t n, int32_t band, float width,
             const float light[3], float radius, float factor) {
  *points = static_cast<float*>(std::malloc(sizeof(float) * 3 * size_t(n)));
  // The buffer has room for n points of 3 floats each. vaneCloud sets *count.
  vaneCloud(*points, count, band, width, n);
  // Each cloud row advances the progress bar twice, once after the points and once after the
  // shadowing.
  vaneProgress();
  // The same point array is passed as both receivers and occluders, so each point is shaded by the
  // cloud itself. The returned colour array is kept by the caller in its global.
  float* colours = ps_shadow(*points, *count, *points, *count, light, radius, factor);
  vaneProgress();
  return colours;
}

// The clear value is white with alpha 0.
const float SCREENLIST_CLEAR[4] = {1.0f, 1.0f, 1.0f, 0.0f};
const float HIGH_LIGHT[3] = {0.0f, 1000.0f, 0.0f};
// One light stands straight above the origin, and the other is low and far along negative z.
const float SUN_LIGHT[3] = {0.0f, 200.0f, -800.0f};

// These kind strings only label rows. No make function reads them.
constexpr const char* JPEG = "texture from JPEG";
constexpr const char* MADE = "generated texture";
constexpr const char* TARGET = "render target";
constexpr const char* FONT = "font";
constexpr const char* MESH = "mesh";
constexpr const char* POINTS = "point set";

}  // namespace

// gridinvtex and envicontrasttex load the same files as gridtex and envitex but keep separate
// textures, each with its own pixel callback. Row 0, vaneNoiseinit, runs before every generated
// texture.
const Assetrow assetrows[ASSET_ROWS] = {
    {POINTS, [] { vaneNoiseinit(); }},
    {MADE, [] { whitetex = vaneSolidtexture(2, 2, 255, 255, 255, 255, 1.0f, 1.0f, 1.0f, 0); }},
    {MADE, [] { blanktex128 = vaneBlanktexture(128, 128, 1.0f, 1.0f, 1.0f, 0); }},
    {MADE, [] { noisetex = vaneNoisetexture(256, 256, 180, 255, 2.0f, 2.0f, 1.0f, 0); }},
    {JPEG, [] { noisecuttex = jpeg("data/noise.jpg", 1.0f, pix_cutalpha); }},
    {MADE, [] { levelbars = vaneBlanktexture(64, 16, 1.0f, 1.0f, 1.0f, 0); }},
    {MADE, [] { blanktex64 = vaneBlanktexture(64, 64, 1.0f, 1.0f, 1.0f, 0); }},
    {MADE, [] { levelhistory = vaneBlanktexture(16, 64, 1.0f, 1.0f, 1.0f, 0); }},
    {MADE, [] { blanktex32 = vaneBlanktexture(32, 32, 0.03125f, 0.03125f, 0.03125f, 0); }},
    {JPEG, [] { skyclouds3tex = jpeg("data/skyclouds3.jpg", 2.0f); }},
    {JPEG, [] { sky2btex = jpeg("data/sky2b.jpg", 3.0f); }},
    {JPEG, [] { sky3tex = jpeg("data/sky3.jpg", 3.0f); }},
    {JPEG, [] { sky4tex = jpeg("data/sky4.jpg", 3.0f); }},
    {JPEG, [] { suntex = vaneLoadtexture("data/sun.jpg", "data/sun.jpg", nullptr, 1.0f, 1.0f, 1.0f, 0); }},
    {JPEG, [] { spacetex = jpeg("data/space.jpg"); }},
    {JPEG, [] { flaretex = jpeg("data/flare.jpg"); }},
    {JPEG, [] { flare1tex = jpeg("data/flare1.jpg", 1.0f, pix_fadealpha); }},
    {JPEG, [] { flare2tex = jpegalpha("data/flare2.jpg", pix_white); }},
    {JPEG, [] { groundtex = jpeg("data/ground.jpg"); }},
    {JPEG, [] { ground2tex = jpeg("data/ground2.jpg"); }},
    {JPEG, [] { gridtex = jpeg("data/grid.jpg"); }},
    {JPEG, [] { gridinvtex = jpeg("data/grid.jpg", 1.0f, pix_invert); }},
    {JPEG, [] { cloudshadowstex = jpeg("data/cloudshadows.jpg"); }},
    {JPEG, [] { cloudspritetex = jpegalpha("data/cloudsprite.jpg"); }},
    {MADE, [] { blanktex128x64 = vaneBlanktexture(128, 64, 1.0f, 1.0f, 1.0f, 0); }},
    {JPEG, [] { horizon2tex = jpeg("data/horizon2.jpg"); }},
    {JPEG, [] { envitex = jpeg("data/envi.jpg"); }},
    {JPEG, [] { envicontrasttex = jpeg("data/envi.jpg", 1.0f, pix_contrast); }},
    {JPEG, [] { invenvitex = jpeg("data/invenvi.jpg"); }},
    {JPEG, [] { blueenvi5tex = jpeg("data/blueenvi5.jpg"); }},
    {JPEG, [] { sunsetenvitex = jpeg("data/sunsetenvi.jpg"); }},
    {JPEG, [] { redenvitex = jpeg("data/redenvi.jpg"); }},
    {JPEG, [] { blackenvitex = jpeg("data/blackenvi.jpg"); }},
    {JPEG, [] { raidattex = jpeg("data/raidat.jpg"); }},
    {JPEG, [] { frametex = jpeg("data/frame.jpg"); }},
    {JPEG, [] { frame2tex = jpeg("data/frame2.jpg"); }},
    {FONT, [] { font = vaneLoadfont("data/neuropol.jpg", "data/neuropol_a.jpg", nullptr, FONT_CHARSET); }},
    {TARGET, [] { screenpyramid = vaneScreenpyramid(); }},
    {TARGET, [] { screentex1 = vaneScreentexture(); }},
    {TARGET, [] { screentex2 = vaneScreentexture(); }},
    {TARGET, [] { screentex3 = vaneScreentexture(); }},
    {TARGET, [] { screenlist = vaneScreenlist(4, SCREENLIST_CLEAR); }},
    {MADE, [] { blanktex256 = vaneBlanktexture(256, 128, 1.0f, 1.0f, 1.0f, TF_NOMIPMAP); }},
    {MADE, [] { blanktex512 = vaneBlanktexture(512, 256, 1.0f, 1.0f, 1.0f, TF_NOMIPMAP); }},
    {MESH, [] { boxmesh = vaneBox(1.0f); }},
    {MESH, [] { spheremesh = vaneSphere(16, 16); }},
    {MESH, [] { biggridmesh = vaneGrid(32, 32, 32.0f, 32.0f); }},
    {MESH, [] { smallgridmesh = vaneGrid(32, 32, 1.0f, 1.0f); }},
    {MESH, [] {
       // The compiled-in models, in their order: one step each.
       splitcubemesh = vaneSplitcube();
       // The three models are made in this order within one row.
       roundcubemesh = vaneRoundcube();
       longmesh = vaneLongmodel();
     }},
    {POINTS, [] {
       // The first cloud has 10000 points with band 23 and width 1, shaded from HIGH_LIGHT with
       // radius 2 and factor 0.95.
       cloudcolors = cloud(&cloudpoints, &cloudcount, CLOUD_POINTS, 23, 1.0f, HIGH_LIGHT, 2.0f, 0.95f);
     }},
    {POINTS, [] {
       // The second cloud has 32000 points with band 10 and width 1.25, shaded from SUN_LIGHT with
       // radius 1 and factor 0.98.
       cloudcolors2 = cloud(&cloudpoints2, &cloudcount2, CLOUD2_POINTS, 10, 1.25f, SUN_LIGHT, 1.0f, 0.98f);
     }},
    {POINTS, [] { vaneBlob(14, 16); }},
    {POINTS, [] { vaneSwirl(14, 16); }},
};

void vaneSetupassets() {
  // Rows run in array order, and a row reports its result only through the globals it sets.
  for (const Assetrow& row : assetrows) row.make();
}

// The asset set-up: the shared assets the scenes draw with (every texture, the font, every static
// mesh and the precalculated point sets), created once before the music starts, in one fixed
// order, each kept in a global and never released. The order is fixed twice over: the progress
// bar counts by it (52 steps here, after the 2 of the display set-up), and the noise texture, the
// noise permutation and the point sets draw from the one random generator in this order.
#pragma once
#include <cstdint>

#include "geometry/mesh.h"
#include "render/font.h"
#include "render/texture.h"

// ---- pixel callbacks of the loaded textures (RGBA packed, red in the low byte) ----------------
uint32_t pix_white(uint32_t pixel);      // RGB 255, alpha kept
uint32_t pix_fadealpha(uint32_t pixel);  // alpha 255 - 4 red, limited to 0..255
uint32_t pix_cutalpha(uint32_t pixel);   // alpha 3 red - 384, limited to 0..255
uint32_t pix_invert(uint32_t pixel);     // RGB inverted, opaque
uint32_t pix_contrast(uint32_t pixel);   // RGB 2 v - 256, limited to 0..255, opaque

// ---- generated and blank textures ---------------------------------------------------------
extern Texture* whitetex;        // 2 x 2 opaque white (no scene uses it)
extern Texture* blanktex128;     // 128 x 128
extern Texture* noisetex;        // 256 x 256 greys 180..254, repeated twice each way
extern Texture* levelbars;       // 64 x 16, refilled from the music levels every frame
extern Texture* blanktex64;      // 64 x 64 (no scene uses it)
extern Texture* levelhistory;    // 16 x 64, refilled from the music levels
extern Texture* blanktex32;      // 32 x 32, scale 1/32: texture coordinates count texels
extern Texture* blanktex128x64;  // 128 x 64: the dissolve mask
extern Texture* blanktex256;     // 256 x 128, no mipmaps
extern Texture* blanktex512;     // 512 x 256, no mipmaps: the title picture

// ---- textures loaded from the package, named after their files ------------------------------
extern Texture* noisecuttex;      // data/noise.jpg, alpha cut from its red (pix_cutalpha)
extern Texture* skyclouds3tex;    // repeated twice across
extern Texture* sky2btex;         // repeated three times across
extern Texture* sky3tex;          // repeated three times across
extern Texture* sky4tex;          // repeated three times across
extern Texture* suntex;           // alpha = its own red
extern Texture* spacetex;
extern Texture* flaretex;
extern Texture* flare1tex;        // alpha fading with red (pix_fadealpha)
extern Texture* flare2tex;        // white, alpha = the image's red
extern Texture* groundtex;
extern Texture* ground2tex;
extern Texture* gridtex;
extern Texture* gridinvtex;       // data/grid.jpg inverted (pix_invert)
extern Texture* cloudshadowstex;
extern Texture* cloudspritetex;   // white, alpha = the image's red
extern Texture* horizon2tex;
extern Texture* envitex;
extern Texture* envicontrasttex;  // data/envi.jpg with contrast (pix_contrast)
extern Texture* invenvitex;
extern Texture* blueenvi5tex;
extern Texture* sunsetenvitex;
extern Texture* redenvitex;
extern Texture* blackenvitex;
extern Texture* raidattex;
extern Texture* frametex;
extern Texture* frame2tex;

// ---- the font and the render targets --------------------------------------------------------
extern Font* font;
extern Texlist* screenpyramid;  // halving levels from the target size
extern Texture* screentex1;
extern Texture* screentex2;
extern Texture* screentex3;
extern Texlist* screenlist;     // the screen at 1/1 .. 1/4, cleared to (1, 1, 1, 0)

// ---- meshes ---------------------------------------------------------------------------------
extern Mesh* boxmesh;        // half-size 1 (no scene uses it)
extern Mesh* spheremesh;     // 16 slices, 16 stacks: the sky domes
extern Mesh* biggridmesh;    // 32 x 32 cells of size 32: floors and water
extern Mesh* smallgridmesh;  // 32 x 32 cells of size 1
extern Mesh* splitcubemesh;  // the rounded cube split along its seams
extern Mesh* roundcubemesh;  // the rounded cube
extern Mesh* longmesh;       // the long model

// ---- the clouds (the blob and the swirl are in assets/pointsets.h) ---------------------------
constexpr int32_t CLOUD_POINTS = 10000;
constexpr int32_t CLOUD2_POINTS = 32000;
extern float* cloudpoints;   // CLOUD_POINTS positions, 3 floats each
extern float* cloudcolors;   // their grey self-shadowing from a light high above, RGB
extern int32_t cloudcount;
extern float* cloudpoints2;  // CLOUD2_POINTS positions, 3 floats each
extern float* cloudcolors2;  // their self-shadowing from the low sun, RGB
extern int32_t cloudcount2;

// ---- the set-up -------------------------------------------------------------------------------
// One row of the set-up: what it makes (a kind, for people measuring it) and how.
struct Assetrow {
  const char* kind;
  void (*make)();
};
constexpr int32_t ASSET_ROWS = 53;
extern const Assetrow assetrows[ASSET_ROWS];  // in their fixed order

void vaneSetupassets();  // runs every row in order; the GL context must be current

// The metaball scene's machinery, apart from its GL calls: the field of the blobs sampled on a
// grid of 32 points per side through an octree of boxes, the surface polygonised from it by
// marching tetrahedra with an edge cache, smoothed once and given normals from the field's
// slope; the wobbling shell; and the per-time arithmetic of the scene (blob radius and paths,
// camera). scene_metaballs (demo/scenes.h) is the only caller in the demo; tests and the
// benchmark reach the pieces through this header.
//
// All of it is static state of the one scene, made on first use and never released: building a
// surface allocates nothing on the heap (the smoothing pass takes its accumulators from the
// scratch pool).
#pragma once
#include <cstdint>

#include "demo/scene_helpers.h"
#include "render/state.h"

// ---- sizes the scene fixes --------------------------------------------------------------------
constexpr int32_t MB_BLOBS = 16;            // blobs of the scene
constexpr int32_t MB_GRID = 32;             // grid points per axis; point k stands for k - 16
constexpr int32_t MB_POINTS = MB_GRID * MB_GRID * MB_GRID;
constexpr float MB_INSIDE = 0.12f;          // field value from which a point is inside
constexpr int32_t MB_MAXVERTICES = 491520;  // capacity of the surface
constexpr int32_t MB_MAXTRIANGLES = 163840;
// Edge keys: sums of the two end points' world coordinates (each -32..30) as (sz 64 + sy) 64 + sx.
constexpr int32_t MB_KEYMIN = -133152;
constexpr int32_t MB_KEYMAX = 124830;
constexpr int32_t SHELL_SIDE = 32;          // shell vertices per ring and rings
constexpr int32_t SHELL_VERTICES = SHELL_SIDE * SHELL_SIDE;
constexpr int32_t SHELL_TRIANGLES = 2 * (SHELL_SIDE - 1) * (SHELL_SIDE - 1);  // 1922

// A blob: the sphere record that push_particles reads, position in world units, mode 0.
using Blob = Sphere;

// ---- the grid ---------------------------------------------------------------------------------
// Point (x, y, z) is entry (z 32 + y) 32 + x.
struct Metagrid {
  float value[MB_POINTS];         // the field
  int32_t world[MB_POINTS][3];    // world coordinates, -16..15
  uint8_t inside[MB_POINTS];      // 1 where value >= MB_INSIDE
  int32_t slices[3][MB_GRID];     // inside points per x, y and z slice
  int32_t evaluated;              // points whose field the last build evaluated
};
extern Metagrid metagrid;

// ---- the surface ------------------------------------------------------------------------------
struct Metasurface {
  float positions[MB_MAXVERTICES * 3];  // world units
  float normals[MB_MAXVERTICES * 3];    // the field's negative gradient, not normalised
  int32_t triangles[MB_MAXTRIANGLES * 3];
  int32_t vertexcount;
  int32_t trianglecount;
  int32_t full;  // 1 when the last build stopped at the capacity
};
extern Metasurface metasurface;

// One entry per grid edge: the vertex made on it and the build that made it.
struct Edgeentry {
  int32_t vertex;
  int32_t generation;
};
extern Edgeentry edgecache[MB_KEYMAX - MB_KEYMIN + 1];
extern int32_t edgegeneration;  // the current build, from 1; grows by one after each

// The blobs the field is made of (the scene's own 16 once it has run; tests may point it at
// theirs) and how many, at most MB_BLOBS.
extern const Blob* metablobs;
extern int32_t metablobcount;

// ---- building the surface ---------------------------------------------------------------------
// The field of the blobs at p (grid units): the sum of (0.5 - |p - c|^2 / r^2)^2 over the blobs
// whose q is below 0.5, c = centre + 16; a blob of radius 0 adds nothing.
float metaball_value(float px, float py, float pz);
// Makes the grid's world coordinates and empties the surface; the first build calls it. The edge
// cache needs no clearing: every entry in it is older than the current build.
void metaball_init();
// The start of a build: the grid made on the first one, the counters and the surface emptied, the
// blobs taken from metablobs for the field and the normals.
void metaball_begin();
// Values and inside flags of the points of the box [x0, x1) x [y0, y1) x [z0, z1), evaluated
// only in 4-point leaf boxes near a blob (zero elsewhere), counting inside points per slice.
void metaball_field(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1);
// Marching tetrahedra over the cells between the slices holding inside points; triangles face
// the lower field values. Stops adding triangles at the surface's capacity (metasurface.full).
void metaball_polygonise();
// One averaging pass: every vertex moves to the mean of the centroids of its triangles.
void metaball_smooth();
// Normals from four field evaluations per vertex: (F(p) - F(p + 0.01 axis)) x 100.
void metaball_normals();
// A whole build from metablobs: begin, field over the whole grid, polygonise, smooth, normals;
// then the generation grows by one.
void metaball_build();
// Builds the surface and draws it under the bound texture (back faces culled).
void metaballs();

// ---- the shell ----------------------------------------------------------------------------------
// The shell's triangles (made on the first call) and its vertices at scene time a.
extern int32_t shelltriangles[SHELL_TRIANGLES * 3];
extern float shellpositions[SHELL_VERTICES * 3];
extern float shelltexcoords[SHELL_VERTICES * 3];
void shell_build(float a);
// Builds the shell at a and draws it with the caller's textures and colour under flags.
void draw_shell(float a, int32_t flags);

// ---- the scene's arithmetic ---------------------------------------------------------------------
struct Metatime {
  float radius;    // of every blob: 0 before scene time 0.5, 7 by about 1.5
  float spread;    // of the blob paths, 0 at 0.5, 1 from 1.5 on
  int32_t flares;  // particles: half the blob point set
  float beat;      // floor(4 b) / 2: the camera's angle steps every quarter pattern
};
Metatime metaball_time(float a, float b);
// Positions and radius of the 16 blobs at scene time a.
void metaball_blobs(Blob* blobs, float a, const Metatime& m);
// The camera at scene time a (rendertarget and matrices are the caller's).
Camera metaball_camera(float a, const Metatime& m);
// The flares: positions doubled from the blob point set, sizes pulsing with a.
void metaball_flares(float* positions, float* sizes, int32_t n, float a);

// Extruded box shapes: a small box-modelling kit and the growing shape of the tunnel scene.
//
// A Kopu starts as a cube of quads. In the quad state selected quads are pulled out one step at
// a time (extrusion); triangulation turns it into the triangle state for good, where it is split
// (every triangle into four), relaxed (smoothing) and drawn. Every step is one pass over the mesh,
// so a whole shape of a few thousand triangles is rebuilt from nothing every frame.
//
// Each quad carries three tags the extrusion selects by: its side (1 the cap, 2, 4, 8, 16 the
// walls of its extrusion; on the cube 1 top, 32 bottom, 2 to 16 the sides), its generation (one
// bit, doubled by every extrusion that makes it) and a caller's group.
#pragma once
#include <cstdint>

// One face of the quad state.
struct Kopuquad {
  int32_t corners[4];  // vertex indices, clockwise seen from outside
  float normal[3];     // unit face normal, (P2 - P0) x (P1 - P0), pointing out
  int32_t side;        // which face of its extrusion (or of the cube) it is
  int32_t generation;  // a single bit: 1 on the cube, doubled by each extrusion making it
  int32_t group;       // the caller's tag: 1 on the cube, set by the extrusion making it
};

constexpr int32_t KOPU_QUADSTATE = 0;      // quads; can be extruded
constexpr int32_t KOPU_TRIANGLESTATE = 1;  // triangles; can be split, smoothed and drawn

// The modelling record; every array is its own heap block.
struct Kopu {
  Kopuquad* quads;     // the faces in the quad state, null in the triangle state
  float* positions;    // vertexcount x 3
  float* normals;      // vertexcount x 3 unit vertex normals, or null before kopu_normals
  int32_t quadcount;   // 0 in the triangle state
  int32_t vertexcount;
  int32_t trianglecount;
  int32_t state;       // KOPU_QUADSTATE or KOPU_TRIANGLESTATE
  int32_t* triangles;  // trianglecount x 3 vertex indices in the triangle state, else null
};

// The edge table of the subdivision: one row per vertex (the larger index of an edge), six
// slots a row. Vertex indices of a Kopu being split must therefore stay below KOPU_EDGEROWS.
constexpr int32_t KOPU_EDGEROWS = 65535;
constexpr int32_t KOPU_EDGESLOTS = 6;

// Flags of build_shape. The same word goes to kopu_draw as render flags; these bits lie outside
// those that vaneRendermode acts on.
constexpr int32_t SHAPE_BUILD = 0x00010000;  // rebuild the shape from the amount
constexpr int32_t SHAPE_DRAW = 0x00020000;   // draw it

// ---- the kit --------------------------------------------------------------------------------
// A cube of half-size a, six quads, in the quad state with its face normals.
Kopu* kopu_new(float a);
// Recomputes every quad's normal from its corners.
void kopu_facenormals(Kopu* k);
// Pulls out every quad whose generation, side and group each share a bit with the masks: a cap
// a x h x L out (L its mean edge length), scaled from 0.5 at amount 0 to the inset s at amount
// 1, and four walls; all five get twice the quad's generation and the new group.
void kopu_extrude(Kopu* k, float a, float h, float s, int32_t generationmask, int32_t sidemask,
                  int32_t groupmask, int32_t newgroup);
// Every quad into two triangles; the Kopu is in the triangle state, with vertex normals, for good.
void kopu_triangulate(Kopu* k);
// Vertex normals: (0, 1, 0) plus the unit normals of the triangles around, normalised.
void kopu_normals(Kopu* k);
// Every triangle into four through its edge midpoints, shared between neighbours and numbered
// in the order of their first use; then the vertex normals.
void kopu_subdivide(Kopu* k);
// Every vertex to the mean of the centroids of its triangles, small triangles weighing more.
// Normals are left as they were.
void kopu_smooth(Kopu* k);
// Draws the triangles with vertex and normal arrays under the render flags; no texture
// coordinates (the caller binds a texture with generated ones). Fatal in the quad state.
void kopu_draw(const Kopu* k, int32_t flags);
// Releases the record and its arrays; null is allowed.
void kopu_free(Kopu* k);

// ---- the growing shape ------------------------------------------------------------------------
// The tunnel scene's shape; null before the first build.
extern Kopu* shape;

// Runs on a cube the extrusion steps that amount c (0..1) reaches, each at its own amount.
void shape_grow(Kopu* k, float c);
// How many of the ten extrusion steps amount c runs (0 at c = 0, all ten at c = 1).
int32_t shape_steps(float c);
// A new shape of amount c: the cube grown, triangulated, split twice, smoothed, with normals.
Kopu* shape_make(float c);
// SHAPE_BUILD: frees the previous shape and makes a new one of amount c; SHAPE_DRAW: draws it
// with flags as render flags. The time is not read.
void build_shape(float t, float c, int32_t flags);

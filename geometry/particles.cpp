// Particle systems and depth sort.
//
//   vaneDrawparticles   keys -> optional radix sort -> kept list, farthest first -> batches
//   vaneRadixsort       four byte passes over the depth list, stable
//   ps_batch            quads of up to 1024 particles in one glDrawElements
//   ps_shadow           cloud self-shadowing, split by planes through the light (ps_xrecurse)
//
// Per frame nothing comes from the heap except the one-time growth of the quad index array: the
// depth pairs live in static arrays, everything else in the scratch pool.
#include "geometry/particles.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "assets/scratch.h"
#include "core/core.h"
#include "geometry/mesh.h"
#include "geometry/particles_local.h"
#include "render/texture.h"

// Filled by ps_keys and sorted in place by vaneRadixsort; only its first count entries are
// meaningful after a call.
Depthpair depthlist[PS_MAXPARTICLES];
// Reset at the start of every vaneDrawparticles call and raised once per ps_batch, so it reads 0
// after an empty call.
int32_t ps_batches = 0;

namespace {

Depthpair depthwork[PS_MAXPARTICLES];  // the radix sort's other buffer
// One 256-bucket histogram per key byte; after the prefix sum each entry is where that bucket's
// next pair goes, and scatter advances it as it writes.
uint32_t histograms[4][256];

// Angle tables: a random angle index per particle index, and the 1024 angles 2 pi i / 1024 - pi/4
// (index 0 draws the screen-aligned square).
constexpr int32_t ANGLES = 1024;
// Set before the tables are filled; the tables are filled once and then kept, so each particle
// index keeps the same random angle from frame to frame.
bool anglesfilled = false;
int32_t randomangles[ANGLES];
float anglesin[ANGLES], anglecos[ANGLES];

// The integers 0, 1, 2, ...: the vertex indices of consecutive quads. It only grows.
uint32_t* quadindices = nullptr;
// Length of quadindices; it is raised only when a batch needs more than 4 × the largest batch seen
// so far.
int32_t quadlength = 0;

// Unsigned order of the sort keys is the order of the floats, negative ones first, -0 before +0.
inline uint32_t sortkey(float f) {
  // Example: 1.0f has bits 0x3F800000 and becomes 0xBF800000, while -1.0f (0xBF800000) becomes
  // 0x407FFFFF, so -1 sorts first; -0 becomes 0x7FFFFFFF and +0 becomes 0x80000000.
  uint32_t x;
  std::memcpy(&x, &f, 4);
  return (x & 0x80000000u) ? ~x : (x | 0x80000000u);
}

// Walks the source in order and bumps each bucket's offset after each write, so equal bytes keep
// their order; that stability is what lets the later byte passes keep the earlier ones' order.
void scatter(const Depthpair* from, Depthpair* to, uint32_t count, int byte) {
  uint32_t* offsets = histograms[byte];
  int shift = byte * 8;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t b = (sortkey(from[i].key) >> shift) & 255;
    to[offsets[b]++] = from[i];
  }
}

}  // namespace

// ---- the depth list ---------------------------------------------------------------------------

void vaneRadixsort(uint32_t count) {
  // Checked before anything is touched, since both buffers hold exactly PS_MAXPARTICLES pairs.
  if (count > uint32_t(PS_MAXPARTICLES)) vaneFatal("dumbass");
  std::memset(histograms, 0, sizeof histograms);
  // One counting pass fills all four histograms. This is valid for every pass because each scatter
  // only permutes the pairs, and a permutation leaves the count of each byte value unchanged.
  for (uint32_t i = 0; i < count; i++) {
    uint32_t k = sortkey(depthlist[i].key);
    histograms[0][k & 255]++;
    histograms[1][(k >> 8) & 255]++;
    histograms[2][(k >> 16) & 255]++;
    histograms[3][k >> 24]++;
  }
  // Exclusive prefix sum per byte: counts 3, 0, 2 become starts 0, 3, 3.
  for (auto& h : histograms) {
    uint32_t sum = 0;
    for (uint32_t& c : h) {
      uint32_t n = c;
      c = sum;
      sum += n;
    }
  }
  // Least significant byte first, alternating buffers; the even number of passes leaves the sorted
  // pairs back in depthlist.
  scatter(depthlist, depthwork, count, 0);
  scatter(depthwork, depthlist, count, 1);
  scatter(depthlist, depthwork, count, 2);
  scatter(depthwork, depthlist, count, 3);
}

// Reads the first two rows of the modelview's 3×3 part (stored column-major, hence the stride of
// 4); for a rotation these rows are the eye's x and y axes in world space, and normalising removes
// a uniform scale.
void ps_axes(Vector* right, Vector* up) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  *right = vaneVector(m[0], m[4], m[8]);
  *up = vaneVector(m[1], m[5], m[9]);
  vaneNormalize(right);
  vaneNormalize(up);
}

void ps_keys(const float* positions, int32_t count, const Camera& camera) {
  Vector e = camera.eye;
  Vector d = vaneVector(camera.target.x - e.x, camera.target.y - e.y, camera.target.z - e.z);
  float l2 = vaneDot(d, d);
  // Dividing by |d|² rather than |d| scales the key so the target plane gives 1. Example: eye at
  // the origin, target (0,0,-10), particle (0,0,-5): d = (0,0,-10), l2 = 100, v = (0,0,-0.1), key
  // = 0.5.
  Vector v = vaneVector(d.x / l2, d.y / l2, d.z / l2);
  for (int32_t p = 0; p < count; p++) {
    const float* q = positions + 3 * p;
    Vector r = vaneVector(q[0] - e.x, q[1] - e.y, q[2] - e.z);
    depthlist[p].key = vaneDot(r, v);
    // The index lets the sorted keys be mapped back to their particles.
    depthlist[p].index = p;
  }
}

int32_t ps_keep(int32_t count, int32_t pflags, int32_t* indices, float* keys) {
  int32_t n = 0;
  bool behind = pflags & PF_BEHIND;
  // After an ascending sort the last entry is the farthest, so walking backwards yields farthest
  // first; without PF_SORT it only reverses the particle order.
  for (int32_t i = count - 1; i >= 0; i--) {
    // The negated test also drops NaN keys, which compare false with 0.
    if (!behind && !(depthlist[i].key > 0.0f)) continue;
    indices[n] = depthlist[i].index;
    keys[n] = depthlist[i].key;
    n++;
  }
  return n;
}

// ---- batches ----------------------------------------------------------------------------------

void ps_angles() {
  if (anglesfilled) return;
  anglesfilled = true;
  for (int32_t i = 0; i < ANGLES; i++) randomangles[i] = vaneRand();
  for (int32_t i = 0; i < ANGLES; i++) {
    // Index 0 is -pi/4, where sin = -0.707 and cos = 0.707; ps_build turns that into an unrotated
    // square.
    double a = 2.0 * M_PI * i / ANGLES - M_PI / 4.0;
    anglesin[i] = float(std::sin(a));
    anglecos[i] = float(std::cos(a));
  }
}

void ps_build(const float* positions, const float* rotations, const float* sizes,
              const float* colours, const int32_t* indices, int32_t n, Vector R, Vector U,
              float size, float brightness, int32_t pflags, float* corners, float* texcoords,
              float* rgba) {
  static const float quadtex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const float Rv[3] = {R.x, R.y, R.z}, Uv[3] = {U.x, U.y, U.z};
  bool rotate = pflags & PF_ROTATE;
  for (int32_t k = 0; k < n; k++) {
    int32_t p = indices[k];
    // The corners lie at distance s from the centre, so the square's side is s × sqrt 2.
    float s = sizes ? size * sizes[p] : size;
    float r = brightness, g = brightness, b = brightness;
    if (colours) {
      r = brightness * colours[3 * p];
      g = brightness * colours[3 * p + 1];
      b = brightness * colours[3 * p + 2];
    }
    int32_t a = 0;
    // A rotation value r is turned into the index r × 1023, so 0.5 gives 511. The mask folds
    // values outside 0..1 back into the table, and particle indices 1024 apart share a random
    // angle.
    if (rotate) a = rotations ? int32_t(rotations[p] * 1023.0f) : randomangles[p & (ANGLES - 1)];
    a &= ANGLES - 1;
    float S = s * anglesin[a], C = s * anglecos[a];
    const float* P = positions + 3 * p;
    float* c = corners + 12 * k;
    for (int i = 0; i < 3; i++) {
      float Ri = Rv[i], Ui = Uv[i];
      // The four offsets (S,C), (C,-S), (-S,-C), (-C,S) in right/up terms are each the previous
      // one turned by a quarter turn. For a = 0 they give top-left, top-right, bottom-right,
      // bottom-left, which run clockwise as seen from the eye and match the texture corners (0,0),
      // (1,0), (1,1), (0,1).
      c[i] = P[i] + S * Ri + C * Ui;
      c[3 + i] = P[i] + C * Ri - S * Ui;
      c[6 + i] = P[i] - S * Ri - C * Ui;
      c[9 + i] = P[i] - C * Ri + S * Ui;
    }
    std::memcpy(texcoords + 8 * k, quadtex, sizeof quadtex);
    float* col = rgba + 16 * k;
    for (int v = 0; v < 4; v++) {
      col[4 * v] = r;
      col[4 * v + 1] = g;
      col[4 * v + 2] = b;
      col[4 * v + 3] = 1.0f;
    }
  }
}

void ps_batch(const float* positions, const float* rotations, const float* sizes,
              const float* colours, const int32_t* indices, int32_t n, Vector right, Vector up,
              const Texture* texture, float size, float brightness, int32_t pflags,
              int32_t flags) {
  ps_angles();
  // A zero-size allocation marks the pool, so the single tmpfree at the end releases all three
  // arrays; vaneDrawparticles' own mark stays below it.
  void* mark = tempmalloc(0);
  float* corners = static_cast<float*>(tempmalloc(uint32_t(n) * 12 * sizeof(float)));
  float* texcoords = static_cast<float*>(tempmalloc(uint32_t(n) * 8 * sizeof(float)));
  float* rgba = static_cast<float*>(tempmalloc(uint32_t(n) * 16 * sizeof(float)));
  ps_build(positions, rotations, sizes, colours, indices, n, right, up, size, brightness, pflags,
           corners, texcoords, rgba);

  // The corners of a batch are consecutive from 0, so the first 4n integers serve as indices for
  // any n; the array is only rebuilt when it is too short.
  if (quadlength < 4 * n) {
    delete[] quadindices;
    quadlength = 4 * n;
    quadindices = new uint32_t[quadlength];
    for (int32_t i = 0; i < quadlength; i++) quadindices[i] = uint32_t(i);
  }

  vanePushall();
  vaneRendermode(flags | RF_NOCULL);
  glDisable(GL_LIGHTING);
  if (texture) vaneBindtexture(texture, flags);
  // All client arrays are switched off after the client state is saved, so no array enabled
  // elsewhere (normals, other texture units) is read with the 4n indices.
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glEnableClientState(GL_VERTEX_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, rgba);
  glEnableClientState(GL_COLOR_ARRAY);
  // The texture-coordinate pointer goes to unit 0, so both the client and the server unit are
  // selected first.
  vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDrawElements(GL_QUADS, 4 * n, GL_UNSIGNED_INT, quadindices);
  glPopClientAttrib();
  vanePopall();

  tmpfree(mark);
  ps_batches++;
}

void vaneDrawparticles(const float* positions, const float* rotations, const float* sizes,
                       const float* colours, int32_t count, const Camera& camera,
                       const Texture* texture, float size, float brightness, int32_t pflags,
                       int32_t flags) {
  // Checked before ps_batches is reset, since ps_keys writes count entries of the fixed-size depth
  // list.
  if (count > PS_MAXPARTICLES) vaneFatal("dumbass");
  ps_batches = 0;
  if (count <= 0) return;
  void* mark = tempmalloc(0);
  Vector right, up;
  ps_axes(&right, &up);
  // The keys must exist before the optional sort. Without PF_SORT the depth list stays in particle
  // order.
  ps_keys(positions, count, camera);
  if (pflags & PF_SORT) vaneRadixsort(uint32_t(count));
  int32_t* indices = static_cast<int32_t*>(tempmalloc(uint32_t(count) * sizeof(int32_t)));
  float* keys = static_cast<float*>(tempmalloc(uint32_t(count) * sizeof(float)));
  int32_t kept = ps_keep(count, pflags, indices, keys);
  for (int32_t first = 0; first < kept; first += PS_BATCH) {
    // Example: 2500 kept particles give batches of 1024, 1024 and 452, and ps_batches ends at 3.
    int32_t n = kept - first < PS_BATCH ? kept - first : PS_BATCH;
    ps_batch(positions, rotations, sizes, colours, indices + first, n, right, up, texture, size,
             brightness, pflags, flags);
  }
  tmpfree(mark);
}

// ---- cloud shadowing --------------------------------------------------------------------------

namespace {

Shadowrecord shadowrecord(const float* point, const float light[3]) {
  Vector d = vaneVector(light[0] - point[0], light[1] - point[1], light[2] - point[2]);
  Shadowrecord r;
  // The distance is taken before normalising, which would otherwise make it 1.
  r.distance = float(std::sqrt(double(vaneDot(d, d))));
  vaneNormalize(&d);
  r.direction = d;
  return r;
}

}  // namespace

float* ps_shadow(const float* receivers, int32_t receivercount, const float* occluders,
                 int32_t occludercount, const float light[3], float radius, float factor) {
  void* mark = tempmalloc(0);
  auto* a = static_cast<Shadowrecord*>(tempmalloc(uint32_t(receivercount) * sizeof(Shadowrecord)));
  auto* b = static_cast<Shadowrecord*>(tempmalloc(uint32_t(occludercount) * sizeof(Shadowrecord)));
  auto* values = static_cast<float*>(tempmalloc(uint32_t(receivercount) * sizeof(float)));
  for (int32_t i = 0; i < receivercount; i++) {
    a[i] = shadowrecord(receivers + 3 * i, light);
    // Every receiver starts fully lit; each shading occluder then multiplies in factor once, so 3
    // hits with factor 0.8 give 0.512.
    values[i] = 1.0f;
  }
  for (int32_t i = 0; i < occludercount; i++) b[i] = shadowrecord(occluders + 3 * i, light);
  // 20 is the most levels of splitting before the leaf test is forced.
  ps_xrecurse(a, receivercount, b, occludercount, values, radius, 20, factor);
  // The result is allocated on the heap rather than in the scratch pool, so it survives the
  // tmpfree below; the caller owns it.
  float* grey = new float[size_t(receivercount) * 3];
  for (int32_t i = 0; i < receivercount; i++) {
    float v = vaneClamp(values[i]);
    grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = v;
  }
  tmpfree(mark);
  return grey;
}

void ps_xleaf(const Shadowrecord* receivers, int32_t receivercount, const Shadowrecord* occluders,
              int32_t occludercount, float* values, float radius, float factor) {
  float r2 = radius * radius;
  // Each receiver counts the occluders that shade it, then takes the factor that many times: every
  // hit multiplies by the same factor, so the value is the one that multiplying at each hit gives,
  // and the long loop runs over the occluders, the larger group, with no store in it.
  for (int32_t i = 0; i < receivercount; i++) {
    const Shadowrecord& q = receivers[i];
    int32_t hits = 0;
    for (int32_t j = 0; j < occludercount; j++) {
      const Shadowrecord& o = occluders[j];
      float d2 = o.distance * o.distance;
      float cone = d2 + r2;
      float behind = o.distance + radius;
      float dot = q.direction.x * o.direction.x + q.direction.y * o.direction.y +
                  q.direction.z * o.direction.z;  // vaneDot(q.direction, o.direction)
      // A hit needs the cosine between the two directions above d²/(d²+r²) and the receiver more
      // than d + r from the light. Example: d = 3, r = 1 gives a threshold of 0.9 and a minimum
      // distance of 4; a point therefore never shades itself. The & of the two bools keeps the
      // loop free of branches.
      hits += (dot * cone > d2) & (q.distance > behind);
    }
    for (int32_t k = 0; k < hits; k++) values[i] *= factor;
  }
}

void ps_xrecurse(const Shadowrecord* receivers, int32_t receivercount,
                 const Shadowrecord* occluders, int32_t occludercount, float* values,
                 float radius, int32_t depth, float factor) {
  // Small groups, or any group once the depth runs out, are cheaper done by brute force.
  if (depth == 0 || receivercount <= 9) {
    ps_xleaf(receivers, receivercount, occluders, occludercount, values, radius, factor);
    return;
  }
  Vector s = vaneVector(0, 0, 0);
  for (int32_t i = 0; i < receivercount; i++) {
    s.x += receivers[i].direction.x;
    s.y += receivers[i].direction.y;
    s.z += receivers[i].direction.z;
  }
  // n is perpendicular to the summed direction s, so the plane holds the light and the group's
  // mean direction. Odd depths use a plane containing the z axis and even depths one containing
  // the x axis, so the cuts alternate.
  Vector n = (depth & 1) ? vaneVector(s.y, -s.x, 0) : vaneVector(0, s.z, -s.y);
  if (vaneDot(n, n) == 0.0f) {
    // The mean direction lies along this level's split axis, so the plane has no normal: every
    // receiver and occluder would stay on one side down to depth 0. Shadow the group at once.
    ps_xleaf(receivers, receivercount, occluders, occludercount, values, radius, factor);
    return;
  }
  vaneNormalize(&n);

  void* mark = tempmalloc(0);
  uint32_t ob = uint32_t(occludercount) * sizeof(Shadowrecord);
  uint32_t rb = uint32_t(receivercount) * sizeof(Shadowrecord);
  uint32_t vb = uint32_t(receivercount) * sizeof(float);
  auto* frontocc = static_cast<Shadowrecord*>(tempmalloc(ob));
  auto* backocc = static_cast<Shadowrecord*>(tempmalloc(ob));
  auto* frontrec = static_cast<Shadowrecord*>(tempmalloc(rb));
  auto* backrec = static_cast<Shadowrecord*>(tempmalloc(rb));
  auto* frontval = static_cast<float*>(tempmalloc(vb));
  auto* backval = static_cast<float*>(tempmalloc(vb));

  int32_t nfo = 0, nbo = 0;
  for (int32_t i = 0; i < occludercount; i++) {
    // side is the occluder's signed distance from the plane. An occluder within radius of the
    // plane goes to both halves, so a sphere straddling the cut still shades receivers on either
    // side.
    float side = occluders[i].distance * vaneDot(n, occluders[i].direction);
    if (side >= -radius) frontocc[nfo++] = occluders[i];
    if (side <= radius) backocc[nbo++] = occluders[i];
  }
  int32_t nfr = 0, nbr = 0;
  for (int32_t i = 0; i < receivercount; i++) {
    // Each receiver goes to exactly one half, together with its current value.
    if (vaneDot(n, receivers[i].direction) >= 0.0f) {
      frontrec[nfr] = receivers[i];
      frontval[nfr++] = values[i];
    } else {
      backrec[nbr] = receivers[i];
      backval[nbr++] = values[i];
    }
  }
  ps_xrecurse(frontrec, nfr, frontocc, nfo, frontval, radius, depth - 1, factor);
  ps_xrecurse(backrec, nbr, backocc, nbo, backval, radius, depth - 1, factor);
  nfr = nbr = 0;
  // The same test replays the split, so the children's results return to each receiver's original
  // slot.
  for (int32_t i = 0; i < receivercount; i++)
    values[i] = vaneDot(n, receivers[i].direction) >= 0.0f ? frontval[nfr++] : backval[nbr++];
  tmpfree(mark);
}

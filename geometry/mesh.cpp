// Mesh model and drawing: smooth normals, display lists, array draws, eye-space transform.
#include "geometry/mesh.h"

#include <cstring>

#include "core/core.h"
#include "core/math.h"
#include "render/progress.h"
#include "render/state.h"

void vaneNormals(const float* positions, const int32_t* faces, int32_t vertexcount,
                 int32_t facecount, float* normals) {
  const Vector* p = reinterpret_cast<const Vector*>(positions);
  Vector* n = reinterpret_cast<Vector*>(normals);
  // Zeroed first because each face's normal is added onto its corners; a vertex that no face uses
  // keeps a zero sum before vaneNormalize.
  std::memset(normals, 0, size_t(vertexcount) * 3 * sizeof(float));
  for (int32_t f = 0; f < facecount; f++) {
    const int32_t* c = faces + 3 * f;
    Vector fn;
    // The three corner indices must lie below vertexcount; a vertex shared by several faces sums
    // all their normals before it is normalised.
    vaneFacenormal(&p[c[0]], &p[c[1]], &p[c[2]], &fn);
    for (int k = 0; k < 3; k++) {
      n[c[k]].x += fn.x;
      n[c[k]].y += fn.y;
      n[c[k]].z += fn.z;
    }
  }
  for (int32_t v = 0; v < vertexcount; v++) vaneNormalize(&n[v]);
}

void vaneTexcoordarrays(const float* texcoords) {
  // The same three-component array goes on units 3 down to 0, so the client active texture is left
  // at unit 0.
  for (int unit = 3; unit >= 0; unit--) {
    vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

Mesh* vaneBuildmesh(const int32_t* faces, const float* positions, const float* texcoords,
                    int32_t vertexcount, int32_t facecount) {
  Mesh* m = new Mesh;
  m->vertexcount = vertexcount;
  m->facecount = facecount;
  // Positions, texcoords and faces are kept as the caller's pointers, not copied, and
  // vaneDrawmeshfade reads them later, so they must outlive the mesh.
  m->positions = positions;
  m->texcoords = texcoords;
  m->faces = faces;
  m->normals = new float[size_t(vertexcount) * 3];
  // The trailing () zero-fills the eye positions until vaneDrawmeshfade writes them.
  m->eyepositions = new float[size_t(vertexcount) * 3]();
  vaneNormals(positions, faces, vertexcount, facecount, m->normals);

  m->list = glGenLists(1);
  // Client-state calls run at once and are not compiled, but glDrawElements compiles the array
  // data as it is now, so later changes to positions do not reach vaneDrawmesh.
  glNewList(m->list, GL_COMPILE);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, positions);
  glEnableClientState(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, 0, m->normals);
  glEnableClientState(GL_NORMAL_ARRAY);
  if (texcoords) vaneTexcoordarrays(texcoords);
  glDrawElements(GL_TRIANGLES, 3 * facecount, GL_UNSIGNED_INT, faces);
  glPopClientAttrib();
  glPopAttrib();
  glEndList();

  vaneProgress();
  return m;
}

void vaneDrawmesh(const Mesh* mesh, int32_t flags) {
  vanePushall();
  vaneRendermode(flags);
  // The list holds only the geometry, so the render flags are set anew outside it on every draw.
  glCallList(mesh->list);
  vanePopall();
}

void vaneDrawarrays(const float* positions, const float* normals, const float* texcoords,
                    const float* colours, const int32_t* faces, int32_t vertexcount,
                    int32_t facecount, int32_t flags) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, positions);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (normals) {
    glNormalPointer(GL_FLOAT, 0, normals);
    glEnableClientState(GL_NORMAL_ARRAY);
  }
  if (texcoords) vaneTexcoordarrays(texcoords);
  if (colours) {
    glColorPointer(4, GL_FLOAT, 0, colours);
    glEnableClientState(GL_COLOR_ARRAY);
  }
  vaneRendermode(flags);
  // Indices are unsigned 32-bit, three per face.
  glDrawElements(GL_TRIANGLES, 3 * facecount, GL_UNSIGNED_INT, faces);
  glPopClientAttrib();
  glPopAttrib();
}

void vaneTransform(const float* source, float* destination, int32_t count) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int32_t i = 0; i < count; i++) {
    float x = source[3 * i], y = source[3 * i + 1], z = source[3 * i + 2];
    // Column-major, translation in m[12..14], with w taken as 1; all three coordinates are read
    // before any write, so source and destination may be the same array.
    destination[3 * i] = m[0] * x + m[4] * y + m[8] * z + m[12];
    destination[3 * i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    destination[3 * i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
  }
}

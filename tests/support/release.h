// Releases the records a test made through the program's own operations, which the program
// itself keeps for its whole run: texture records and lists, meshes, shadow arrays. (Their GL
// objects go with the test's context.) A test that lets them go out of scope would leak them.
#pragma once
#include "geometry/mesh.h"
#include "render/texture.h"

namespace fixtures {

inline void release(Texture* texture) { delete texture; }

inline void release(Texlist* list) {
  delete[] list->textures;
  delete list;
}

// A mesh, and with `arrays` the vertex and face arrays it keeps by reference, when they were the
// solid's own (vaneBox, vaneSphere, vaneGrid make them; compiled-in models and a test's own
// arrays are not on the heap).
inline void release(Mesh* mesh, bool arrays = false) {
  if (arrays) {
    delete[] mesh->positions;
    delete[] mesh->texcoords;
    delete[] mesh->faces;
  }
  delete[] mesh->normals;
  delete[] mesh->eyepositions;
  delete mesh;
}

// A texture record's value, the record itself released: for lists built of records.
inline Texture value(Texture* texture) {
  Texture v = *texture;
  delete texture;
  return v;
}

}  // namespace fixtures

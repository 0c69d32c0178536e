// Dynamic and distance-faded draws: surfaces drawn from vertex arrays in every call, because
// their vertices move every frame (normals recomputed each time) or their alpha follows each
// vertex's distance from the eye. The alpha blends, or lands in the frame buffer's alpha
// channel, as the render flags say.
#pragma once
#include <cstdint>

#include "geometry/mesh.h"

// Distance alpha: vaneClamp(a + b x distance from the eye).
float vaneFadealpha(float distance, float a, float b);

// A static mesh with white vertex colours whose alpha is the distance alpha; writes the mesh's
// eye positions.
void vaneDrawmeshfade(Mesh* mesh, float a, float b, int32_t flags);
// Indexed triangles whose positions just changed, with freshly computed smooth normals.
void vaneDrawdynamic(const float* positions, const float* texcoords, const int32_t* faces,
                     int32_t vertexcount, int32_t facecount, int32_t flags);
// Both: fresh normals and the distance alpha, raised to lowest and then lowered to highest.
void vaneDrawdynamicfade(const float* positions, const float* texcoords, const int32_t* faces,
                         int32_t vertexcount, int32_t facecount, float a, float b, float lowest,
                         float highest, int32_t flags);

// Pictures of the models for people to look at: a small software rasteriser that shades a mesh
// as polished metal under a sunset sky, with smooth vertex normals built the way the program
// builds them (the unweighted sum of the unit face normals). Back faces show in red, so a
// triangle wound the wrong way stands out; the wire views draw the triangle edges.
#pragma once
#include <string>
#include <vector>

#include "content/models/shapes.h"

namespace models {

struct View {
  double eye[3], target[3], up[3];
  double fov;  // vertical field of view in degrees
  bool wire;   // draw the triangle edges
};

// Renders every view at width x height and writes them as one PNG sheet, `columns` views per row.
bool preview(const Meshdata& mesh, const std::vector<View>& views, int width, int height, int columns,
             const std::string& path);

}  // namespace models

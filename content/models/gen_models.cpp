// Writes the compiled-in models as C++ source, and pictures of them to look at.
// Usage: gen_models <models.cpp> <picture folder>
//
// Values are rounded to 1/10000 and then to float before they are written, the same way for a
// point and its mirror image, so symmetric models stay exactly symmetric in the program.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "content/models/preview.h"
#include "content/models/shapes.h"

namespace {

// Adding 0 turns -0 into 0, so the source never shows a negative zero.
float quantise(double v) { return float(std::round(v * 1e4) / 1e4) + 0.0f; }

void quantise(models::Meshdata& m) {
  for (double& v : m.positions) v = quantise(v);
  for (double& v : m.texcoords) v = quantise(v);
}

// Closed and consistently wound: every directed edge once, and its reverse once, counting
// vertices at the same position as one (the split cube doubles its seams). Then the enclosed
// volume is positive only if the triangles face outwards.
bool sound(const models::Meshdata& m, const char* name) {
  std::map<std::array<double, 3>, int32_t> first;
  std::vector<int32_t> same(m.vertexcount());
  for (int v = 0; v < m.vertexcount(); v++) {
    const double* p = &m.positions[size_t(v) * 3];
    same[v] = first.try_emplace({p[0], p[1], p[2]}, v).first->second;
  }
  std::map<std::pair<int32_t, int32_t>, int> edges;
  double volume = 0;
  for (int t = 0; t < m.facecount(); t++) {
    const int32_t* f = &m.faces[size_t(t) * 3];
    for (int k = 0; k < 3; k++) edges[{same[f[k]], same[f[(k + 1) % 3]]}]++;
    const double *a = &m.positions[size_t(f[0]) * 3], *b = &m.positions[size_t(f[1]) * 3], *c = &m.positions[size_t(f[2]) * 3];
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
  }
  for (const auto& [e, n] : edges)
    if (n != 1 || !edges.count({e.second, e.first})) {
      std::fprintf(stderr, "gen_models: %s: edge %d-%d is not shared by exactly two triangles\n", name, e.first, e.second);
      return false;
    }
  if (volume <= 0) {
    std::fprintf(stderr, "gen_models: %s: the triangles face inwards\n", name);
    return false;
  }
  return true;
}

void numbers(std::string& out, const double* v, size_t count, bool integer) {
  char buf[32];
  for (size_t i = 0; i < count; i++) {
    if (i % 12 == 0) out += "\n     ";
    char* end = integer ? std::to_chars(buf, buf + sizeof buf, int32_t(v[i])).ptr
                        : std::to_chars(buf, buf + sizeof buf, float(v[i])).ptr;
    out += ' ';
    out.append(buf, end);
    if (!integer && std::string(buf, end).find_first_of(".e") == std::string::npos) out += ".";
    out += integer ? "," : "f,";
  }
}

std::string model_source(const models::Meshdata& m, const char* type, const char* name) {
  std::string out = std::string("const ") + type + " " + name + " = {\n    " + std::to_string(m.vertexcount()) + ", " +
                    std::to_string(m.facecount());
  if (!m.texcoords.empty()) out += ", " + std::to_string(m.vertexcount());
  out += ",\n    // positions\n    {";
  numbers(out, m.positions.data(), m.positions.size(), false);
  out += "\n    },\n";
  if (!m.texcoords.empty()) {
    out += "    // texture coordinates\n    {";
    numbers(out, m.texcoords.data(), m.texcoords.size(), false);
    out += "\n    },\n";
  }
  out += "    // faces\n    {";
  std::vector<double> faces(m.faces.begin(), m.faces.end());
  numbers(out, faces.data(), faces.size(), true);
  out += "\n    },\n};\n\n";
  return out;
}

bool writefile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gen_models: cannot write %s\n", temp.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  std::error_code err;
  if (ok) std::filesystem::rename(temp, path, err);
  if (!ok || err) {
    std::fprintf(stderr, "gen_models: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

models::View view(double ex, double ey, double ez, double tx, double ty, double tz, double fov, bool wire,
                  double ux = 0, double uy = 1, double uz = 0) {
  return {{ex, ey, ez}, {tx, ty, tz}, {ux, uy, uz}, fov, wire};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_models <models.cpp> <picture folder>\n");
    return 1;
  }
  struct Model {
    models::Meshdata mesh;
    int vertices, faces;
    const char *type, *name, *picture;
  };
  Model list[] = {
      {models::roundcube(), 386, 768, "Roundcube", "model_roundcube", "roundcube"},
      {models::roundcube_split(), 480, 768, "Roundcubesplit", "model_roundcube_split", "roundcube_split"},
      {models::longmodel(), 1730, 3456, "Longmodel", "model_long", "longmodel"},
  };

  std::string source =
      "// Generated by content/models/gen_models: the compiled-in models. Edit the generator, not this file.\n"
      "#include \"geometry/models.h\"\n\n";
  for (Model& m : list) {
    quantise(m.mesh);
    if (m.mesh.vertexcount() != m.vertices || m.mesh.facecount() != m.faces) {
      std::fprintf(stderr, "gen_models: %s has %d vertices and %d faces, not %d and %d\n", m.name,
                   m.mesh.vertexcount(), m.mesh.facecount(), m.vertices, m.faces);
      return 1;
    }
    if (!sound(m.mesh, m.name)) return 1;
    source += model_source(m.mesh, m.type, m.name);
  }
  if (!writefile(argv[1], source)) return 1;

  std::filesystem::create_directories(argv[2]);
  const std::vector<models::View> cube = {
      view(2.6, 2.0, 3.4, 0, 0, 0, 40, false), view(2.6, 2.0, 3.4, 0, 0, 0, 40, true),
      view(0.3, -3.6, 2.4, 0, 0, 0, 40, false), view(4.5, 0.4, 0.2, 0, 0, 0, 40, true)};
  // The craft as the sunset scene shows it (nose turned to -z there; the close shot from behind
  // and above, an orbit shot from 40 units of model space), then close views, the plan and the
  // side with their triangles, and head-on.
  const double mid = (17.78 - 8.92) / 2;
  const std::vector<models::View> craft = {
      view(0, 16.7, -33.3, 0, 0, 0, 60, false),       view(-28, 6, 28, 0, 0, 0, 60, false),
      view(-30, 7, 30, 0, 0, mid, 40, false),          view(-22, -6, -30, 0, 0, mid, 40, false),
      view(0, 50, mid, 0, 0, mid, 34, true, 0, 0, 1), view(-52, 0, mid, 0, 0, mid, 34, true),
      view(0, 2, 50, 0, 0, mid, 34, false),           view(34, 9, -30, 0, 0, mid, 34, false)};
  for (Model& m : list) {
    const auto& views = std::string(m.picture) == "longmodel" ? craft : cube;
    std::string path = std::string(argv[2]) + "/" + m.picture + ".png";
    if (!models::preview(m.mesh, views, 480, 300, 2, path)) return 1;
  }
  return 0;
}

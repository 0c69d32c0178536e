// Test helpers: reading a texture level back from GL.
#pragma once
#include <cstdint>
#include <vector>

#include <GL/gl.h>

namespace texread {

struct Level {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // row 0 first, as uploaded
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Level `level` of the texture `name`, as RGBA bytes.
inline Level level(GLuint name, int level) {
  Level l;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
  l.rgba.resize(size_t(l.width) * l.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!l.rgba.empty())
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
  return l;
}

// How many levels the texture has, counting from 0 while the width is non-zero.
inline int levels(GLuint name) {
  glBindTexture(GL_TEXTURE_2D, name);
  int n = 0;
  for (;; n++) {
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &w);
    if (w == 0 || n > 20) return n;
  }
}

}  // namespace texread

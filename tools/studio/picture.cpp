// The picture. The demo draws at the render size into the lower left of the window's back buffer,
// as the capture tool draws into its offscreen surface's; the frame is then copied into a texture
// that the interface shows scaled, and the back buffer is cleared for the interface. The window's
// frame buffer has the demo's format (8 bits of red, green, blue and alpha, 16 of depth, no
// stencil) and is a window system's buffer like the capture tool's, so that a frame at an instant
// is the capture tool's frame at that instant at the render size. (A frame buffer object would
// not do: GL rasterises into it upside down relative to a window's buffer, and the edges of
// sprites fall on other pixels.)
//
// Scenes draw random tables on their first call and the particle tables fill on the first frame
// that has particles, so a frame depends on what ran before it. Before the first frame at or past
// the start of a band, each band start not drawn yet is drawn first, in timeline order, as the
// capture tool does; a jump forward then shows what a run from the start would have shown.
#include <GL/gl.h>

#include "app/app.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "tools/studio/studio.h"

namespace {

GLuint colour = 0;
int width = 0, height = 0;
int nextband = 0;  // the first band whose start has not been drawn

// The demo's frame at ms, into the back buffer, with the frame's GL error check.
void drawat(int32_t ms) {
  timeline_at(studio_patterns(ms));
  vaneCheckglerror();
}

}  // namespace

bool picture_open(int w, int h) {
  width = w;
  height = h;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  nextband = 0;
  return glGetError() == GL_NO_ERROR;
}

void picture_draw(int32_t ms) {
  while (nextband < TIMELINE_BANDS && studio_bandms(nextband) <= ms) {
    drawat(studio_bandms(nextband));
    nextband++;
  }
  drawat(ms);
  // Into the picture's texture, on whatever unit the frame left active; its binding comes back.
  glPushAttrib(GL_TEXTURE_BIT);
  glBindTexture(GL_TEXTURE_2D, colour);
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  glPopAttrib();
}

unsigned picture_texture() { return colour; }
int picture_width() { return width; }
int picture_height() { return height; }

std::vector<uint8_t> picture_read() {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPopClientAttrib();
  return rgba;
}

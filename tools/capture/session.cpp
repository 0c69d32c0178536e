// Start-up and frames. The start-up is the demo's own from the open display to the music, less
// the dialog and the 2 s pause. A frame is the demo's frame (timeline, swap, GL error check) with
// the read-back started between the drawing and the swap.
//
// Scenes draw random tables on their first call and the particle tables fill on the first frame
// that has particles, so a frame depends on what ran before it. A capture's frames are those of
// a run played from the start: before the first frame at or past the start of a band, one frame
// at the band's start is drawn and thrown away, every band in timeline order. A still at T, a
// range from T and a run from 0 have then drawn the same first frames of every scene.
//
// Read-back: the frame is copied into one of a few pixel buffer objects and mapped a few frames
// later, so that the copy overlaps the drawing of the next frames.
//
// Supersampled, the display is N times the output size each way, so everything that follows the
// display's size (the render targets, the letterbox, the screen pyramid) follows the render; the
// frames are filtered down to the output size as they are handed over.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/glchecks.h"
#include "app/headless.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/texture.h"
#include "tools/capture/capture.h"

int32_t capturebandms[CAPTURE_BANDCOUNT];
int32_t captureendms = 0;

namespace {

constexpr int READBACK_DEPTH = 3;  // frames between the start of a read and its end

platform::Glsurface* surface = nullptr;
int nextband = 0;  // the first band whose start frame has not been drawn

// The pixel buffer object entry points, fetched through the platform like every other.
struct Bufferprocs {
  PFNGLGENBUFFERSPROC gen;
  PFNGLBINDBUFFERPROC bind;
  PFNGLBUFFERDATAPROC data;
  PFNGLMAPBUFFERPROC map;
  PFNGLUNMAPBUFFERPROC unmap;
  PFNGLDELETEBUFFERSPROC remove;
};
Bufferprocs gl{};
bool usebuffers = false;

struct Read {
  GLuint buffer = 0;
  int64_t index = -1;  // -1: free
  int32_t ms = 0;
};
Read reads[READBACK_DEPTH];
int readhead = 0;      // the slot the next read goes into
int64_t readcount = 0; // reads started and not yet handed over
std::vector<uint8_t> direct;  // the pixels when there are no buffer objects
int supersample = 1;          // the render is this many times the output size each way
std::vector<uint8_t> filtered;  // a supersampled frame filtered down

// Hands a frame read back to the sink, at the output size.
void deliver(const Framesink& sink, const uint8_t* pixels, int64_t index, int32_t ms) {
  if (supersample == 1) return sink(pixels, index, ms);
  filtered.resize(size_t(capture_width()) * size_t(capture_height()) * 4);
  capture_boxdown(pixels, screenwidth, screenheight, supersample, filtered.data());
  sink(filtered.data(), index, ms);
}

// This GL's largest render target and viewport, from a small surface made to ask.
bool largestrender(GLint* texture, GLint* viewport) {
  platform::Glsurface* probe = platform::glsurface_open(CAPTURE_MINSIZE, CAPTURE_MINSIZE, 0);
  if (!probe) return false;
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, texture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  *viewport = std::min(dims[0], dims[1]);
  platform::glsurface_close(probe);
  return true;
}

size_t framebytes() { return size_t(screenwidth) * size_t(screenheight) * 4; }

void fetchbufferprocs() {
  gl.gen = reinterpret_cast<PFNGLGENBUFFERSPROC>(platform::gl_getproc("glGenBuffers"));
  gl.bind = reinterpret_cast<PFNGLBINDBUFFERPROC>(platform::gl_getproc("glBindBuffer"));
  gl.data = reinterpret_cast<PFNGLBUFFERDATAPROC>(platform::gl_getproc("glBufferData"));
  gl.map = reinterpret_cast<PFNGLMAPBUFFERPROC>(platform::gl_getproc("glMapBuffer"));
  gl.unmap = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(platform::gl_getproc("glUnmapBuffer"));
  gl.remove = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(platform::gl_getproc("glDeleteBuffers"));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  usebuffers = gl.gen && gl.bind && gl.data && gl.map && gl.unmap && gl.remove &&
               (vaneExtension("GL_ARB_pixel_buffer_object") || (version && std::atof(version) >= 2.1));
  if (!usebuffers) return;
  for (Read& r : reads) {
    gl.gen(1, &r.buffer);
    gl.bind(GL_PIXEL_PACK_BUFFER, r.buffer);
    gl.data(GL_PIXEL_PACK_BUFFER, GLsizeiptr(framebytes()), nullptr, GL_STREAM_READ);
  }
  gl.bind(GL_PIXEL_PACK_BUFFER, 0);
}

// Ends the oldest read and hands its pixels over.
void handover(const Framesink& sink) {
  Read& r = reads[(readhead - readcount + READBACK_DEPTH) % READBACK_DEPTH];
  gl.bind(GL_PIXEL_PACK_BUFFER, r.buffer);
  const uint8_t* pixels = static_cast<const uint8_t*>(gl.map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
  if (!pixels) capture_fail("cannot read frame " + std::to_string(r.index) + " back from GL");
  deliver(sink, pixels, r.index, r.ms);
  gl.unmap(GL_PIXEL_PACK_BUFFER);
  gl.bind(GL_PIXEL_PACK_BUFFER, 0);
  r.index = -1;
  readcount--;
}

// Draws the timeline at `ms`, starts the read when there is a sink, swaps, checks.
void drawframe(int32_t ms, int64_t index, const Framesink* sink) {
  platform::sound_manualtime(ms);
  timeline();
  if (sink) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    if (usebuffers) {
      if (readcount == READBACK_DEPTH) handover(*sink);
      Read& r = reads[readhead];
      gl.bind(GL_PIXEL_PACK_BUFFER, r.buffer);
      glReadPixels(0, 0, screenwidth, screenheight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      gl.bind(GL_PIXEL_PACK_BUFFER, 0);
      r.index = index;
      r.ms = ms;
      readhead = (readhead + 1) % READBACK_DEPTH;
      readcount++;
    } else {
      direct.resize(framebytes());
      glReadPixels(0, 0, screenwidth, screenheight, GL_RGBA, GL_UNSIGNED_BYTE, direct.data());
      deliver(*sink, direct.data(), index, ms);
    }
  }
  vaneSwap();
  vaneCheckglerror();
}

// The band-start frames due before a frame at `ms`.
void warmup(int32_t ms) {
  while (nextband < CAPTURE_BANDCOUNT && capturebandms[nextband] <= ms) {
    drawframe(capturebandms[nextband], -1, nullptr);
    nextband++;
  }
}

}  // namespace

bool capture_start(const Captureoptions& options, const std::function<void(int, int)>& step,
                   std::string* error) {
  const int samples = options.antialias ? 4 : 0;
  supersample = options.supersample;
  const int renderwidth = options.width * supersample, renderheight = options.height * supersample;
  const std::string rendered = supersample == 1 ? std::string()
                               : "--supersample " + std::to_string(supersample) + " of " +
                                     std::to_string(options.width) + " x " + std::to_string(options.height) +
                                     " renders " + std::to_string(renderwidth) + " x " +
                                     std::to_string(renderheight);
  if (supersample > 1) {
    // Asked before the render's own surface, which a driver may not make at all at such a size.
    GLint texture = 0, viewport = 0;
    if (largestrender(&texture, &viewport) && (renderwidth > std::min(texture, viewport) ||
                                               renderheight > std::min(texture, viewport))) {
      const std::string most = std::to_string(std::min(texture, viewport));
      *error = rendered + ": larger than this GL's largest render target and viewport, " + most + " x " + most;
      return false;
    }
  }
  surface = demo_openheadless(renderwidth, renderheight, options.aspect, samples);
  if (!surface) {
    *error = (rendered.empty() ? std::string() : rendered + ": ") + "cannot open an offscreen GL context of " +
             std::to_string(renderwidth) + " x " + std::to_string(renderheight) + (samples ? " with 4 samples" : "") +
             " (SDL's offscreen video driver on Mesa)";
    return false;
  }
  // The surface already has the 4-sample frame buffer that the checks would have switched to.
  if (samples) antialias = 1;

  GLint maxtexture = 0, maxviewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxviewport);
  if (targetwidth <= 0 || targetheight <= 0 || targetwidth > maxtexture || targetheight > maxtexture ||
      screenwidth > maxviewport[0] || screenheight > maxviewport[1]) {
    *error = (rendered.empty() ? "--size " + std::to_string(options.width) + "x" + std::to_string(options.height)
                               : rendered) +
             ": its render targets (" + std::to_string(targetwidth) + " x " + std::to_string(targetheight) +
             ") are larger than this GL allows (" + std::to_string(maxtexture) + ")";
    return false;
  }
  fetchbufferprocs();

  // The demo's start-up from the open display on, with the music's clock set by the tool.
  demo_startafterdisplay(MUSIC_MANUAL, [&](Startstage stage, int32_t row) {
    if (stage == START_ASSETROW) step(row + 1, ASSET_ROWS);
  });

  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) capturebandms[band] = capture_firstms(capture_bandstart(band));
  captureendms = int32_t(capture_tracklength() * 1000.0);
  nextband = 0;
  return true;
}

void capture_stop() {
  if (usebuffers) {
    for (Read& r : reads) gl.remove(1, &r.buffer);
    usebuffers = false;
  }
  vaneMusicclose();
  platform::glsurface_close(surface);
  surface = nullptr;
}

void capture_frame(int32_t ms, int64_t index, const Framesink& sink) {
  warmup(ms);
  drawframe(ms, index, &sink);
}

void capture_finish(const Framesink& sink) {
  while (readcount > 0) handover(sink);
}

void capture_discardframe(int32_t ms) {
  warmup(ms);
  drawframe(ms, -1, nullptr);
}

int capture_width() { return screenwidth / supersample; }
int capture_height() { return screenheight / supersample; }

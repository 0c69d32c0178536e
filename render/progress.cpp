// The precalc progress bar.
#include "render/progress.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/core.h"
#include "render/state.h"

int32_t progresscount = 0;

namespace {
constexpr float BAR_HALFHEIGHT = 0.05f;  // 5 % of the viewport's height, centred
}

void vaneProgress() {
  if (running) return;

  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  vaneViewport();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);

  // Drawn with the count before this step: the first step shows an empty bar.
  float x = float(progresscount) / float(PROGRESS_STEPS) * 2.0f - 1.0f;
  glBegin(GL_QUADS);
  glVertex2f(-1.0f, BAR_HALFHEIGHT);
  glVertex2f(x, BAR_HALFHEIGHT);
  glVertex2f(x, -BAR_HALFHEIGHT);
  glVertex2f(-1.0f, -BAR_HALFHEIGHT);
  glEnd();

  vaneSwap();
  progresscount++;
}

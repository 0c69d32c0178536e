// The valley scene. Not drawn yet: it clears the screen to black and hands that on to its target,
// so that the timeline's transitions around it already run.
#include "demo/scenes.h"
#include "render/passes.h"
#include "render/state.h"

void scene_valley(float x, float g, Texture* target) {
  vaneResetstate(colblack);
  if (target) vaneCopyscreen(target);
}

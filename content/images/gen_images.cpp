// Draws the package's pictures into a folder as <name>.jpg.
// Usage: gen_images <out dir> [name ...]   (no names: every picture)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "content/images/images.h"

namespace images {

// Sizes are powers of two, so that every picture fills its texture and repeat factors address
// it exactly. Skies that repeat around the dome are as wide as the angle one repeat spans.
const Recipe recipes[] = {
    {"blackenvi", 256, 256, 92, draw_blackenvi},
    {"blueenvi5", 512, 512, 92, draw_blueenvi5},
    {"cloudshadows", 512, 512, 90, draw_cloudshadows},
    {"cloudsprite", 256, 256, 92, draw_cloudsprite},
    {"envi", 256, 256, 92, draw_envi},
    {"flare", 256, 256, 92, draw_flare},
    {"flare1", 128, 128, 92, draw_flare1},
    {"flare2", 128, 128, 92, draw_flare2},
    {"frame", 512, 256, 92, draw_frame},
    {"frame2", 512, 256, 92, draw_frame2},
    {"grid", 256, 256, 92, draw_grid},
    {"ground", 512, 512, 90, draw_ground},
    {"ground2", 512, 512, 90, draw_ground2},
    {"horizon2", 512, 256, 92, draw_horizon2},
    {"invenvi", 256, 256, 92, draw_invenvi},
    {"noise", 512, 512, 90, draw_noise},
    {"raidat", 256, 256, 92, draw_raidat},
    {"redenvi", 256, 256, 92, draw_redenvi},
    {"sky2b", 512, 512, 92, draw_sky2b},
    {"sky3", 512, 256, 92, draw_sky3},
    {"sky4", 512, 512, 92, draw_sky4},
    {"skyclouds3", 1024, 512, 90, draw_skyclouds3},
    {"space", 2048, 1024, 90, draw_space},
    {"sun", 256, 256, 92, draw_sun},
    {"sunsetenvi", 256, 256, 92, draw_sunsetenvi},
};
const int recipe_count = int(sizeof(recipes) / sizeof(recipes[0]));

}  // namespace images

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_images <out dir> [name ...]\n");
    return 1;
  }
  std::string dir = argv[1];
  std::vector<const images::Recipe*> wanted;
  for (int i = 0; i < images::recipe_count; i++) {
    bool named = argc == 2;
    for (int a = 2; a < argc; a++)
      if (std::strcmp(argv[a], images::recipes[i].name) == 0) named = true;
    if (named) wanted.push_back(&images::recipes[i]);
  }
  if (int(wanted.size()) != (argc == 2 ? images::recipe_count : argc - 2)) {
    std::fprintf(stderr, "gen_images: unknown picture name\n");
    return 1;
  }
  // Two workers take the pictures in turn, largest first. Each picture depends only on its own
  // drawing, so the bytes do not depend on which worker drew it.
  std::vector<const images::Recipe*> order = wanted;
  std::stable_sort(order.begin(), order.end(), [](const images::Recipe* a, const images::Recipe* b) {
    return a->width * a->height > b->width * b->height;
  });
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i; (i = next++) < order.size();) {
      const images::Recipe& recipe = *order[i];
      procedural::Image image = recipe.draw(recipe.width, recipe.height);
      std::string path = dir + "/" + recipe.name + ".jpg";
      if (!procedural::write_jpeg(image, path, recipe.quality)) {
        std::fprintf(stderr, "gen_images: cannot write %s\n", path.c_str());
        failed = true;
      }
    }
  };
  std::thread helper(work);
  work();
  helper.join();
  return failed ? 1 : 0;
}

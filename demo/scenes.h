// The nine scenes of the demo and the greetings text, with the calls the timeline makes.
//
// The scene contract, shared by every scene_*.cpp in this folder:
//   - a scene draws a whole frame: it starts from vaneResetstate(colblack), which clears the
//     screen, draws, and when given a target Texture copies its finished picture into it
//     (vaneCopyscreen), so that the timeline can blend it with a second scene;
//   - buffers that live for the whole run are made on the first call, behind a flag; per-call
//     temporaries come from the scratch pool (tempmalloc / tmpfree) and are released before the
//     scene returns;
//   - nothing else carries from one frame to the next: every frame is a function of its
//     arguments, so the seek keys can enter any scene at any time;
//   - a scene's per-time arithmetic (cameras, paths, shot cuts, counts) stays in plain functions
//     apart from its GL calls, so tests can check it without rendering.
// Every scene names its times alike: x is the scene's own time (where it is in its shots), g the
// demo time in patterns (what the music's levels are read at).
// Each scene's private helpers live in its own file's anonymous namespace; what two scenes share
// lives in demo/scene_helpers.h.
#pragma once
#include <cstdint>

#include "render/texture.h"

// ---- the scenes, in the order of the demo ----------------------------------------------------
// The opening and the closing: the zooming star cloud, sparks, level disc, cube and title.
void scene_title(float x, float g, float brightness, float ripple, Texture* target);
// The group's short name in glossy blobs over a rolling sea; credits (variant 0) or the tube (1).
void scene_logo(float x, float g, int32_t variant, float logoscale, int32_t credits,
                Texture* target);
// Sixteen blobs melting into each other inside a wobbling shell.
void scene_metaballs(float x, float g, float ripple, Texture* target);
// A low flight over the rolling landscape under drifting clouds; `ignored` is not read.
void scene_landscape(float x, float g, float ignored, float lift, float speed, Texture* target);
// The long model hovering in the sunset between streaming clouds.
void scene_sunset(float x, float g, float brightness, Texture* target);
// Bright puffs bursting out of the centre: the flash between the sunset and the valley.
void scene_zoom(float x, Texture* target);
// The meandering valley with its river and the two diving tubes.
void scene_valley(float x, float g, Texture* target);
// The wobbling tunnel with the growing shape at its centre; its alpha is the timeline's mask.
void scene_tunnel(float x, float ramp, float distance, float amount, float smear,
                  Texture* target);
// The lake: mirrored landscape, glowing tubes, glittering sparks and the water.
void scene_lake(float x, float g, Texture* target);

// The greetings typed over the sunset; x is the demo time minus 15 (0 to 4).
void draw_greetings(float x);

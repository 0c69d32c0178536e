// The timeline's calls of the tunnel scene, for the tunnel's benchmark and frame writer: the
// arguments scene_tunnel gets in each of its three bands (20.75 to 22.25 over the valley, 22.25
// to 23.5 alone, 23.5 to 25 with the landscape), written out here as the timeline passes them.
#pragma once
#include <cmath>

#include "core/math.h"

struct Tunnelcall {
  int band;  // 1, 2 or 3
  float ramp, distance, amount, smear;
  bool target;  // band 1 renders into screentex1
};

inline Tunnelcall tunnel_call(float t) {
  const double pi = 3.14159265358979323846, u = 2 * pi * t;
  auto ramp1 = float(0.5 + 0.5 * std::cos(2 * pi * (t - 18.75) + pi));
  auto ramp3 = float(0.5 + 0.5 * std::cos(2 * pi * (t - 25)));
  float amount1 = vaneEase(float(1 - std::pow(0.5 + 0.5 * std::sin(u + pi / 2 + pi / 8), 5)));
  float amount3 = vaneEase(float(1 - std::pow(0.5 + 0.5 * std::sin(u - pi / 4 + pi / 8), 5)));
  auto smear1 = float(std::pow(0.5 + 0.5 * std::sin(u + pi / 2 + pi / 8), 2));
  auto smear2 = float(std::pow(0.5 + 0.5 * std::sin(u + pi / 2 + pi / 8 + pi / 2 + pi / 8), 2));
  float v = 1.5f - (t - 20.75f) / 8;
  if (t < 22.25f) return {1, ramp1, v, amount1, smear2, true};
  if (t < 23.5f) return {2, 1, v, 1, smear1, false};
  return {3, ramp3, v, amount3, smear1, false};
}

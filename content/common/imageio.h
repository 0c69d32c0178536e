// PNG and JPEG files for the content generators, the tests and the tools.
//
// Pixels are 8-bit, rows tightly packed, row 0 first (the top of the picture as stored in the
// file). Every function reports failure with false and a message on standard error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace imageio {

// Writes width x height pixels of `components` (1 grey, 3 RGB, 4 RGBA) bytes each as PNG.
bool writepng(const std::string& path, const uint8_t* pixels, int width, int height, int components);

// Reads a PNG as RGBA (4 components), whatever its own format.
bool readpng(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height);

// Writes a baseline JPEG with three components (RGB input) at the given quality (1..100).
// The output is deterministic: the same pixels give the same bytes.
bool writejpeg(const std::string& path, const uint8_t* rgb, int width, int height, int quality);

// Reads a JPEG as RGB (3 components).
bool readjpeg(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height);

}  // namespace imageio

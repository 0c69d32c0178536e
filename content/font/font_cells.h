// The font picture's layout, shared by its generator, the contact sheet and the tests: the 64
// characters in their 8 x 8 cells and the width measurement the demo makes when it loads the
// font (ink is a red byte above 8; a glyph's width runs from the first to the last column of its
// cell that holds ink).
#pragma once
#include <array>
#include <cstdint>

namespace fontcells {

constexpr int grid = 8;  // cells per row and per column

// The characters in cell order, row by row (Latin-1 bytes; no capitals, no space).
inline constexpr unsigned char charset[64] = {
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
    'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 0xE5, 0xE4, 0xF6, '0', '1', '2',
    '3', '4', '5', '6', '7', '8', '9', '+', '!', '"', '#', '&', '/', '(', ')', '=',
    '?', '@', '$', '[', ']', '{', '}', '\\', '*', '\'', ';', ':', '_', ',', '.', '-'};

// Start and end column of the ink in one cell, counted from the cell's left edge; -1 if none.
struct Ink {
  int start = -1, end = -1;
};

// Measures cell (k, j), column k and row j, of a w x h RGB picture.
inline Ink measure_cell(const uint8_t* rgb, int w, int h, int k, int j) {
  int cw = w / grid, ch = h / grid;
  int x0 = k * w / grid, y0 = j * h / grid;
  auto column_has_ink = [&](int l) {
    for (int y = y0; y < y0 + ch; y++)
      if (rgb[(size_t(y) * w + x0 + l) * 3] > 8) return true;
    return false;
  };
  Ink ink;
  for (int l = 0; l < cw; l++)
    if (column_has_ink(l)) {
      ink.start = l;
      break;
    }
  for (int l = cw - 1; l >= 0; l--)
    if (column_has_ink(l)) {
      ink.end = l;
      break;
    }
  return ink;
}

// The width the demo derives for a cell: (end - start) as a fraction of the cell width.
inline float ink_width(const Ink& ink, int w) { return float(ink.end - ink.start) / (float(w) * 0.125f); }

// A cell passes when it has ink in at least two columns.
inline bool passes(const Ink& ink) { return ink.start != -1 && ink.end != -1 && ink.start != ink.end; }

}  // namespace fontcells

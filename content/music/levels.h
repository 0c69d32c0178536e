// The recorded level tables: band levels of the finished track, one record per 40 ms tick,
// measured with a windowed FFT and logarithmically spaced bands. Each table holds levels only in
// its stretches of ticks (zero everywhere else, in every column) and is scaled so that, over its
// stretches, the columns the scenes read have the mean, median and peak the scenes are tuned to.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace levels {

struct Tableform {
  const char* name;
  int ticks, columns;
  float low_hz, high_hz;                     // the bands split this range evenly in log frequency
  std::vector<std::pair<int, int>> stretches;  // inclusive tick ranges that hold levels
  int first_read, last_read;                 // the columns the scenes read (inclusive)
  float mean, median, peak;                  // targets over the read columns of the stretches
};

struct Table {
  const Tableform* form;
  std::vector<float> values;  // ticks x columns, row-major
  // The calibration from raw band amplitude to level (see levels.cpp): the raw median, the
  // exponent of the power law and the knee that bends its loud end.
  float logmedian = 0, exponent = 1, knee = 0;
  float mean = 0, median = 0, peak = 0;       // achieved over the read columns of the stretches
};

// The three tables the demo compiles in.
const std::vector<Tableform>& forms();

// Measures all tables from the stereo track (track::length frames per channel).
std::vector<Table> measure(const std::vector<float>& left, const std::vector<float>& right);

// Statistics of a table over the read columns of its stretches.
void statistics(const Table& t, float* mean, float* median, float* peak);

// Writes `<dir>/<name>.f32` for every table: raw little-endian float32, ticks x columns.
bool write_raw(const std::vector<Table>& tables, const std::string& dir);

// Writes a C++ source that embeds the raw files as the constant tables (read-only data).
bool write_source(const std::vector<Table>& tables, const std::string& dir, const std::string& path);

}  // namespace levels

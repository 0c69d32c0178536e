// Ogg Vorbis encoding of the finished track with libvorbisenc.
#pragma once
#include <string>
#include <vector>

namespace encode {

// The stream serial number: fixed, so the same audio always gives the same file.
constexpr int ogg_serial = 0x4f6e6472;

// Encodes stereo float frames at track::rate with variable bit rate `quality` (-0.1 .. 1).
bool write_ogg(const std::vector<float>& left, const std::vector<float>& right, float quality,
               const std::string& path);

}  // namespace encode

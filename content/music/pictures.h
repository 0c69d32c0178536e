// Pictures for people who check the soundtrack by eye: a spectrogram of the whole track with
// close-ups of every section, and the three level tables as heat maps.
#pragma once
#include <string>
#include <vector>

#include "content/music/levels.h"

namespace pictures {

bool write_spectrogram(const std::vector<float>& left, const std::vector<float>& right,
                       const std::string& path);

bool write_levels(const std::vector<levels::Table>& tables, const std::string& path);

}  // namespace pictures

// A test double of the package loader for the texture tests: asset names are opened from a
// folder of files that the tests write themselves (below the build's test output).
#pragma once
#include <functional>
#include <string>

namespace testassets {

// Where the asset `name` (for example "data/sky.jpg") lies for the double.
std::string path(const std::string& name);

// Makes the asset `name`: write(file) fills a private file, which then replaces the asset in
// one step, so that test processes running side by side never read one half written. The same
// name always gets the same bytes. Returns what write returned.
bool make(const std::string& name, const std::function<bool(const std::string& file)>& write);

}  // namespace testassets

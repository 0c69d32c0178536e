// The test double of the package loader: names are paths below one folder of the build's test
// output. Missing files stop the program as the real loader does.
#include "tests/assets/support_fileopen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/shell.h"
#include "assets/package.h"

namespace testassets {

std::string path(const std::string& name) {
  return std::string(ONDRISK_TEST_OUTPUT) + "/assets/" + name;
}

bool make(const std::string& name, const std::function<bool(const std::string& file)>& write) {
  std::filesystem::path final = path(name);
  std::filesystem::create_directories(final.parent_path());
  std::string file = final.string() + "." + std::to_string(getpid());
  bool ok = write(file);
  std::filesystem::rename(file, final);
  return ok;
}

}  // namespace testassets

FILE* vaneFileopen(const char* name) {
  FILE* f = std::fopen(testassets::path(name).c_str(), "rb");
  if (!f) vaneFatalf("error opening file: %s", name);
  return f;
}

uint32_t vaneFilesize(const char* name) {
  FILE* f = vaneFileopen(name);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return uint32_t(size);
}

void* vaneFileload(const char* name) {
  uint32_t size = vaneFilesize(name);
  FILE* f = vaneFileopen(name);
  void* data = std::malloc(size);
  if (std::fread(data, 1, size, f) != size) vaneFatalf("error reading file: %s", name);
  std::fclose(f);
  return data;
}

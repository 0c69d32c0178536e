// The benchmark's stand-in for the package loader: asset names are opened below the folder of
// JPEGs that texture_bench.cpp writes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell.h"
#include "assets/package.h"

extern std::string benchassets;

FILE* vaneFileopen(const char* name) {
  FILE* f = std::fopen((benchassets + "/" + name).c_str(), "rb");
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

// Whole files as bytes for the codec tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  std::fseek(f, 0, SEEK_END);
  data.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(data.data(), 1, data.size(), f) != data.size()) data.clear();
  std::fclose(f);
  return data;
}

// Reading the values of a save state, which are views into the state text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/convert.h"

inline int32_t valueDec(std::string_view v) { return stoi10(std::string(v)); }
inline uint32_t valueHex(std::string_view v) { return stoi16(std::string(v)); }
inline uint64_t valueB32(std::string_view v) { return stoull32(std::string(v)); }
inline float valueFloat(std::string_view v) { return stof10(std::string(v)); }

// Copies a value into a zero-terminated field of `capacity` bytes, cut to fit, and zeroes
// the rest of the field.
inline void copyValue(char* target, size_t capacity, std::string_view v) {
  const size_t n = v.size() < capacity - 1 ? v.size() : capacity - 1;
  std::memcpy(target, v.data(), n);
  std::memset(target + n, 0, capacity - n);
}

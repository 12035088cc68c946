// The CRC block kernels behind crc32_hash2 and crc64_hash2, shared with their tests. Each
// continues a CRC register h (no start or final complement) over n bytes; the kernels of
// one CRC all give the same result.
#pragma once

#include <cstddef>
#include <cstdint>

// Slicing-by-8 over the compile-time tables: any processor.
uint64_t crc64UpdateTable(uint64_t h, const unsigned char* p, size_t n);
// Carry-less multiply folding, 64 bytes a step; only where crc64ClmulAvailable().
uint64_t crc64UpdateClmul(uint64_t h, const unsigned char* p, size_t n);
bool crc64ClmulAvailable();

// CRC-32 (reflected): slicing-by-8 over the tables, and carry-less multiply folding, 64
// bytes a step, only where crc64ClmulAvailable() (the same instructions).
uint32_t crc32UpdateTable(uint32_t h, const unsigned char* p, size_t n);
uint32_t crc32UpdateClmul(uint32_t h, const unsigned char* p, size_t n);

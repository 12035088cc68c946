// The CRC-64 block kernels behind crc64_hash2, shared with their tests. Each continues a
// CRC register h (no start or final complement) over n bytes; all give the same result.
#pragma once

#include <cstddef>
#include <cstdint>

// Slicing-by-8 over the compile-time tables: any processor.
uint64_t crc64UpdateTable(uint64_t h, const unsigned char* p, size_t n);
// Carry-less multiply folding, 64 bytes a step; only where crc64ClmulAvailable().
uint64_t crc64UpdateClmul(uint64_t h, const unsigned char* p, size_t n);
bool crc64ClmulAvailable();

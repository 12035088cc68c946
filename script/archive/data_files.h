// Data files read and written whole, plain or in the compressed form: a 32-bit
// little-endian unpacked size followed by a zlib stream.
#pragma once
#include <cstdint>

// Reads name (through openFile); the data is followed by a zero byte. Passing
// g_workBuffer uses the work buffer; otherwise a new aligned block (freeAligned) is
// stored in buffer on success, and the block passed in is not released. A failed load
// leaves buffer as it was.
int loadDataZlib(const char* name, int compressed, char*& buffer, uint32_t& size);
int saveDataZlib(const char* path, int compressed, const void* data, uint32_t size);
int writeFileBytes(const char* path, const void* data, uint32_t size);

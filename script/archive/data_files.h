// Data files read and written whole, plain or in the compressed form: a 32-bit
// little-endian unpacked size followed by a zlib stream.
#pragma once
#include <cstdint>

// Reads name (through openFile); the data is followed by a zero byte. Passing
// g_workBuffer uses the work buffer; otherwise a new aligned block (freeAligned) is
// stored in buffer on success, and the block passed in is not released. A failed load
// leaves buffer as it was.
int loadDataZlib(const char* name, int compressed, char*& buffer, uint32_t& size);
// Writes the file whole or not at all (an earlier file of the name is kept); a file that
// cannot be written is reported as "saveDataZlib", the path and the system's error.
int saveDataZlib(const char* path, int compressed, const void* data, uint32_t size);
// saveDataZlib for a file a script names: a file that cannot be written is reported at the
// script's line by the name given (reportFileFailure).
int saveScriptDataFile(const char* path, int compressed, const void* data, uint32_t size);
// Replaces path with the bytes, whole or not at all; a failure is reported (reportFileFailure).
int writeFileBytes(const char* path, const void* data, uint32_t size);

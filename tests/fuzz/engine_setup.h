// Set-up shared by the fuzz targets over the engine's libraries (tests/fuzz/engine_setup.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

// Once per process, before the first input: reports are printed rather than shown in a box
// that waits for a click (the engine's unattended mode), and their log "Information.txt" stays
// small however many inputs report.
void prepareEngineForFuzzing();

// Writes an input to a file of this process for readers that take a path ("archive.dat" gives
// /dev/shm/fuzz_<pid>_archive.dat, removed when the process ends); null when it cannot be written.
const char* writeInputFile(const char* name, const uint8_t* data, size_t size);

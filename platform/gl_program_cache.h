// Linked GL programs kept as driver binaries in the user's cache folder, so that a later
// run loads them instead of compiling: the first GLSL compile of a process costs the
// software driver (llvmpipe) tens of milliseconds of set-up before the menu bar's first
// frame, which loading a binary does not. Keyed by the driver and the shader sources; a binary the
// driver refuses (another driver version) is compiled again and replaced.
#pragma once
#include <cstdint>

// Links `program` from its attached shaders, whose compilation may still be due: loads
// the cached binary for their sources when there is one, otherwise compiles the shaders
// that need it, links, and stores the binary. The result is read as after glLinkProgram.
void glLinkProgramCached(uint32_t program);

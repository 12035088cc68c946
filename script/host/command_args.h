// Argument helpers shared by the command bodies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/core/script_host.h"  // argInt

// Argument i as bytes ("" when it has none).
std::string argBytes(void* vm, int i);
// Argument i as a zero-terminated string: up to its first zero byte ("" when it has none).
std::string argString(void* vm, int i);
// Argument i as text: a string as it is, a number in its shortest decimal form.
std::string argText(void* vm, int i);

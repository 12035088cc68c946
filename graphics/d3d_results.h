// Names of device result codes, as every renderer failure message carries them.
#pragma once
#include <cstdint>
#include <string>

// "D3D_OK", "D3DERR_DEVICELOST", ...; any other code gives "D3DERR_NOTFAUND " and the
// code in upper-case hexadecimal.
std::string d3dErrorName(int32_t result);
// reportError(operation + d3dErrorName(result)).
void reportDeviceError(const char* operation, int32_t result);
// While held (a load), textures refused for the texture budget are not reported one by
// one: the holder reports what it left undone at once.
void holdBudgetReports(bool hold);
bool budgetReportsHeld();

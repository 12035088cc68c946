// 4x4 float matrices: row-major, row vectors on the left (v' = v * M), left-handed,
// translation in elements 12-14.
#pragma once

float* makeIdentityMatrix(float* out);
float* makeLookAtMatrix(float* out, const float* eye, const float* target, const float* up);
float* makePerspectiveMatrix(float* out, float fovY, float aspect, float zNear, float zFar);
float* makeYawPitchRollMatrix(float* out, float yaw, float pitch, float roll);
// out may be a or b. Defaults of g_matrixMultiply / g_matrixInverse (runtime/cpu.h).
float* multiplyMatrix(float* out, const float* a, const float* b);
float* multiplyMatrixSse(float* out, const float* a, const float* b);
// The determinant output is never written; out may be in.
float* invertMatrix(float* out, float* determinant, const float* in);
float* invertMatrixSse2(float* out, float* determinant, const float* in);

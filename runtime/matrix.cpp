// 4x4 matrix helpers for the 3D placement of sprites.
#include "runtime/matrix.h"

#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "runtime/cpu.h"

// Zeroes all 16 elements, then sets the diagonal (indices 0, 5, 10 and 15) to 1.
float* makeIdentityMatrix(float* out) {
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = out[5] = out[10] = out[15] = 1.0f;
  return out;
}

namespace {
// Scales the 3-vector in place by rsqrt_simd of its squared length, so a nonzero input comes out
// with length about 1.
void normalise(float* v) {
  float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  float r = rsqrt_simd(&sq);
  v[0] *= r;
  v[1] *= r;
  v[2] *= r;
}
// out must not overlap a or b, because out[0] is written before the next two lines read a[0] and
// b[0].
void cross(float* out, const float* a, const float* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// Forward axis z = target − eye, right axis x = up × z, and the true up y = z × x. For eye
// (0,0,−5), target (0,0,0) and up (0,1,0), this gives x = (1,0,0), y = (0,1,0), z = (0,0,1) and a
// translation row (0, 0, 5). The eye then maps to the origin and the target to depth 5.
float* makeLookAtMatrix(float* out, const float* eye, const float* target, const float* up) {
  float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  normalise(z);
  float x[3];
  cross(x, up, z);
  normalise(x);
  float y[3];
  cross(y, z, x);
  // The axes stand in columns 0 to 2, so with row vectors v * M dots v with each axis. The last
  // row subtracts the eye's position along each axis.
  float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                 -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
  std::memcpy(out, m, sizeof m);
  return out;
}

// s = 1 / tan(fovY/2), so fovY = π/2 gives s = 1. Element 11 copies z into w, and z becomes q·z −
// q·zNear. With zNear 1 and zFar 11, q = 1.1: z = 1 gives 0 and z = 11 gives 12.1 − 1.1 = 11, so
// depth runs from 0 to 1 after the divide by w.
float* makePerspectiveMatrix(float* out, float fovY, float aspect, float zNear, float zFar) {
  std::memset(out, 0, 16 * sizeof(float));
  float s = 1.0f / std::tan(fovY / 2);
  float q = zFar / (zFar - zNear);
  out[0] = s / aspect;
  out[5] = s;
  out[10] = q;
  out[11] = 1.0f;
  out[14] = -q * zNear;
  return out;
}

// The sines and cosines of all three angles come from sincos_simd. The unit z vector (0,0,1) maps
// to the third row (cp·sy, −sp, cp·cy), so pitch alone tilts it by −sp in y.
float* makeYawPitchRollMatrix(float* out, float yaw, float pitch, float roll) {
  float sy, cy, sp, cp, sr, cr;
  sincos_simd(&sy, &cy, &yaw);
  sincos_simd(&sp, &cp, &pitch);
  sincos_simd(&sr, &cr, &roll);
  float m[16] = {cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,
                 cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,
                 cp * sy, -sp, cp * cy, 0,
                 0, 0, 0, 1};
  std::memcpy(out, m, sizeof m);
  return out;
}

// Element (r, c) is row r of a dotted with column c of b. The result is built in m and copied out
// only at the end, so out may be a or b.
float* multiplyMatrix(float* out, const float* a, const float* b) {
  float m[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
  std::memcpy(out, m, sizeof m);
  return out;
}

// Each output row is a's four row entries weighting b's four rows. Unaligned loads and stores need
// no 16-byte alignment, and all four rows are kept until the final stores, so out may alias a or
// b.
float* multiplyMatrixSse(float* out, const float* a, const float* b) {
  __m128 b0 = _mm_loadu_ps(b), b1 = _mm_loadu_ps(b + 4), b2 = _mm_loadu_ps(b + 8), b3 = _mm_loadu_ps(b + 12);
  __m128 rows[4];
  for (int r = 0; r < 4; ++r) {
    // Same sum order as the portable form: ((a0 b0 + a1 b1) + a2 b2) + a3 b3.
    __m128 acc = _mm_mul_ps(_mm_set1_ps(a[4 * r]), b0);
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(a[4 * r + 1]), b1));
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(a[4 * r + 2]), b2));
    rows[r] = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(a[4 * r + 3]), b3));
  }
  for (int r = 0; r < 4; ++r) _mm_storeu_ps(out + 4 * r, rows[r]);
  return out;
}

namespace {
// Adjugate of m by 2x2 sub-determinants; returns the determinant.
float adjugate(float* inv, const float* m) {
  // s0–s5 are the 2x2 determinants taken from rows 0 and 1 (elements 0–7), and c0–c5 those from
  // rows 2 and 3 (elements 8–15). Each is used twice below.
  float s0 = m[0] * m[5] - m[4] * m[1];
  float s1 = m[0] * m[6] - m[4] * m[2];
  float s2 = m[0] * m[7] - m[4] * m[3];
  float s3 = m[1] * m[6] - m[5] * m[2];
  float s4 = m[1] * m[7] - m[5] * m[3];
  float s5 = m[2] * m[7] - m[6] * m[3];
  float c5 = m[10] * m[15] - m[14] * m[11];
  float c4 = m[9] * m[15] - m[13] * m[11];
  float c3 = m[9] * m[14] - m[13] * m[10];
  float c2 = m[8] * m[15] - m[12] * m[11];
  float c1 = m[8] * m[14] - m[12] * m[10];
  float c0 = m[8] * m[13] - m[12] * m[9];
  inv[0] = m[5] * c5 - m[6] * c4 + m[7] * c3;
  inv[1] = -m[1] * c5 + m[2] * c4 - m[3] * c3;
  inv[2] = m[13] * s5 - m[14] * s4 + m[15] * s3;
  inv[3] = -m[9] * s5 + m[10] * s4 - m[11] * s3;
  inv[4] = -m[4] * c5 + m[6] * c2 - m[7] * c1;
  inv[5] = m[0] * c5 - m[2] * c2 + m[3] * c1;
  inv[6] = -m[12] * s5 + m[14] * s2 - m[15] * s1;
  inv[7] = m[8] * s5 - m[10] * s2 + m[11] * s1;
  inv[8] = m[4] * c4 - m[5] * c2 + m[7] * c0;
  inv[9] = -m[0] * c4 + m[1] * c2 - m[3] * c0;
  inv[10] = m[12] * s4 - m[13] * s2 + m[15] * s0;
  inv[11] = -m[8] * s4 + m[9] * s2 - m[11] * s0;
  inv[12] = -m[4] * c3 + m[5] * c1 - m[6] * c0;
  inv[13] = m[0] * c3 - m[1] * c1 + m[2] * c0;
  inv[14] = -m[12] * s3 + m[13] * s1 - m[14] * s0;
  inv[15] = m[8] * s3 - m[9] * s1 + m[10] * s0;
  // Determinant by pairing each row-0/1 minor with its complementary row-2/3 minor. For the
  // identity, s0 = c5 = 1 and all others are 0, giving 1.
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}
}  // namespace

// The adjugate lives in a local buffer, so out may be in. A zero determinant makes r infinite, and
// the output then holds infinities or NaNs.
float* invertMatrix(float* out, float*, const float* in) {
  float inv[16];
  float det = adjugate(inv, in);
  float r = 1.0f / det;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] * r;
  return out;
}

// The same adjugate is scaled four floats at a time. The reciprocal is approximate, so results
// differ from invertMatrix in the low bits.
float* invertMatrixSse2(float* out, float*, const float* in) {
  float inv[16];
  float det = adjugate(inv, in);
  // The processor's approximate reciprocal (about 12 bits).
  __m128 r = _mm_rcp_ps(_mm_set1_ps(det));
  for (int i = 0; i < 16; i += 4) _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(inv + i), r));
  return out;
}

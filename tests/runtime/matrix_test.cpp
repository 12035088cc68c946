// 4x4 matrices: identity, look-at inverse, multiply in place, the SSE variants.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/cpu.h"
#include "runtime/matrix.h"

namespace {
// Checks all 16 floats; a tolerance of 0 demands exact equality.
void expectNear(const float* a, const float* b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}
}  // namespace

TEST(Matrix, IdentityMultiplyInPlace) {
  float m[16], id[16];
  for (int i = 0; i < 16; ++i) m[i] = float(i * 3 - 7) / 5;
  makeIdentityMatrix(id);
  float before[16];
  std::copy(m, m + 16, before);
  // The output comes first and may be the same array as an input; multiplying by the identity must
  // leave m unchanged.
  multiplyMatrix(m, m, id);
  expectNear(m, before, 0);
  // The SSE form is checked with the output aliasing the second operand.
  multiplyMatrixSse(m, id, m);
  expectNear(m, before, 0);
}

TEST(Matrix, SseMultiplyMatchesPortable) {
  float a[16], b[16], p[16], s[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = std::sin(float(i)) * 3;
    b[i] = std::cos(float(i * 7)) * 2;
  }
  multiplyMatrix(p, a, b);
  multiplyMatrixSse(s, a, b);
  // With a tolerance of 0, the SSE form must give the same values as the portable code for these
  // inputs.
  expectNear(p, s, 0);
}

TEST(Matrix, LookAtInverseGivesIdentity) {
  const float eye[3] = {1, 2, -5}, target[3] = {0, 0.5f, 3}, up[3] = {0, 1, 0};
  float view[16], inverse[16], product[16], id[16];
  makeLookAtMatrix(view, eye, target, up);
  makeIdentityMatrix(id);
  // The second argument may be null.
  invertMatrix(inverse, nullptr, view);
  multiplyMatrix(product, view, inverse);
  expectNear(product, id, 1e-4f);
  invertMatrixSse2(inverse, nullptr, view);
  multiplyMatrix(product, view, inverse);
  expectNear(product, id, 2e-3f);  // the approximate reciprocal of the determinant
  // The eye maps to the origin.
  float v[3] = {eye[0] * view[0] + eye[1] * view[4] + eye[2] * view[8] + view[12],
                eye[0] * view[1] + eye[1] * view[5] + eye[2] * view[9] + view[13],
                eye[0] * view[2] + eye[1] * view[6] + eye[2] * view[10] + view[14]};
  // The translation sits in elements 12 to 14, so points are rows multiplied on the left.
  for (float c : v) EXPECT_NEAR(c, 0, 1e-4);
}

TEST(Matrix, PerspectiveAndYawPitchRoll) {
  float m[16];
  // A 90 degree field of view, aspect 2, near 1 and far 11 give m[0] = 1/2 and m[5] = 1. They also
  // give m[10] = 11/10 = 1.1 and m[14] = -1*11/10 = -1.1.
  makePerspectiveMatrix(m, 1.5707964f, 2.0f, 1.0f, 11.0f);
  EXPECT_NEAR(m[0], 0.5f, 1e-6);
  EXPECT_NEAR(m[5], 1.0f, 1e-6);
  EXPECT_NEAR(m[10], 1.1f, 1e-6);
  EXPECT_EQ(m[11], 1.0f);
  EXPECT_NEAR(m[14], -1.1f, 1e-6);
  EXPECT_EQ(m[15], 0.0f);
  float r[16], id[16];
  makeYawPitchRollMatrix(r, 0, 0, 0);
  makeIdentityMatrix(id);
  expectNear(r, id, 0);
  // Roll of 90 degrees turns the x axis into y.
  makeYawPitchRollMatrix(r, 0, 0, 1.5707964f);
  EXPECT_NEAR(r[0], 0, 1e-6);
  EXPECT_NEAR(r[1], 1, 1e-6);
}

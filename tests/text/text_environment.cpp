// Frees the text objects and the font configuration once all tests ran.
#include <gtest/gtest.h>

#include "text/text.h"

namespace {
class TextEnvironment : public testing::Environment {
 public:
  void TearDown() override { releaseTextObjects(); }
};
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new TextEnvironment);
}  // namespace

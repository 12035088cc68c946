#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

// The engine binary starts and answers --version.
TEST(EngineBinary, PrintsVersion) {
  const char* bin = std::getenv("ENGINE_BIN");
  ASSERT_NE(bin, nullptr);
  std::string cmd = std::string(bin) + " --version > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Parameter splitting and file URLs for starting programs and documents.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SplitParameters, BlanksOutsideQuotesSeparate) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"\"\"", {""}},                     // an empty quoted argument stays
      {"x\"y z\"w", {"xy zw"}},           // quotes inside a word join it
      {"\"open", {"open"}},               // an unclosed quote runs to the end
      {"-screen-width 640 -parentHWND 0 ", {"-screen-width", "640", "-parentHWND", "0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitParameters(c.text), c.parts) << c.text;
}

TEST(FileUrl, AbsolutePathsArePercentEncoded) {
  EXPECT_EQ(fileUrlOf("/tmp/a b/c%.txt"), "file:///tmp/a%20b/c%25.txt");
  EXPECT_EQ(fileUrlOf("/x/\xe8\xa1\xa8"), "file:///x/%E8%A1%A8");
  const std::string relative = fileUrlOf("docs");
  EXPECT_EQ(relative.rfind("file:///", 0), 0u);
  EXPECT_EQ(relative.substr(relative.size() - 5), "/docs");
}

}  // namespace

// assignParams in-process: verbatim and evaluated values, defaults, other delimiters and
// specifications that name nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/paths.h"
#include "script/core/subroutines.h"
#include "script/core/variables.h"

namespace {

// Each test starts from known values: integers a, b and x at -1 and strings s and t at "old", so
// an unchanged value shows that a specification was not assigned.
class AssignParams : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "assign_params_reports/";
    ASSERT_EQ(system(("mkdir -p '" + folder_ + "'").c_str()), 0);
    // Reports land in Information.txt under g_dataFolder; pointing it at the temporary folder
    // keeps them there, and TearDown deletes that file and empties the path again.
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    for (const char* n : {"a", "b", "x"}) *declareIntVariable(n) = -1;
    for (const char* n : {"s", "t"}) *declareStringVariable(n) = "old";
  }
  void TearDown() override {
    clearScriptVariables();
    std::remove((folder_ + "Information.txt").c_str());
    g_dataFolder[0] = 0;
  }
  // Specifications and values go in as pointer and length. The delimiter separates the values, and
  // first is the index of the first specification to fill; it defaults to 0.
  static void assign(const std::string& specs, const std::string& values, char delimiter = ',', int first = 0) {
    assignParams(first, specs.data(), static_cast<int>(specs.size()), values.data(), static_cast<int>(values.size()),
                 delimiter);
  }
  std::string folder_;
};

// With "%a, %b=5, $s=none" and only "7", a gets 7 while b and s take their defaults 5 and "none".
// With first = 1, the value 1 goes to b. "%a=3+4" with no values gives 7, so a default is
// evaluated.
TEST_F(AssignParams, Table) {
  const struct {
    const char* specs;
    const char* values;
    char delimiter;
    int first;
    int32_t a, b;
    const char* s;
  } cases[] = {
      {"%a, %b=5, $s=none", "7", ',', 0, 7, 5, "none"},
      {"%a, %b=5, $s=none", "7, 8, 'z'", ',', 0, 7, 8, "z"},
      {"$s", "12", ',', 0, -1, -1, "12"},
      {"$s", "%x", ',', 0, -1, -1, ""},           // evaluates to a number: empty text
      {"$s", "abc def", ',', 0, -1, -1, "abc def"},  // verbatim
      {"$s", "'a' + 'b'", ',', 0, -1, -1, "ab"},
      {"$s", "", ',', 0, -1, -1, ""},
      {"%a", "'12'", ',', 0, 0, -1, "old"},       // a string's number
      {"%a, %b", "1 | 2", '|', 0, 1, 2, "old"},
      {"%a, %b", "1, 2", ',', 1, -1, 1, "old"},   // from the second specification, first value
      {"x, %a", "1, 2", ',', 0, 2, -1, "old"},    // a specification that names nothing
      {"%a=3+4", "", ',', 0, 7, -1, "old"},
  };
  // a, b and s are reset before each row, so one row's assignment cannot leak into the next row's
  // expectations.
  for (const auto& c : cases) {
    *declareIntVariable("a") = -1;
    *declareIntVariable("b") = -1;
    *declareStringVariable("s") = "old";
    assign(c.specs, c.values, c.delimiter, c.first);
    EXPECT_EQ(*declareIntVariable("a"), c.a) << c.specs << " <- " << c.values;
    EXPECT_EQ(*declareIntVariable("b"), c.b) << c.specs << " <- " << c.values;
    EXPECT_EQ(*declareStringVariable("s"), c.s) << c.specs << " <- " << c.values;
  }
}

// %nosuch and $none name undeclared variables. Their values 1 and 3 are consumed and dropped, and
// the later values keep their positions, so a gets 2 and t gets "4".
TEST_F(AssignParams, UnresolvedReferenceSkipsOnlyItsValue) {
  assign("%nosuch, %a, $none, $t", "1, 2, 3, 4");
  EXPECT_EQ(*declareIntVariable("a"), 2);
  EXPECT_EQ(*declareStringVariable("t"), "4");
}

}  // namespace

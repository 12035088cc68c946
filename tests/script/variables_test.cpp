// Variable references: registers, named variables, indirections and whole-text parsing.
#include <gtest/gtest.h>

#include <string>

#include "script/core/variables.h"

namespace {

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    *declareIntVariable("i") = 5;
    *declareIntVariable("count") = 42;
    *declareIntVariable("big") = 256;
    *declareIntVariable("neg") = -1;
    *declareStringVariable("n") = "count";
    *declareStringVariable("name") = "s";
    *declareStringVariable("s") = "text";
    *declareIntVariable("\x83\x5C\x83\x7B") = 9;  // double-byte name, second byte a backslash
  }
  void TearDown() override { clearScriptVariables(); }
};

// Both parsers take pointer and length and return the variable's address, or nullptr when the text
// is not exactly one reference.
int32_t* intRef(const std::string& text) { return parseIntVariable(text.data(), text.size()); }
std::string* stringRef(const std::string& text) { return parseStringVariable(text.data(), text.size()); }

// After %, the rest is a register number or a variable name, and a further % or $ resolves an
// inner reference first: "%%i" reads i (5) and gives register 5. Registers run from 0 to 255, so
// 256 from %%big and -1 from %%neg give nullptr, as does any text after the reference.
TEST_F(VariablesTest, IntegerReferences) {
  struct Case {
    const char* text;
    int32_t* expected;
  } cases[] = {
      {"%5", &g_intRegisters[5]},
      {"%%i", &g_intRegisters[5]},
      {"%%5", &g_intRegisters[0]},  // register 5 holds 0
      {"%%%i", &g_intRegisters[0]},
      {"%0", &g_intRegisters[0]},
      {"%255", &g_intRegisters[255]},
      {"%count", &g_intVariables.find("count")->second},
      {"%$n", &g_intVariables.find("count")->second},
      {"%'count'", &g_intVariables.find("count")->second},
      {"  %count\t", &g_intVariables.find("count")->second},
      {"% count", &g_intVariables.find("count")->second},
      {"%\x83\x5C\x83\x7B", &g_intVariables.find("\x83\x5C\x83\x7B")->second},
      {"%undeclared", nullptr},
      {"%$undeclared", nullptr},
      {"%$name", nullptr},  // $name holds "s": no integer variable s
      {"%256", nullptr},
      {"%%big", nullptr},
      {"%%neg", nullptr},
      {"%count + 1", nullptr},
      {"%count %i", nullptr},
      {"$count", nullptr},
      {"count", nullptr},
      {"%", nullptr},
      {"%(count)", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(intRef(c.text), c.expected) << c.text;
}

TEST_F(VariablesTest, StringReferences) {
  struct Case {
    const char* text;
    std::string* expected;
  } cases[] = {
      {"$5", &g_stringRegisters[5]},
      {"$%i", &g_stringRegisters[5]},
      {"$s", &g_stringVariables.find("s")->second},
      {"$$name", &g_stringVariables.find("s")->second},
      {"$$$%0", nullptr},  // string register 0 is empty: no variable ""
      {"$\"s\"", &g_stringVariables.find("s")->second},
      {"$count", nullptr},
      {"$%count", nullptr},  // register 42 exists
      {"%s", nullptr},
      {"$s x", nullptr},
  };
  // "$%count" reads count (42) and names string register 42; that address is filled in here.
  cases[7].expected = &g_stringRegisters[42];
  for (const Case& c : cases) EXPECT_EQ(stringRef(c.text), c.expected) << c.text;
}

// Declaring creates the value 0, redeclaring returns the same address without resetting it, and
// addresses hold through 1000 more declarations.
TEST_F(VariablesTest, DeclarationCreatesAndKeeps) {
  EXPECT_EQ(intRef("%later"), nullptr);
  int32_t* later = declareIntVariable("later");
  EXPECT_EQ(*later, 0);
  EXPECT_EQ(intRef("%later"), later);
  *later = 3;
  EXPECT_EQ(declareIntVariable("later"), later);
  EXPECT_EQ(*later, 3);
  // Integer and string names are separate stores.
  std::string* sameName = declareStringVariable("later");
  EXPECT_EQ(stringRef("$later"), sameName);
  EXPECT_EQ(*intRef("%later"), 3);
  // Addresses stay put while many more names are declared.
  for (int k = 0; k < 1000; ++k) declareIntVariable("v" + std::to_string(k));
  EXPECT_EQ(intRef("%later"), later);
}

// Reference chains 100000 and 50000 deep, and an unclosed quote, all end in nullptr.
TEST_F(VariablesTest, HostileReferenceChains) {
  std::string chain(100000, '%');
  EXPECT_EQ(intRef(chain + "i"), nullptr);
  EXPECT_EQ(stringRef("$" + std::string(50000, '$') + "s"), nullptr);
  EXPECT_EQ(intRef("%'unclosed"), nullptr);
  EXPECT_EQ(intRef("%0x"), nullptr);  // no digits after the "x"
}

}  // namespace

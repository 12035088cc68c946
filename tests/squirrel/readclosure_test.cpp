// The compiled-closure reader refuses damaged and hostile files with an error: truncated at any
// point, counts and sizes that lie, another byte order or other value sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sqstdlib.h"
#include "squirrel.h"

namespace {

// Every section of the format: constants of each kind, code, free variables, locals, line
// information, parameter names with defaults and varargs, nested functions and a generator.
const char kScript[] = R"(
local scale = 2.5, label = "total", flag = true, none = null;
function sum(a, b = 3) { return a + b; }
function rest(a, ...) {
  local s = a;
  foreach (v in vargv) s += v;
  return s;
}
local add = function(x) { return function(y) { return x + y * scale; }; };
function count() { for (local i = 0; i < 3; i++) yield i; }
local g = count();
local n = 0;
foreach (v in g) n += v;
return label + " " + (sum(1) + rest(1, 2, 4) + add(1)(2) + n) + " " + flag + " " + none;
)";

struct Bytes {
  std::vector<unsigned char> data;
  size_t pos = 0;
};

SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n) {
  auto *b = static_cast<Bytes *>(up);
  b->data.insert(b->data.end(), static_cast<unsigned char *>(p), static_cast<unsigned char *>(p) + n);
  return n;
}
SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n) {
  auto *b = static_cast<Bytes *>(up);
  size_t take = b->data.size() - b->pos < (size_t)n ? b->data.size() - b->pos : (size_t)n;
  if (take) memcpy(p, b->data.data() + b->pos, take);
  b->pos += take;
  return (SQInteger)take;
}

void Quiet(HSQUIRRELVM, const SQChar *, ...) {}

class ReadClosure : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(1024);
    sq_setprintfunc(v, Quiet, Quiet);
    sqstd_seterrorhandlers(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, kScript, sizeof kScript - 1, "sample", SQTrue)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, Write, &good)));
    sq_pop(v, 1);
  }
  void TearDown() override { sq_close(v); }

  // Reads the bytes; on success runs the closure under a step budget and returns its result
  // (or "(failed to run)"), on failure returns "error: " and the message.
  std::string Load(const std::vector<unsigned char> &data) {
    Bytes b{data, 0};
    SQInteger top = sq_gettop(v);
    std::string out;
    if (SQ_FAILED(sq_readclosure(v, Read, &b))) {
      sq_getlasterror(v);
      const SQChar *s = "";
      sq_getstring(v, -1, &s);
      out = std::string("error: ") + s;
    } else {
      sq_setexecutionbudget(v, 100000);
      sq_pushroottable(v);
      const SQChar *s = nullptr;
      if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s))) out = s;
      else out = "(failed to run)";
      sq_setexecutionbudget(v, -1);
    }
    sq_settop(v, top);
    return out;
  }
  HSQUIRRELVM v;
  Bytes good;
};

TEST_F(ReadClosure, RoundTripRuns) { EXPECT_EQ(Load(good.data), "total 20 true (null : 0x00000000)"); }

TEST_F(ReadClosure, EveryTruncationIsRefused) {
  for (size_t len = 0; len < good.data.size(); ++len) {
    std::vector<unsigned char> cut(good.data.begin(), good.data.begin() + (long)len);
    EXPECT_EQ(Load(cut).rfind("error: ", 0), 0u) << "cut at " << len;
  }
}

TEST_F(ReadClosure, HeaderDamage) {
  struct Case {
    size_t offset;
    std::vector<unsigned char> bytes;
    const char *error;
  } cases[] = {
      {0, {'X'}, "error: the data is not a compiled closure"},
      {4, {1, 2, 3, 4}, "error: the compiled closure has the other byte order"},
      {4, {0, 0, 0, 0}, "error: the data is not a compiled closure"},
      {8, {9, 0, 0, 0}, "error: unsupported compiled closure version"},
      {12, {2}, "error: the compiled closure was written with other value sizes"},  // character
      {13, {8}, "error: the compiled closure was written with other value sizes"},  // integer
      {14, {8}, "error: the compiled closure was written with other value sizes"},  // float
      {15, {4}, "error: the compiled closure was written with other value sizes"},  // instruction
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> d = good.data;
    memcpy(d.data() + c.offset, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(Load(d), c.error) << "at " << c.offset;
  }
  std::vector<unsigned char> tail = good.data;
  tail.back() = 'X';
  EXPECT_EQ(Load(tail), "error: io error, read function failure, the origin stream could be corrupted/trucated");
}

// Counts, lengths and operands that lie, written over every position of the file: each read
// ends in an error or in a closure that runs (or fails) safely, never in a crash or a huge
// allocation.
TEST_F(ReadClosure, LyingValuesAtEveryPositionAreSafe) {
  const uint32_t lies[] = {0xFFFFFFFFu, 0x00FFFFFFu, 0x01000000u, 0x7FFFFFFFu, 1000u, 0u};
  size_t refused = 0, total = 0;
  for (size_t at = 16; at + 4 <= good.data.size(); ++at) {
    for (uint32_t lie : lies) {
      std::vector<unsigned char> d = good.data;
      memcpy(d.data() + at, &lie, 4);
      refused += Load(d).rfind("error: ", 0) == 0;
      ++total;
    }
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<unsigned char> d = good.data;
      d[at] ^= (unsigned char)(1 << bit);
      Load(d);
    }
  }
  EXPECT_GT(refused, total / 2);
}

}  // namespace

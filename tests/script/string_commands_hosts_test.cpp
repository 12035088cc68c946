// The bodies shared with Lua and Squirrel, run against a recording accessor table: what
// they read and the results they deliver in those languages' shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/paths.h"
#include "script/commands/file_commands.h"
#include "script/core/script_host.h"
#include "script/commands/string_commands.h"
#include "script/commands/time_commands.h"

namespace {

namespace fs = std::filesystem;

// Arguments as a script of another language passes them, and the results as text.
struct FakeVm {
  // Argument i, counted from 1 as the hosts count, is args[i - 1].
  std::vector<ScriptArgCell> args;
  // Each result accessor appends one entry, so the order of the calls is kept: "[" for a new list,
  // "#n" for setting item n, "+" for appending, and "nil".
  std::vector<std::string> results;
};

FakeVm& fake(void* vm) { return *static_cast<FakeVm*>(vm); }
// An index below 1 or beyond the count yields a default cell, so a body that reads an argument it
// was not given sees empty text and a zero number.
const ScriptArgCell& arg(void* vm, int i) {
  static const ScriptArgCell kNone;
  return i >= 1 && static_cast<size_t>(i) <= fake(vm).args.size() ? fake(vm).args[i - 1] : kNone;
}
int count(void* vm) { return static_cast<int>(fake(vm).args.size()); }
// Reports K more arguments than were given; it stands in for the host's countArgsWith1 and
// countArgsWith6.
template <int K>
int countWith(void* vm) {
  return count(vm) + K;
}

// Points the accessors of the global host table at the FakeVm; fields not set here keep the values
// they had before.
void installFakeHost(ScriptHostKind kind) {
  ScriptHostTable& h = g_scriptHost;
  h.countArgs = count;
  h.countArgsWith1 = countWith<1>;
  h.countArgsWith6 = countWith<6>;
  // A text cell, type 1, is reported as 4, which matches stringTypeId; every other cell is
  // reported as 3, the int and float id.
  h.getArgType = [](void* vm, int i) { return arg(vm, i).type == 1 ? 4 : 3; };
  h.isIntVariableArg = acceptAnyVariableArg;
  h.isStringVariableArg = acceptAnyVariableArg;
  h.getArgInt = [](void* vm, int i) { return truncateToInt32(arg(vm, i).number); };
  h.getArgInt64 = [](void* vm, int i) { return static_cast<int64_t>(arg(vm, i).number); };
  h.getArgString = [](void* vm, int i) { return arg(vm, i).text.c_str(); };
  h.getArgBytes = [](void* vm, int i, size_t* length) {
    *length = arg(vm, i).text.size();
    return arg(vm, i).text.data();
  };
  // The value is recorded as decimal text; the position argument is ignored.
  h.returnInt = [](void* vm, int, int32_t v) { fake(vm).results.push_back(std::to_string(v)); };
  h.returnString = [](void* vm, int, const char* t) { fake(vm).results.push_back(t); };
  h.returnBytes = [](void* vm, int, const char* b, size_t n) { fake(vm).results.emplace_back(b, n); };
  h.returnNil = [](void* vm) { fake(vm).results.push_back("nil"); };
  h.newResultList = [](void* vm) { fake(vm).results.push_back("["); };
  h.setListItem = [](void* vm, int i) { fake(vm).results.push_back("#" + std::to_string(i)); };
  h.appendResult = [](void* vm) { fake(vm).results.push_back("+"); };
  h.intTypeId = h.floatTypeId = 3;
  h.stringTypeId = 4;
  h.hostKind = kind;
}

// text() makes type 1 cells and number() makes type 0 cells, the values that getArgType tells
// apart.
ScriptArgCell text(const std::string& t) { return ScriptArgCell{t, 0, 1}; }
ScriptArgCell number(double n) { return ScriptArgCell{"", n, 0}; }

// Installs the fake host for the language, runs the body, and puts the engine's own host back
// before returning what the body delivered.
std::vector<std::string> call(void (*body)(void*), ScriptHostKind kind, std::vector<ScriptArgCell> args) {
  FakeVm vm{std::move(args), {}};
  installFakeHost(kind);
  body(&vm);
  switchHostToOwn();
  return vm.results;
}

using Results = std::vector<std::string>;

// Runs in a fresh folder, which also takes the reports' "Information.txt".
class CommandBodiesInOtherLanguages : public testing::Test {
 protected:
  // Moves into a folder named for this process, so relative paths such as "a.txt" and the reports'
  // file land there; TearDown moves back before removing it.
  void SetUp() override {
    before_ = fs::current_path();
    folder_ = fs::path(testing::TempDir()) / ("host_bodies_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(before_);
    fs::remove_all(folder_);
  }
  fs::path before_, folder_;
};

TEST_F(CommandBodiesInOtherLanguages, MatchReturnsPositionLengthAndCharacter) {
  // Lua gets position 3 for "c" in "abc" and Squirrel 2, followed by the match's length 1 and the
  // character.
  EXPECT_EQ(call(cmd_match, kHostLua, {text("abc"), text("c")}), (Results{"[", "3", "#1", "1", "#2", "c", "#3"}));
  EXPECT_EQ(call(cmd_match, kHostSquirrel, {text("abc"), text("c")}),
            (Results{"[", "2", "#1", "1", "#2", "c", "#3"}));
  EXPECT_EQ(call(cmd_match, kHostLua, {text("abc"), text("z")}), (Results{"nil"}));
}

TEST_F(CommandBodiesInOtherLanguages, SplitReturnsEveryPiece) {
  // The empty piece between the two commas is kept as an item of its own.
  EXPECT_EQ(call(cmd_split, kHostLua, {text("a,,b"), text(",")}),
            (Results{"[", "a", "#1", "", "#2", "b", "#3"}));
  // A separator of two characters is reported in Information.txt and delivers nothing.
  EXPECT_EQ(call(cmd_split, kHostLua, {text("a,b"), text("xy")}), (Results{}));  // reported, no result
  EXPECT_TRUE(fs::exists("Information.txt"));
  // splitU works on two-byte units, so "a\0,\0b\0" split on "," gives the pieces "a\0" and "b\0".
  EXPECT_EQ(call(cmd_splitU, kHostSquirrel, {text(std::string("a\0,\0b\0", 6)), text(",")}),
            (Results{"[", std::string("a\0", 2), "#1", std::string("b\0", 2), "#2"}));
  // The literal stops at its NUL, so the text is the single byte "a"; with an empty separator the
  // result is an empty list.
  EXPECT_EQ(call(cmd_splitU, kHostLua, {text("a\0"), text("")}), (Results{"["}));
  EXPECT_EQ(call(cmd_count, kHostLua, {text("a,b,,c"), text(",")}), (Results{"3"}));
  EXPECT_EQ(call(cmd_itos16, kHostLua, {number(255)}), (Results{"FF"}));
}

TEST_F(CommandBodiesInOtherLanguages, LocalTimeIsSixResults) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // With TZ at JST-9, time 0 is 1970-01-01 09:00:00 local time; the old TZ value is restored at
  // the end of the test.
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_EQ(call(cmd_getLocalTime2, kHostLua, {number(0)}),
            (Results{"[", "1970", "+", "1", "+", "1", "+", "9", "+", "0", "+", "0", "+"}));
  const Results now = call(cmd_getLocalTime, kHostSquirrel, {});
  // Six values, each followed by "+", plus the opening "[" make 13 entries.
  EXPECT_EQ(now.size(), 13u);
  EXPECT_EQ(call(cmd_getWeek, kHostLua, {number(2024), number(2), number(30)}), (Results{"5"}));
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST_F(CommandBodiesInOtherLanguages, FileListsAreListsOfPaths) {
  fs::create_directories("sub");
  { FILE* f = std::fopen("a.txt", "wb"); std::fclose(f); }
  // An empty folder argument lists the working folder, and each path comes back prefixed with
  // "./".
  EXPECT_EQ(call(cmd_getFileList, kHostLua, {text(""), text("*.txt"), number(0)}),
            (Results{"[", "./a.txt", "#1"}));
  // A folder argument that names a file lists just that file; getFolderList nothing.
  EXPECT_EQ(call(cmd_getFileList, kHostLua, {text("a.txt"), text("*"), number(0)}),
            (Results{"[", "a.txt", "#1"}));
  // A file is not a folder, so listing folders under it gives an empty list.
  EXPECT_EQ(call(cmd_getFolderList, kHostLua, {text("a.txt"), text("*"), number(0)}), (Results{"["}));
  // Only sub is listed, because a.txt is a file.
  EXPECT_EQ(call(cmd_getFolderList, kHostSquirrel, {text(""), text("*"), number(0)}),
            (Results{"[", "./sub", "#1"}));
  // Only the last extension is returned, with its dot.
  EXPECT_EQ(call(cmd_getExtensionName, kHostLua, {text("a/b.c.txt")}), (Results{".txt"}));
}

}  // namespace

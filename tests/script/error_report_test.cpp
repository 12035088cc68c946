// Error reports and the script location in their head.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "app/startup.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/labels.h"
#include "script/core/line_loop.h"
#include "script/core/script_host.h"
#include "script/core/subroutines.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ErrorReportTest : public testing::Test {
 protected:
  void SetUp() override {
    // The offscreen video driver lets fatal reports show their box without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string tmpl = testing::TempDir() + "errors_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so each run gets its own report folder.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    // Reports are written to Information.txt under g_dataFolder.
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    savedLevel_ = g_currentLevel;
    savedLine_ = g_currentLine;
    g_currentLevel = 0;
    g_currentLine = 1;
    g_currentFunction = nullptr;
    // "sp" is the command name that ends the location line of each expected report.
    setCommandName("sp");
  }
  void TearDown() override {
    g_currentLevel = savedLevel_;
    g_currentLine = savedLine_;
    g_currentFunction = nullptr;
    g_dataFolder[0] = 0;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
  int savedLevel_ = 0;
  int32_t savedLine_ = 0;
};

TEST_F(ErrorReportTest, OwnScriptLocation) {
  const std::string head = std::string("1") + kFullWidthColon;
  // The head is "1", a full-width colon and the message. Then come the script of the current
  // level, the line plus one, and the command name.
  EXPECT_EQ(formatScriptLocation("bad"), head + "bad\r\nscript/0.txt[2] sp");
  LabelEntry routine{"myRoutine", 0, 5};
  g_currentFunction = &routine;
  g_currentLevel = 1;
  g_currentLine = 9;
  EXPECT_EQ(formatScriptLocation("bad"), head + "myRoutine bad\r\nscript/1.txt[10] sp");
}

TEST_F(ErrorReportTest, GosubFramesOldestFirst) {
  // The start script's line 2 runs in a routine that a gosub at the end of line 10 of a
  // level-2 script called.
  const uint64_t caller = 0x1234;
  g_scriptNames[caller] = "CALLER";
  // Frames are shown oldest first, only the first g_callDepth of them. Frame {9, 2, 0} with key
  // caller prints as CALLER[10], its line plus one, under the name from g_scriptNames.
  g_gosubStack = {{9, 2, 0}, {99, 0, 0}};  // a stale entry past the depth is not shown
  g_gosubKeyStack = {caller, 0};
  g_callDepth = 1;
  std::string location = formatScriptLocation("bad");
  // The globals are put back before the check, so a failing EXPECT leaves no frames for later
  // tests.
  g_callDepth = 0;
  g_gosubStack.clear();
  g_gosubKeyStack.clear();
  g_scriptNames.erase(caller);
  EXPECT_EQ(location, std::string("1") + kFullWidthColon + "bad\r\nCALLER[10]\r\nscript/0.txt[2] sp");
}

TEST_F(ErrorReportTest, PlainReportPrintsAndShowsNoBox) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Severity 0 prints to stdout only: no box on stderr and nothing in the log. errord adds no
  // location.
  errorc("plain", 0);
  errord("bare", 0);
  std::string out = testing::internal::GetCapturedStdout();
  std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, std::string("1") + kFullWidthColon + "plain\r\nscript/0.txt[2] sp\nbare\n");
  EXPECT_EQ(boxes, "");
  EXPECT_EQ(slurp(dir_ + "Information.txt"), "");
}

TEST_F(ErrorReportTest, FatalReportsGoToTheLog) {
  testing::internal::CaptureStderr();
  // Severity 1 writes to Information.txt with CRLF line ends and shows a box on stderr.
  errorc("fatal", 1);
  errord("bare", 1);
  g_exprLexer.source = "1 + ";
  // reportScriptError's location line gives the line as [1], followed by the lexer's source and
  // kReferenceMark before the message.
  reportScriptError("syntax");
  std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(dir_ + "Information.txt"), std::string("1") + kFullWidthColon +
                                                 "fatal\r\nscript/0.txt[2] sp\r\nbare\r\nscript/0.txt[1] 1 + " +
                                                 kReferenceMark + "syntax\r\n");
  EXPECT_NE(boxes.find("Error: "), std::string::npos);
}

std::string g_luaLocation;

int reportFromLua(lua_State*) {
  g_luaLocation = formatScriptLocation("bad");
  return 0;
}

TEST_F(ErrorReportTest, LuaLocationNamesChunksRelativeToTheGameFolder) {
  // This prefix is cut from chunk names, so "/games/x/lua/a.lua" shows as "lua/a.lua".
  std::snprintf(g_gameFolder, sizeof g_gameFolder, "/games/x/");
  lua_State* state = luaL_newstate();
  // Calling back from Lua lets formatScriptLocation run while the Lua stack is live.
  lua_register(state, "report", reportFromLua);
  const char* chunk = "function inner()\n  report()\nend\ninner()\n";
  ASSERT_EQ(luaL_loadbuffer(state, chunk, std::strlen(chunk), "@/games/x/lua/a.lua"), 0);
  ScriptHostTable saved = g_scriptHost;
  // With the Lua host current, the location comes from the Lua stack: head "2", then one frame per
  // line as path:line: function, innermost first.
  g_scriptHost.hostKind = kHostLua;
  g_scriptHost.currentVm = state;
  setCommandName("execLua");
  int status = lua_pcall(state, 0, 0, 0);
  // The host table is restored before any assertion, so a failure leaves it as it was.
  g_scriptHost = saved;
  lua_close(state);
  g_gameFolder[0] = 0;
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g_luaLocation, std::string("2") + kFullWidthColon +
                               "execLua bad\n\tlua/a.lua:2: inner\n\tlua/a.lua:4: main");
}

// An allocation that fails anywhere in the run ends it with a report, not an abort.
TEST_F(ErrorReportTest, OutOfMemoryEndsTheRunWithAReport) {
  // A run that returns normally gives 1 and writes no report.
  EXPECT_EQ(runReportingOutOfMemory([] { return 0; }), 1);
  EXPECT_EQ(slurp(dir_ + "Information.txt"), "");
  // bad_alloc and bad_array_new_length, derived from it, each end the run with 0 and one
  // kOutOfMemory line.
  EXPECT_EQ(runReportingOutOfMemory([]() -> int { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(runReportingOutOfMemory([]() -> int { throw std::bad_array_new_length(); }), 0);
  const std::string twice = std::string(kOutOfMemory) + "\r\n" + kOutOfMemory + "\r\n";
  EXPECT_EQ(slurp(dir_ + "Information.txt"), twice);
}

}  // namespace

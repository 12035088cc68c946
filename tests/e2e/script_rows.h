// A test script written as a table: each row is one statement line and what it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_fixture.h"

struct ScriptRow {
  std::string line;     // one script line (it may hold several statements)
  std::string printed;  // what that line prints
};

// The rows as a script, each row's output closed by "|".
inline std::string rowScript(const std::vector<ScriptRow>& rows) {
  std::string script;
  for (const ScriptRow& row : rows) script += row.line + ":print '|'\n";
  return script;
}

// What the script of `rowScript` prints when every row does what it should.
inline std::string rowOutput(const std::vector<ScriptRow>& rows) {
  std::string out;
  for (const ScriptRow& row : rows) out += row.printed + "|";
  return out;
}

// Runs the rows as the game's first script: the run ends normally and every row prints
// what it should. Row k stands on script line k.
inline GameRun runRows(TestGame& game, const std::vector<ScriptRow>& rows) {
  game.addScript("script/0.txt", rowScript(rows));
  EXPECT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, rowOutput(rows));
  return run;
}

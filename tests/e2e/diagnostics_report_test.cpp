// The diagnostics report that "screen" writes at the head of "Information.txt".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST(DiagnosticsReport, LinesInOrderAndAStableIdentifier) {
  TestGame game;
  game.addScript("script/0.txt", "screen 320, 240, 320, 2\n");
  ASSERT_TRUE(game.pack());
  std::string uid;
  for (int round = 0; round < 2; ++round) {
    GameRun run = game.run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Every line ends in "\r\n": no lone line feed is left.
    EXPECT_EQ(run.log.find('\n'), run.log.find("\r\n") + 1);
    for (size_t at = run.log.find('\n'); at != std::string::npos; at = run.log.find('\n', at + 1))
      EXPECT_EQ(run.log[at - 1], '\r');
    const std::vector<std::string> lines = linesOf(run.log);
    ASSERT_GE(lines.size(), 12u) << run.log;
    size_t k = 0;
    EXPECT_TRUE(startsWith(lines[k++], "Cwd: /")) << run.log;
    EXPECT_TRUE(startsWith(lines[k], "\tengine: ") && lines[k].size() == 9 + 19) << lines[k];
    ++k;
    ASSERT_TRUE(startsWith(lines[k], "UID : ")) << run.log;
    const std::string id = lines[k++].substr(6);
    EXPECT_TRUE(!id.empty() && id.size() <= 13 && id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUV") ==
                                                       std::string::npos)
        << id;
    if (round == 1) {
      EXPECT_EQ(id, uid);
    }
    uid = id;
    EXPECT_TRUE(startsWith(lines[k++], "Model : ")) << run.log;
    EXPECT_TRUE(startsWith(lines[k], "OS : ") && contains(lines[k], " 64bit (")) << lines[k];
    ++k;
    EXPECT_TRUE(startsWith(lines[k++], "CPU : ")) << run.log;
    if (startsWith(lines[k], "GetLogicalProcessorInformation")) ++k;
    EXPECT_TRUE(startsWith(lines[k], "\tPC") && contains(lines[k], " LC") && contains(lines[k], " SSE2")) << lines[k];
    ++k;
    while (startsWith(lines[k], "RAM : ")) ++k;
    EXPECT_TRUE(startsWith(lines[k++], "Memoy : ")) << run.log;
    while (startsWith(lines[k], "Sound : ")) ++k;
    // At least one video block of four lines, then the settings summary.
    ASSERT_TRUE(startsWith(lines[k++], "GPU : ")) << run.log;
    EXPECT_TRUE(startsWith(lines[k++], "VRAM : ")) << run.log;
    EXPECT_TRUE(startsWith(lines[k++], "Driver : ")) << run.log;
    EXPECT_TRUE(startsWith(lines[k], "Mode : ") && contains(lines[k], "Hz")) << run.log;
  }
}

// `screen` starts the log anew; what the script reported before it (a jump to a missing
// label on the first line) follows the report of the machine and the display, once.
TEST(DiagnosticsReport, ReportsMadeBeforeTheScreenFollowTheReport) {
  TestGame game;
  game.addScript("script/0.txt", "goto *nowhere\nloadText 'missing.txt', %1\nscreen 320, 240, 320, 2\nprint 'on'\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(startsWith(log, "Cwd: /")) << log;
  const size_t jump = log.find("1：*nowhereラベルが存在しません\r\nscript/0.txt[1] goto\r\n");
  const size_t missing = log.find("1：missing.txt " + std::string(std::strerror(ENOENT)) + "\r\nscript/0.txt[2] loadText\r\n");
  ASSERT_NE(jump, std::string::npos) << log;
  EXPECT_GT(missing, jump) << log;
  EXPECT_GT(jump, log.find("\r\nMode : ")) << log;
  EXPECT_EQ(occurrences(log, "*nowhere"), 1u) << log;
}

// A game that keeps its settings below Documents makes its storage folder there at
// `screen`: on the first run, a report made between loadSetting and `screen` waits for the
// log there instead of calling the log unwritable.
TEST(DiagnosticsReport, ReportsMadeBeforeTheStorageFolderExistsWaitForIt) {
  TestGame game;
  game.addFile("save.dat", "1");
  game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\nloadText 'missing.txt', %1\n"
                                 "screen 320, 240, 320, 2\nprint 'on'\n");
  ASSERT_TRUE(game.pack());
  Env env({{"HOME", game.root()}, {"XDG_DOCUMENTS_DIR", game.root() + "/Documents"}});
  GameRun run = game.run();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on");
  EXPECT_FALSE(contains(run.err, "Information.txt")) << run.err;
  const std::string log = fromCp932(readWholeFile(game.root() + "/Documents/Maker/Game/Information.txt"));
  EXPECT_TRUE(startsWith(log, "Cwd: /")) << log;
  EXPECT_TRUE(contains(log, "1：missing.txt " + std::string(std::strerror(ENOENT)) + "\r\nscript/0.txt[2] loadText\r\n"))
      << log;
}

TEST(DiagnosticsReport, AnUnwritableLogIsReported) {
  TestGame game;
  game.addScript("script/0.txt", "screen 320, 240, 320, 2\nprint 'on'\n");
  ASSERT_TRUE(game.pack());
  // The log's name points into a folder that does not exist: it cannot be opened.
  std::filesystem::create_symlink(game.root() + "/missing/Information.txt", game.gameFolder() + "/Information.txt");
  GameRun run = game.run();
  EXPECT_TRUE(contains(run.err, "PrintVideoController")) << run.err;
}

}  // namespace

// Texts sent by another program to the game's message socket reach getArg, reported as
// id 264 with the number of command-line arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "await.h"
#include "game_fixture.h"

namespace {

bool sendDatagram(const std::string& path, const std::string& payload) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int s = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (s < 0) return false;
  const ssize_t n = sendto(s, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(s);
  return n == static_cast<ssize_t>(payload.size());
}

// The id of the process whose working folder is `folder` (the engine a test started
// there), or -1.
pid_t processIn(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::canonical(folder, ec);
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::filesystem::read_symlink(entry.path() / "cwd", ec) == wanted) return std::stoi(name);
  }
  return -1;
}

TEST(MessageSocketGame, TwoTextsBecomeThreeArgumentsAndOneNotice) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 640, 360, 640, 2\n"
                 "*wait\neventWait %0, %1, %2\nif (%0 != 264) goto *wait\n"
                 "getArg %1, $0\ncal %1 = %1 + 1\ngetArg %1, $1\ncal %1 = %1 + 1\ngetArg %1, $2\n"
                 "print $0, \"|\", $1, \"|\", $2, \"|\"\n"
                 "cal %5 = 0\n*more\neventWait %0, %1, %2\nif (%0 == 264) print \"again|\"\n"
                 "cal %5 = %5 + 1\nif (%5 < 10) goto *more\nend\n");
  ASSERT_TRUE(game.pack());
  const std::string folder = game.root() + "/run";
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  const std::string path = folder + "/Script Engine";
  bool sent = false;
  std::string mode;
  std::atomic<bool> runOver{false};
  std::thread sender([&] {
    // The game makes its socket as it starts: looked for while the run goes on.
    struct stat st {};
    const auto made = [&] { return stat(path.c_str(), &st) == 0; };
    awaitReady([&] { return runOver || made(); }, kRunHangGuardSeconds, -1, std::chrono::milliseconds(10));
    if (!made()) return;
    mode = std::to_string(st.st_mode & 0777);
    // Both go before the game looks again (it is held meanwhile): one notice for the two.
    const pid_t engine = processIn(game.gameFolder());
    if (engine > 0) kill(engine, SIGSTOP);
    sent = sendDatagram(path, "a,b") && sendDatagram(path, "c");
    if (engine > 0) kill(engine, SIGCONT);
  });
  GameRun run = game.run();
  runOver = true;
  sender.join();
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(sent);
  EXPECT_EQ(mode, std::to_string(0600));
  EXPECT_EQ(run.out, "a|b|c|") << run.err;
  EXPECT_FALSE(std::filesystem::exists(path));  // the name goes with the game
}

}  // namespace

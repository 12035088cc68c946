// Texts sent by another program to the game's message socket reach getArg, reported as
// id 264 with the number of command-line arguments.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
  std::thread sender([&] {
    for (int i = 0; i < 3000 && !sent; ++i) {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) {
        mode = std::to_string(st.st_mode & 0777);
        // Both go before the game's first wait: one notice for the two.
        sent = sendDatagram(path, "a,b") && sendDatagram(path, "c");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  GameRun run = game.run();
  sender.join();
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(sent);
  EXPECT_EQ(mode, std::to_string(0600));
  EXPECT_EQ(run.out, "a|b|c|") << run.err;
  EXPECT_FALSE(std::filesystem::exists(path));  // the name goes with the game
}

}  // namespace

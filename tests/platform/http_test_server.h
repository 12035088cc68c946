// Starts tests/platform/http_test_server.py for a test and stops it at the end.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// A server process started with `args` after the script's path; port 0 when it failed.
struct HttpTestServer {
  pid_t pid = -1;
  int port = 0;

  explicit HttpTestServer(std::vector<std::string> extra) {
    const char* source = std::getenv("ENGINE_SOURCE_DIR");
    std::vector<std::string> args = {"python3",
                                     std::string(source ? source : ".") + "/tests/platform/http_test_server.py"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[32] = {};
    if (in && std::fgets(line, sizeof line, in)) port = std::atoi(line);
    if (in) std::fclose(in);
  }
  ~HttpTestServer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port) + path;
  }
};

// Downloads from a local test server (tests/platform/http_test_server.py): whole bodies,
// the request as sent, and every way a download fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_test_server.h"
#include "platform/network.h"

namespace {

// One server for the plain-HTTP cases.
class HttpGetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new HttpTestServer({}); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static HttpTestServer* server;
};
HttpTestServer* HttpGetTest::server = nullptr;

std::string pythonFileDigest() {
  FILE* pipe = popen("python3 -c \"import random,hashlib;"
                     "print(hashlib.sha256(random.Random(7).randbytes(1<<20)).hexdigest())\"",
                     "r");
  char line[80] = {};
  if (pipe && std::fgets(line, sizeof line, pipe)) line[64] = 0;
  if (pipe) pclose(pipe);
  return line;
}

std::string sha256(const std::string& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("http_body_" + std::to_string(getpid()));
  FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  FILE* pipe = popen(("sha256sum " + file.string()).c_str(), "r");
  char line[80] = {};
  if (pipe && std::fgets(line, sizeof line, pipe)) line[64] = 0;
  if (pipe) pclose(pipe);
  std::filesystem::remove(file);
  return line;
}

TEST_F(HttpGetTest, WholeBodyArrivesByteForByte) {
  ASSERT_GT(server->port, 0);
  std::string body;
  ASSERT_EQ(httpGet(server->url("/file").c_str(), body), 1u << 20);
  ASSERT_EQ(body.size(), 1u << 20);
  EXPECT_EQ(sha256(body), pythonFileDigest());
}

TEST_F(HttpGetTest, RequestCarriesPathAndQueryButNoCredentialsOrAgent) {
  ASSERT_GT(server->port, 0);
  std::string body;
  const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server->port) + "/echo?a=1&b=x%20y#frag";
  ASSERT_GT(httpGet(url.c_str(), body), 0u);
  EXPECT_EQ(body.rfind("GET /echo?a=1&b=x%20y HTTP/1.1\r\n", 0), 0u) << body;
  for (const char* header : {"Authorization", "authorization", "User-Agent", "Accept:", "frag"})
    EXPECT_EQ(body.find(header), std::string::npos) << header << " in " << body;
}

TEST_F(HttpGetTest, FailuresGiveZeroAndTheirText) {
  ASSERT_GT(server->port, 0);
  struct Case {
    std::string url;
    const char* text;
  };
  const Case cases[] = {
      {"ftp://127.0.0.1/file", "InternetCrackUrl Error"},
      {"not a url", "InternetCrackUrl Error"},
      {"http://127.0.0.1:" + std::to_string(server->port) + "/" + std::string(1100, 'a'), "InternetCrackUrl Error"},
      {server->url("/chunked"), "HttpQueryInfo Error"},
      {server->url("/zero"), "File Size 0"},
      {server->url("/short"), "HttpSendRequest Error"},
      {server->url("/huge"), "HttpSendRequest Error"},
      {"http://127.0.0.1:1/file", "HttpSendRequest Error"},
  };
  for (const Case& c : cases) {
    std::string body = "old";
    EXPECT_EQ(httpGet(c.url.c_str(), body), 0u) << c.url;
    EXPECT_EQ(body, c.text) << c.url;
  }
}

TEST_F(HttpGetTest, StalledTransferIsDroppedAfterTwoSeconds) {
  ASSERT_GT(server->port, 0);
  std::string body;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(httpGet(server->url("/stall").c_str(), body), 0u);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(body, "HttpSendRequest Error");
  EXPECT_GE(seconds, 1.9);
  EXPECT_LT(seconds, 15.0);  // the server holds the connection for 20 s
}

// One silence in the answer, before it, between its headers and its body, or after the
// body's first bytes: 1.5 s is waited out, 2.5 s drops the transfer. (All run at once.)
TEST_F(HttpGetTest, ASilenceOfTwoSecondsAnywhereEndsTheTransfer) {
  ASSERT_GT(server->port, 0);
  struct Case {
    const char* at;
    const char* seconds;
    uint32_t result;
    std::string body;
  };
  const std::string whole(100, 'z');
  Case cases[] = {
      {"head", "1.5", 100, whole}, {"body", "1.5", 100, whole}, {"mid", "1.5", 100, whole},
      {"head", "2.5", 0, "HttpSendRequest Error"}, {"body", "2.5", 0, "HttpSendRequest Error"},
      {"mid", "2.5", 0, "HttpSendRequest Error"},
  };
  std::vector<std::thread> runs;
  std::vector<std::string> bodies(std::size(cases));
  std::vector<uint32_t> results(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    runs.emplace_back([&, i] {
      const std::string path = std::string("/pause?at=") + cases[i].at + "&s=" + cases[i].seconds;
      results[i] = httpGet(server->url(path).c_str(), bodies[i]);
    });
  for (std::thread& run : runs) run.join();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i], cases[i].result) << cases[i].at << " " << cases[i].seconds;
    EXPECT_EQ(bodies[i], cases[i].body) << cases[i].at << " " << cases[i].seconds;
  }
}

// No cap on the whole transfer: a live download of 32 s at 8 KiB/s arrives whole, while
// one that stays at 100 bytes a second is dropped after 30 s. (Both run at once.)
TEST_F(HttpGetTest, LiveTransferRunsToItsEndAndASlowOneIsDropped) {
  ASSERT_GT(server->port, 0);
  std::string slowBody;
  uint32_t slowResult = 1;
  double slowSeconds = 0;
  std::thread slow([&] {
    const auto start = std::chrono::steady_clock::now();
    slowResult = httpGet(server->url("/slow").c_str(), slowBody);
    slowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  std::string body;
  EXPECT_EQ(httpGet(server->url("/live").c_str(), body), 256u << 10);
  EXPECT_EQ(body, std::string(256u << 10, 'y'));
  slow.join();
  EXPECT_EQ(slowResult, 0u);
  EXPECT_EQ(slowBody, "HttpSendRequest Error");
  EXPECT_GE(slowSeconds, 29.0);
  EXPECT_LT(slowSeconds, 40.0);
}

TEST(HttpGetTls, SelfSignedServerIsRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("http_tls_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  {
    HttpTestServer server({"--tls", cert, key});
    ASSERT_GT(server.port, 0);
    std::string body;
    EXPECT_EQ(httpGet(server.url("/file", "https").c_str(), body), 0u);
    EXPECT_EQ(body, "HttpSendRequest Error");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

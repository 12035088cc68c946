// Read-ahead: the scan of the coming lines (rules, stops, faces, voices) as tables, and
// whole passes over a fake loader into the image cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/image_cache.h"
#include "images/lookahead.h"
#include "images/lookahead_scan.h"
#include "platform/clock.h"
#include "settings/settings.h"
#include "runtime/cpu.h"
#include "runtime/crc.h"
#include "runtime/regexp.h"
#include "script/script.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// 【 and 】 in the text code page.
const std::string kOpen = "\x81\x79", kClose = "\x81\x7A";

// sp n, "name", ...: the quoted name; face "name": likewise.
const char kQuotedName[] = "s/^[^\"]*\"([^\"]*)\".*$/$1/";

class LookaheadTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!isRegexpLoaded()) {
      const char* dir = std::getenv("ENGINE_BUILD_DIR");
      const std::string path = (std::filesystem::path(dir ? dir : ".") / "plugin" / "bregexp.so").string();
      ASSERT_EQ(loadRegexpDll(g_regexpDll, path.c_str()), 1);
    }
    g_lookaheadRules.clear();
    g_lookaheadRulesAlt.clear();
    g_lookaheadStops.clear();
    setLookaheadRule("sp", "s/x/y/", 0);
    setLookaheadRule("sp", kQuotedName, 0);  // a second rule for a name replaces the first
    setLookaheadRule("face", kQuotedName, 1);
  }
  void TearDown() override {
    g_lookaheadRules.clear();
    g_lookaheadRulesAlt.clear();
    g_lookaheadStops.clear();
  }
};

std::set<std::string> namesOf(const LookaheadNameMap& names) {
  std::set<std::string> out;
  for (const auto& entry : names) {
    EXPECT_EQ(entry.first, crc32_hash(entry.second.c_str()));
    out.insert(entry.second);
  }
  return out;
}

TEST_F(LookaheadTest, ScanDerivesNamesUntilAStopAndAddsSmallFaces) {
  struct Case {
    const char* what;
    Lines lines;
    std::set<std::string> names;
    std::vector<std::string> stops;
  };
  const Case cases[] = {
      {"rules, labels, messages and unknown commands",
       {{"sp", "1, \"bg\\a.png\", 0"}, {"*label"}, {""}, {"\x82\xA0 message"}, {"print", "\"x.png\""},
        {"sp", "2, \"b.png\""}},
       {"bg/a.png", "b.png"}},
      {"a statement naming a stop ends the scan",
       {{"sp", "1, \"a.png\""}, {"sp", "1, \"stop.png\""}, {"sp", "1, \"late.png\""}},
       {"a.png"},
       {"stop.png"}},
      {"voice code 050 adds the small face, in both places",
       {{"face", "\"fc/ab_cdeM.png\""}, {kOpen + "Hero,a050x" + kClose}},
       {"fc/ab_cdeM.png", "fc/ab_SdeS.png"}},
      {"voice code 250 adds none",
       {{"face", "\"fc/ab_cdeM.png\""}, {kOpen + "Hero,a250x" + kClose}},
       {"fc/ab_cdeM.png"}},
      {"the second comma ends the voice; L changes too",
       {{"face", "\"fc/ab_cdeL.png\""}, {kOpen + "Hero,a010,b020" + kClose}},
       {"fc/ab_cdeL.png", "fc/ab_SdeS.png"}},
      {"a speaker without a voice, and no face before the line",
       {{kOpen + "Hero,a050x" + kClose}, {"face", "\"fc/ab_cdeM.png\""}, {kOpen + "Hero" + kClose}},
       {"fc/ab_cdeM.png"}},
      {"a short face argument clears the face buffer",
       {{"face", "\"fc/ab_cdeM.png\""}, {"face", "\"\""}, {kOpen + "Hero,a050x" + kClose}},
       {"fc/ab_cdeM.png"}},
      {"a face name under 7 bytes gets no variant",
       {{"face", "\"aM.png\"   "}, {kOpen + "Hero,a050x" + kClose}},
       {"aM.png"}},
  };
  for (const Case& c : cases) {
    g_lookaheadStops.clear();
    for (const std::string& stop : c.stops) addLookaheadStop(stop.c_str());
    LookaheadNameMap names;
    char face[kLookaheadFaceBytes] = "stale";
    scanLookaheadLines(c.lines, 0, names, face);
    EXPECT_EQ(namesOf(names), c.names) << c.what;
  }
}

TEST_F(LookaheadTest, VoiceScanTakesTheFirstVoicedSpeakerLine) {
  struct Case {
    Lines lines;
    std::vector<std::string> voices;
  };
  const Case cases[] = {
      {{{"sp", "1"}, {"*l"}, {kOpen + "Hero,kx0012" + kClose}, {kOpen + "Hero,late" + kClose}}, {"kx0012"}},
      {{{kOpen + "Hero" + kClose}, {kOpen + "Hero,v1,v2" + kClose}}, {"v1", "v2"}},
      {{{"\x82\xA0 message"}, {kOpen + "Hero,kx0012" + kClose}}, {}},
      {{{kOpen + "\x95\x5C,kx0012" + kClose}}, {"kx0012"}},  // a double-byte speaker name
  };
  for (const Case& c : cases) EXPECT_EQ(scanVoiceNames(c.lines, 0), c.voices);
}

// A loader that makes a 2x2 picture per path and records the paths it was asked for.
std::mutex g_loadedMutex;
std::vector<std::string> g_loaded;
std::map<std::string, std::pair<std::string, int>> g_differenceOf;  // path -> base name, mode

Image* fakeLoad(const char* path) {
  {
    std::lock_guard<std::mutex> lock(g_loadedMutex);
    g_loaded.push_back(path);
  }
  if (std::string(path).find("broken") != std::string::npos) return nullptr;
  Image* image = createImage(2, 2, 32);
  if (auto diff = g_differenceOf.find(path); diff != g_differenceOf.end()) {
    std::snprintf(image->name, sizeof image->name, "%s", diff->second.first.c_str());
    image->mode = diff->second.second;
  }
  return image;
}

TEST_F(LookaheadTest, PassLoadsNamedImagesTheirBasesAndStopsIntoTheCache) {
  const uint32_t savedCache = g_cacheMaxSize;
  const int savedWorkers = g_workerCount;
  Image* (*savedLoader)(const char*) = g_lookaheadLoadImage;
  g_cacheMaxSize = 64 << 20;
  g_lookaheadLoadImage = fakeLoad;
  g_differenceOf = {{"ch/face.tlg", {"body.tlg", 0}}, {"ch/over.tlg", {"under.tlg", 4}}};
  addLookaheadStop("title.png");
  const std::vector<ScriptLine> savedLines = g_scriptLevels[2];
  const int32_t savedLine = g_currentLine;
  g_scriptLevels[2] = {{"print", "\"now\""},     {"sp", "1, \"ch/face.tlg\""}, {"sp", "2, \"ch/over.tlg\""},
                       {"sp", "3, \"a.png\""},   {"sp", "3, \"broken.png\""},  {"sp", "4, \"title.png\""},
                       {"sp", "5, \"late.png\""}};
  g_currentLine = 0;
  for (int workers : {1, 3}) {
    g_workerCount = workers;
    g_loaded.clear();
    purgeImageCache({});
    runLookaheadPass(0);
    std::vector<std::string> loaded = g_loaded;
    std::sort(loaded.begin(), loaded.end());
    // The base of the difference image comes in the same pass, the mode-4 one's does not;
    // the stop image is loaded, the line after it is not.
    EXPECT_EQ(loaded, (std::vector<std::string>{"a.png", "broken.png", "ch/body.tlg", "ch/face.tlg", "ch/over.tlg",
                                                 "title.png"}))
        << workers;
    for (const char* cached : {"a.png", "ch/body.tlg", "ch/face.tlg", "title.png"}) {
      int kind = 0;
      EXPECT_NE(peekCachedImage(cached, &kind), nullptr) << cached;
    }
    // A second pass finds everything cached and loads only the broken one again.
    g_loaded.clear();
    runLookaheadPass(0);
    EXPECT_EQ(g_loaded, std::vector<std::string>{"broken.png"});
  }
  purgeImageCache({});
  g_scriptLevels[2] = savedLines;
  g_currentLine = savedLine;
  g_lookaheadLoadImage = savedLoader;
  g_workerCount = savedWorkers;
  g_cacheMaxSize = savedCache;
}

// A pass on its own thread, its workers holding their pictures a while, between loads
// that reload, purge and clear the cached pictures on the main thread: the hand-over
// between the threads is what the ThreadSanitizer build checks here.
TEST_F(LookaheadTest, PassThreadHandsOverAroundReloadsPurgesAndClears) {
  const uint32_t savedCache = g_cacheMaxSize;
  const int savedWorkers = g_workerCount, savedLookaHead = g_lookaHead;
  Image* (*savedLoader)(const char*) = g_lookaheadLoadImage;
  const std::vector<ScriptLine> savedLines = g_scriptLevels[2];
  const int32_t savedLine = g_currentLine;
  g_cacheMaxSize = 64 << 20;
  g_workerCount = 4;
  g_lookaHead = 1;
  g_lookaheadLoadImage = [](const char* path) {
    platformSleep(2);
    return fakeLoad(path);
  };
  g_scriptLevels[2] = {{"print", "\"now\""}};
  for (int i = 1; i <= 8; ++i) g_scriptLevels[2].push_back({"sp", std::to_string(i) + ", \"p" + std::to_string(i) + ".png\""});
  g_currentLine = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const int32_t budget = 5;
    LookaheadThreadJob job;
    job.budget = &budget;
    startLookaheadThread(&job);
    waitLookaheadThread(&job, nullptr);
    EXPECT_EQ(job.state.load(), -1);
    for (int i = 1; i <= 8; ++i) EXPECT_NE(peekCachedImage(("p" + std::to_string(i) + ".png").c_str(), nullptr), nullptr);
    // Reloaded: a copy from the cache, and the same picture stored anew.
    int kind = 0;
    Image* copy = loadCachedImage("p1.png", &kind, true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(insertCachedImage("p1.png", crc64_hash("p1.png"), copy));
    if (round == 0) {
      purgeImageCache({crc64_hash("p2.png")});  // purged: all but one
      EXPECT_EQ(peekCachedImage("p1.png", nullptr), nullptr);
      EXPECT_NE(peekCachedImage("p2.png", nullptr), nullptr);
    } else {
      purgeImageCache({});  // cleared, as cacheClear does
      EXPECT_EQ(g_imageCacheBytes, 0u);
    }
  }
  purgeImageCache({});
  g_scriptLevels[2] = savedLines;
  g_currentLine = savedLine;
  g_lookaheadLoadImage = savedLoader;
  g_workerCount = savedWorkers;
  g_lookaHead = savedLookaHead;
  g_cacheMaxSize = savedCache;
}

}  // namespace

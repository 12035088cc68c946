// The volume and pan figures, result names, file recognition, WAVE decoding, loop comments
// and Ogg Vorbis through the plug-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/crc.h"

#include "sound/sound_cache.h"
#include "sound/sound_fixture.h"
#include "sound/wuvorbis_api.h"

namespace {

// The expected decibels are in hundredths. With 64, 100 and 30, 0.64 × 0.30 = 0.192, and
// 2000·log10(0.192) ≈ -1433.4 becomes -1433. A volume of 2 is expected at the -10,000 floor, while
// 3 gives -4479.
TEST(SoundFigures, VolumesPansAndResultNames) {
  struct VolumeCase {
    int32_t effective;
    double volume, volume2;
    int32_t decibel;
  } volumes[] = {
      {64, 100, 100, -387}, {64, 100, 30, -1433}, {64, 100, 15, -2035}, {64, 2, 30, -10000},
      {64, 3, 30, -4479},   {100, 100, 100, 0},   {0, 100, 100, -10000}, {100, 50, 100, -602},
  };
  for (const VolumeCase& c : volumes)
    EXPECT_EQ(volumeToDecibel(c.effective, c.volume, c.volume2), c.decibel) << c.volume << " " << c.volume2;

  struct PanCase {
    double pan;
    int32_t decibel;
  } pans[] = {{-100, -10000}, {100, 10000}, {99.995, 8602}, {0, 0}, {50, 602}, {-50, -602}};
  for (const PanCase& c : pans) EXPECT_EQ(panToDecibel(c.pan), c.decibel) << c.pan;

  EXPECT_EQ(effectiveChannelVolumeOf(1, 80), 64);  // defaults: Master 80, enabled
  EXPECT_EQ(effectiveChannelVolumeOf(0, 80), 0);

  struct NameCase {
    uint32_t code;
    const char* name;
  } names[] = {{0, "DS_OK"},
               {0x88780064, "DSERR_BADFORMAT"},
               {0x88781161, "DSERR_OBJECTNOTFOUND"},
               {0x80070057, "DSERR_INVALIDPARAM"},
               {0x12345, "DSERR_NOTFAUND 12345"},
               {0xDEADBEEF, "DSERR_NOTFAUND DEADBEEF"}};
  // Known codes map to their names; any other code is written as DSERR_NOTFAUND followed by the
  // code in upper-case hex without leading zeros.
  for (const NameCase& c : names) EXPECT_EQ(dsResultName(static_cast<int32_t>(c.code)), c.name);
}

class FormatTest : public SoundTest {};

TEST_F(FormatTest, FilesAreRecognisedByTheirFirstBytes) {
  const std::string oggHead = std::string("OggS") + std::string(22, '\0') + '\x01' + '\x1e';
  // In "data past the file", the 244 bytes are the 44-byte header plus 200 of the 400 declared
  // data bytes, so dataLength is expected at 200. A float tag, zero channels and a header under 44
  // bytes are refused with kind -1.
  struct Case {
    const char* label;
    std::string bytes;
    int32_t kind, dataLength;
  } cases[] = {
      {"pcm", waveFile(2, 16, 44100, std::string(400, '\1')), kSoundKindWave, 400},
      {"data past the file", waveFile(2, 16, 44100, std::string(400, '\1')).substr(0, 244), kSoundKindWave, 200},
      {"float", waveFile(2, 32, 44100, std::string(400, '\1'), 3), -1, 0},
      {"block align 0", waveFile(0, 16, 44100, std::string(400, '\1')), -1, 0},
      {"short header", waveFile(2, 16, 44100, "").substr(0, 40), -1, 0},
      {"vorbis", oggHead + std::string("\x01vorbis") + '\0' + std::string(30, '\0'), kSoundKindVorbis, 0},
      {"opus", oggHead + "OpusHead" + std::string(30, '\0'), kSoundKindOpus, 0},
      {"ogg other", oggHead + "Speex   " + std::string(30, '\0'), -1, 0},
      {"ogg cut", oggHead, -1, 0},
      {"junk", "hello, world", -1, 0},
  };
  // loadSoundFile returns 1 whenever the bytes were read, even when the kind is -1; size is always
  // the whole file, and dataLength is checked only for WAVE.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile("f.bin", c.bytes);
    SoundSource source{};
    ASSERT_EQ(loadSoundFile("f.bin", 0, 0, source), 1);
    EXPECT_EQ(source.kind, c.kind);
    EXPECT_EQ(source.size, static_cast<int32_t>(c.bytes.size()));
    if (c.kind == kSoundKindWave) {
      EXPECT_EQ(source.dataLength, c.dataLength);
    }
    releaseSoundData(source.data);
  }
  // A part of a larger file: offset and length.
  writeFile("movie.bin", "xxxx" + waveFile(1, 8, 8000, "abcd") + "yyyy");
  SoundSource part{};
  // Offset 4 skips the leading bytes, and the length of 48 is the embedded file: its 44-byte
  // header plus 4 data bytes.
  ASSERT_EQ(loadSoundFile("movie.bin", 4, 48, part), 1);
  EXPECT_EQ(part.kind, kSoundKindWave);
  EXPECT_EQ(part.size, 48);
  releaseSoundData(part.data);
  SoundSource missing{};
  // Only a file that cannot be opened returns 0.
  EXPECT_EQ(loadSoundFile("missing.wav", 0, 0, missing), 0);
}

TEST_F(FormatTest, WaveDecoderPositionsAndTimes) {
  // 60 s at 176,400 bytes per second, declared; the file holds only 400 bytes of it.
  std::string file = waveFile(2, 16, 44100, std::string(400, '\0'));
  // 176,400 bytes per second is 44,100 frames of 4 bytes.
  const uint32_t declared = 60 * 176400;
  // Bytes 40 to 43 of the canonical header hold the data chunk's length, and the declared value is
  // written over them.
  file.replace(40, 4, std::string(reinterpret_cast<const char*>(&declared), 4));
  writeFile("long.wav", file);
  CSoundSlot& slot = g_soundSlots[3];
  // 400 data bytes at 4 bytes a frame make 100 frames.
  ASSERT_EQ(slot.load("long.wav", 0, 0), 1);
  EXPECT_EQ(slot.getTotalSample(), 100);  // cut to the file
  // Padded to the full declared length, the file gives 60,000 ms and 2,646,000 samples.
  writeFile("long.wav", file + std::string(declared - 400, '\0'));
  ASSERT_EQ(slot.load("long.wav", 0, 0), 1);
  EXPECT_EQ(slot.getTotalTime(), 60000);
  EXPECT_EQ(slot.getTotalSample(), 60 * 44100);
  // A refused or unreadable file leaves an empty slot, whatever the slot held before.
  writeFile("zero.wav", waveFile(0, 16, 44100, std::string(400, '\1')));
  for (const char* refused : {"zero.wav", "missing.wav"}) {
    SCOPED_TRACE(refused);
    // The slot is filled first, so the checks show that the failed load empties it; seekTime is
    // then called on the emptied slot.
    ASSERT_EQ(slot.load("long.wav", 0, 0), 1);
    EXPECT_EQ(slot.load(refused, 0, 0), 0);
    EXPECT_EQ(slot.getTotalSample(), 0);
    EXPECT_EQ(slot.getTotalTime(), 0);
    EXPECT_EQ(slot.getNowSample(), 0);
    EXPECT_EQ(slot.getNowTime(), 0);
    slot.seekTime(500);
  }
  EXPECT_NE(log().find("zero.wav"), std::string::npos);
  slot.unload();
}

TEST_F(FormatTest, LoopCommentsSetTheLoopPoints) {
  struct Case {
    std::vector<std::string> comments;
    int result;
    int32_t restart, start, end;
    bool reported;
  } cases[] = {
      {{"TITLE=x", "COMMENT=setSample 0,44100,441000"}, 1, 0, 44100, 441000},
      {{"COMMENT=setTime 0,44100,441000"}, 1, 0, 1944810, 19448100},
      {{"COMMENT=setTime 1000, 2000 ,3000"}, 1, 44100, 88200, 132300},
      {{"COMMENT=setTime,0,1000,30000"}, 0, 7, 7, 7, true},
      {{"COMMENT=setSample 1,2"}, 0, 7, 7, 7, true},
      {{"ARTIST=COMMENT", "COMMENT=setSample 1,2,3"}, 0, 7, 7, 7},
      {{"COMMENT=loop 1,2,3"}, 0, 7, 7, 7},
      {{"COMMENT=  "}, 0, 7, 7, 7},
      {{"COMMENT"}, 0, 7, 7, 7},
      {{"COMMENT=setSample 1,2,3=ignored"}, 1, 1, 2, 3},
      {{"TITLE=none"}, 0, 7, 7, 7},
      {{"COMMENT=setSample " + std::string(60, '1') + ",2,3"}, 0, 7, 7, 7, true},
      // The points the loop goes back to are refused past the end of the stream (20,000,000
      // samples here), any point before its start, also where milliseconds would overflow
      // 64 bits; an end past the stream's end is its end.
      {{"COMMENT=setSample 0,0,20000000"}, 1, 0, 0, 20000000},
      {{"COMMENT=setSample 0,0,20000001"}, 1, 0, 0, 20000000},
      {{"COMMENT=setTime 0,1000,9223372036854775807"}, 1, 0, 44100, 20000000},
      {{"COMMENT=setSample 20000001,0,100"}, 0, 7, 7, 7, true},
      {{"COMMENT=setSample 0,20000001,100"}, 0, 7, 7, 7, true},
      {{"COMMENT=setSample 0,0,-1"}, 0, 7, 7, 7, true},
      {{"COMMENT=setSample -1,0,100"}, 0, 7, 7, 7, true},
      {{"COMMENT=setTime 9223372036854775807,0,0"}, 0, 7, 7, 7, true},
      {{"COMMENT=setTime -9223372036854775808,0,0"}, 0, 7, 7, 7, true},
  };
  // setTime converts with sampleRate 44,100, so 1000 ms become 44,100 samples; the name is what a
  // report is expected to contain.
  CSoundSlot& slot = g_soundSlots[1];
  slot.sampleRate = 44100;
  std::strcpy(slot.name, "music.ogg");
  // Only a COMMENT value that starts with setSample or setTime is read. Other keys, other words
  // and blank values return 0 without a report, while a malformed setSample or setTime is
  // reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comments.back());
    std::vector<char*> array;
    for (const std::string& s : c.comments) array.push_back(const_cast<char*>(s.c_str()));
    array.push_back(nullptr);
    // The value 7 marks the points as untouched, so a refused comment is seen to leave all three
    // as they were.
    slot.loopRestart = slot.loopStart = slot.loopEnd = 7;
    std::remove((dir_ + "Information.txt").c_str());
    // The second argument is the stream length in samples, 20,000,000; it bounds restart and start
    // and caps end.
    EXPECT_EQ(slot.parseLoopComment(array.data(), 20000000), c.result);
    EXPECT_EQ(slot.loopRestart, c.restart);
    EXPECT_EQ(slot.loopStart, c.start);
    EXPECT_EQ(slot.loopEnd, c.end);
    EXPECT_EQ(log().find("music.ogg") != std::string::npos, c.reported);
  }
}

TEST_F(FormatTest, VorbisThroughThePlugin) {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  // The test needs ENGINE_BUILD_DIR to find the plug-in.
  ASSERT_NE(build, nullptr);
  ASSERT_EQ(loadWuvorbis((std::string(build) + "/plugin/wuvorbis.so").c_str()), 0);
  // A second call with nullptr returns 0 because the plug-in is already loaded.
  EXPECT_EQ(loadWuvorbis(nullptr), 0);  // loaded already
  // The plug-in's decoder state must fit in the fixed per-slot buffer.
  EXPECT_LE(g_wuvorbis.query_sizeof_OggVorbis_File(), kVorbisStateBytes);
  const std::string made = "cd '" + dir_ +
                           "' && sox -n -r 44100 -c 2 -b 16 t.wav synth 3 sine 440 2>/dev/null && "
                           "oggenc -Q -c 'COMMENT=setSample 0,44100,88200' -o loop.ogg t.wav";
  // sox makes 3 s of a 440 Hz sine, and oggenc writes it with a loop comment that load parses into
  // the loop points.
  ASSERT_EQ(std::system(made.c_str()), 0);
  CSoundSlot& slot = g_soundSlots[1];
  ASSERT_EQ(slot.load("loop.ogg", 0, 0), 1);
  EXPECT_EQ(slot.loopStart, 44100);
  EXPECT_EQ(slot.loopEnd, 88200);
  EXPECT_EQ(slot.getTotalSample(), 3 * 44100);
  EXPECT_EQ(slot.getTotalTime(), 3000);
  slot.play(0, 0, 0);
  // 40 steps of 441 frames give 17,640 left samples; the sine, played unchanged, is expected above
  // 1,000 in magnitude in more than 4,000 of them.
  const std::vector<int16_t> left = pump(40);
  int loud = 0;
  for (int16_t v : left) loud += std::abs(v) > 1000;
  EXPECT_GT(loud, 4000);
  // The sound cache hands a preloaded file to the slot that loads it.
  preloadSound("loop.ogg");
  ASSERT_TRUE(g_soundCache.contains(crc64_hash("loop.ogg")));
  ASSERT_EQ(g_soundSlots[2].load("loop.ogg", 0, 0), 1);
  EXPECT_FALSE(g_soundCache.contains(crc64_hash("loop.ogg")));
  g_soundSlots[2].unload();
  freeWuvorbis();
  EXPECT_EQ(slot.load("loop.ogg", 0, 0), 0);  // no plug-in: reported, not crashed
  EXPECT_NE(log().find("loop.ogg"), std::string::npos);
  // A plug-in path that does not load returns 1.
  EXPECT_EQ(loadWuvorbis("nowhere/wuvorbis.dll"), 1);
}

TEST_F(FormatTest, VoiceNamesBecomePaths) {
  char buffer[32] = "vo/000/";
  // The folder digits come from the name: a0120_001 puts the file under vo/012/, and .ogg is
  // appended.
  preloadVoice(buffer, "a0120_001", 9);
  EXPECT_STREQ(buffer, "vo/012/a0120_001.ogg");
  // The cache is global, so it is emptied for later tests.
  g_soundCache.clear();
}

}  // namespace

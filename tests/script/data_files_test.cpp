// Data files, plain and compressed, and the loadFile / saveFile commands.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/files.h"
#include "runtime/game_info.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/archive/archive_writer.h"
#include "script/host/command_table.h"
#include "script/archive/data_files.h"
#include "script/commands/file_io_commands.h"
#include "script/game_folder_fixture.h"
#include "script/core/variables.h"

namespace {

// The four bytes low first, the length word a compressed data file starts with. lengthWord(7) is
// 07 00 00 00.
std::string lengthWord(uint32_t n) {
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 24)};
}

// Tests compare saved files byte for byte with this output, so the stream is built at level 9.
std::string zlibOf(const std::string& data) {
  // compressBound is the largest size compress2 can need. The string is then shrunk to the length
  // it actually wrote.
  uLongf length = compressBound(data.size());
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  out.resize(length);
  return out;
}

class DataFilesTest : public GameFolderTest {
 protected:
  DataFilesTest() : GameFolderTest("datafiles") {}
  // loadDataZlib into a new block; "<failed>" when it fails. Checks the zero byte after the data.
  std::string load(const std::string& name, int compressed) {
    char* buffer = nullptr;
    // Starting from 12345, an empty result can only come from loadDataZlib setting size to 0.
    uint32_t size = 12345;
    if (!loadDataZlib(name.c_str(), compressed, buffer, size)) return "<failed>";
    // The loaded block holds a zero byte after the data, so buffer[size] is readable and must be
    // 0.
    EXPECT_EQ(buffer[size], '\0');
    std::string data(buffer, size);
    // Blocks handed out by loadDataZlib are released with freeAligned.
    freeAligned(buffer);
    return data;
  }
};

TEST_F(DataFilesTest, EmptyDataCompressed) {
  // Even empty data gets the four-byte length word 0, followed by the zlib stream of nothing.
  ASSERT_EQ(saveDataZlib((dir_ + "e.dat").c_str(), 1, "", 0), 1);
  EXPECT_EQ(slurp(dir_ + "e.dat"), lengthWord(0) + zlibOf(""));
  EXPECT_EQ(load("e.dat", 1), "");
}

TEST_F(DataFilesTest, RoundTripsPlainAndCompressed) {
  std::string data;
  // i * 7 % 251 gives 5000 varied bytes, including zero and bytes above 127.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 7 % 251);
  for (int compressed : {0, 1}) {
    std::string name = "d" + std::to_string(compressed) + ".dat";
    ASSERT_EQ(saveDataZlib((dir_ + name).c_str(), compressed, data.data(), data.size()), 1);
    EXPECT_EQ(load(name, compressed), data);
    uint32_t size = 0;
    // This time the load goes into the shared g_workBuffer rather than a new block, and it must
    // also end with a zero byte.
    ASSERT_EQ(loadDataZlib(name.c_str(), compressed, g_workBuffer, size), 1);
    EXPECT_EQ(std::string(g_workBuffer, size), data);
    EXPECT_EQ(g_workBuffer[size], '\0');
    // Saving straight from the work buffer must not lose the data when it grows.
    ASSERT_EQ(saveDataZlib((dir_ + "again.dat").c_str(), 1, g_workBuffer, size), 1);
    EXPECT_EQ(load("again.dat", 1), data);
  }
  // None of the round trips may write a report.
  EXPECT_EQ(log(), "");
}

struct BadFile {
  const char* what;
  std::string bytes;
  int compressed;
  const char* message;
};

TEST_F(DataFilesTest, BadFilesAreReported) {
  // One ten-byte stream is shared by the cases that vary only the length word in front of it.
  const std::string stream = zlibOf("0123456789");
  const BadFile cases[] = {
      {"empty", "", 0, kBadDataFile},
      {"one byte over the limit", std::string(0x100001, 'x'), 0, kBadDataFile},
      {"length word larger than its stream", lengthWord(100) + stream, 1, kDataReadFailed},
      {"length word smaller than its stream", lengthWord(5) + stream, 1, kDataReadFailed},
      {"length word of all ones", lengthWord(0xFFFFFFFFu) + stream, 1, kDataReadFailed},
      {"shorter than a length word", "ab", 1, kDataReadFailed},
      {"garbage stream", lengthWord(10) + "not a zlib stream", 1, kDataReadFailed},
      // 65 KB that would inflate to 64 MB and more: within the ratio, past the bound.
      {"inflating past the bound", lengthWord(kDataFileMaxInflated + 1) + zlibOf(std::string(kDataFileMaxInflated + 1, 0)),
       1, kDataReadFailed},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no report file, so the log must hold exactly the file name, the case's
    // message and CRLF.
    std::remove((dir_ + "Information.txt").c_str());
    spit(dir_ + "bad.dat", c.bytes);
    EXPECT_EQ(load("bad.dat", c.compressed), "<failed>");
    EXPECT_EQ(log(), std::string("bad.dat") + c.message + "\r\n");
  }
  // Exactly 0x100000 bytes (1 MiB) is accepted plain. One byte more is the "one byte over the
  // limit" case above.
  spit(dir_ + "max.dat", std::string(0x100000, 'y'));
  EXPECT_EQ(load("max.dat", 0).size(), 0x100000u);
  std::remove((dir_ + "Information.txt").c_str());
  EXPECT_EQ(load("missing.dat", 0), "<failed>");
  // One report of the missing file, by the name it was asked for.
  EXPECT_EQ(log().find("loadDataZlib"), std::string::npos) << log();
  const std::string missing = log();
  const size_t at = missing.find("missing.dat No such file or directory");
  ASSERT_NE(at, std::string::npos) << missing;
  // A second "missing.dat" after the first match would mean the file was reported twice.
  EXPECT_EQ(missing.find("missing.dat", at + 1), std::string::npos) << missing;
}

// What could not be loaded again is refused at save time, and a refused or failed save
// leaves the previous file as it was.
TEST_F(DataFilesTest, SavesThatCouldNotLoadAreRefused) {
  std::string noise;
  // A linear congruential sequence, keeping the top byte of each step, gives 0x110000 bytes that
  // zlib can hardly shrink. Its stream stays past the limit on stored data.
  for (uint32_t i = 0, x = 1; i < 0x110000; ++i) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  struct Case {
    const char* what;
    std::string data;
    int compressed;
  };
  const Case cases[] = {
      {"plain, one byte over", std::string(0x100001, 'p'), 0},
      {"compressed past the stored limit", noise, 1},
      {"inflated past the bound", std::string(kDataFileMaxInflated + 1, 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(dir_ + "keep.dat", "previous");
    std::remove((dir_ + "Information.txt").c_str());
    // Each refused save returns 0, leaves "previous" in place and logs the full path with
    // kDataTooLarge.
    EXPECT_EQ(saveDataZlib((dir_ + "keep.dat").c_str(), c.compressed, c.data.data(), c.data.size()), 0);
    EXPECT_EQ(slurp(dir_ + "keep.dat"), "previous");
    EXPECT_EQ(log(), dir_ + "keep.dat" + kDataTooLarge + "\r\n");
  }
  // A write that cannot finish (the target is a folder) keeps what is there.
  std::filesystem::create_directory(dir_ + "folder.dat");
  // The target is a folder: the save returns 0, and the folder stays empty, so nothing was written
  // inside it either.
  EXPECT_EQ(saveDataZlib((dir_ + "folder.dat").c_str(), 1, "data", 4), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "folder.dat"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "folder.dat"), std::filesystem::directory_iterator()), 0);
  spit(dir_ + "max.dat", "");
  // At save time too, exactly 1 MiB plain is within the bound the loader allows.
  EXPECT_EQ(saveDataZlib((dir_ + "max.dat").c_str(), 0, std::string(0x100000, 'm').data(), 0x100000), 1);
  EXPECT_EQ(load("max.dat", 0).size(), 0x100000u);
}

TEST_F(DataFilesTest, ScrambledArchiveEntryComesBackPlain) {
  spit(dir_ + "arc0.dat", buildDataArchive({{"save/setting.dat", "key=value\n", 1}}));
  // readArchiveIndex reads arc0.dat so the load below finds "save/setting.dat" in the archive,
  // where it was stored with flag 1.
  readArchiveIndex();
  EXPECT_EQ(load("save/setting.dat", 0), "key=value\n");
}

TEST_F(DataFilesTest, WriteFileBytesReplaces) {
  std::string path = dir_ + "w.bin";
  ASSERT_EQ(writeFileBytes(path.c_str(), "longer text", 11), 1);
  // The second write is shorter, yet the file then holds only its four bytes, embedded zero
  // included, so each write replaces the whole file.
  ASSERT_EQ(writeFileBytes(path.c_str(), "ab\0c", 4), 1);
  EXPECT_EQ(slurp(path), std::string("ab\0c", 4));
  // writeFileBytes makes no folders: a missing parent fails with 0 and a report.
  EXPECT_EQ(writeFileBytes((dir_ + "no/such/w.bin").c_str(), "x", 1), 0);
  EXPECT_NE(log(), "");
}

TEST_F(DataFilesTest, CommandsCreateFoldersAndReadBack) {
  std::string path = dir_ + "save/slot/one.dat";
  std::string args = "\"" + path + "\", 1, \"payload\"";
  // The argument text goes in as the line loop passes it; saveFile creates save/slot before
  // writing.
  ownScriptEntry<cmd_saveFile>(args.c_str(), static_cast<int>(args.size()));
  EXPECT_EQ(getPathKind((dir_ + "save/slot").c_str()), 1);
  // With the compressed flag 1, the file is the length word of "payload" followed by its zlib
  // stream.
  EXPECT_EQ(slurp(path), lengthWord(7) + zlibOf("payload"));

  std::string* result = declareStringVariable("fileio_result");
  *result = "stale";
  args = "\"" + path + "\", 1, $fileio_result";
  ownScriptEntry<cmd_loadFile>(args.c_str(), static_cast<int>(args.size()));
  EXPECT_EQ(*result, "payload");
  args = "\"" + dir_ + "missing.dat\", 0, $fileio_result";
  ownScriptEntry<cmd_loadFile>(args.c_str(), static_cast<int>(args.size()));
  EXPECT_EQ(*result, "");

  std::remove((dir_ + "Information.txt").c_str());
  // An empty path is reported with kBadPath. 10 is the length of the text "", 0, "x".
  ownScriptEntry<cmd_saveFile>("\"\", 0, \"x\"", 10);
  EXPECT_NE(log().find(kBadPath), std::string::npos);
  // A plain file where a folder is needed makes the path unreachable, so the save fails with
  // ENOTDIR.
  spit(dir_ + "blocker", "x");
  args = "\"" + dir_ + "blocker/inside/x.dat\", 0, \"x\"";
  ownScriptEntry<cmd_saveFile>(args.c_str(), static_cast<int>(args.size()));
  // The file cannot be made: reported like any file that cannot be written.
  EXPECT_NE(log().find(dir_ + "blocker/inside/x.dat " + std::strerror(ENOTDIR)), std::string::npos) << log();
}

}  // namespace

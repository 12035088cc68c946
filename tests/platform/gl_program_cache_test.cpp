// Linked programs kept as driver binaries: a later link loads the stored binary, and a
// damaged or foreign file is compiled again and replaced instead of failing the program.
#include <gtest/gtest.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/gl_program_cache.h"
#include "platform/gpu.h"

namespace {

const char* kVertex = "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0, 1); }\n";
const char* kFragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.25, 0.5, 0.75, 1); }\n";

// A program of the two shaders (not compiled: the cache compiles them when it must),
// linked through the cache; its link status.
bool linkThroughCache() {
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgramCached(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  glDeleteProgram(program);
  return ok != 0;
}

TEST(GlProgramCache, StoresLoadsAndReplacesADamagedBinary) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "engine_program_cache_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);  // read once, at the first link
  GpuSystem* system = gpuCreateSystem(nullptr);
  if (!system) GTEST_SKIP() << "no GL context";
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats == 0) {
    gpuReleaseSystem(system);
    GTEST_SKIP() << "the driver keeps no program binaries";
  }
  const std::filesystem::path stored = folder / "amberlight-engine" / "gl";
  auto files = [&] {
    std::vector<std::filesystem::path> list;
    for (const auto& entry : std::filesystem::directory_iterator(stored)) list.push_back(entry.path());
    return list;
  };

  ASSERT_TRUE(linkThroughCache());
  ASSERT_EQ(files().size(), 1u);
  const auto binary = files()[0];
  const auto size = std::filesystem::file_size(binary);
  EXPECT_TRUE(linkThroughCache());  // from the stored binary

  // Damaged: the key intact, the driver's part overwritten.
  {
    std::fstream f(binary, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size) - 64);
    f << std::string(64, '\x5A');
  }
  EXPECT_TRUE(linkThroughCache());
  ASSERT_EQ(files().size(), 1u);  // replaced, nothing left beside it
  std::filesystem::resize_file(binary, 10);  // cut short
  EXPECT_TRUE(linkThroughCache());
  EXPECT_EQ(std::filesystem::file_size(binary), size);

  gpuReleaseSystem(system);
  unsetenv("XDG_CACHE_HOME");
  std::filesystem::remove_all(folder);
}

}  // namespace

// Program binaries on disk (see the header): "$XDG_CACHE_HOME/amberlight-engine/gl/"
// (else "$HOME/.cache/..."), one file per program, named by a hash of its key and holding
// the whole key, so that a hash collision is a miss rather than a wrong program.
#include "platform/gl_program_cache.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/user_cache.h"

namespace {

constexpr uint32_t kMagic = 0x31504C47;  // "GLP1"

// glGetString returns null without a current context or for an unknown name; the empty string
// keeps the key buildable in that case.
std::string glText(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// The driver and every attached shader's source, in attachment order.
std::string programKey(GLuint program, std::vector<GLuint>& shaders) {
  GLint count = 0;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
  // A failed or negative count is clamped to zero, so the shader list is empty rather than being
  // resized from a negative number.
  shaders.resize(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0) glGetAttachedShaders(program, count, nullptr, shaders.data());
  // Vendor, renderer and version lead the key, so a binary from another driver never matches.
  std::string key = glText(GL_VENDOR) + '\n' + glText(GL_RENDERER) + '\n' + glText(GL_VERSION) + '\n';
  for (GLuint shader : shaders) {
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderSource(shader, length, &length, source.data());
    // The queried length counts the terminating null and the returned one does not, so this trims
    // the string to the actual source.
    source.resize(static_cast<size_t>(length > 0 ? length : 0));
    // Each source is prefixed with its length so that neighbouring sources cannot blur together:
    // "ab","c" gives "2\nab1\nc", while "a","bc" gives "1\na2\nbc".
    key += std::to_string(source.size()) + '\n' + source;
  }
  return key;
}

std::string fileOf(const std::string& folder, const std::string& key) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 0x100000001B3ull;
  char name[32];
  // The 64-bit hash becomes sixteen hex digits, so each name is 20 characters plus the null, which
  // fits in 32.
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(hash));
  return folder + name;
}

bool linked(GLuint program) {
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok != 0;
}

bool load(GLuint program, const std::string& path, const std::string& key) {
  FILE* f = hostOpenRegularFile(path);
  if (!f) return false;
  uint32_t header[3] = {};  // magic, format, key length
  std::vector<char> data;
  // The file is laid out as a header, then the key, then the binary. A wrong magic or key length
  // is a miss before anything else is read.
  bool read = std::fread(header, sizeof header, 1, f) == 1 && header[0] == kMagic && header[2] == key.size();
  if (read) {
    std::fseek(f, 0, SEEK_END);
    const long end = std::ftell(f);
    const long first = static_cast<long>(sizeof header + key.size());
    // The file must hold at least one binary byte past the key. For example, with a 100-byte key
    // and a 1000-byte file, data holds 988 bytes and the binary is the last 888.
    read = end > first && std::fseek(f, static_cast<long>(sizeof header), SEEK_SET) == 0;
    if (read) data.resize(static_cast<size_t>(end - static_cast<long>(sizeof header)));
    read = read && std::fread(data.data(), 1, data.size(), f) == data.size() &&
           key.compare(0, key.size(), data.data(), key.size()) == 0;
  }
  std::fclose(f);
  if (!read) return false;
  // The driver reports through the link status whether it accepted the binary. A refusal returns
  // false, and the caller then compiles instead.
  glProgramBinary(program, header[1], data.data() + key.size(), static_cast<GLsizei>(data.size() - key.size()));
  return linked(program);
}

void store(GLuint program, const std::string& path, const std::string& key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<size_t>(length));
  GLenum format = 0;
  glGetProgramBinary(program, length, &length, &format, binary.data());
  if (length <= 0) return;
  // The format is saved because glProgramBinary needs the same value when the binary is loaded
  // again.
  const uint32_t header[3] = {kMagic, format, static_cast<uint32_t>(key.size())};
  std::string contents(reinterpret_cast<const char*>(header), sizeof header);
  contents += key;
  contents.append(binary.data(), static_cast<size_t>(length));
  replaceCacheFile(path, contents);
}

}  // namespace

void glLinkProgramCached(uint32_t program) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // Zero binary formats means the driver cannot give back binaries. The folder, key and path then
  // stay empty, and the program is simply compiled and linked.
  const std::string folder = formats > 0 ? userCacheFolder("gl") : std::string();
  std::vector<GLuint> shaders;
  const std::string key = formats > 0 && !folder.empty() ? programKey(program, shaders) : std::string();
  const std::string path = key.empty() ? std::string() : fileOf(folder, key);
  if (!path.empty() && load(program, path, key)) return;
  // The shader list is only filled by programKey, so when caching is skipped it is fetched here.
  if (shaders.empty()) {
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    shaders.resize(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0) glGetAttachedShaders(program, count, nullptr, shaders.data());
  }
  for (GLuint shader : shaders) {
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) glCompileShader(shader);
  }
  // The hint is set before linking, as the binary is only retrievable when requested ahead of the
  // link.
  if (!path.empty()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  if (!path.empty() && linked(program)) store(program, path, key);
}

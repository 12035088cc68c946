// The overlay's and dialogs' font (see the header). The file (some megabytes for a font
// with the Japanese characters) is mapped, not read: the atlas builder touches only the
// tables and glyphs it rasterises, a few dozen pages, where reading it whole cost more
// than the rest of the first frame.
#include "platform/ui_font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>

#include "platform/ui_font_path.h"

namespace {

struct MappedFile {
  void* data = nullptr;
  size_t size = 0;
};

// The mapping stays for the rest of the run: atlases are built from it again whenever
// their characters change.
MappedFile mapUiFontFile() {
  MappedFile mapped;
  const std::string path = uiFontPath();
  const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return mapped;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX) {
    void* data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) mapped = MappedFile{data, static_cast<size_t>(st.st_size)};
  }
  close(fd);
  return mapped;
}

}  // namespace

void addUiFont(ImFontAtlas* atlas, float size, const std::vector<const char*>& texts, ImVector<ImWchar>& ranges) {
  static const MappedFile file = mapUiFontFile();
  if (file.data) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesDefault());
    for (const char* text : texts) builder.AddText(text);
    ranges.clear();
    builder.BuildRanges(&ranges);
    // Handed over as the atlas's own data, which it takes as it is; a font it does not own
    // it would first copy whole, touching every page of the file. Once added, the font is
    // marked as not the atlas's, so that clearing the atlas leaves the mapping alone.
    ImFontConfig config;
    config.FontDataOwnedByAtlas = true;
    atlas->AddFontFromMemoryTTF(file.data, static_cast<int>(file.size), size, &config, ranges.Data);
    if (!atlas->ConfigData.empty()) atlas->ConfigData.back().FontDataOwnedByAtlas = false;
  }
  if (atlas->Fonts.empty()) atlas->AddFontDefault();
}

std::vector<ImVec2> uiTextSizes(float size, const std::vector<std::string>& texts) {
  std::vector<const char*> all;
  for (const std::string& text : texts) all.push_back(text.c_str());
  ImFontAtlas atlas;
  ImVector<ImWchar> ranges;
  addUiFont(&atlas, size, all, ranges);
  atlas.Build();
  ImFont* font = atlas.Fonts[0];
  std::vector<ImVec2> sizes;
  for (const std::string& text : texts) {
    const ImVec2 s = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
    sizes.emplace_back(std::ceil(s.x), std::ceil(s.y));  // as ImGui rounds a text's width
  }
  return sizes;
}

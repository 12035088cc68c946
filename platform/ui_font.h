// The font of the overlay and the dialogs (platform/ only): the system's Japanese
// sans-serif, read in place from a mapping of its file.
#pragma once
#include <imgui.h>

#include <string>
#include <vector>

// Adds the font at `size` pixels to `atlas`, with Latin-1 and every character of `texts`;
// ImGui's own Latin-only font when the system has none. `ranges` keeps the character
// ranges, which the atlas reads until it is built again: it must outlive that.
void addUiFont(ImFontAtlas* atlas, float size, const std::vector<const char*>& texts, ImVector<ImWchar>& ranges);
// The size in whole pixels of each text (lines split at "\n") drawn in that font at `size`
// pixels, as a dialog lays out before its window exists.
std::vector<ImVec2> uiTextSizes(float size, const std::vector<std::string>& texts);

// The installed faces as the last enumeration listed them, and the names CP932 <-> UTF-8.
#pragma once
#include <map>
#include <string>
#include <vector>

constexpr int kFixedPitch = 1;
constexpr int kVariablePitch = 2;

// Face name (CP932) -> pitch byte (bit 0: fixed pitch).
extern std::map<std::string, int> g_fontNames;
// Face names in listing order.
extern std::vector<std::string> g_fontList;

// Empties both and lists the faces of the current language: flags bit 0 drops
// vertical-writing faces, bit 1 keeps only fixed-pitch ones. Returns the count.
int enumerateFonts(int flags);
void clearFontLists();

// Face names to CP932; unmappable characters make the conversion fail (false).
bool utf8ToCp932(const std::string& text, std::string* out);

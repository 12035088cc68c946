// The "msgImage" line of a save state: the sprite snapshots of one backlog entry, one
// record per snapshot with its fields joined by "|".
#pragma once
#include <span>
#include <string>
#include <string_view>

// The entry's records, each followed by ",", up to its first snapshot without a name.
void appendLogImages(std::string& out, int entry);
// The entry's snapshots from the line's values (one record each); an empty value or one
// with too few fields ends the list. `escaped`: the state's names are escaped.
void restoreLogImages(std::span<const std::string_view> values, int entry, bool escaped);

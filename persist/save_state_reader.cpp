// Restoring a save-state text: tear the running state down, rebuild it key by key, and
// set the script engine to continue at the saved position.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "graphics/motion/motion.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprites.h"
#include "persist/save_format.h"
#include "persist/save_log_images.h"
#include "persist/save_restore.h"
#include "persist/save_state.h"
#include "persist/save_values.h"
#include "persist/saved_motions.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/screen_command.h"
#include "sound/movie/sprite_movie.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/string_sprites.h"
#include "text/text_object.h"

namespace {

// The mode-change notice of a restore: id 257 with code 0, phase 0.
constexpr int kRestoredModeChange = 1;

using Values = std::span<const std::string_view>;

// The values of `key` when there are at least `minimum`, else none.
Values findValues(const KeyValueViews& map, std::string_view key, size_t minimum) {
  // valuesOf returns every value of the line; a line with fewer than minimum values counts as
  // absent, so callers can index fixed positions up to minimum - 1 (as m[8] of Massage with
  // minimum 9) without a size check.
  const Values v = valuesOf(map, key);
  return v.size() < minimum ? Values() : v;
}

// Copies at most capacity - 1 bytes and always writes the closing zero, so a longer text is cut.
// For example, capacity 8 and a 10-character text keep the first 7 characters. capacity must be at
// least 1.
void copyText(char* target, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(target, text.data(), n);
  target[n] = 0;
}

// Clears the message being shown, its pen and line counters, and the skip, auto, jump and wait
// modes. g_modeChange takes the restore's notice value.
void resetMessageState() {
  // An empty frozen text makes the next buildSaveState build a new state rather than return the
  // one from before the load.
  g_saveStateText.clear();
  g_messageText.Clear();
  g_messageRuby.Clear();
  g_messWindowVisible = 0;
  g_messTextPos = g_penColumn = g_penX = g_messIndent = 0;
  g_messLineCount = g_pendingBreaks = g_pageMessageCount = 0;
  g_skipping = g_skipMode = g_autoMode = g_jumpMode = g_messWait = 0;
  g_modeChange = kRestoredModeChange;
}

// Drops every gosub frame, gosub key, for frame and taken-if flag, because the saved position is
// restored with no call or loop around it.
void resetScriptPosition() {
  g_gosubStack.clear();
  g_gosubKeyStack.clear();
  g_forStack.clear();
  g_forDepth = 0;
  g_callDepth = 0;
  g_jumpFlag = 0;
  std::fill(std::begin(g_ifTaken), std::end(g_ifTaken), 0);
}

// Only variables whose names begin with "g_" are erased, the same test as isSavedName in the
// writer, so the load replaces exactly the saved ones and all others survive.
void eraseSavedVariables() {
  auto saved = [](const std::string& name) { return name.size() >= 2 && name[0] == 'g' && name[1] == '_'; };
  // erase returns the following element, so the loop moves on without using an invalidated
  // iterator.
  for (auto it = g_intVariables.begin(); it != g_intVariables.end();)
    it = saved(it->first) ? g_intVariables.erase(it) : std::next(it);
  for (auto it = g_stringVariables.begin(); it != g_stringVariables.end();)
    it = saved(it->first) ? g_stringVariables.erase(it) : std::next(it);
}

// Every sprite but those outside the saved state goes, with its slot, group entry and order.
void clearSavedSprites() {
  // The front object (index 0, else 1) decides for each slot. A slot with neither object is zeroed
  // as left over.
  for (int n = 0; n < kSpriteCount; ++n) {
    SpriteSlot& slot = g_spriteSlots[n];
    Sprite* first = g_sprites[n][0] ? g_sprites[n][0] : g_sprites[n][1];
    if (!first) {
      std::memset(&slot, 0, sizeof slot);
      continue;
    }
    // Sprites flagged kSpriteNotSaved keep their objects, slot and group entries. The writer skips
    // them too, so the load leaves them as they are.
    if (first->flags & kSpriteNotSaved) continue;
    // parent is read before destroySprite frees the objects, because the group lookup below needs
    // it.
    const int32_t parent = first->parent;
    destroySprite(&g_sprites[n][0]);
    destroySprite(&g_sprites[n][1]);
    std::memset(&slot, 0, sizeof slot);
    // The sprite then leaves its parent's group, and that group's order key is used to find its
    // place in the parent's ordering.
    auto group = g_spriteGroups.find(parent);
    if (group == g_spriteGroups.end()) continue;
    auto member = group->second.find(n);
    if (member == group->second.end()) continue;
    const SpriteOrderKey key = member->second;
    group->second.erase(member);
    if (auto order = g_spriteOrder.find(parent); order != g_spriteOrder.end()) {
      auto at = order->second.find(key);
      // The order entry is erased only while it still names n, so an entry under the same key that
      // belongs to another sprite stays.
      if (at != order->second.end() && at->second == n) order->second.erase(at);
    }
  }
}

// Stops both quake axes and all four screen tweens, and sets both screen buffers to position 0 and
// size 100 before restoreSavedScreen reads ScQ and ScXYWH.
void resetScreen() {
  g_quakeFuncX = g_quakeFuncY = nullptr;
  g_quakeTargets = 0;
  g_quakeAmpX = g_quakeAmpY = g_quakeCountX = g_quakeCountY = g_quakeEaseX = g_quakeEaseY = 0;
  g_quakeStartX = g_quakeStartY = g_quakePeriodX = g_quakePeriodY = 0;
  g_quakeOffsetX = g_quakeOffsetY = 0.0f;
  g_screenTweenEaseXY[0] = g_screenTweenEaseXY[1] = g_screenTweenEaseWH[0] = g_screenTweenEaseWH[1] = 0;
  g_screenTweenTimeXY[0] = g_screenTweenTimeXY[1] = g_screenTweenTimeWH[0] = g_screenTweenTimeWH[1] = 0;
  g_screenTweenDurXY[0] = g_screenTweenDurXY[1] = g_screenTweenDurWH[0] = g_screenTweenDurWH[1] = 0;
  g_screenTweenStartX = g_screenTweenStartY = g_screenTweenStartW = g_screenTweenStartH = 0;
  g_screenTweenDeltaX = g_screenTweenDeltaY = g_screenTweenDeltaW = g_screenTweenDeltaH = 0;
  g_screenBuf = 0;
  g_screenX[0] = g_screenX[1] = g_screenY[0] = g_screenY[1] = 0.0f;
  g_screenW[0] = g_screenW[1] = g_screenH[0] = g_screenH[1] = 100.0f;
}

// Running motions are finished while their sprites still exist, and clearSavedSprites runs only
// after motions, quakes, movies, variables and sounds are gone. resetScreen comes last.
void tearDown() {
  resetMessageState();
  resetScriptPosition();
  g_pendingSounds.clear();
  for (int n = 0; n < kSpriteCount; ++n)
    if (g_spriteSlots[n].runningMotions) finishSpriteMotions(n);
  // Every chain map is then emptied, including chains of slots whose bits were clear.
  for (MotionChain* map : g_motionMaps) map->clear();
  g_spriteQuakes.clear();
  removeAllSpriteMovies();
  eraseSavedVariables();
  // Every sound slot is stopped. restoreSounds loads slots 1-9 again from the save.
  for (CSoundSlot& slot : g_soundSlots) slot.stop(0);
  clearSavedSprites();
  resetScreen();
}

// The sprites past the texture budget are reported once, in one line. Movies start once
// every sprite is made (sprite order must not decide which sprites a movie's frames decoded
// ahead leave out).
void restoreAllSprites(const KeyValueViews& map) {
  // allowance is seeded from gpuTextureBudgetRefusals() and shared by every restoreSavedSprite
  // call. That call returns kPastLimit for a sprite it leaves empty.
  RestoreAllowance allowance{gpuTextureBudgetRefusals()};
  // Budget reports and movie starts are held for the whole loop and released together after the
  // last sprite, so the single summary line below replaces per-sprite reports.
  holdBudgetReports(true);
  holdMovieStarts(true);
  int firstLeft = -1, left = 0;
  char key[24];
  for (int n = 0; n < kSpriteCount; ++n) {
    std::snprintf(key, sizeof key, "Image%d", n);
    // An Image line with fewer than 53 values is skipped, and its slot stays empty after the
    // teardown.
    const Values v = findValues(map, key, 53);
    if (v.empty() || restoreSavedSprite(n, v, map, allowance) != SpriteRestored::kPastLimit) continue;
    // firstLeft keeps the lowest refused number and left counts them all. For example, refusals at
    // 12, 15 and 40 give firstLeft 12 and left 3.
    if (left++ == 0) firstLeft = n;
  }
  holdBudgetReports(false);
  holdMovieStarts(false);
  // The byte budget shifted right by 20 is in MiB, so 536870912 bytes read 512.
  if (left > 0)
    errorc("Sprites left empty from Image" + std::to_string(firstLeft) + " on (" + std::to_string(left) +
               "): past the " + std::to_string(gpuTextureBudget() >> 20) + " MiB of textures the game may hold",
           1);
}

// Fills the whole array only when the key has at least kLogEntries values. Otherwise the array
// keeps its earlier contents, which restoreBacklog defaults only for the four screen arrays.
template <typename T, typename Read>
void readArray(const KeyValueViews& map, const char* key, T (&array)[kLogEntries], Read read) {
  if (const Values v = findValues(map, key, kLogEntries); !v.empty())
    for (int e = 0; e < kLogEntries; ++e) array[e] = static_cast<T>(read(v[e]));
}

// Texts, names and images are zeroed first, so entries missing from the save come back empty. Each
// entry e then reads tagBuffer, msgBuffer and msgImage with e appended to the key.
void restoreBacklog(const KeyValueViews& map, bool escaped) {
  std::memset(g_logText, 0, sizeof g_logText);
  std::memset(g_logName, 0, sizeof g_logName);
  std::memset(g_logImages, 0, sizeof g_logImages);
  if (g_logIndex >= 0 && g_logIndex < kLogEntries) g_logNameLength = 0;
  g_logTextPos = 0;
  char key[24];
  for (int e = 0; e < kLogEntries; ++e) {
    std::snprintf(key, sizeof key, "tagBuffer%d", e);
    if (const Values v = findValues(map, key, 1); !v.empty()) {
      // The parser splits a name at its commas, so its values are joined back. For example, the
      // values A and B give "A,B".
      std::string name(v[0]);
      for (size_t i = 1; i < v.size(); ++i) (name += ',') += v[i];
      copyText(g_logName[e], kLogNameBytes, name);
    }
    std::snprintf(key, sizeof key, "msgBuffer%d", e);
    // The message is cut to kLogTextBytes - 1 characters by copyText.
    if (const Values v = findValues(map, key, 1); !v.empty()) copyText(g_logText[e], kLogTextBytes, v[0]);
    std::snprintf(key, sizeof key, "msgImage%d", e);
    if (const Values v = findValues(map, key, 1); !v.empty()) restoreLogImages(v, e, escaped);
  }
  // A screen array missing from the save is reset: X and Y to 0, W and H to 100, the same defaults
  // resetScreen gives the screen.
  const bool hasX = map.keys.contains("msgScreenX"), hasY = map.keys.contains("msgScreenY");
  const bool hasW = map.keys.contains("msgScreenW"), hasH = map.keys.contains("msgScreenH");
  if (!hasX) std::memset(g_logScreenX, 0, sizeof g_logScreenX);
  if (!hasY) std::memset(g_logScreenY, 0, sizeof g_logScreenY);
  if (!hasW) std::fill(std::begin(g_logScreenW), std::end(g_logScreenW), 100);
  if (!hasH) std::fill(std::begin(g_logScreenH), std::end(g_logScreenH), 100);
  // X and Y are decimal, and W, H, counts, lines, depths and flags are hex, the forms
  // appendBacklog writes.
  auto dec = [](std::string_view s) { return valueDec(s); };
  auto hex = [](std::string_view s) { return valueHex(s); };
  readArray(map, "msgScreenX", g_logScreenX, dec);
  readArray(map, "msgScreenY", g_logScreenY, dec);
  readArray(map, "msgScreenW", g_logScreenW, hex);
  readArray(map, "msgScreenH", g_logScreenH, hex);
  readArray(map, "msgCounts", g_logLineCounts, hex);
  // msgHash holds base-32 script keys. 0 stands for the start script, as popSaveState reads it.
  readArray(map, "msgHash", g_logScript, [](std::string_view s) { return valueB32(s); });
  readArray(map, "msgLine", g_logLine, hex);
  readArray(map, "msgSave", g_logSaveDepth, hex);
  readArray(map, "saveFlags", g_logSaveFlags, hex);
}

// Massage values 6, 7 and 8 are the backlog index, count and save-stack depth.
// appendMessageSettings writes them after two speeds and four layout values.
void restoreMessageSettings(const KeyValueViews& map) {
  restoreMessageLayout(map);
  if (const Values m = findValues(map, "Massage", 9); !m.empty()) {
    const int index = valueDec(m[6]);
    // An index outside 0 to kLogEntries - 1 becomes 0. The count is clamped to 1 to kLogEntries,
    // so a saved 0 reads as 1.
    g_logIndex = index >= 0 && index < kLogEntries ? index : 0;
    g_logCount = std::clamp(valueDec(m[7]), 1, kLogEntries);
    // The depth is taken as written. popSaveState checks a recorded depth against the stack's
    // pieces before using it.
    g_saveStackDepth = valueDec(m[8]);
    g_saveFlag = 1;
  }
  // An empty first value keeps the current face. The writer leaves it empty when the face equals
  // g_fontFile.
  if (const Values f = findValues(map, "Font", 11); !f.empty()) {
    if (!f[0].empty()) copyText(g_messFontFace, sizeof g_messFontFace, f[0]);
    int* kept[4] = {&g_curFontStyle, &g_curFontColor1, &g_curFontColor2, &g_curFontColor3};
    // Style and colours change only when the value is not kKeepValue. The writer always writes
    // kKeepValue for the style, so g_curFontStyle keeps its value.
    for (int i = 0; i < 4; ++i)
      if (valueHex(f[1 + i]) != kKeepValue) *kept[i] = static_cast<int>(valueHex(f[1 + i]));
    copyText(g_sspFontFace, sizeof g_sspFontFace, f[5]);
    g_sspFontStyle = static_cast<int32_t>(valueHex(f[6]));
    g_sspFontColor1 = static_cast<int32_t>(valueHex(f[7]));
    g_sspFontColor2 = static_cast<int32_t>(valueHex(f[8]));
    g_sspFontColor3 = static_cast<int32_t>(valueHex(f[9]));
    g_sspFontSize = valueDec(f[10]);
  }
}

// Does nothing until the text objects exist. Otherwise it puts the message and ruby origins at the
// restored window position and applies the restored fonts and colours.
void applyFonts() {
  if (!g_textObjectsCreated) return;
  g_messageText.originX = g_messageRuby.originX = g_messX;
  g_messageText.originY = g_messageRuby.originY = g_messY;
  applyMessageStyle();
  applyMessageColours();
  const int wide = wideOutlineBit();
  // The string-sprite size is scaled by g_screenScale and rounded. For example, 24 at 1.5 gives
  // 36, and the ruby text below gets 18 and no wide-outline bit.
  const int size = static_cast<int>(std::lround(static_cast<float>(g_sspFontSize) * g_screenScale));
  // Only text objects with a nonzero font size are set again.
  if (g_spriteText.fontSize != 0) {
    g_spriteText.SetFont(g_sspFontFace, size, g_sspFontStyle | wide);
    g_spriteText.SetColor(g_sspFontColor1, g_sspFontColor2, g_sspFontColor3);
  }
  if (g_spriteRuby.fontSize != 0) {
    g_spriteRuby.SetFont(g_sspFontFace, size >> 1, g_sspFontStyle);
    g_spriteRuby.SetColor(g_sspFontColor1, g_sspFontColor2, g_sspFontColor3);
  }
}

// Passes each non-empty item with its length, because the views are not zero-terminated. The empty
// item after the writer's final comma is skipped.
void declareVariables(const KeyValueViews& map, const char* key, void (*declare)(const char*, int)) {
  for (const std::string_view item : valuesOf(map, key))
    if (!item.empty()) declare(item.data(), static_cast<int>(item.size()));
}

// Takes File or File2 as preferFile2 says, falling back to the other when the preferred one has
// fewer than two values. For example, preferFile2 1 with only File present uses File.
void restoreScriptPosition(const KeyValueViews& map, int preferFile2) {
  // Name and key are cleared first, so every early return leaves none set.
  g_currentScriptName[0] = 0;
  g_currentScriptKey = 0;
  const Values file = findValues(map, "File", 2);
  const Values file2 = findValues(map, "File2", 2);
  const Values position = preferFile2 ? (!file2.empty() ? file2 : file) : (!file.empty() ? file : file2);
  // With neither position, level switch 1 is chosen and g_currentLine keeps its value.
  if (position.empty()) {
    g_levelSwitch = 1;
    return;
  }
  const uint64_t key = valueB32(position[0]);
  // The line is stored before the level is chosen and holds whichever level follows.
  g_currentLine = valueDec(position[1]);
  // The start script and script/1.txt go on in their own levels (also when the file names
  // the start script by the key 0), not in a second copy read into level 2.
  if (key == 0 || key == g_startScriptKey) {
    g_levelSwitch = 1;
    return;
  }
  // The second script's key takes level 2 only while that level is loaded. Otherwise it goes
  // through the name lookup like any other key.
  if (key == g_secondScriptKey && !g_scriptLevels[1].empty()) {
    g_levelSwitch = 2;
    return;
  }
  g_currentScriptKey = key;
  // A key with a known name takes level 4 with g_currentScriptName set. An unknown key falls back
  // to level 1 but leaves g_currentScriptKey set.
  if (auto name = g_scriptNames.find(g_currentScriptKey); name != g_scriptNames.end()) {
    copyText(g_currentScriptName, sizeof g_currentScriptName, name->second);
    g_levelSwitch = 4;
  } else {
    g_levelSwitch = 1;
  }
}

// Slots 1-9 with at least five values are loaded again. The values are name, loops, volume, pan,
// start position and, from a playing slot, a pause position.
void restoreSounds(const KeyValueViews& map) {
  char key[24];
  for (int s = 1; s <= 9; ++s) {
    std::snprintf(key, sizeof key, "Sound%d", s);
    const Values v = findValues(map, key, 5);
    if (v.empty()) continue;
    CSoundSlot& slot = g_soundSlots[s];
    // Reported as the save line names the file, whatever the loading command wrote.
    const std::string name(v[0]);
    // holdNameAsWritten returns the name it replaces, which is put back right after the load so
    // that an outer hold is kept.
    const std::string outer = holdNameAsWritten(name);
    const bool loaded = slot.load(name.c_str(), 0, 0);
    holdNameAsWritten(outer);
    // A sound that fails to load leaves its slot stopped, as the teardown left it.
    if (!loaded) continue;
    slot.setVolume(static_cast<int8_t>(valueDec(v[2])), 0);
    slot.setPanpot(static_cast<int8_t>(valueDec(v[3])), 0);
    // The saved start position is used only with hardware sound. Without it, play starts at 0.
    slot.play(static_cast<int8_t>(valueDec(v[1])), 1000, g_hardwareSound ? valueDec(v[4]) : 0);
    // A nonzero sixth value marks a paused sound: it is paused again at once and the position is
    // kept.
    if (v.size() > 5 && valueDec(v[5]) != 0) {
      slot.pause(1);
      slot.pausePosition = valueDec(v[5]);
    }
  }
}

}  // namespace

// The parsed views point into text, which must stay alive until restoreSaveStateLines returns.
void restoreSaveState(const char* text, size_t length, int preferFile2) {
  KeyValueViews map;
  parseKeyValueViews(map, text, length);
  restoreSaveStateLines(map, preferFile2);
}

void restoreSaveStateLines(const KeyValueViews& stored, int preferFile2) {
  KeyValueViews decoded;
  std::string decodedTexts;
  // For an escaped state, decoded holds views into decodedTexts, which lives until this function
  // returns. An unescaped state is read from the stored views as they are.
  const bool escaped = decodeSaveTexts(stored, decoded, decodedTexts);
  const KeyValueViews& map = escaped ? decoded : stored;
  // What the restore cannot bring back is reported at the command that loads, as it stands
  // now: the teardown empties its gosub frames and the script position becomes the saved one.
  const ScriptPlace loading = currentScriptPlace();
  // setReportPlace returns the previous place, which is put back after restoreSounds. Every report
  // made by the steps in between names the loading command.
  const ScriptPlace* outer = setReportPlace(&loading);
  // The teardown must come first: each later step writes into state it has cleared.
  tearDown();
  restoreSavedScreen(map);
  restoreAllSprites(map);
  restoreBacklog(map, escaped);
  restoreMessageSettings(map);
  // applyFonts uses the faces, sizes and window position that restoreMessageSettings has just
  // read, so it must follow it.
  applyFonts();
  declareVariables(map, "Integer", declareIntVariables);
  declareVariables(map, "String", escaped ? declareEscapedString : declareStringVariables);
  restoreScriptPosition(map, preferFile2);
  if (const Values v = findValues(map, "Comment", 1); !v.empty()) g_saveComment = v[0];
  restoreSounds(map);
  setReportPlace(outer);
  // Timers resume against one current time, taken after every restore step.
  resumeRestoredTimers(timeGetTime());
  // The line that called the load is left: its statements no longer count for the
  // position a gosub to "load_lb" records.
  g_tokenIndex = 0;
  g_tokenCount = 0;
  g_jumpFlag = 1;
  // load_lb is queued only when the script has that label. Otherwise g_pendingLabel keeps its
  // value.
  if (g_labelMap.contains(crc32_hash("load_lb"))) g_pendingLabel = crc32_hash("load_lb");
  g_alreadyRead = 1;
}

// Building the save-state text: every key in its fixed order, the number forms of
// save_format.h, start times as the time elapsed since them.
#include <cstring>
#include <string>

#include "graphics/motion/frame_commit.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprites.h"
#include "persist/save_format.h"
#include "persist/save_log_images.h"
#include "persist/save_state.h"
#include "persist/saved_motions.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "script/script.h"
#include "shell/screen_command.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/string_sprites.h"

// Filled by buildSaveState only while empty. pushSaveState clears it after pushing, and every
// restore clears it.
std::string g_saveStateText;
// Written after each pushed state by appendSaveComment, and set again from the Comment key on
// restore.
std::string g_saveComment;
// g_pushedState, g_saveStackDepth and g_saveFlag are defined with the backlog (text/backlog.cpp), which
// records them with each message and sits below this layer.

namespace {

// A start of 0 means "not started" and records 0. Otherwise unsigned subtraction gives the
// milliseconds across a wrap: now 5 and start 0xFFFFFFFB give 10.
uint32_t elapsedSince(uint32_t now, uint32_t start) { return start ? now - start : 0; }

// Values inside a group are joined by "," and groups by ", ".
void comma(std::string& out) { out += ','; }
void commaBlank(std::string& out) { out += ", "; }

// Maps an axis's step function to 1 for bump and 2 for swing. No function, or any other one, gives
// 0.
int quakeKind(QuakeStep step, QuakeStep bump, QuakeStep swing) {
  if (step == bump) return 1;
  if (step == swing) return 2;
  return 0;
}

// One ScQ line: the targets, then X,Y pairs of amplitude, count, ease, elapsed time, period,
// offset and kind, one group per pair.
void appendScreenQuake(std::string& out, uint32_t now) {
  out += "ScQ=";
  appendUdec(out, static_cast<uint32_t>(g_quakeTargets));
  commaBlank(out), appendDec(out, g_quakeAmpX), comma(out), appendDec(out, g_quakeAmpY);
  commaBlank(out), appendDec(out, g_quakeCountX), comma(out), appendDec(out, g_quakeCountY);
  commaBlank(out), appendDec(out, g_quakeEaseX), comma(out), appendDec(out, g_quakeEaseY);
  // An axis with no amplitude records elapsed 0 whatever its start value.
  commaBlank(out), appendUdec(out, g_quakeAmpX ? elapsedSince(now, g_quakeStartX) : 0);
  comma(out), appendUdec(out, g_quakeAmpY ? elapsedSince(now, g_quakeStartY) : 0);
  commaBlank(out), appendUdec(out, g_quakePeriodX), comma(out), appendUdec(out, g_quakePeriodY);
  commaBlank(out), appendFloat(out, g_quakeOffsetX), comma(out), appendFloat(out, g_quakeOffsetY);
  commaBlank(out), appendDec(out, quakeKind(g_quakeFuncX, stepQuakeXBump, stepQuakeXSwing));
  comma(out), appendDec(out, quakeKind(g_quakeFuncY, stepQuakeYBump, stepQuakeYSwing));
  out += '\n';
}

// ScXYWH holds six groups of four (ease, time, duration, start, delta, current value), each in X,
// Y, W, H order.
void appendScreenTransform(std::string& out) {
  const int32_t eases[4] = {g_screenTweenEaseXY[0], g_screenTweenEaseXY[1], g_screenTweenEaseWH[0],
                            g_screenTweenEaseWH[1]};
  const uint32_t times[4] = {g_screenTweenTimeXY[0], g_screenTweenTimeXY[1], g_screenTweenTimeWH[0],
                             g_screenTweenTimeWH[1]};
  const uint32_t durations[4] = {static_cast<uint32_t>(g_screenTweenDurXY[0]), static_cast<uint32_t>(g_screenTweenDurXY[1]),
                                 static_cast<uint32_t>(g_screenTweenDurWH[0]), static_cast<uint32_t>(g_screenTweenDurWH[1])};
  const int32_t starts[4] = {g_screenTweenStartX, g_screenTweenStartY, g_screenTweenStartW, g_screenTweenStartH};
  const int32_t deltas[4] = {g_screenTweenDeltaX, g_screenTweenDeltaY, g_screenTweenDeltaW, g_screenTweenDeltaH};
  // The low bit of g_screenBuf picks which of the two buffers' current values is saved.
  const int b = g_screenBuf & 1;
  const float current[4] = {g_screenX[b], g_screenY[b], g_screenW[b], g_screenH[b]};
  out += "ScXYWH=";
  // The comma operator runs both parts each pass, so every item but a group's first gets a
  // separator, and the first group none.
  for (int i = 0; i < 4; ++i) i ? comma(out) : void(), appendDec(out, eases[i]);
  for (int i = 0; i < 4; ++i) i ? comma(out) : commaBlank(out), appendUdec(out, times[i]);
  for (int i = 0; i < 4; ++i) i ? comma(out) : commaBlank(out), appendUdec(out, durations[i]);
  for (int i = 0; i < 4; ++i) i ? comma(out) : commaBlank(out), appendDec(out, starts[i]);
  for (int i = 0; i < 4; ++i) i ? comma(out) : commaBlank(out), appendDec(out, deltas[i]);
  for (int i = 0; i < 4; ++i) i ? comma(out) : commaBlank(out), appendFloat(out, current[i]);
  out += '\n';
}

// The image an image-switch motion of sprite n switches to, which its line names; null for
// a motion that loads none. A queued switch names its own image. The cross-fade under way
// took its image when it began: the sprite records it as its source, and the load shows it
// and switches to it again. The others, a delayed switch's placeholder and a fade that the
// one under way took over, switch to nothing and are left out of the save: the load would
// look for an image of no name.
const char* switchTarget(int n, Motion& m) {
  if (switchMotionName(m)[0]) return switchMotionName(m);
  const SpriteSlot& slot = g_spriteSlots[n];
  // Only the motion playing on n while the slot is switching falls back to the sprite's source
  // name.
  if (g_motionS.playing(n) != &m || slot.switching == 0) return nullptr;
  // An empty source name, or one of kSwitchNameSize characters or more, gives null, so that motion
  // is not written.
  if (!slot.sourceName[0] || std::strlen(slot.sourceName) >= kSwitchNameSize) return nullptr;
  return slot.sourceName;
}

// Writes the start elapsed time, offset, bits and repeat count, then start, end, duration and
// easing. An M motion adds its second value and an S motion its target name.
void appendMotionLine(std::string& out, const SavedMotionProperty& p, int n, int j, Motion& m, uint32_t now) {
  out += "Image";
  out += p.letters;
  // j is the motion's place among the motions written for this property, so skipped switches leave
  // no gap in the keys.
  appendDec(out, n), out += '_', appendDec(out, j), out += '=';
  appendUdec(out, elapsedSince(now, m.startTime)), comma(out);
  appendUdec(out, static_cast<uint32_t>(m.timeOffset)), comma(out);
  appendDec(out, static_cast<int32_t>(m.motionBits)), comma(out);
  appendDec(out, static_cast<int32_t>(m.repeatCount)), commaBlank(out);
  appendDec(out, m.startValue), comma(out), appendDec(out, m.endValue), comma(out);
  appendDec(out, m.duration), comma(out), appendDec(out, m.easing);
  if (p.bit == kMotionM) comma(out), appendDec(out, motionSecondValue(m));
  if (p.bit == kMotionS) comma(out), appendSaveText(out, switchTarget(n, m), kSwitchNameSize);
  out += '\n';
}

// The values of the "Image" line that follow a property: the start of its running chain,
// else the front object's value.
struct RecordedValues {
  // Alpha, colour and the two mask values are integers. Position, scale and rotation are floats
  // written with appendFloat.
  int32_t alpha, color, maskValue1, maskValue2;
  float x, y, scaleX, scaleY, rotX, rotY, rotZ;
};

// Overwrites the front object's value with the chain's first start value. W and H starts are
// divided by 100, so 150 becomes scale 1.5.
void takeChainStart(RecordedValues& v, int bit, const Motion& m) {
  const float start = static_cast<float>(m.startValue);
  switch (bit) {
    case kMotionA: v.alpha = m.startValue; break;
    case kMotionC: v.color = m.startValue; break;
    // An M motion carries two values: its second value goes to maskValue2 and its start value to
    // maskValue1.
    case kMotionM: v.maskValue2 = motionSecondValue(m), v.maskValue1 = m.startValue; break;
    case kMotionX: v.x = start; break;
    case kMotionY: v.y = start; break;
    case kMotionW: v.scaleX = start / 100.0f; break;
    case kMotionH: v.scaleY = start / 100.0f; break;
    case kMotionRX: v.rotX = start; break;
    case kMotionRY: v.rotY = start; break;
    case kMotionRZ: v.rotZ = start; break;
    default: break;
  }
}

// Width and height as the reader creates the object again, in game pixels.
void recordedSize(const Sprite& s, int32_t* width, int32_t* height) {
  // Above scale 1, an object with the 2 bit of resolutionKind records its cell size divided by
  // g_assetScale and rounded half up (300 at 1.5 gives 200). Any other object records its image
  // size.
  if (g_screenScale > 1.0f) {
    if (s.resolutionKind & 2) {
      *width = static_cast<int32_t>(static_cast<float>(s.cellWidth) / g_assetScale + 0.5f);
      *height = static_cast<int32_t>(static_cast<float>(s.cellHeight) / g_assetScale + 0.5f);
    } else {
      *width = s.imageWidth, *height = s.imageHeight;
    }
    // At scale 1 or below, the cell size is recorded as it is.
    return;
  }
  *width = s.cellWidth, *height = s.cellHeight;
}

// One axis's sprite quake as a group: amplitude, repeat, easing, wave, elapsed time, period and
// offset.
void appendSpriteQuake(std::string& out, int32_t amplitude, int32_t repeat, int32_t easing, int32_t wave,
                       uint32_t start, int32_t period, float offset, uint32_t now) {
  commaBlank(out);
  appendDec(out, amplitude), comma(out), appendDec(out, repeat), comma(out), appendDec(out, easing), comma(out);
  appendDec(out, wave), comma(out), appendUdec(out, elapsedSince(now, start)), comma(out);
  appendUdec(out, static_cast<uint32_t>(period)), comma(out), appendFloat(out, offset);
}

// Writes one line per running motion first, then the Image line with n appended to the key, which
// holds 55 values: nine of source and font, fourteen of quakes, eight effects, and twenty-four of
// object and mask values.
void appendSprite(std::string& out, int n, uint32_t now) {
  SpriteSlot& slot = g_spriteSlots[n];
  const Sprite& s = *frontSprite(n);
  RecordedValues v = {s.alpha, s.color, s.maskValue1, s.maskValue2, s.x, s.y, s.scaleX, s.scaleY, s.rotX, s.rotY, s.rotZ};
  for (const SavedMotionProperty& p : kSavedMotionProperties) {
    // A running bit whose chain is missing or empty is cleared and its map entry erased while
    // writing, so no motion line is written for it.
    if (!(slot.runningMotions & (1u << p.bit))) continue;
    MotionList* chain = p.map->find(n);
    if (!chain || chain->empty()) {
      slot.runningMotions &= ~(1u << p.bit);
      p.map->erase(n);  // also its playing motion
      continue;
    }
    int j = 0;
    for (Motion& m : *chain)
      if (p.bit != kMotionS || switchTarget(n, m)) appendMotionLine(out, p, n, j++, m, now);
    // The chain's front is its start, which replaces the front object's value in the Image line.
    takeChainStart(v, p.bit, chain->front());
  }
  int32_t width = 0, height = 0;
  recordedSize(s, &width, &height);

  out += "Image";
  appendDec(out, n), out += '=';
  appendSaveText(out, slot.sourceName, sizeof slot.sourceName), comma(out);
  appendSaveText(out, slot.maskName, sizeof slot.maskName), comma(out);
  // A string sprite records its face; any other its source kind as one byte (none for 0).
  if (slot.fontSize) appendSaveText(out, slot.faceOrKind, sizeof slot.faceOrKind);
  else if (spriteSourceKind(slot)) out += static_cast<char>(spriteSourceKind(slot));
  comma(out), appendDec(out, slot.fontSize), comma(out), appendDec(out, slot.fontStyle), comma(out);
  appendHex(out, static_cast<uint32_t>(slot.fontColor1)), comma(out);
  appendHex(out, static_cast<uint32_t>(slot.fontColor2)), comma(out);
  appendHex(out, static_cast<uint32_t>(slot.fontColor3)), comma(out);
  appendDec(out, slot.order);
  appendSpriteQuake(out, slot.quakeAmplitudeX, slot.quakeRepeatX, slot.quakeEasingX, slot.quakeWaveX,
                    slot.quakeStartX, slot.quakePeriodX, slot.quakeOffsetX, now);
  appendSpriteQuake(out, slot.quakeAmplitudeY, slot.quakeRepeatY, slot.quakeEasingY, slot.quakeWaveY,
                    slot.quakeStartY, slot.quakePeriodY, slot.quakeOffsetY, now);
  const int32_t effects[8] = {slot.effectNegative, slot.effectGray,  slot.effectRotation, slot.effectBrightContrast,
                              slot.effectColor,    slot.effectHsl,   slot.effectBlur,     slot.effectMosaic};
  // Eight effect values follow, the first after ", ".
  for (int i = 0; i < 8; ++i) i ? comma(out) : commaBlank(out), appendDec(out, effects[i]);
  commaBlank(out);
  appendDec(out, static_cast<int32_t>(s.flags)), comma(out);
  // Alpha and colour come from v, so they are the chain start when an A or C motion runs.
  appendUdec(out, static_cast<uint32_t>(v.alpha)), comma(out);
  appendDec(out, s.blendMode), comma(out), appendDec(out, s.shaderIndex), comma(out);
  appendHex(out, static_cast<uint32_t>(v.color)), comma(out);
  appendDec(out, width), comma(out), appendDec(out, height), comma(out);
  for (float f : {v.x, v.y, v.scaleX, v.scaleY, v.rotX, v.rotY, v.rotZ}) appendFloat(out, f), comma(out);
  appendDec(out, s.anchorX), comma(out), appendDec(out, s.anchorY), comma(out);
  // Cell and layout share one value, cell * 256 + layout. For example, cell 3 with layout 2 gives
  // 770.
  appendDec(out, s.cell * 256 + s.cellLayout), comma(out);
  appendDec(out, s.parent), comma(out);
  // The mask values go out second value first, the reverse of the struct's order.
  appendDec(out, v.maskValue2), comma(out), appendDec(out, v.maskValue1), comma(out);
  appendDec(out, s.maskMode), commaBlank(out);
  appendDec(out, slot.deleteAfterMotion), comma(out), appendDec(out, slot.maskX), comma(out);
  appendDec(out, slot.maskY);
  out += '\n';
}

// Goes group by group in each group's member order. It skips invalid numbers, empty slots and
// kSpriteNotSaved sprites, the ones clearSavedSprites keeps.
void appendSprites(std::string& out, uint32_t now) {
  for (auto& [group, members] : g_spriteGroups) {
    for (auto& [n, order] : members) {
      (void)order;
      if (!validSpriteNumber(n)) continue;
      const Sprite* front = frontSprite(n);
      if (!front || (front->flags & kSpriteNotSaved)) continue;
      appendSprite(out, n, now);
    }
  }
}

void appendSounds(std::string& out) {
  for (int s = 1; s <= 9; ++s) {
    // A queued sound stands for its slot: it is written with five values as queued, and the slot
    // itself is not read.
    if (auto pending = g_pendingSounds.find(s); pending != g_pendingSounds.end()) {
      const PendingSound& p = pending->second;
      // A delayed stop is dropped: the slot is as good as stopped.
      if (!p.name[0]) {
        g_pendingSounds.erase(pending);
        continue;
      }
      out += "Sound";
      appendDec(out, s), out += '=';
      appendSaveText(out, p.name, sizeof p.name), comma(out);
      appendDec(out, p.loops), comma(out), appendDec(out, p.volume), comma(out), appendDec(out, p.pan), comma(out);
      appendDec(out, p.start);
      out += '\n';
      continue;
    }
    CSoundSlot& slot = g_soundSlots[s];
    // A slot with no repeats left or no name is not recorded.
    if (slot.repeatsLeft.load() == 0 || !slot.name[0]) continue;
    out += "Sound";
    appendDec(out, s), out += '=';
    appendSaveText(out, slot.name, sizeof slot.name), comma(out);
    // The loop count is written as repeatsLeft + 1.
    appendDec(out, slot.repeatsLeft.load() + 1), comma(out);
    // During a volume fade the fade's target volume is saved in place of the current one.
    appendDec(out, slot.volumeFadeTime.load() ? slot.volumeTarget.load() : slot.volume.load()), comma(out);
    appendDec(out, slot.pan.load()), comma(out);
    // The play position is recorded only when getStatus returns 0. Any other status records 0.
    appendDec(out, slot.getStatus() == 0 ? slot.getNowSample() : 0), comma(out);
    appendDec(out, slot.pausePosition.load());
    out += '\n';
  }
}

// Skips the entry at g_logIndex. An entry writes tagBuffer only when it has a name, and msgBuffer
// with msgImage only when it has a text.
void appendBacklog(std::string& out) {
  for (int e = 0; e < kLogEntries; ++e) {
    if (e == g_logIndex) continue;
    if (g_logName[e][0]) {
      out += "tagBuffer";
      appendDec(out, e), out += '=';
      appendSaveText(out, g_logName[e], kLogNameBytes, SaveTextPlace::kJoinedValues);
      out += '\n';
    }
    if (g_logText[e][0]) {
      out += "msgBuffer";
      appendDec(out, e), out += "=\"";
      // The message goes inside double quotes, escaped as a quoted value.
      appendSaveText(out, g_logText[e], kLogTextBytes, SaveTextPlace::kQuotedValue);
      out += "\"\nmsgImage";
      appendDec(out, e), out += '=';
      appendLogImages(out, e);
      out += '\n';
    }
  }
  // Writes every kLogEntries value followed by a comma, then a closing 0. The line has kLogEntries
  // + 1 values, and readArray reads the first kLogEntries.
  auto array = [&](const char* key, auto value) {
    out += key;
    out += '=';
    for (int e = 0; e < kLogEntries; ++e) value(e), comma(out);
    out += "0\n";
  };
  // W and H are stored as 16 bits but written sign-extended to 32, so 0xFFFF goes out as
  // 0xFFFFFFFF.
  auto widened = [](uint16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); };
  // X and Y go out as signed 16-bit decimals.
  array("msgScreenX", [&](int e) { appendDec(out, static_cast<int16_t>(g_logScreenX[e])); });
  array("msgScreenY", [&](int e) { appendDec(out, static_cast<int16_t>(g_logScreenY[e])); });
  array("msgScreenW", [&](int e) { appendHex(out, widened(g_logScreenW[e])); });
  array("msgScreenH", [&](int e) { appendHex(out, widened(g_logScreenH[e])); });
  array("msgCounts", [&](int e) { appendHex(out, g_logLineCounts[e]); });
  array("msgHash", [&](int e) { appendB32(out, g_logScript[e]); });
  array("msgLine", [&](int e) { appendHex(out, g_logLine[e]); });
  array("msgSave", [&](int e) { appendHex(out, g_logSaveDepth[e]); });
  array("saveFlags", [&](int e) { appendHex(out, g_logSaveFlags[e]); });
}

void appendMessageSettings(std::string& out) {
  out += "Massage=";
  // Speeds equal to the settings' values are written as kKeepSpeed rather than their numbers.
  appendDec(out, g_curTextSpeed == g_textSpeed ? kKeepSpeed : g_curTextSpeed), comma(out);
  appendDec(out, g_curAutoWait == g_autoWait ? kKeepSpeed : g_curAutoWait), comma(out);
  // The backlog index, count and stack depth close the line at positions 6, 7 and 8, where
  // restoreMessageSettings reads them.
  for (int v : {g_messLineJoin, g_messLineFlags, g_messBracketIndent, g_messIndentMode, g_logIndex, g_logCount})
    appendDec(out, v), comma(out);
  appendDec(out, g_saveStackDepth);
  out += "\nFont=";
  // A face equal to g_fontFile is written empty, and the reader then keeps its current face.
  if (std::strcmp(g_messFontFace, g_fontFile) != 0) appendSaveText(out, g_messFontFace, sizeof g_messFontFace);
  // The style is always written as kKeepValue.
  comma(out), appendHex(out, kKeepValue), comma(out);
  const int current[3] = {g_curFontColor1, g_curFontColor2, g_curFontColor3};
  const int setting[3] = {g_fontColor1, g_fontColor2, g_fontColor3};
  for (int i = 0; i < 3; ++i)
    appendHex(out, current[i] == setting[i] ? kKeepValue : static_cast<uint32_t>(current[i])), comma(out);
  appendSaveText(out, g_sspFontFace, sizeof g_sspFontFace), comma(out);
  for (int v : {g_sspFontStyle, g_sspFontColor1, g_sspFontColor2, g_sspFontColor3})
    appendHex(out, static_cast<uint32_t>(v)), comma(out);
  appendDec(out, g_sspFontSize);
  out += "\nWindow=";
  // Window has 15 values: nine for the message window, then six for the backlog layout.
  const int window[15] = {g_messX,        g_messY,          g_messWindowReserved, g_messFontSize, g_messGlyphHeight,
                          g_messCharSpacing, g_messLineSpacing, g_messColumns,    g_messRows,     g_logFontSize,
                          g_logCharWidth, g_logCharSpacing, g_logLineSpacing,   g_logColumns,   g_logRows};
  for (int i = 0; i < 15; ++i) i ? comma(out) : void(), appendDec(out, window[i]);
  out += '\n';
}

// Same rule as the reader's eraseSavedVariables: only names that begin with "g_" are saved.
bool isSavedName(const std::string& name) { return name.size() >= 2 && name[0] == 'g' && name[1] == '_'; }

// Each saved variable goes out as name=value followed by a comma. Strings are wrapped in single
// quotes and escaped as quoted items.
void appendVariables(std::string& out) {
  out += "Integer=";
  for (const auto& [name, value] : g_intVariables)
    if (isSavedName(name)) out += name, out += '=', appendDec(out, value), comma(out);
  out += "\nString=";
  for (const auto& [name, value] : g_stringVariables) {
    if (!isSavedName(name)) continue;
    out += name, out += "='", appendSaveText(out, value.c_str(), value.size(), SaveTextPlace::kQuotedItem), out += "',";
  }
  out += '\n';
}

// Each position names its script by the script's own key, whatever level it runs in (a
// file with the key 0 still goes back to the start script).
void appendScriptPosition(std::string& out) {
  // While a message waits, records the message's script and start line minus 1. Inside a call,
  // records the first gosub frame's script and resume line minus 1. Otherwise records the running
  // script and current line plus 1.
  out += "File=";
  if (g_messWait) {
    appendB32(out, g_messageScriptKey), comma(out), appendDec(out, g_messageStartLine - 1);
  } else if (g_callDepth && !g_gosubKeyStack.empty() && !g_gosubStack.empty()) {
    appendB32(out, g_gosubKeyStack[0]), comma(out), appendDec(out, g_gosubStack[0].resumeLine - 1);
  } else {
    appendB32(out, runningScriptKey()), comma(out), appendDec(out, g_currentLine + 1);
  }
  out += '\n';
}

}  // namespace

namespace {

// The keys go out in this fixed order, the script position last. 64 KiB are reserved up front.
std::string buildStateLines(uint32_t now) {
  std::string out;
  out.reserve(1 << 16);
  appendScreenQuake(out, now);
  appendScreenTransform(out);
  appendSprites(out, now);
  appendMovieSaveLines(out);
  appendSounds(out);
  appendBacklog(out);
  appendMessageSettings(out);
  appendVariables(out);
  appendScriptPosition(out);
  return out;
}

}  // namespace

// now is the single timer value that every elapsed time is measured against, in both passes.
std::string buildSaveStateText(uint32_t now) {
  // Texts go out as they stand unless one of them holds a separator; then the state is
  // written again with every text escaped. Both passes leave the same state behind.
  beginSaveTexts(false);
  std::string out = buildStateLines(now);
  // Only when the first pass met a text that needs escaping is the whole state built again, behind
  // kSaveEscapeLine.
  if (saveTextsNeedEscape()) {
    beginSaveTexts(true);
    out = kSaveEscapeLine + buildStateLines(now);
    // Escaping is switched off again, so later save-text writes go out unescaped.
    beginSaveTexts(false);
  }
  return out;
}

void buildSaveState() {
  // A state already frozen is returned as it is until pushSaveState or a restore clears it.
  if (!g_saveStateText.empty()) return;
  // The frame is committed before any value is read.
  commitFrame();
  g_saveStateText = buildSaveStateText(timeGetTime());
}

// The image switch: a new image of the same size put in place of a sprite's image.
#include <cstdio>
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/motion/sprite_switch.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "images/image.h"
#include "images/resize.h"
#include "platform/clock.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

bool sameCellSize(const Sprite* s, int width, int height) {
  return !s || (s->cellWidth == width && s->cellHeight == height);
}

// The object just built takes the image's tags and is attached.
void takeBuiltImage(Sprite* s, const Image* image) {
  s->imageLeft = image->left;
  s->imageTop = image->top;
}

}  // namespace

bool loadSwitchImage(const char* spec, Sprite** back, Sprite** front, SpriteSlot& slot, int n, uint32_t flags,
                     int width, int height) {
  int kind = 1;
  Image* image = loadImage3(spec, slot, &width, &height, &kind);
  if (!image) return false;
  if (g_screenScale > 1.0f && kind == 1 && *back && (*back)->resolutionKind == 2) {
    width = static_cast<int>(static_cast<float>(width) * g_assetScale + 0.5f);
    height = static_cast<int>(static_cast<float>(height) * g_assetScale + 0.5f);
    resizeImage2(&image, width, height, 1, 1, 1);
    kind = 2;
    if (!image) return false;
  }
  const bool crossFading = slot.switching != 0;
  if (!(slot.pending & kPendingDelete) && !sameCellSize(crossFading ? *back : *front, width, height)) {
    errorc(std::to_string(n) + (crossFading ? kMsgSwitchSize1 : kMsgSwitchSize2), 1);
    freeImage(&image);
    return false;
  }
  // A movie of n writes into the objects the switch rebuilds and releases: it stops first.
  g_spriteMovieHooks.remove(n);
  bool built = false;
  if (crossFading) {
    slot.frontIndex ^= 1;
    slot.switching = 0;
    Sprite** target = &backSprite(n);
    built = buildSpriteTextures(target, image->pixels, image->width, image->height, 0, kind, flags);
    if (built) {
      takeBuiltImage(*target, image);
      // The object that showed the new image of the cross-fade holds the sprite's state,
      // with what the commands of this frame changed: the image takes it over.
      spSetting(target, &frontSprite(n), n, flags);
    }
  } else {
    built = buildSpriteTextures(back, image->pixels, image->width, image->height, 0, kind, flags);
    if (built) {
      takeBuiltImage(*back, image);
      attachSprite(back, front, slot, n, flags);
    }
  }
  if (!built) {
    freeImage(&image);
    return false;
  }
  image->pixels = nullptr;  // now the object's
  freeImage(&image);
  return true;
}

namespace {

// Where a delayed switch was asked for: its image loads at a later frame, under whatever
// command runs then, and its reports name the line of the sp_st that asked and the file as
// written there, as a delayed sound's do. The latest few, found again by the sprite, the
// switch's motion (a queued motion keeps its address: two switches of one sprite queued at
// the same time under one name are told apart), its start time and its name; the newest
// first, since a motion dropped before it started leaves its entry, which a later motion
// at the same address must not take for its own.
struct AskedSwitch {
  int n = -1;
  const Motion* motion = nullptr;
  uint32_t startTime = 0;
  std::string name, written;
  ScriptPlace place;
};
constexpr size_t kAskedSwitches = 16;
AskedSwitch g_askedSwitches[kAskedSwitches];
size_t g_nextAskedSwitch = 0;

// A switch that starts after `delay` ms: queued behind a placeholder, loaded by the motion
// step when its time comes.
void queueDelayedSwitch(int n, const std::string& spec, const char* secondName, int duration, int delay) {
  if (spec.size() >= kSwitchNameSize) {
    errorc(spec + kMsgNameTooLong, 1);
    return;
  }
  MotionList* found = g_motionS.find(n);
  if (!found || found->empty()) addIntMotion(g_motionS, kIntS, n, 256, 1, 1, 0, 0, 0x110);
  found = g_motionS.find(n);
  if (!found) return;  // refused (reported by the add)
  Motion m{};
  m.startTime = timeGetTime() + static_cast<uint32_t>(delay);
  m.motionBits = kMotionOneShot;
  m.repeatCount = 1;
  m.endValue = 256;
  m.duration = duration | 2;
  std::snprintf(switchMotionName(m), kSwitchNameSize, "%s", spec.c_str());
  std::snprintf(switchMotionSecondName(m), kSwitchSecondNameSize, "%s", secondName ? secondName : "");
  found->push_back(m);
  if (found->size() == 1) g_motionS.setPlaying(n, &found->back());
  g_askedSwitches[g_nextAskedSwitch] = {n, &found->back(), m.startTime, spec, nameAsWritten(spec.c_str()),
                                         currentScriptPlace()};
  g_nextAskedSwitch = (g_nextAskedSwitch + 1) % kAskedSwitches;
}

}  // namespace

void setSwitchSource(int n, const char* spec, const char* secondName, uint32_t flags, int width, int height,
                     int duration, int delay) {
  if (!validSpriteNumber(n) || !specFitsSlot(spec)) return;
  if (secondName && std::string(secondName).size() >= sizeof(SpriteSlot{}.secondName)) {
    specFitsSlot(secondName);
    return;
  }
  SpriteSlot& slot = g_spriteSlots[n];
  if (slot.deleteAfterMotion != 0) {
    slot.pending = kPendingDelete;
    commitSprite(n, slot);
  }
  slot.maskName[0] = 0;
  std::string path(spec);
  scriptPathToSlashes(path.data());  // double-byte characters stay whole
  const bool hadFront = frontSprite(n) != nullptr;
  bool loaded = false;
  if (g_jumpMode) {
    g_spriteMovieHooks.remove(n);  // its worker would write into the objects the blanks replace
    if (slot.switching != 0) {
      slot.frontIndex ^= 1;
      slot.switching = 0;
      if (!createBlankSprite(&backSprite(n), width, height, 0)) return;
      spSetting(&backSprite(n), &frontSprite(n), n, flags);  // takes the state, as in loadSwitchImage
    } else {
      if (!createBlankSprite(&backSprite(n), width, height, 0)) return;
      attachSprite(&backSprite(n), &frontSprite(n), slot, n, flags);
    }
  } else if (delay != 0) {
    queueDelayedSwitch(n, path, secondName, duration, delay);
    return;
  } else {
    if (!loadSwitchImage(path.c_str(), &backSprite(n), &frontSprite(n), slot, n, flags, width, height)) return;
    loaded = true;
  }
  if (secondName) {
    std::snprintf(slot.secondName, sizeof slot.secondName, "%s", secondName);
    slot.faceOrKind[0] = static_cast<char>(kSourceSwitchNamed);
  } else {
    slot.faceOrKind[0] = static_cast<char>(kSourceSwitch);
  }
  std::snprintf(slot.sourceName, sizeof slot.sourceName, "%s", path.c_str());
  for (Sprite* s : g_sprites[n]) {
    if (!s) continue;
    s->imageWidth = width;
    s->imageHeight = height;
  }
  if (duration != 0) {
    // The cross-fade plays as an image-switch motion and swaps the pair at its end.
    addIntMotion(g_motionS, kIntS, n, 256, 1, duration | 2, 0, 0, 0x110);
    slot.pending = kPendingSwitch;
    slot.switching = 1;
    return;
  }
  const Motion* running = g_motionS.playing(n);
  if (running && running->endValue != 0) {
    finishPropertyMotion(g_motionS, kMotionS, n, intMotionSetters[kIntS]);
    slot.runningMotions &= ~(1u << kMotionS);
  }
  slot.pending = (hadFront && loaded) ? kPendingAttached : kPendingSwitch;
}

bool loadQueuedSwitchImage(Motion& m, SpriteSlot& slot, int n, uint32_t flags, int width, int height) {
  const char* name = switchMotionName(m);
  AskedSwitch* asked = nullptr;
  for (size_t k = 1; k <= kAskedSwitches && !asked; ++k) {
    AskedSwitch& a = g_askedSwitches[(g_nextAskedSwitch + kAskedSwitches - k) % kAskedSwitches];
    if (a.n == n && a.motion == &m && a.startTime == m.startTime && a.name == name) asked = &a;
  }
  // Any other name is reported as it is: the command running now may have written the same
  // name otherwise.
  const ScriptPlace* outerPlace = asked ? setReportPlace(&asked->place) : nullptr;
  const std::string outerName = holdNameAsWritten(asked ? asked->written : std::string(name));
  const bool loaded = loadSwitchImage(name, &backSprite(n), &frontSprite(n), slot, n, flags, width, height);
  holdNameAsWritten(outerName);
  if (asked) {
    setReportPlace(outerPlace);
    *asked = {};
  }
  return loaded;
}

void endRunningSwitch(int n) {
  if (!validSpriteNumber(n)) return;
  SpriteSlot& slot = g_spriteSlots[n];
  if (slot.switching == 0) return;
  finishPropertyMotion(g_motionS, kMotionS, n, intMotionSetters[kIntS]);
  slot.runningMotions &= ~(1u << kMotionS);
  completeImageSwitch(n);
}

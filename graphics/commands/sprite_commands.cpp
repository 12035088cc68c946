// Sprite creation commands.
#include "graphics/commands/sprite_commands.h"

#include <string>

#include "graphics/motion/sprite_switch.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "script/script.h"

namespace {

// Reads number, spec, flags and layout; false when the call cannot run.
bool readLoadArgs(void* vm, int* n, std::string* spec, uint32_t* flags, int* layout) {
  *n = argInt(vm, 1);
  // An invalid number is reported by checkSpriteNumber before the spec is read.
  if (!checkSpriteNumber(*n)) return false;
  *spec = g_scriptHost.getArgString(vm, 2);
  *flags = static_cast<uint32_t>(argInt(vm, 3));
  *layout = argInt(vm, 4);
  // After all four values are read, the call still fails when the spec does not pass specFitsSlot.
  return specFitsSlot(spec->c_str());
}

}  // namespace

// This is the shared number check of the sprite commands: a failure is reported with the number
// and kMsgBadSpriteNumber, and false is returned.
bool checkSpriteNumber(int n) {
  if (validSpriteNumber(n)) return true;
  errorc(std::to_string(n) + kMsgBadSpriteNumber, 1);
  return false;
}

void cmd_sp(void* vm) {
  setCommandName("sp");
  int n = 0, layout = 0;
  uint32_t flags = 0;
  std::string spec;
  if (!readLoadArgs(vm, &n, &spec, &flags, &layout)) return;
  SpriteSlot& slot = g_spriteSlots[n];
  // The clip rectangle is cleared before loading, so values left by an earlier sp_cut do not carry
  // over to sp.
  slot.clipX = slot.clipY = slot.clipW = slot.clipH = 0;
  prepareSlotForLoad(n, slot);
  loadImageIntoSprite(n, slot, spec.c_str(), flags, layout);
}

void cmd_sp_cut(void* vm) {
  setCommandName("sp_cut");
  int n = 0, layout = 0;
  uint32_t flags = 0;
  std::string spec;
  if (!readLoadArgs(vm, &n, &spec, &flags, &layout)) return;
  SpriteSlot& slot = g_spriteSlots[n];
  prepareSlotForLoad(n, slot);
  // The clip is set after prepareSlotForLoad and before the load reads the slot.
  slot.clipX = argInt(vm, 5);
  slot.clipY = argInt(vm, 6);
  slot.clipW = argInt(vm, 7);
  slot.clipH = argInt(vm, 8);
  loadImageIntoSprite(n, slot, spec.c_str(), flags, layout);
}

void cmd_spg(void* vm) {
  setCommandName("spg");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const int width = argInt(vm, 2), height = argInt(vm, 3);
  const uint32_t flags = static_cast<uint32_t>(argInt(vm, 4));
  SpriteSlot& slot = g_spriteSlots[n];
  // The old source is ended and the back object destroyed before a render sprite of the new size
  // is made. If creation fails, the slot keeps no back object.
  endSlotSource(n, slot);
  destroySprite(&backSprite(n));
  if (!createRenderSprite(&backSprite(n), width, height, static_cast<int>(flags))) return;
  // Indexing alone creates empty group and order entries for n when they are missing.
  g_spriteGroups[n];
  g_spriteOrder[n];
  attachSprite(&backSprite(n), &frontSprite(n), slot, n, flags);
  // An empty source name and kind kSourceGroup mark the slot as holding a group sprite.
  slot.sourceName[0] = 0;
  slot.faceOrKind[0] = static_cast<char>(kSourceGroup);
}

void cmd_sp_st(void* vm) {
  setCommandName("sp_st");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string spec = g_scriptHost.getArgString(vm, 2);
  // Arguments 3 to 7 pass straight through as flags followed by the four integer values.
  setSwitchSource(n, spec.c_str(), nullptr, static_cast<uint32_t>(argInt(vm, 3)), argInt(vm, 4), argInt(vm, 5),
                  argInt(vm, 6), argInt(vm, 7));
}

void cmd_sp_reload(void* vm) {
  setCommandName("sp_reload");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  SpriteSlot& slot = g_spriteSlots[n];
  const Sprite* object = g_sprites[n][0];
  // There is nothing to reload without an object, or when the sprite is marked for deletion.
  if (!object || slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete)) return;
  const uint8_t kind = spriteSourceKind(slot);
  if (kind == kSourceMovie) return;
  // The reload works on a copy of the name, separate from whatever the load later writes into the
  // slot.
  const std::string source = slot.sourceName;
  if (kind == kSourceSwitch || kind == kSourceSwitchNamed) {
    setSwitchSource(n, source.c_str(), kind == kSourceSwitchNamed ? std::string(slot.secondName).c_str() : nullptr,
                    object->flags, object->imageWidth, object->imageHeight, 0, 0);
    return;
  }
  // Every other kind reloads the named image with the object's flags and cell layout.
  loadImageIntoSprite(n, slot, source.c_str(), object->flags, object->cellLayout);
}

void cmd_sp_ref(void* vm) {
  setCommandName("sp_ref");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  commitSprite(n, g_spriteSlots[n]);
}

void cmd_sp_exist(void* vm) {
  setCommandName("sp_exist");
  const int n = argInt(vm, 1);
  int value = 0;
  if (checkSpriteNumber(n) && currentSprite(n)) {
    const SpriteSlot& slot = g_spriteSlots[n];
    // The result is 0 for a bad number or no sprite, 1 for a sprite marked for deletion, and 2 for
    // a present sprite.
    value = (slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete)) ? 1 : 2;
  }
  g_scriptHost.returnInt(vm, 2, value);
}

void cmd_sp_sv(void* vm) {
  setCommandName("sp_sv");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string file = g_scriptHost.getArgString(vm, 2);
  const int format = argInt(vm, 3);
  int depth = argInt(vm, 4), level = argInt(vm, 5), option = argInt(vm, 6);
  // These are the same ranges and replacement values as checkScreenShotValues, reported with the
  // sprite messages.
  if (depth != 0 && depth != 8 && depth != 24 && depth != 32) {
    errorc(kMsgBadDepth, 1);
    depth = 0;
  }
  if (format == 1) {
    if (level < 0 || level > 9) {
      errorc(kMsgBadPngLevel, 1);
      level = 9;
    }
    if (option < 0 || option > 1) {
      errorc(kMsgBadPngOption, 1);
      option = 0;
    }
  } else if (format == 2) {
    if (level < 0 || level > 100) {
      errorc(kMsgBadJpegQuality, 1);
      level = 100;
    }
    if (option < 0 || option > 2) {
      errorc(kMsgBadJpegOption, 1);
      option = 1;
    }
  }
  const Sprite* object = currentSprite(n);
  // Nothing is saved, and nothing is reported, when the object has no pixels or an empty size.
  if (!object || !object->pixels || object->imageWidth < 1 || object->imageHeight < 1) return;
  Image image = spritePixelsImage(object);
  saveNamedImage(file.c_str(), &image, format, depth, level, option);
}

void cmd_img_gixy(void* vm) {
  setCommandName("img_gixy");
  int left = 0, top = 0, mode = 0;
  // In jump mode the file is not read, and 0, 0 is returned.
  if (!g_jumpMode) {
    const std::string file = g_scriptHost.getArgString(vm, 1);
    uint32_t size = 0;
    // The file is read into the shared work buffer, up to its capacity; on failure the command
    // returns no result.
    if (!loadFile(file.c_str(), g_workBuffer, size, g_workBufferCapacity)) return;
    if (!loadTags(g_workBuffer, static_cast<int>(size), &left, &top, &mode)) {
      errorc(file + kMsgNoTags, 1);
      return;
    }
  }
  // Left and top are returned as a two-element list, in that order.
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 2, left);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, 3, top);
  g_scriptHost.appendResult(vm);
}

void cmd_cacheClear(void*) {
  setCommandName("cacheClear");
  purgeImageCache({});
}

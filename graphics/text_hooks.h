// What the stage draw, the rebuild after a jump and the renderer shutdown call in the
// text subsystem above: the message text objects and string sprites. Each field starts
// as a do-nothing default; the text subsystem fills them in installTextHooks (text/),
// which the engine's start-up calls once.
#pragma once

struct Sprite;
struct SpriteSlot;

struct TextHooks {
  // Places the message text objects at the offset and draws them (stage draw).
  void (*drawMessageText)(float offsetX, float offsetY);
  // Renders a string sprite's recorded text into *object again; false when it cannot.
  bool (*rebuildStringSprite)(Sprite** object, SpriteSlot& slot);
  // Frees the text objects' textures, faces and font lists (renderer shutdown).
  void (*releaseTextObjects)();
};

extern TextHooks g_textHooks;
extern const TextHooks kDefaultTextHooks;

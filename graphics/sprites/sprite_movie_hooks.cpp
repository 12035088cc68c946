// The do-nothing defaults of the sprite movie hook record.
#include "graphics/sprites/sprite_movie_hooks.h"

namespace {

// Each default answers "nothing": no step, no removal, no hidden sprite, no rebuild, no loop value
// and no first frame.
void advanceNothing(uint32_t) {}
void removeNothing(int) {}
void removeNothingAll() {}
bool noMovie(int) { return false; }
bool rebuildNothing(int, Sprite**, SpriteSlot&) { return false; }
bool noLoopValue(int, int32_t*) { return false; }
Image* noFirstFrame(const char*, int*) { return nullptr; }

}  // namespace

// The order follows the fields of SpriteMovieHooks, so noMovie fills both hidesSprite and has.
const SpriteMovieHooks kDefaultSpriteMovieHooks{advanceNothing, removeNothing, removeNothingAll, noMovie,
                                                noMovie,        rebuildNothing, noLoopValue,     noFirstFrame};
SpriteMovieHooks g_spriteMovieHooks = kDefaultSpriteMovieHooks;

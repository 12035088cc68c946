// Tweened sprite properties: queueing motions into the twelve property maps, the
// per-frame scheduler that plays them, and the operations that jump them to their end.
//
// A property's chain (MotionChain entry of its sprite number) plays its motions one after
// another; the map's current entry (currentMotion(bit, n)) points at the one playing and
// the slot's runningMotions has the property's bit while the chain is active. The current
// entry never points at a freed motion: every removal moves or clears it (setPlaying, which
// also copies the motion's tween for the per-frame step; a write to the playing motion's
// tween fields is followed by MotionChain::retune).
#pragma once
#include <cstdint>
#include <list>

#include "graphics/sprites/sprites.h"

// The flags word of the add operations.
constexpr uint32_t kAddReplace = 0, kAddAppend = 1, kAddFromCurrent = 2, kAddAfterLoop = 3;
constexpr uint32_t kMotionOneShot = 1;      // removed from the chain after one pass
constexpr uint32_t kMotionDeleteSprite = 2; // the sprite is deleted when the chain ends

// Queues a float property change (X 0 .. RZ 6; divisor 100 for W and H, else 1). Errors
// (sprite number, no front object, append on an empty chain) are reported and change
// nothing.
void addFloatMotion(MotionChain& map, int property, int divisor, int n, int32_t end, int32_t duration, int32_t offset,
                    int32_t easing, uint32_t flags);
// Queues an integer property change (A 0, L 1, C 2, M 3, S 4); second: M's direction,
// S's started flag.
void addIntMotion(MotionChain& map, int property, int n, int32_t end, int32_t second, int32_t duration,
                  int32_t offset, int32_t easing, uint32_t flags);

// One property step of sprite n whose playing motion is m.
using MotionStep = void (*)(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);
void stepMotionMap(MotionChain& map, int bit, uint32_t now, MotionStep step);
// The playing motion m has finished: the next one (or the first again) takes over.
void advanceMotionChain(int bit, int n, MotionList& chain, Motion* m);

// Writes a motion's end value into both objects of sprite n's pair.
using MotionSetter = void (*)(int bit, int n, const Motion& m);
void applyFloatEnd(int bit, int n, const Motion& m);
extern const MotionSetter intMotionSetters[5];  // A, L, C, M, S

// The last queued motion of sprite n's chain in map (where the property is going), or
// null; an empty chain is dropped with its running bit on the way.
Motion* lastQueuedMotion(MotionChain& map, int bit, int n);

// Jumps one property of sprite n to the end of its chain and drops the chain (the running
// bit is left to the caller).
void finishPropertyMotion(MotionChain& map, int bit, int n, MotionSetter setter);
// Every property to its end, a running image switch completed (sp_ae, save load).
void finishSpriteMotions(int n);
// A running image switch of n (its cross-fade) completed on its new image: the pair flips
// and the old image's textures go. Nothing when none runs.
void completeImageSwitch(int n);
// The chains whose current repeat count is not 0 to their end; endless ones keep running.
void finishFiniteMotions(int n);

// Whether any motion chain, sprite quake, screen quake or screen animation is active
// (draw2 keeps drawing while one is).
bool motionsRunning();

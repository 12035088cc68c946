// The step rules of the twelve properties (private to graphics/motion): each is a
// MotionStep that writes the playing motion's value at `elapsed` into both objects and
// advances the chain once the motion has ended.
#pragma once
#include "graphics/motion/motion.h"

void stepAlphaMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);   // A
void stepCellMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);    // L
void stepColourMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);  // C
void stepMaskMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);    // M
void stepSwitchMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed);  // S

// The twelve maps in order (X, Y, W, H, RX, RY, RZ, A, L, C, M, S) with their step rules:
// X .. A sprite by sprite (each sprite's properties in that order), then L, C, M and S
// each through walkMotionMap.
void stepMotionMaps(uint32_t now);

// The step rules of the twelve properties (private to graphics/motion): each is a
// MotionStep that writes the playing motion's value at `elapsed` into both objects and
// advances the chain once the motion has ended.
#pragma once
#include "graphics/motion/motion.h"

void stepFloatMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);   // X .. RZ
void stepAlphaMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);   // A
void stepCellMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);    // L
void stepColourMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);  // C
void stepMaskMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);    // M
void stepSwitchMotion(int bit, int n, std::list<Motion>& chain, Motion* m, int32_t elapsed);  // S

// The twelve motion properties of a save state, in the order their motion lines are
// written and read: the line's letters, the property's motion map and its running bit.
#pragma once
#include "graphics/motion/motion.h"

struct SavedMotionProperty {
  const char* letters;
  MotionChain* map;
  int bit;
};

inline const SavedMotionProperty kSavedMotionProperties[12] = {
    {"A", &g_motionA, kMotionA},    {"L", &g_motionL, kMotionL},    {"C", &g_motionC, kMotionC},
    {"M", &g_motionM, kMotionM},    {"S", &g_motionS, kMotionS},    {"X", &g_motionX, kMotionX},
    {"Y", &g_motionY, kMotionY},    {"W", &g_motionW, kMotionW},    {"H", &g_motionH, kMotionH},
    {"RX", &g_motionRX, kMotionRX}, {"RY", &g_motionRY, kMotionRY}, {"RZ", &g_motionRZ, kMotionRZ},
};

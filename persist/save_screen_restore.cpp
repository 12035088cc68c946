// Restoring the screen's quake and animation from a save state's "ScQ" and "ScXYWH" lines.
#include "graphics/motion/screen_motion.h"
#include "graphics/screen_transform.h"
#include "persist/save_restore.h"
#include "persist/save_values.h"

// Each line is applied only when it holds at least its count of values (15 for "ScQ", 24 for
// "ScXYWH"); otherwise its globals stay as they are.
void restoreSavedScreen(const KeyValueViews& map) {
  if (const auto q = valuesOf(map, "ScQ"); q.size() >= 15) {
    g_quakeTargets = valueDec(q[0]);
    g_quakeAmpX = valueDec(q[1]), g_quakeAmpY = valueDec(q[2]);
    g_quakeCountX = valueDec(q[3]), g_quakeCountY = valueDec(q[4]);
    g_quakeEaseX = valueDec(q[5]), g_quakeEaseY = valueDec(q[6]);
    // The start values are stored as the time the quake had run. resumeRestoredTimers later turns
    // a nonzero one into now less it and leaves 0 as 0.
    g_quakeStartX = static_cast<uint32_t>(valueDec(q[7])), g_quakeStartY = static_cast<uint32_t>(valueDec(q[8]));
    g_quakePeriodX = static_cast<uint32_t>(valueDec(q[9])), g_quakePeriodY = static_cast<uint32_t>(valueDec(q[10]));
    g_quakeOffsetX = valueFloat(q[11]), g_quakeOffsetY = valueFloat(q[12]);
    const int kindX = valueDec(q[13]), kindY = valueDec(q[14]);
    // Kind 1 picks the bump step and 2 the swing step. Any other value, such as 0 or 3, leaves no
    // step function for that axis.
    g_quakeFuncX = kindX == 1 ? stepQuakeXBump : kindX == 2 ? stepQuakeXSwing : nullptr;
    g_quakeFuncY = kindY == 1 ? stepQuakeYBump : kindY == 2 ? stepQuakeYSwing : nullptr;
  }
  if (const auto t = valuesOf(map, "ScXYWH"); t.size() >= 24) {
    g_screenTweenEaseXY[0] = valueDec(t[0]), g_screenTweenEaseXY[1] = valueDec(t[1]);
    g_screenTweenEaseWH[0] = valueDec(t[2]), g_screenTweenEaseWH[1] = valueDec(t[3]);
    g_screenTweenTimeXY[0] = static_cast<uint32_t>(valueDec(t[4])), g_screenTweenTimeXY[1] = static_cast<uint32_t>(valueDec(t[5]));
    g_screenTweenTimeWH[0] = static_cast<uint32_t>(valueDec(t[6])), g_screenTweenTimeWH[1] = static_cast<uint32_t>(valueDec(t[7]));
    g_screenTweenDurXY[0] = valueDec(t[8]), g_screenTweenDurXY[1] = valueDec(t[9]);
    g_screenTweenDurWH[0] = valueDec(t[10]), g_screenTweenDurWH[1] = valueDec(t[11]);
    g_screenTweenStartX = valueDec(t[12]), g_screenTweenStartY = valueDec(t[13]);
    g_screenTweenStartW = valueDec(t[14]), g_screenTweenStartH = valueDec(t[15]);
    g_screenTweenDeltaX = valueDec(t[16]), g_screenTweenDeltaY = valueDec(t[17]);
    g_screenTweenDeltaW = valueDec(t[18]), g_screenTweenDeltaH = valueDec(t[19]);
    // Both elements of each screen rectangle pair get the same saved float, so they agree right
    // after the load.
    g_screenX[0] = g_screenX[1] = valueFloat(t[20]);
    g_screenY[0] = g_screenY[1] = valueFloat(t[21]);
    g_screenW[0] = g_screenW[1] = valueFloat(t[22]);
    g_screenH[0] = g_screenH[1] = valueFloat(t[23]);
  }
}

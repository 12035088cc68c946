// The sprite snapshots of a closing backlog entry (see backlog.h).
#include <string>

#include "script/script.h"
#include "text/backlog.h"
#include "text/text_messages.h"

// One row of sprite snapshots per backlog entry; recordLogImages ends a row with an entry whose
// image name is empty.
LogImage g_logImages[kLogEntries][kLogImagesPerEntry];

namespace {

// Group keys (other than the stage) whose group sprite renders into its own target.
template <typename Visit>
void forEachRenderedGroup(Visit visit) {
  for (const auto& [key, order] : g_spriteOrder) {
    if (key == 0 || !validSpriteNumber(key)) continue;
    const Sprite* group = frontSprite(key);
    if (group && group->renderSurface) visit(order);
  }
}

int countShown(const SpriteOrderMap& order) {
  int count = 0;
  for (const auto& entry : order) count += spriteShowsInLog(entry.second) ? 1 : 0;
  return count;
}

}  // namespace

// Counts every sprite that shows in the log in *r, even once the row is full, but snapshots only
// while a slot and a valid entry exist; the caller reads the full count to report overflow.
void recordLogImage(int n, int* r) {
  if (!spriteShowsInLog(n)) return;
  if (*r < kLogImagesPerEntry && g_logIndex >= 0 && g_logIndex < kLogEntries)
    snapshotSprite(n, &g_logImages[g_logIndex][*r]);
  ++*r;
}

void recordLogImages() {
  static const SpriteOrderMap kNoSprites;
  const auto stageAt = g_spriteOrder.find(0);
  const SpriteOrderMap& stage = stageAt == g_spriteOrder.end() ? kNoSprites : stageAt->second;
  // Group sprites are considered only when the order map holds more than one key.
  const bool groups = g_spriteOrder.size() > 1;
  int inGroups = 0;
  if (groups) forEachRenderedGroup([&](const SpriteOrderMap& order) { inGroups += countShown(order); });
  const int onStage = countShown(stage);
  int r = 0;
  // Group sprites are recorded before the stage's, and only when stage and groups together fit in
  // 15 images.
  if (groups && onStage + inGroups <= 15)
    forEachRenderedGroup([&](const SpriteOrderMap& order) {
      for (const auto& entry : order) recordLogImage(entry.second, &r);
    });
  for (const auto& entry : stage) {
    // When the stage alone exceeds 15, its endlessly looping sprites are left out.
    if (onStage > 15 && spriteLoopsEndlessly(entry.second)) continue;
    recordLogImage(entry.second, &r);
  }
  if (r > 15) {
    errorc(kMsgLogImageCount + std::to_string(r) + kMsgLogImageCountEnd, 1);
  } else if (g_logIndex >= 0 && g_logIndex < kLogEntries) {
    // Ends the entry's images with an empty name right after the last snapshot.
    g_logImages[g_logIndex][r].imageName[0] = 0;
  }
}

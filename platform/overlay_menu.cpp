// The overlay's menus (the strip with its popups, the system popup) and the tooltip.
#include <imgui.h>

#include "platform/keycodes.h"
#include "platform/overlay_internal.h"

namespace {

void choose(int id, bool system) {
  g_overlay.command = id;
  g_overlay.commandSystem = system;
}

void drawItems(const std::vector<OverlayItem>& items, bool system, int depth);

void drawItem(const OverlayItem& item, bool system, int depth) {
  ImGui::PushID(item.id * 64 + static_cast<int>(item.kind));
  switch (item.kind) {
    case kOverlaySeparator:
      ImGui::Separator();
      break;
    case kOverlaySubmenu: {
      const bool open = ImGui::BeginMenu(item.label.c_str(), item.enabled);
      overlayRecordItem(item.label);
      const OverlayMenus& menus = g_overlay.menus;
      if (open) {
        // A submenu names a menu of the list; a loop in the names ends at a small depth.
        if (item.id > 0 && static_cast<size_t>(item.id) < menus.size() && depth < 4)
          drawItems(menus[static_cast<size_t>(item.id)], system, depth + 1);
        ImGui::EndMenu();
      }
      break;
    }
    default:
      if (ImGui::MenuItem(item.label.c_str(), nullptr, item.checked, item.enabled)) choose(item.id, system);
      overlayRecordItem(item.label);
      break;
  }
  ImGui::PopID();
}

void drawItems(const std::vector<OverlayItem>& items, bool system, int depth) {
  for (const OverlayItem& item : items) drawItem(item, system, depth);
}

void drawStrip() {
  OverlayState& o = g_overlay;
  if (!o.stripShown || o.menus.empty()) return;
  // The bar is exactly as tall as the band a window's own menu bar takes.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(ImGui::GetStyle().FramePadding.x, (kOverlayMenuHeight - ImGui::GetFontSize()) / 2));
  const bool began = ImGui::BeginMainMenuBar();
  ImGui::PopStyleVar();
  if (!began) return;
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  o.stripRect = OverlayRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  for (const OverlayItem& item : o.menus[0]) {
    if (item.kind == kOverlayRight) {
      // The lock item sits at the right end of the bar.
      const float width = ImGui::CalcTextSize(item.label.c_str()).x + ImGui::GetStyle().ItemSpacing.x * 2;
      ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - width);
      ImGui::PushID(item.id);
      if (ImGui::MenuItem(item.label.c_str())) choose(item.id, false);
      overlayRecordItem(item.label);
      ImGui::PopID();
    } else {
      drawItem(item, false, 0);
    }
  }
  ImGui::EndMainMenuBar();
}

void drawSystemMenu() {
  OverlayState& o = g_overlay;
  if (!o.systemShown) return;
  if (o.systemOpenRequest) {
    ImGui::OpenPopup("##system");
    o.systemOpenRequest = false;
  }
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  if (!ImGui::BeginPopup("##system")) {
    o.systemShown = false;  // closed by a choice or a click elsewhere
    return;
  }
  drawItems(o.systemItems, true, 0);
  ImGui::EndPopup();
}

void drawTooltip() {
  const OverlayState& o = g_overlay;
  if (!overlayTooltipUnderMouse()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(o.tooltip.c_str());
  ImGui::EndTooltip();
}

}  // namespace

void overlayDrawMenus() {
  drawStrip();
  drawSystemMenu();
  drawTooltip();
}

void overlayShowMenuStrip(const OverlayMenus& menus) {
  g_overlay.menus = menus;
  for (const auto& menu : menus)
    for (const OverlayItem& item : menu) overlayNoteText(item.label);
  g_overlay.stripShown = true;
  overlayRequestRedraw();
}

void overlayHideMenuStrip() {
  if (g_overlay.stripShown) overlayRequestRedraw();
  g_overlay.stripShown = false;
  g_overlay.stripRect = OverlayRect{};
}

bool overlayMenuStripShown() { return g_overlay.stripShown; }

void overlayShowSystemMenu(const std::vector<OverlayItem>& items) {
  g_overlay.systemItems = items;
  for (const OverlayItem& item : items) overlayNoteText(item.label);
  g_overlay.systemShown = true;
  g_overlay.systemOpenRequest = true;
  // It opens on Alt+Space, as a desktop's window menu: the keys of that combination still
  // down are its own, so their releases go to it (Alt's would show or hide the strip, which
  // closes the popup; Space's would reach the game).
  for (const int key : {VK_MENU, VK_SPACE})
    if (g_overlay.keyDown[key]) g_overlay.keyTaken[key] = true;
  overlayRequestRedraw();
}

int overlayTakeCommand(bool* system) {
  const int id = g_overlay.command;
  if (system) *system = g_overlay.commandSystem;
  g_overlay.command = 0;
  return id;
}

void overlaySetTooltip(const std::string& text, int left, int top, int right, int bottom) {
  g_overlay.tooltip = text;
  g_overlay.tooltipRect = OverlayRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                      static_cast<float>(bottom)};
  overlayNoteText(text);
  overlayRequestRedraw();
}

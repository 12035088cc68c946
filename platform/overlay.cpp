// The overlay's core: its ImGui context, the font, the input taken from the window
// messages, and one frame painted with ImGui's OpenGL 3 renderer into the window.
#include "platform/overlay.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8
#include <backends/imgui_impl_opengl3.h>

#include <bitset>

#include "platform/keycodes.h"
#include "platform/overlay_internal.h"
#include "platform/ui_font.h"
#include "platform/window.h"

OverlayState g_overlay;

namespace {

constexpr float kFontSize = 14.0f;
// The slot of KeysDown that ImGui's navigation reads as "activate": Return, while a menu
// has the keys (ImGui's own activation key is Space; a desktop menu chooses with Return).
constexpr int kActivateSlot = 0x100;

ImGuiContext* g_context = nullptr;
void* g_rendererContext = nullptr;  // the GL context the renderer's objects live in
void* g_warmedContext = nullptr;    // the GL context whose drawing code warmUpDraw readied
bool g_framePresented = false;      // the window's first frame went out (overlaySkipFrame)
bool g_redraw = false;
bool g_shownInLastFrame = false;
int g_lastShown = 0;  // what the last frame held (overlayPaint)  // something of the overlay is on the window now
uint64_t g_lastFrame = 0;
// Characters the font holds beyond Latin-1, as one text for ImGui's range builder.
std::bitset<0x10000> g_glyphsSeen;
std::string g_glyphText;
bool g_atlasDirty = true;

void useContext() {
  if (!g_context) {
    IMGUI_CHECKVERSION();
    g_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(g_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.KeyMap[ImGuiKey_Tab] = VK_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = VK_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = VK_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = VK_UP;
    io.KeyMap[ImGuiKey_DownArrow] = VK_DOWN;
    io.KeyMap[ImGuiKey_Home] = VK_HOME;
    io.KeyMap[ImGuiKey_End] = VK_END;
    io.KeyMap[ImGuiKey_Delete] = VK_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = VK_BACK;
    io.KeyMap[ImGuiKey_Space] = kActivateSlot;
    io.KeyMap[ImGuiKey_Enter] = VK_RETURN;
    io.KeyMap[ImGuiKey_Escape] = VK_ESCAPE;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FramePadding = ImVec2(6, 3);  // a bar of 20 pixels with the 14-pixel font
    style.WindowRounding = style.PopupRounding = 0;
  }
  ImGui::SetCurrentContext(g_context);
}

// The atlas with Latin-1 and every character the overlay's texts used so far.
void rebuildFont() {
  ImGuiIO& io = ImGui::GetIO();
  static ImVector<ImWchar> ranges;  // the atlas keeps a pointer to them
  if (g_rendererContext) ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  addUiFont(io.Fonts, kFontSize, {g_glyphText.c_str()}, ranges);
  io.Fonts->Build();
  if (g_rendererContext) ImGui_ImplOpenGL3_CreateFontsTexture();
  g_atlasDirty = false;
}

// The renderer in the current GL context, and the atlas up to date; false without a GL
// context (nothing can be drawn then).
bool readyRenderer() {
  useContext();
  void* gl = SDL_GL_GetCurrentContext();
  if (!gl) return false;
  if (g_rendererContext != gl) {
    if (g_rendererContext) ImGui_ImplOpenGL3_Shutdown();
    g_rendererContext = ImGui_ImplOpenGL3_Init("#version 330 core") ? gl : nullptr;
    g_warmedContext = nullptr;
    if (!g_rendererContext) return false;
    overlayUseProgramCache();
  }
  if (g_atlasDirty) rebuildFont();
  return true;
}

// One triangle over the window's top-left pixel, drawn with the renderer's own state (font
// texture, blending, scissor): the driver builds its drawing code for that state now. The
// pixel is the window's, which the frame's picture or band clear covers before the overlay
// is painted.
void warmUpDraw(int width, int height) {
  ImDrawList list(ImGui::GetDrawListSharedData());
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (const ImVec2 corner : {ImVec2(0, 0), ImVec2(2, 0), ImVec2(0, 2)})
    list.VtxBuffer.push_back(ImDrawVert{corner, white, IM_COL32(0, 0, 0, 255)});
  for (ImDrawIdx i = 0; i < 3; ++i) list.IdxBuffer.push_back(i);
  ImDrawCmd command;
  command.ClipRect = ImVec4(0, 0, 1, 1);
  command.TextureId = ImGui::GetIO().Fonts->TexID;
  command.ElemCount = 3;
  list.CmdBuffer.push_back(command);
  ImDrawList* lists[] = {&list};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  data.TotalVtxCount = data.TotalIdxCount = 3;
  data.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  data.FramebufferScale = ImVec2(1, 1);
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ImGui_ImplOpenGL3_RenderDrawData(&data);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

bool anyShown() {
  const OverlayState& o = g_overlay;
  return o.stripShown || o.systemShown || o.find.open || overlayTooltipUnderMouse();
}

bool isOverlayMouseMessage(uint32_t kind) {
  return kind == WM_MOUSEMOVE || kind == WM_LBUTTONDOWN || kind == WM_LBUTTONUP || kind == WM_RBUTTONDOWN ||
         kind == WM_RBUTTONUP || kind == WM_MBUTTONDOWN || kind == WM_MBUTTONUP || kind == WM_MOUSEWHEEL;
}

bool isKeyMessage(uint32_t kind) {
  return kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP;
}

bool overPanel(float x, float y) {
  const OverlayState& o = g_overlay;
  return (o.stripShown && o.stripRect.contains(x, y)) || (o.find.open && o.find.rect.contains(x, y));
}

// Whether the menu item the keyboard is on is shown: highlighted by the keyboard, or under
// the pointer. A menu opened with the mouse keeps its keyboard place, its first item, hidden.
bool menuPlaceShown() {
  const ImGuiContext& g = *GImGui;
  return !g.NavDisableHighlight || (g.NavId != 0 && g.HoveredId == g.NavId);
}

// A key pressed in an open menu. ImGui's navigation moves with the arrows and closes one
// level with Escape; Return chooses the item shown; Alt and F10 leave the menus. Down in a
// menu with no item shown shows its first. Other keys are swallowed.
void menuKey(uint32_t key) {
  ImGuiIO& io = ImGui::GetIO();
  ImGuiContext& g = *GImGui;
  if (key == VK_RETURN) {
    if (!menuPlaceShown()) return;
    // ImGui activates only an item highlighted for the keyboard: the one under the pointer
    // becomes so.
    g.NavDisableHighlight = false;
    io.KeysDown[kActivateSlot] = true;
  } else if (key == VK_DOWN && !menuPlaceShown()) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  } else if (key == VK_ESCAPE || key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) {
    io.KeysDown[key] = true;
  } else if (key == VK_MENU || key == VK_F10) {
    g_overlay.closeMenus = true;
  }
}

}  // namespace

bool overlayTooltipUnderMouse() {
  const OverlayState& o = g_overlay;
  return !o.tooltip.empty() && o.tooltipRect.contains(o.mouseX - static_cast<float>(o.clientLeft),
                                                      o.mouseY - static_cast<float>(o.topInset));
}

void overlayRequestRedraw() { g_redraw = true; }

void overlayNoteText(const std::string& utf8) {
  size_t i = 0;
  bool added = false;
  while (i < utf8.size()) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, utf8.c_str() + i, utf8.c_str() + utf8.size());
    if (n <= 0) break;
    if (c >= 0x100 && c < 0x10000 && !g_glyphsSeen[c]) {
      g_glyphsSeen[c] = true;
      g_glyphText.append(utf8, i, static_cast<size_t>(n));
      added = true;
    }
    i += static_cast<size_t>(n);
  }
  if (added) g_atlasDirty = true;
}

void overlayRecordItem(const std::string& label) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  g_overlay.itemRects.emplace_back(label, OverlayRect{a.x, a.y, b.x, b.y});
}

bool overlayFeed(const WindowMessage& m) {
  OverlayState& o = g_overlay;
  if (m.window) platformWindowClientOrigin(m.window, &o.clientLeft, &o.topInset);
  const float mx = static_cast<float>(m.x + o.clientLeft), my = static_cast<float>(m.y + o.topInset);
  // A key's repeats go where its press went (a press the game took before a menu opened).
  // The system marks them: a table of our own would miss a release that a box took.
  const bool repeat = (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && (m.lParam & kKeyRepeat);
  if (isKeyMessage(m.message)) o.keyDown[m.wParam & 0xFF] = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  const bool keyTaken = isKeyMessage(m.message) && o.keyTaken[m.wParam & 0xFF];
  if (!anyShown() && !o.mouseTaken && !keyTaken) {
    if (m.message == WM_MOUSEMOVE) o.mouseX = mx, o.mouseY = my;
    if (g_shownInLastFrame) g_redraw = true;  // e.g. the cursor left the tooltip's button
    return false;
  }
  useContext();
  ImGuiIO& io = ImGui::GetIO();
  if (isOverlayMouseMessage(m.message)) {
    const float x = mx, y = my;
    const bool wasTaken = o.mouseTaken;
    const bool taken = wasTaken || o.popupOpen || overPanel(x, y);
    // Moves over the picture alone change nothing drawn (a fixed bar stays as it is).
    const bool changes = taken || overPanel(o.mouseX, o.mouseY) || !o.tooltip.empty() || o.systemShown;
    if (m.message != WM_MOUSEWHEEL) o.mouseX = x, o.mouseY = y;
    int button = -1;
    bool down = false;
    switch (m.message) {
      case WM_LBUTTONDOWN: button = 0, down = true; break;
      case WM_LBUTTONUP: button = 0; break;
      case WM_RBUTTONDOWN: button = 1, down = true; break;
      case WM_RBUTTONUP: button = 1; break;
      case WM_MBUTTONDOWN: button = 2, down = true; break;
      case WM_MBUTTONUP: button = 2; break;
      default: break;
    }
    if (button >= 0) {
      o.mouseDown[button] = down;
      if (down && taken) o.mouseTaken = true;
      if (!down) o.mouseTaken = o.mouseDown[0] || o.mouseDown[1] || o.mouseDown[2] ? o.mouseTaken : false;
    }
    if (m.message == WM_MOUSEWHEEL && taken) io.MouseWheel += static_cast<float>(m.wheelDelta) / 120.0f;
    if (changes) g_redraw = true;
    return taken;
  }
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const uint32_t key = m.wParam & 0xFF;
      const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      if (!o.keyTaken[key] && !(down && !repeat && overlayHasKeys())) return false;
      o.keyTaken[key] = down;
      if (!down) {
        io.KeysDown[key] = false;
        if (key == VK_RETURN) io.KeysDown[kActivateSlot] = false;
      } else if (o.popupOpen) {
        menuKey(key);
      } else {
        io.KeysDown[key] = true;
      }
      if (key == VK_CONTROL) io.KeyCtrl = down && !o.popupOpen;
      if (key == VK_SHIFT) io.KeyShift = down && !o.popupOpen;
      g_redraw = true;
      return true;
    }
    case WM_CHAR:
      if (!overlayHasKeys()) return false;
      // Typed text is the find dialog's; a menu swallows it.
      if (!o.popupOpen) {
        io.AddInputCharactersUTF8(m.text.c_str());
        overlayNoteText(m.text);
        g_redraw = true;
      }
      return true;
    default:
      return false;
  }
}

bool overlayHasKeys() {
  const OverlayState& o = g_overlay;
  return anyShown() && (o.popupOpen || (o.find.open && o.find.focused));
}

bool overlayTakeRedraw() {
  const bool redraw = g_redraw;
  g_redraw = false;
  return redraw;
}

bool overlayVisible() { return anyShown(); }

void overlayPaint(void* window, int width, int height) {
  g_shownInLastFrame = anyShown();
  if (!g_shownInLastFrame) {
    g_lastShown = 0;
    return;
  }
  if (!readyRenderer()) return;
  ImGuiIO& io = ImGui::GetIO();

  int w = width, h = height;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
  platformWindowClientOrigin(window, &g_overlay.clientLeft, &g_overlay.topInset);
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DisplayFramebufferScale =
      ImVec2(w > 0 ? static_cast<float>(width) / static_cast<float>(w) : 1.0f,
             h > 0 ? static_cast<float>(height) / static_cast<float>(h) : 1.0f);
  const uint64_t now = SDL_GetTicks64();
  io.DeltaTime = g_lastFrame && now > g_lastFrame ? static_cast<float>(now - g_lastFrame) / 1000.0f : 1.0f / 60.0f;
  g_lastFrame = now;
  OverlayState& o = g_overlay;
  io.MousePos = ImVec2(o.mouseX, o.mouseY);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = o.mouseDown[b];

  // The keyboard moves through an open menu; the find dialog's keys stay a text field's.
  if (o.popupOpen) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;

  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  if (o.closeMenus && GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
  o.closeMenus = false;
  o.itemRects.clear();
  overlayDrawMenus();
  overlayDrawFind();
  o.popupOpen = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  // A window that fits its contents (tooltip, popup, dialog) is measured in its first frame
  // and drawn from the second: whatever appeared or went asks for one more frame.
  const int shown = (o.stripShown ? 1 : 0) | (o.systemShown ? 2 : 0) | (o.find.open ? 4 : 0) |
                    (overlayTooltipUnderMouse() ? 8 : 0) |
                    GImGui->OpenPopupStack.Size << 4;
  if (shown != g_lastShown) g_redraw = true;
  g_lastShown = shown;
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  io.MouseWheel = 0;
  // A popup closed by this frame (a choice, a click outside) leaves nothing to draw: the
  // window wants one more picture without it.
  if (!anyShown()) g_redraw = true;
}

void overlayPrepare(void* window) {
  // Nothing delays the window's first frame.
  void* gl = SDL_GL_GetCurrentContext();
  if (!g_framePresented || !anyShown() || !gl || (gl == g_warmedContext && !g_atlasDirty)) return;
  if (!readyRenderer()) return;
  ImGui_ImplOpenGL3_NewFrame();  // makes the program and the font texture when they are missing
  if (g_warmedContext == gl) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &w, &h);
  if (w > 0 && h > 0) warmUpDraw(w, h);
  g_warmedContext = gl;
}

void overlaySkipFrame() {
  g_framePresented = true;
  g_shownInLastFrame = false;
  g_lastShown = 0;
  if (anyShown()) g_redraw = true;
}

void overlayContextLost() {
  if (!g_context || !g_rendererContext) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g_context);
  ImGui_ImplOpenGL3_Shutdown();
  g_rendererContext = g_warmedContext = nullptr;
  ImGui::SetCurrentContext(previous == g_context ? g_context : previous);
}

bool overlayItemRect(const std::string& label, int* left, int* top, int* right, int* bottom) {
  // Labels are compared without their blanks at either end (" 640x 360").
  auto trim = [](const std::string& t) {
    const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  const std::string wanted = trim(label);
  for (const auto& [name, r] : g_overlay.itemRects) {
    if (trim(name) != wanted) continue;
    *left = static_cast<int>(r.left), *top = static_cast<int>(r.top);
    *right = static_cast<int>(r.right), *bottom = static_cast<int>(r.bottom);
    return true;
  }
  return false;
}

// The control dialog over SDL, OpenGL and Dear ImGui. Input comes through the message pump
// (platformPeekMessage), so the test events of ENGINE_TEST_EVENTS reach it too; ImGui's
// input state is fed from those messages, one button change per frame.
#include "platform/control_dialog.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/events.h"
#include "platform/font_lookup.h"
#include "platform/gpu.h"
#include "platform/window.h"

struct ControlDialog {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  bool rendererReady = false;
  int width = 0, height = 0;
  std::vector<DialogControl> controls;
  std::vector<std::pair<std::string, ImVec4>> rects;  // label, (left, top, right, bottom)
  uint64_t lastFrame = 0;
};

namespace {

ControlDialog* g_openDialog = nullptr;  // the one whose rectangles the test hook asks for

bool headlessDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void loadFont(const char* title, float size, const std::vector<DialogControl>& controls) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string file = fontUiFile();  // the default font has Latin only
  if (!file.empty()) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.AddText(title);
    for (const DialogControl& c : controls) {
      builder.AddText(c.text.c_str());
      builder.AddText(c.tooltip.c_str());
    }
    static ImVector<ImWchar> ranges;  // the atlas keeps a pointer to them
    ranges.clear();
    builder.BuildRanges(&ranges);
    io.Fonts->AddFontFromFileTTF(file.c_str(), size, nullptr, ranges.Data);
  }
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
}

void feed(const WindowMessage& m) {
  ImGuiIO& io = ImGui::GetIO();
  switch (m.message) {
    case WM_MOUSEMOVE:
      io.MousePos = ImVec2(static_cast<float>(m.x), static_cast<float>(m.y));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      io.MousePos = ImVec2(static_cast<float>(m.x), static_cast<float>(m.y));
      io.MouseDown[0] = m.message == WM_LBUTTONDOWN;
      break;
    default:
      break;
  }
}

// A frame with a caption over its top edge, as a group box draws itself.
void drawGroupBox(const DialogControl& c, const ImVec2& origin) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float half = ImGui::GetFontSize() / 2;
  const ImVec2 a(origin.x + static_cast<float>(c.left), origin.y + static_cast<float>(c.top) + half);
  const ImVec2 b(origin.x + static_cast<float>(c.left + c.width), origin.y + static_cast<float>(c.top + c.height));
  draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
  const ImVec2 text(a.x + 8, a.y - half);
  const ImVec2 size = ImGui::CalcTextSize(c.text.c_str());
  draw->AddRectFilled(ImVec2(text.x - 2, text.y), ImVec2(text.x + size.x + 2, text.y + size.y),
                      ImGui::GetColorU32(ImGuiCol_WindowBg));
  draw->AddText(text, ImGui::GetColorU32(ImGuiCol_Text), c.text.c_str());
}

// Draws one control; true when it was clicked.
bool drawControl(ControlDialog& d, size_t index, const ImVec2& origin) {
  const DialogControl& c = d.controls[index];
  if (c.kind == kControlGroupBox) {
    drawGroupBox(c, origin);
    return false;
  }
  ImGui::PushID(static_cast<int>(index));
  ImGui::SetCursorPos(ImVec2(static_cast<float>(c.left), static_cast<float>(c.top)));
  if (!c.enabled) ImGui::BeginDisabled();
  bool clicked = false;
  switch (c.kind) {
    case kControlRadio:
      clicked = ImGui::RadioButton(c.text.c_str(), c.checked);
      break;
    case kControlCheckBox: {
      bool checked = c.checked;
      clicked = ImGui::Checkbox(c.text.c_str(), &checked);
      break;
    }
    case kControlPushButton:
      clicked = ImGui::Button(c.text.c_str(), ImVec2(static_cast<float>(c.width), static_cast<float>(c.height)));
      break;
    default:
      ImGui::PushTextWrapPos(static_cast<float>(c.left + c.width));
      ImGui::TextUnformatted(c.text.c_str());
      ImGui::PopTextWrapPos();
      break;
  }
  if (!c.enabled) ImGui::EndDisabled();
  if (!c.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", c.tooltip.c_str());
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  d.rects.emplace_back(c.text, ImVec4(a.x, a.y, b.x, b.y));
  ImGui::PopID();
  return clicked && c.enabled;
}

int drawFrame(ControlDialog& d) {
  ImGuiIO& io = ImGui::GetIO();
  const uint64_t now = SDL_GetTicks64();
  io.DeltaTime = d.lastFrame && now > d.lastFrame ? static_cast<float>(now - d.lastFrame) / 1000.0f : 1.0f / 60.0f;
  d.lastFrame = now;
  io.DisplaySize = ImVec2(static_cast<float>(d.width), static_cast<float>(d.height));
  if (d.rendererReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();

  int clicked = kDialogNothing;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 1));
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 origin = ImGui::GetWindowPos();
  d.rects.clear();
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (drawControl(d, i, origin)) clicked = static_cast<int>(i);
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::Render();

  if (d.rendererReady) {
    SDL_GL_MakeCurrent(d.window, d.gl);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(d.window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(d.window);
  }
  return clicked;
}

}  // namespace

bool platformDialogCanShow() {
  if (headlessDriver()) {
    const char* hook = std::getenv("ENGINE_TEST_DIALOG");
    if (!hook || std::strcmp(hook, "1") != 0) return false;
  }
  return platformInitVideo();
}

void platformDisplayDpiScale(double* x, double* y) {
  *x = *y = 1.0;
  float h = 0, v = 0;
  if (!platformInitVideo() || SDL_GetDisplayDPI(0, nullptr, &h, &v) != 0) return;
  if (h > 0) *x = h / 96.0;
  if (v > 0) *y = v / 96.0;
}

ControlDialog* platformOpenControlDialog(const char* title, int clientWidth, int clientHeight, float fontSize,
                                         bool topmost, const std::vector<DialogControl>& controls) {
  if (!platformInitVideo()) return nullptr;
  gpuPrepareWindowAttributes();
  void* window = platformCreateWindow(title, clientWidth, clientHeight, gpuWindowFlags());
  if (!window) return nullptr;
  auto* d = new ControlDialog;
  d->window = static_cast<SDL_Window*>(window);
  d->width = clientWidth;
  d->height = clientHeight;
  d->controls = controls;
  platformSetWindowStyle(window, true, false, topmost);
  SDL_SetWindowPosition(d->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

  d->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(d->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  loadFont(title, fontSize, controls);
  // Without a drawing context the dialog still runs (it only cannot be seen).
  d->gl = SDL_GL_CreateContext(d->window);
  if (d->gl) {
    SDL_GL_MakeCurrent(d->window, d->gl);
    d->rendererReady = ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  if (!d->rendererReady) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  }
  platformShowWindow(window, true);
  g_openDialog = d;
  // Two frames before any input: ImGui finds what lies under the mouse from the windows
  // of the frame before, so a click in the very first frame would miss.
  drawFrame(*d);
  drawFrame(*d);
  return d;
}

void platformSetDialogControls(ControlDialog* d, const std::vector<DialogControl>& controls) {
  d->controls = controls;
}

int platformControlDialogStep(ControlDialog* d) {
  ImGui::SetCurrentContext(d->imgui);
  WindowMessage m;
  bool buttonChanged = false;
  bool any = false;
  // A button change ends the batch so that ImGui sees the press and the release in
  // separate frames.
  while (!buttonChanged && platformPeekMessage(m)) {
    any = true;
    if (m.message == WM_CLOSE || m.message == WM_QUIT) return kDialogClosed;
    feed(m);
    buttonChanged = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP;
  }
  const int clicked = drawFrame(*d);
  if (!any && clicked == kDialogNothing) SDL_Delay(1);
  return clicked;
}

void platformCloseControlDialog(ControlDialog* d) {
  if (!d) return;
  if (g_openDialog == d) g_openDialog = nullptr;
  ImGui::SetCurrentContext(d->imgui);
  if (d->rendererReady) {
    SDL_GL_MakeCurrent(d->window, d->gl);
    ImGui_ImplOpenGL3_Shutdown();
  }
  ImGui::DestroyContext(d->imgui);
  if (d->gl) SDL_GL_DeleteContext(d->gl);
  platformDestroyWindow(d->window);
  delete d;
}

bool platformDialogItemRect(const std::string& label, int* left, int* top, int* right, int* bottom) {
  if (!g_openDialog) return false;
  for (const auto& [text, r] : g_openDialog->rects) {
    if (text != label) continue;
    *left = static_cast<int>(r.x), *top = static_cast<int>(r.y);
    *right = static_cast<int>(r.z), *bottom = static_cast<int>(r.w);
    return true;
  }
  return false;
}

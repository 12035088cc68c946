#include "platform/dialog_window.h"

#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/events.h"
#include "platform/gpu.h"
#include "platform/ui_font.h"
#include "platform/window.h"
#include "platform/x11_window.h"

namespace {

// The dialogs open now, the first opened first: a box over a dialog leaves the dialog
// waiting on its last frame, which is shown again wherever the box uncovers it.
constexpr int kMaxOpenDialogs = 8;
DialogWindow* g_openDialogs[kMaxOpenDialogs];
int g_openDialogCount = 0;

void noteOpen(DialogWindow* w) {
  if (g_openDialogCount < kMaxOpenDialogs) g_openDialogs[g_openDialogCount++] = w;
}

void noteClosed(DialogWindow* w) {
  for (int i = 0; i < g_openDialogCount; ++i) {
    if (g_openDialogs[i] != w) continue;
    for (int j = i + 1; j < g_openDialogCount; ++j) g_openDialogs[j - 1] = g_openDialogs[j];
    --g_openDialogCount;
    return;
  }
}

DialogWindow* openDialogOf(void* window) {
  for (int i = 0; i < g_openDialogCount; ++i)
    if (g_openDialogs[i]->window == window) return g_openDialogs[i];
  return nullptr;
}

// Shows the frame ImGui last rendered for the dialog (the frame's draw data lasts until
// its next frame begins).
void presentDialogFrame(DialogWindow& w) {
  if (!w.rendererReady) return;
  ImDrawData* data = ImGui::GetDrawData();
  SDL_GL_MakeCurrent(w.window, w.gl);
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(w.window, &drawableWidth, &drawableHeight);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (data) ImGui_ImplOpenGL3_RenderDrawData(data);
  SDL_GL_SwapWindow(w.window);
}

void loadFont(const char* title, float size, const std::vector<std::string>& texts) {
  std::vector<const char*> all{title};
  for (const std::string& text : texts) all.push_back(text.c_str());
  static ImVector<ImWchar> ranges;  // the atlas keeps a pointer to them
  addUiFont(ImGui::GetIO().Fonts, size, all, ranges);  // the default font has Latin only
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

}  // namespace

bool openDialogWindow(DialogWindow& w, const char* title, int width, int height, bool topmost, float fontSize,
                      const std::vector<std::string>& texts, SDL_Window* over) {
  if (!platformInitVideo()) return false;
  gpuPrepareWindowAttributes();
  void* window = platformCreateWindow(title, width, height, gpuWindowFlags());
  if (!window) return false;
  w.window = static_cast<SDL_Window*>(window);
  w.previousGlWindow = SDL_GL_GetCurrentWindow();
  w.previousGl = SDL_GL_GetCurrentContext();
  w.previousImgui = ImGui::GetCurrentContext();
  w.width = width;
  w.height = height;
  platformSetWindowStyle(window, true, false, topmost);
  // Placed before it is shown: a move asked for once it is up may reach the window manager
  // late on a busy machine and pull the dialog back from where the player dragged it.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int overX = 0, overY = 0, overWidth = 0, overHeight = 0;
  if (over) {
    SDL_GetWindowPosition(over, &overX, &overY);
    SDL_GetWindowSize(over, &overWidth, &overHeight);
  }
  if (overWidth > 320 && overHeight > 240) x = overX + (overWidth - width) / 2, y = overY + (overHeight - height) / 2;
  SDL_SetWindowPosition(w.window, x, y);

  w.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(w.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  loadFont(title, fontSize, texts);
  // Without a drawing context the dialog still runs (it only cannot be seen).
  w.gl = SDL_GL_CreateContext(w.window);
  if (w.gl) {
    SDL_GL_MakeCurrent(w.window, w.gl);
    w.rendererReady = ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  if (!w.rendererReady) {
    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlasWidth, &atlasHeight);
  }
  platformShowWindow(window, true);
  noteOpen(&w);
  return true;
}

SDL_Window* topDialogWindow() {
  return g_openDialogCount > 0 ? g_openDialogs[g_openDialogCount - 1]->window : nullptr;
}

void repaintUncovered(void* window) {
  if (!window) return;
  SDL_Window* const glWindow = SDL_GL_GetCurrentWindow();
  const SDL_GLContext gl = SDL_GL_GetCurrentContext();
  ImGuiContext* const imgui = ImGui::GetCurrentContext();
  if (DialogWindow* dialog = openDialogOf(window)) {
    ImGui::SetCurrentContext(dialog->imgui);
    presentDialogFrame(*dialog);
  } else {
    g_windowHooks.repaintMainWindow();
  }
  ImGui::SetCurrentContext(imgui);
  if (gl) SDL_GL_MakeCurrent(glWindow, gl);
}

bool feedDialogMessages(DialogWindow& w, bool* any, bool* displayChanged, uint32_t* key) {
  ImGui::SetCurrentContext(w.imgui);
  WindowMessage m;
  bool buttonChanged = false;
  *any = false;
  if (key) *key = 0;
  while (!buttonChanged && platformPeekMessage(m)) {
    *any = true;
    if (m.message == WM_QUIT) return false;
    if (m.message == WM_DISPLAYCHANGE && displayChanged) *displayChanged = true;
    // A dialog is modal, not the only window drawn: what it uncovers of the game's window
    // or of a dialog under it shows its picture again, as under a desktop program's own box.
    if (m.message == WM_PAINT && m.window != w.window) repaintUncovered(m.window);
    // Keys and clicks in the game's window (or a dialog under this one) are dropped, not
    // taken for this dialog's. A request to close such a window is refused, and the dialog
    // comes to the front so that the player sees what waits for an answer.
    if (m.window != w.window) {
      if (m.message == WM_CLOSE) SDL_RaiseWindow(w.window);
      continue;
    }
    if (m.message == WM_CLOSE) return false;
    if (m.message == WM_KEYDOWN && key) {
      *key = m.wParam;
      break;
    }
    feed(m);
    buttonChanged = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP;
  }
  return true;
}

void beginDialogFrame(DialogWindow& w) {
  ImGuiIO& io = ImGui::GetIO();
  const uint64_t now = SDL_GetTicks64();
  io.DeltaTime = w.lastFrame && now > w.lastFrame ? static_cast<float>(now - w.lastFrame) / 1000.0f : 1.0f / 60.0f;
  w.lastFrame = now;
  io.DisplaySize = ImVec2(static_cast<float>(w.width), static_cast<float>(w.height));
  if (w.rendererReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
}

void endDialogFrame(DialogWindow& w) {
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::Render();
  presentDialogFrame(w);
}

void closeDialogWindow(DialogWindow& w) {
  noteClosed(&w);
  ImGui::SetCurrentContext(w.imgui);
  if (w.rendererReady) {
    SDL_GL_MakeCurrent(w.window, w.gl);
    ImGui_ImplOpenGL3_Shutdown();
  }
  ImGui::DestroyContext(w.imgui);
  if (w.gl) SDL_GL_DeleteContext(w.gl);
  // Gone from the screen before the game's window paints what it uncovered.
  x11WithdrawWindow(w.window);
  platformDestroyWindow(w.window);
  ImGui::SetCurrentContext(w.previousImgui);
  if (w.previousGl) SDL_GL_MakeCurrent(w.previousGlWindow, w.previousGl);
  g_windowHooks.repaintMainWindow();
}

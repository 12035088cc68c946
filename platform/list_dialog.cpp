// The list dialog over SDL, OpenGL and Dear ImGui. Input comes through the message pump
// (platformPeekMessage), so the test events of ENGINE_TEST_EVENTS reach it too; ImGui's
// input state is fed from those messages, one button change per frame.
#include "platform/list_dialog.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/events.h"
#include "platform/font_lookup.h"
#include "platform/gpu.h"
#include "platform/window.h"

struct ListDialog {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  bool rendererReady = false;
  std::string heading, okText, endText;
  std::vector<std::string> rows;
  ListDialogLayout layout{};
  int selected = -1;
  uint64_t lastFrame = 0;
};

namespace {

void loadFont(ListDialog& d, const char* title) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string file = fontUiFile();  // the default font has Latin only
  if (file.empty()) return;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  for (const std::string* text : {&d.heading, &d.okText, &d.endText}) builder.AddText(text->c_str());
  for (const std::string& row : d.rows) builder.AddText(row.c_str());
  builder.AddText(title);
  static ImVector<ImWchar> ranges;  // the atlas keeps a pointer to them
  ranges.clear();
  builder.BuildRanges(&ranges);
  io.Fonts->AddFontFromFileTTF(file.c_str(), 14.0f, nullptr, ranges.Data);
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

ListDialogEvent drawFrame(ListDialog& d) {
  ImGuiIO& io = ImGui::GetIO();
  const uint64_t now = SDL_GetTicks64();
  io.DeltaTime = d.lastFrame && now > d.lastFrame ? static_cast<float>(now - d.lastFrame) / 1000.0f : 1.0f / 60.0f;
  d.lastFrame = now;
  io.DisplaySize = ImVec2(static_cast<float>(d.layout.clientWidth), static_cast<float>(d.layout.clientHeight));
  if (d.rendererReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();

  ListDialogEvent event = kListDialogNothing;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 listSize(static_cast<float>(d.layout.listWidth), static_cast<float>(d.layout.listHeight));
  if (ImGui::BeginTable("##list", 1, ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg,
                        listSize)) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn(d.heading.c_str());
    ImGui::TableHeadersRow();
    for (size_t i = 0; i < d.rows.size(); ++i) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(d.rows[i].c_str(), d.selected == static_cast<int>(i), ImGuiSelectableFlags_SpanAllColumns))
        d.selected = static_cast<int>(i);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  const ImVec2 buttonSize(static_cast<float>(d.layout.buttonWidth), static_cast<float>(d.layout.buttonHeight));
  ImGui::SetCursorPos(ImVec2(static_cast<float>(d.layout.okLeft), static_cast<float>(d.layout.listHeight)));
  if (ImGui::Button(d.okText.c_str(), buttonSize)) event = kListDialogOk;
  ImGui::SetCursorPos(ImVec2(static_cast<float>(d.layout.endLeft), static_cast<float>(d.layout.listHeight)));
  if (ImGui::Button(d.endText.c_str(), buttonSize)) event = kListDialogEnd;
  ImGui::End();
  ImGui::PopStyleVar(2);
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
  return event;
}

}  // namespace

ListDialog* platformOpenListDialog(const char* title, const char* heading, const std::vector<std::string>& rows,
                                   const char* okText, const char* endText, const ListDialogLayout& layout,
                                   bool topmost) {
  if (!platformInitVideo()) return nullptr;
  gpuPrepareWindowAttributes();
  void* window = platformCreateWindow(title, layout.clientWidth, layout.clientHeight, gpuWindowFlags());
  if (!window) return nullptr;
  auto* d = new ListDialog;
  d->window = static_cast<SDL_Window*>(window);
  d->heading = heading;
  d->okText = okText;
  d->endText = endText;
  d->rows = rows;
  d->layout = layout;
  platformSetWindowStyle(window, true, false, topmost);
  SDL_SetWindowPosition(d->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

  d->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(d->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  loadFont(*d, title);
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
  // Two frames before any input: ImGui finds what lies under the mouse from the windows
  // of the frame before, so a click in the very first frame would miss.
  drawFrame(*d);
  drawFrame(*d);
  return d;
}

ListDialogEvent platformListDialogStep(ListDialog* d) {
  ImGui::SetCurrentContext(d->imgui);
  WindowMessage m;
  bool buttonChanged = false;
  bool any = false;
  // A button change ends the batch so that ImGui sees the press and the release in
  // separate frames.
  while (!buttonChanged && platformPeekMessage(m)) {
    any = true;
    if (m.message == WM_CLOSE || m.message == WM_QUIT) return kListDialogClosed;
    feed(m);
    buttonChanged = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP;
  }
  const ListDialogEvent event = drawFrame(*d);
  if (!any && event == kListDialogNothing) SDL_Delay(1);
  return event;
}

int platformListDialogSelection(const ListDialog* d) { return d->selected; }

void platformListDialogClearSelection(ListDialog* d) { d->selected = -1; }

void platformCloseListDialog(ListDialog* d) {
  if (!d) return;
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

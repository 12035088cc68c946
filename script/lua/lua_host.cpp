// The one Lua state: its creation with the engine's globals, running Lua files, failure
// reports, and the entries through which Lua calls command bodies.
#include "script/lua/lua_host.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/clock.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/lua/lua_dbcs_string.h"
#include "script/commands/script_helpers.h"
#include "script/lua/lua_host_internal.h"
#include "script/lua/lua_file_opens.h"
#include "script/lua/lua_loaders.h"
#include "script/core/script_cp932.h"
#include "script/core/tokenizer.h"

lua_State* g_pLuaState = nullptr;

namespace {

int g_luaDepth = 0;           // engine calls into Lua now running
bool g_closeRequested = false;  // close g_pLuaState once g_luaDepth is back to 0
char g_closeMarker;           // its address is the marker error value
int g_bodyDepth = 0;          // command bodies now running under luaEntry

// lua_close runs the finalisers of every object left. An engine call from one of them ends
// that finaliser; one that catches the error and calls again and again for longer than the
// limit a quit gives such loops has the close given up: the state is left as it is, its
// memory kept, and the run goes on.
lua_State* g_closingState = nullptr;
bool g_closeCallSeen = false;
uint32_t g_firstCloseCall = 0;
std::jmp_buf g_giveUpClose;
std::vector<lua_State*> g_abandonedStates;

void closeWithinLimit() {
  g_closeCallSeen = false;
  if (setjmp(g_giveUpClose) == 0)
    lua_close(g_closingState);
  else
    g_abandonedStates.push_back(g_closingState);
  g_closingState = nullptr;
}

// The finalisers that lua_close runs still see the close requested, so their engine calls
// pass over; and no engine call reaches the state being freed through g_pLuaState.
void closeLuaStateNow() {
  g_closeRequested = true;
  if (lua_State* L = g_pLuaState) {
    g_pLuaState = nullptr;
    lua_sethook(L, nullptr, 0, 0);
    g_closingState = L;
    closeWithinLimit();
  }
  g_closeRequested = false;
}

// --- Entries of command bodies -------------------------------------------------------

// Lua calls C functions without knowing which command they stand for, and the globals
// carry no upvalues: each registered function is one instantiation of luaEntry<N>, and
// slot N says which body it runs.
struct LuaEntrySlot {
  CommandBody body;
  int results;
};
constexpr size_t kMaxLuaEntries = 512;
LuaEntrySlot g_entrySlots[kMaxLuaEntries];
size_t g_entrySlotCount = 0;

// Raised at every instruction of a state that is to be closed: a pcall around the code
// that called end (or met a quit) catches it, but the code after the pcall cannot run on.
void stopAtNextInstruction(lua_State* L, lua_Debug*) {
  pushLuaCloseMarker(L);
  lua_error(L);
}

void stopAtNextInstructionOf(lua_State* L) { lua_sethook(L, stopAtNextInstruction, LUA_MASKCOUNT, 1); }

// An engine call of a state that is to be closed runs nothing. Finalisers, and the message
// handler of the hook's error, run without hooks. Where the collector runs them for a
// running state the call raises nothing, since the hook stops the code of L at its next
// instruction; a pcall loop there is left to endRunIfQuitHeld. Under lua_close, which drops
// a finaliser's error, the call ends the finaliser (see closeWithinLimit).
int passOverCall(lua_State* L) {
  if (quitRequested()) endRunIfQuitHeld();
  if (!g_closingState) {
    stopAtNextInstructionOf(L);
    return 0;
  }
  const uint32_t now = monotonicTime();
  if (!g_closeCallSeen) {
    g_closeCallSeen = true;
    g_firstCloseCall = now;
  } else if (now - g_firstCloseCall > kQuitHoldLimitMs) {
    std::longjmp(g_giveUpClose, 1);
  }
  pushLuaCloseMarker(L);
  return lua_error(L);
}

// Runs a body; true when an accessor's Lua call failed, its error value then on top.
bool runBody(CommandBody body, lua_State* L) {
  bool failed = false;
  ++g_bodyDepth;
  try {
    body(L);
  } catch (const LuaAccessorFailure&) {
    failed = true;
  }
  --g_bodyDepth;
  return failed;
}

template <size_t N>
int luaEntry(lua_State* L) {
  if (g_closeRequested) return passOverCall(L);
  const LuaEntrySlot& slot = g_entrySlots[N];
  // The body reads its arguments from L and pushes its results there, whoever holds the
  // accessors now: Lua code also runs under the engine's own calls into the state (a
  // finaliser in a collection, an __index of the globals), with the caller's accessors in
  // place. Reports locate the call in the thread that made it (a coroutine has a stack of
  // its own).
  const ScriptHostTable saved = g_scriptHost;
  if (saved.hostKind == kHostLua)
    g_scriptHost.currentVm = L;
  else
    switchHostToLua(L);
  const unsigned outerNames = startCommandNames();
  const bool failed = runBody(slot.body, L);
  endCommandNames(outerNames);
  if (saved.hostKind != kHostLua)
    restoreHost(saved);
  else if (g_scriptHost.hostKind == kHostLua)
    g_scriptHost.currentVm = saved.currentVm;
  // A quit (end, a signal, the window gone) ends the Lua run as it ends the own script's.
  if (quitRequested()) requestLuaStateClose();
  // The state is to be closed (a quit, or a failure further in): the Lua code of L stops
  // at its next instruction.
  if (g_closeRequested) stopAtNextInstructionOf(L);
  if (failed) return lua_error(L);
  // A fixed count: when the body pushed fewer values the ones below are handed back, as
  // Lua does; a stack shorter than the count is padded with nil.
  if (lua_gettop(L) < slot.results && lua_checkstack(L, slot.results)) lua_settop(L, slot.results);
  return slot.results;
}

template <size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> makeEntries(std::index_sequence<I...>) {
  return {&luaEntry<I>...};
}
constexpr std::array<lua_CFunction, kMaxLuaEntries> kLuaEntries = makeEntries(std::make_index_sequence<kMaxLuaEntries>());

// --- Running files -------------------------------------------------------------------

// Message handler of a file run: a traceback for a text message.
int fileMessageHandler(lua_State* L) {
  if (isLuaCloseMarker(L, 1)) return 1;
  if (const char* msg = lua_tostring(L, 1)) {
    luaL_traceback(L, L, msg, 1);
  } else if (!lua_isnoneornil(L, 1) && !luaL_callmeta(L, 1, "__tostring")) {
    lua_pushliteral(L, "(no error message)");
  }
  return 1;
}

int collectAll(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// A full collection in which a finaliser's error is dropped instead of aborting the process.
void collectProtected(lua_State* L) {
  lua_pushcfunction(L, collectAll);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
}

void appendLine(void* context, const char* line, int length, int) {
  std::string& out = *static_cast<std::string*>(context);
  out.append(line, static_cast<size_t>(length));
  out.push_back('\n');
}

}  // namespace

void enterLua() { ++g_luaDepth; }

void leaveLua() {
  if (g_luaDepth > 0) --g_luaDepth;
  if (g_luaDepth == 0 && g_closeRequested) closeLuaStateNow();
}

bool luaBodyRunning() { return g_bodyDepth > 0; }

std::string luaErrorText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return std::string(s, n);
  }
  if (lua_type(L, index) == LUA_TNUMBER) {
    char text[64];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumberx(L, index, nullptr)));
    return text;
  }
  return "(error object is not a string)";
}

void requestLuaStateClose() {
  g_closeRequested = true;
  if (!g_pLuaState) return;
  // No finaliser starts before the close: from an allocation of the host's, outside a
  // protected call, its error would abort the process.
  lua_gc(g_pLuaState, LUA_GCSTOP, 0);
  if (g_luaDepth > 0) stopAtNextInstructionOf(g_pLuaState);
}
bool luaStateCloseRequested() { return g_closeRequested; }

void pushLuaCloseMarker(lua_State* L) { lua_pushlightuserdata(L, &g_closeMarker); }

bool isLuaCloseMarker(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == &g_closeMarker;
}

void registerLuaFunction(lua_State* L, const char* name, CommandBody body, int results) {
  if (!body || g_entrySlotCount >= kMaxLuaEntries) return;
  size_t n = g_entrySlotCount++;
  g_entrySlots[n] = LuaEntrySlot{body, results};
  lua_pushcclosure(L, kLuaEntries[n], 0);
  lua_setglobal(L, name);
}

namespace {

// The libraries and the engine's globals go in inside a protected call: a lack of memory
// on the way fails the creation instead of the process.
int openLibrariesProtected(lua_State* L) {
  luaL_openlibs(L);
  openLuaDbcsString(L);
  openLuaLoaders(L);
  openLuaFileOpens(L);
  // Registered after the standard libraries, so print and error replace the base ones.
  g_entrySlotCount = 0;  // only one state lives at a time
  for (const ScriptHelperFunction& h : scriptHelperFunctions()) registerLuaFunction(L, h.name, h.body, h.luaResults);
  return 0;
}

int registerCommandsProtected(lua_State* L) {
  for (const CommandEntry& e : engineCommands())
    if (!e.ownScriptOnly) registerLuaFunction(L, e.name, e.body, e.luaResults);
  return 0;
}

bool runProtected(lua_State* L, lua_CFunction fn) {
  lua_pushcfunction(L, fn);
  if (lua_pcall(L, 0, 0, 0) == LUA_OK) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

lua_State* createLuaState() {
  lua_State* L = luaL_newstate();
  if (!L) return nullptr;
  if (runProtected(L, openLibrariesProtected)) return L;
  lua_close(L);
  return nullptr;
}

lua_State* ensureLuaState() {
  if (g_pLuaState) return g_pLuaState;
  lua_State* L = createLuaState();
  if (!L) return nullptr;
  if (!runProtected(L, registerCommandsProtected)) {
    lua_close(L);
    return nullptr;
  }
  g_pLuaState = L;
  return L;
}

int reportLuaFailure(lua_State*& state, int status, const ScriptPlace* place) {
  if (status == LUA_OK || !state || lua_isnil(state, -1)) return 1;
  // Once the state is being stopped, what fails on the way out (a finaliser, a handler)
  // is no fault of the script's.
  if (!isLuaCloseMarker(state, -1) && !g_closeRequested) {
    const std::string report = luaErrorText(state, -1);
    errorcAt(place, report, 1);
    noteLanguageStateLost(BoundLanguage::kLua, report);
  }
  lua_settop(state, -2);
  collectProtected(state);
  // Closed now when no Lua code is running, else once the outermost call has returned.
  requestLuaStateClose();
  if (g_luaDepth == 0) {
    closeLuaStateNow();
    state = nullptr;
  }
  return 0;
}

void runLuaFile(lua_State*& state, const char* fileName, int fromOwnScript) {
  if (!state) return;
  std::string text;
  if (!loadFileToString(fileName, text)) return;  // the file opener has reported it
  splitPath(g_pathParts, fileName, 0, "/");
  std::string source;
  source.reserve(text.size() + 64);
  splitScriptLines(text.data(), static_cast<int>(text.size()), appendLine, &source);
  text.clear();

  ScriptPlace storage;
  const ScriptPlace* place = keepStatementPlace(storage);
  enterLua();
  lua_State* L = state;
  int top = lua_gettop(L);
  int status = loadLuaText(L, source.data(), source.size(), fileName, nullptr);
  if (status == LUA_OK) {
    ScriptHostTable saved = g_scriptHost;
    if (fromOwnScript) switchHostToLua(L);
    int base = lua_gettop(L);
    lua_pushcfunction(L, fileMessageHandler);
    lua_insert(L, base);
    status = lua_pcall(L, 0, 0, base);
    lua_remove(L, base);
    if (fromOwnScript) restoreHost(saved);
  }
  setCommandName("loadLua");
  if (reportLuaFailure(state, status, place)) lua_settop(L, top);
  leaveLua();
}

void cmd_loadLua(void* vm) {
  setCommandName("loadLua");
  // From Lua the file runs with the Lua accessors already in place; from the own script
  // (and from Squirrel) they are installed for the run and the caller's put back after.
  bool fromLua = g_scriptHost.hostKind == kHostLua && g_pLuaState != nullptr;
  const std::string file = argBytes(vm, 1);
  if (!ensureLuaState()) return;
  runLuaFile(g_pLuaState, file.c_str(), fromLua ? 0 : 1);
}

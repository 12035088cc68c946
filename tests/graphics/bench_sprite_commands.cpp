// sp_xy called from a Lua loop on 1000 sprites, timed against the same loop calling a bare
// lua_CFunction that stores its two numbers into an array (Lua's own cost of a C call):
// "times_bare" is sp_xy's time as a multiple of the bare call's. The query loop
// (sp_ga, sp_gxy, sp_gn per sprite) counts the C++ allocations it makes ("allocations",
// expected 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <lua.hpp>

#include "app/startup.h"
#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/sprites/sprite_commit.h"
#include "images/image.h"
#include "platform/gpu_fake.h"
#include "runtime/screen_state.h"
#include "script/lua/lua_host.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counting allocations needs our own operator new; the sanitizer build keeps its own.
#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#define COUNTS_ALLOCATIONS 1
#endif

namespace {

constexpr int kSprites = 1000;
float g_bareStore[kSprites][2];

int bareXy(lua_State* L) {
  const int n = static_cast<int>(lua_tointeger(L, 1));
  if (n >= 0 && n < kSprites) {
    g_bareStore[n][0] = static_cast<float>(lua_tonumber(L, 2));
    g_bareStore[n][1] = static_cast<float>(lua_tonumber(L, 3));
  }
  return 0;
}

// 1000 shown 16 x 16 sprites and the Lua state with the engine commands and bare_xy.
lua_State* setUp() {
  static lua_State* L = nullptr;
  if (L) return L;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  gpuUseFakeDriver(true);
  g_canvasWidth = 800;
  g_canvasHeight = 600;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  if (!createDevice() || !createRenderTargets(0)) return nullptr;
  g_screenScale = 1.0f;
  for (int n = 0; n < kSprites; ++n) {
    uint32_t* pixels = allocImagePixels(16, 16);
    std::memset(pixels, 0x80, 16 * 16 * 4);
    if (!buildSpriteTextures(&backSprite(n), pixels, 16, 16, 0, 1, 0)) return nullptr;
    attachSprite(&backSprite(n), &frontSprite(n), g_spriteSlots[n], n, 0);
    commitSprite(n, g_spriteSlots[n]);
    std::strcpy(g_spriteSlots[n].sourceName, "image/sprite.png");
  }
  installEngineHooks();  // the engine command list, as start-up hands it over
  L = ensureLuaState();
  if (!L) return nullptr;
  switchHostToLua(L);
  lua_register(L, "bare_xy", bareXy);
  return L;
}

struct LuaChunk {
  lua_State* L;
  int ref;
  LuaChunk(lua_State* state, const char* text) : L(state) {
    luaL_loadstring(L, text);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  void operator()() const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_call(L, 0, 0);
  }
};

void BM_SpXyFromLua(benchmark::State& state) {
  lua_State* L = setUp();
  if (!L) {
    state.SkipWithError("no device");
    return;
  }
  const LuaChunk bare(L, "for i = 0, 999 do bare_xy(i, i * 0.5, 300 - i * 0.25) end");
  const LuaChunk spXy(L, "for i = 0, 999 do sp_xy(i, i * 0.5, 300 - i * 0.25) end");
  const PairedTimes t = runPaired(state, nullptr, bare, spXy);
  if (t.anchor > 0) state.counters["times_bare"] = t.measured / t.anchor;
  for (int n = 0; n < kSprites; ++n) g_spriteSlots[n].pending = 0;
}
BENCHMARK(BM_SpXyFromLua)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_QueriesFromLua(benchmark::State& state) {
  lua_State* L = setUp();
  if (!L) {
    state.SkipWithError("no device");
    return;
  }
  const LuaChunk queries(L,
                         "local s = 0\nfor i = 0, 999 do\n  local a = sp_ga(i)\n  local x, y = sp_gxy(i, 1, 1)\n"
                         "  local n = sp_gn(i)\n  s = s + a + x + y + #n\nend\nreturn s");
  const long before = g_allocations.load();
  long runs = 0;
  for (auto _ : state) {
    queries();
    ++runs;
  }
#ifdef COUNTS_ALLOCATIONS
  state.counters["allocations"] = runs ? static_cast<double>(g_allocations.load() - before) / runs : 0.0;
#else
  (void)before;
#endif
}
BENCHMARK(BM_QueriesFromLua)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

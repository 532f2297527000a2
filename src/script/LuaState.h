// The program's layer over the Lua C API: the one script machine of the process ("globalvm") on
// its own heap, named states with global environments of their own, coroutine threads and the
// loading of chunks. Lua errors never leave this layer: operations return 0 on success and 1 on
// failure, with the Lua stack set back to the height it had on entry.
#pragma once
#include <cstddef>
#include <cstdint>

struct lua_State;
class CProgramHeap;

namespace ORV::Lua {

class CLuaVM;

// Sets the stack of a state back to the height seen at construction (also when unwinding).
class CLuaStackGuard {
 public:
  explicit CLuaStackGuard(lua_State* L);
  ~CLuaStackGuard();
  CLuaStackGuard(const CLuaStackGuard&) = delete;
  CLuaStackGuard& operator=(const CLuaStackGuard&) = delete;
  int GetHeight() const { return m_nTop; }

 private:
  lua_State* m_pState;
  int m_nTop;
};

class CLuaState {
 public:
  // Pushes one chunk on the stack.
  class LoadFunctor {
   public:
    virtual ~LoadFunctor() = default;
    // 0 when a chunk was pushed, 1 on failure (an error text may be pushed).
    virtual int Load(lua_State* L) = 0;
  };

  // A chunk in memory. Precompiled chunks (first byte 0x1B) are refused.
  class BufferLoad : public LoadFunctor {
   public:
    BufferLoad(const void* pBuffer, uint32_t nSize, const char* pszChunkName)
        : m_pBuffer(pBuffer), m_pszChunkName(pszChunkName), m_nSize(nSize) {}
    int Load(lua_State* L) override;

   private:
    const void* m_pBuffer;
    const char* m_pszChunkName;
    uint32_t m_nSize;
  };

  static constexpr size_t kNameSize = 32;

  CLuaState();
  virtual ~CLuaState();
  CLuaState(const CLuaState&) = delete;
  CLuaState& operator=(const CLuaState&) = delete;

  void Init(const char* pszName, lua_State* L, CLuaVM* pOwner);
  void Activate();
  void CollectGarbage();
  int Load(LoadFunctor& loader, const char* pszModule);
  int LoadString(const char* pszText, const char* pszModule);
  // Sizes of 4 GiB or more are refused.
  int LoadBuffer(const void* pBuffer, size_t nSize, const char* pszModule, const char* pszChunkName);
  // Missing file, oversized file or short read: 1.
  int LoadFile(const char* pszPath, const char* pszModule);
  int Unload(const char* pszModule);
  void PushEnvironment();
  bool HasEnvironment() const;
  int ClearStack();
  bool IsMainState() const;
  const char* GetName() const { return m_szName; }
  CLuaVM* GetOwner() const { return m_pOwner; }
  lua_State* GetLuaState() const { return m_pState; }
  int CallOpen(int (*pfnOpen)(lua_State*));
  // The openers run on this state since it was made, in order (the first kOpenLog kept).
  static constexpr int kOpenLog = 16;
  int GetOpenedCount() const { return m_nOpened; }
  int (*GetOpened(int i) const)(lua_State*) { return i >= 0 && i < m_nOpened && i < kOpenLog ? m_apfnOpened[i] : nullptr; }
  lua_State* NewThread(const char* pszThreadName);
  void ReleaseThread(const CLuaState& thread);

 protected:
  void Clear();

  CLuaVM* m_pOwner;
  lua_State* m_pState;
  char m_szName[kNameSize];
  int m_nOpened = 0;
  int (*m_apfnOpened[kOpenLog])(lua_State*) = {};
};

class CLuaCoThread : public CLuaState {
 public:
  CLuaCoThread() = default;
  explicit CLuaCoThread(CLuaState& parent);
  ~CLuaCoThread() override;

  void Create(CLuaState& parent);
  void Release();

  // The next thread number ("co%d"); process-wide, counts up from 0.
  static int32_t PeekCounter();
};

// Statistics of the script heap; the user data of the Lua allocation function.
struct CLuaAllocStats {
  uint64_t allocations;
  uint64_t frees;
  uint32_t bytesInUse;
  uint32_t peakBytes;
  CProgramHeap* heap;
  uint32_t largestRequest;
  uint32_t smallestRequest;
  uint32_t totalRequested;
  uint32_t averageRequest;

  void* Alloc(size_t nSize, uint32_t nAlign);
  void Free(void* p);
};

// The Lua allocation function over the stats' heap.
void* LuaCountingAlloc(void* pUser, void* pBlock, size_t nOldSize, size_t nNewSize);

class CLuaVM : public CLuaState {
 public:
  CLuaVM();
  explicit CLuaVM(const char* pszName);
  ~CLuaVM() override;

  void Create(const char* pszName);
  void Close();
  CLuaAllocStats& GetAllocStats() { return m_stats; }

 private:
  CLuaAllocStats m_stats;
};

CLuaVM& GetGlobalVM();
void FreeScriptObject(void* p);
// Builds "globalvm" and opens the binding packages into it.
void InitGlobalVM();

// Opens the libraries scripts may use: base (without dofile and loadfile, with load and loadstring
// refusing precompiled chunks), table, string, math and an os table of clock, time, date and
// difftime only.
void OpenSandboxLibraries(lua_State* L);

}  // namespace ORV::Lua

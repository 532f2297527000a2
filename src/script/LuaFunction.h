// References to Lua values, accessors into nested tables, calls and resumes of Lua functions,
// and the fixed five-entry list that carries arguments and results. Lua errors end as return
// codes; the stack is set back to its height on entry.
#pragma once
#include <cstdint>

struct lua_State;

namespace ORV::Lua {

class CLuaState;

class CLuaRef {
 public:
  static constexpr int32_t kNoRef = -2;
  static constexpr int32_t kNilRef = -1;

  CLuaRef() = default;
  CLuaRef(const CLuaRef& other);
  CLuaRef& operator=(const CLuaRef& other);
  virtual ~CLuaRef();

  void Assign(const CLuaRef& other);
  // Pops the top value of L and refers to it (a nil top gives the nil reference).
  void SetFromTop(lua_State* L);
  void Push(lua_State* L) const;
  void Release();
  bool IsValid() const { return m_nRef != kNoRef && m_nRef != kNilRef; }
  // Same Lua value (raw equality); false when either reference is not valid.
  bool Equals(const CLuaRef& other) const;
  void TakeTop();
  void Unref();

  lua_State* GetState() const { return m_pState; }
  int32_t GetRef() const { return m_nRef; }

 private:
  lua_State* m_pState = nullptr;
  int32_t m_nRef = kNoRef;
};

struct CLuaArg {
  enum : int32_t { kNumber = 0, kBool = 1, kString = 2, kRef = 3, kUserData = 4 };
  static constexpr unsigned kTextSize = 32;

  union {
    double number;
    bool boolean;
    void* pointer;
  } value{0.0};
  char text[kTextSize] = {};
  CLuaRef ref;
  int32_t type = kNumber;

  double GetNumber() const { return value.number; }
  bool GetBool() const { return value.boolean; }
  const char* GetText() const { return text; }
  void* GetPointer() const { return value.pointer; }
};

class CLuaArgs {
 public:
  static constexpr uint32_t kMaxArgs = 5;

  CLuaArgs() = default;
  CLuaArgs(const CLuaArgs&) = delete;
  CLuaArgs& operator=(const CLuaArgs&) = delete;

  void PushNumber(double d);
  void PushBool(bool b);
  void PushString(const char* psz);
  void PushRef(const CLuaRef& ref);
  void PushUserType(void* p, const char* pszType);
  uint32_t GetCount() const { return m_nCount; }
  const CLuaArg& At(uint32_t nIndex) const { return m_aArgs[nIndex < kMaxArgs ? nIndex : 0]; }
  void PushAll(lua_State* L) const;
  // Empties the list (every entry back to its default).
  void Clear();

 private:
  CLuaArg* Next();

  uint32_t m_nCount = 0;
  CLuaArg m_aArgs[kMaxArgs];
};

class CLuaAccessor {
 public:
  static constexpr int32_t kInactive = 2147483647;

  explicit CLuaAccessor(CLuaState* pOwner = nullptr);
  CLuaAccessor(CLuaState* pOwner, const CLuaRef& table);
  virtual ~CLuaAccessor() = default;

  void EnsureActive();
  CLuaAccessor& Select(const char* pszName);
  void Reset();

  CLuaState* GetOwner() const { return m_pOwner; }
  const CLuaRef& GetRef() const { return m_ref; }

 protected:
  lua_State* LuaState() const;

  CLuaState* m_pOwner;
  CLuaRef m_ref;
  int32_t m_nMark;
};

class CLuaVariable : public CLuaAccessor {
 public:
  using CLuaAccessor::CLuaAccessor;
  CLuaVariable& Select(const char* pszName) {
    CLuaAccessor::Select(pszName);
    return *this;
  }
};

class CLuaFunction : public CLuaAccessor {
 public:
  enum : int { kDone = 0, kFailed = 1, kYielded = 2, kNotFound = 3 };

  CLuaFunction() : CLuaAccessor(nullptr) {}
  explicit CLuaFunction(CLuaState* pOwner) : CLuaAccessor(pOwner) {}
  CLuaFunction(CLuaState* pOwner, const CLuaRef& table) : CLuaAccessor(pOwner, table) {}
  CLuaFunction(CLuaState* pOwner, const CLuaRef& table, const CLuaRef& function);

  CLuaFunction& Select(const char* pszName) {
    CLuaAccessor::Select(pszName);
    return *this;
  }

  int Call(const char* pszName, const CLuaArgs* pArgs, CLuaArgs* pResults, int nResults, bool bReportMissing);
  int CallRef(const CLuaRef& function, const CLuaArgs* pArgs, CLuaArgs* pResults, int nResults,
              const char* pszName, bool bReportMissing);
  int Resume(const char* pszName, const CLuaArgs* pArgs, CLuaArgs* pResults);
  int ResumeRef(const CLuaRef& function, const CLuaArgs* pArgs, CLuaArgs* pResults, const char* pszName);
  bool HasField(int nIndex, const char* pszName);

  const CLuaRef& GetFunction() const { return m_function; }

 private:
  // Pushes the function named in the container, or returns false (stack unchanged).
  bool FindFunction(lua_State* L, const char* pszName);

  CLuaRef m_function;
};

// Moves the values above height h of L into pResults (when given) and pops them.
void CollectResults(lua_State* L, int h, CLuaArgs* pResults);

}  // namespace ORV::Lua

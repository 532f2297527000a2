// The interpreter context as far as the object model needs it: the memory, the name table, the
// prototype table and the holder recorded by the last prototype-chain lookup.
#pragma once
#include <cstdint>

#include "vexil/Value.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

class DisplayObject;
class MemoryContext;
class Object;
class Player;
struct MovieData;

class InterpreterContext {
public:
  // False when memory ran out.
  bool Init(MemoryContext* pMemory);
  void Destroy();

  MemoryContext* Memory() const { return m_pMemory; }
  NameTable& Names() { return m_names; }
  const InternedName* Common(CommonName n) const { return m_names.Common(n); }

  // Prototype objects by type code: 0 to 8 the primitives, 9 the Object prototype, 18 the
  // Function prototype (strong references, dropped by ResetPrototypes).
  Object* Prototype(int nCode) const { return (nCode >= 0 && nCode < kPrototypeCount) ? m_apPrototypes[nCode] : nullptr; }
  void SetPrototype(int nCode, Object* pPrototype);
  void ResetPrototypes();

  // Calls a callable value with this-value and arguments; the result replaces `result`. Only
  // native callbacks run until the interpreter exists; other callables answer undefined.
  void Call(const Value& callable, const Value& thisValue, const Value* pArgs, int nArgs, Value& result);

  // The object that held the entry of the last successful chain lookup.
  Object* m_pFoundHolder = nullptr;

  // The player whose step, teardown or restart is running; null between them.
  Player* m_pCurrentPlayer = nullptr;
  // Makes the player current and answers the one it replaces.
  Player* MakeCurrent(Player* pPlayer) {
    Player* pOld = m_pCurrentPlayer;
    m_pCurrentPlayer = pPlayer;
    return pOld;
  }

  // Until the bytecode interpreter exists, frame action blocks are handed to this runner
  // (null: they run nothing).
  using BlockRunner = void (*)(InterpreterContext* pContext, const MovieData* pMovie, const uint8_t* pCode,
                               uint32_t nLength, DisplayObject* pTarget);
  BlockRunner m_pfnRunBlock = nullptr;
  void* m_pRunBlockUser = nullptr;

  static constexpr int kPrototypeCount = 20;

private:
  MemoryContext* m_pMemory = nullptr;
  NameTable m_names;
  Object* m_apPrototypes[kPrototypeCount] = {};
};

}  // namespace vexil

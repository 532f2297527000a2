#include "vexil/Interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/MovieFormat.h"
#include "vexil/PlayerState.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

// Arguments and registers of a call up to this count are kept on the machine stack.
constexpr uint32_t kLocalValues = 8;

Object* AsObject(const Value& v) {
  const intptr_t c = v.Code();
  if (c < kTypeObject || c == 20 || !v.u.pObject) return nullptr;
  return static_cast<Object*>(v.u.pObject);
}

Value Adopt(Object* p) {
  Value v;
  if (p) v.AdoptObject(p->Type(), p);
  return v;
}

Object* EnsureObject(InterpreterContext* c, Object*& p) {
  if (!p) p = NewObject(c);
  return p;
}

const InternedName* Intern(InterpreterContext* c, const char* p, size_t n) { return c->Names().Intern(p, n); }

// Index names: 1 to 9 decimal digits.
bool NameIndex(const InternedName* p, int32_t* pOut) {
  if (!p) return false;
  const char* t = p->Text();
  const uint32_t n = p->Length();
  if (n == 0 || n > 9) return false;
  int32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  *pOut = v;
  return true;
}

Value NameValue(const InternedName* p) {
  Value v;
  if (p) v.SetName(p);
  else v.SetUndefined();
  return v;
}

// The text of a value without interning it: names and strings as they are, numbers through
// their string conversion (kept alive in *pHold); other kinds by their name as before.
const char* ValueText(InterpreterContext* c, const Value& v, Value* pHold, uint32_t* pLength) {
  switch (v.Code()) {
    case kTypeName:
      *pLength = v.u.pName->Length();
      return v.u.pName->Text();
    case kTypeString: {
      const auto* s = static_cast<const String*>(v.u.pObject);
      *pLength = s->Length();
      return s->Text();
    }
    case kTypeInteger:
    case kTypeNumber:
      if (String* s = ToString(c, v)) {
        pHold->AdoptObject(TypeTable(kTypeString), s);
        *pLength = s->Length();
        return s->Text();
      }
      *pLength = 0;
      return "";
    default: {
      const InternedName* p = ToAtom(c, v);
      *pLength = p ? p->Length() : 0;
      return p ? p->Text() : "";
    }
  }
}

// The atom of a name being read, without adding it: every member and variable is filed under an
// atom, so a text no atom holds names nothing and the read answers undefined (null here). Reads of
// computed names then leave the name table as it was, whatever the movie makes up.
const InternedName* ReadAtom(InterpreterContext* c, const Value& v) {
  if (v.Code() == kTypeName) return v.u.pName;
  if (v.Code() != kTypeString && v.Code() != kTypeInteger && v.Code() != kTypeNumber) return ToAtom(c, v);
  Value hold;
  uint32_t n = 0;
  const char* p = ValueText(c, v, &hold, &n);
  return c->Names().Find(NameTable::Hash(p, n), p, n);
}

// A computed text on the string heap; undefined when it is refused (over the text cap or the
// memory budget).
Value TextValue(InterpreterContext* c, const char* p, size_t n, const char* pMore = nullptr, size_t nMore = 0) {
  Value v;
  String* s = NewString(c, p, n);
  if (s && nMore && !s->Append(pMore, nMore)) {
    Release(s);
    s = nullptr;
  }
  if (s) v.AdoptObject(TypeTable(kTypeString), s);
  else v.SetUndefined();
  return v;
}


Sprite* TargetSprite(InterpreterContext* c) {
  DisplayObject* p = c->m_pFrame ? c->m_pFrame->pTarget : nullptr;
  return (p && p->GetType() == kDisplaySprite) ? static_cast<Sprite*>(p) : nullptr;
}

void SetStopped(Sprite* s, bool b) {
  if (s) s->m_bStopped = b;
}

// Frame numbers are 1-based; the sprite's timeline goes there (0 or past the end: frame 1).
void GotoFrame(Sprite* s, int32_t nFrame) {
  if (s) s->GotoFrame(nFrame);
}

// The frame index of a label of the sprite's timeline, or -1.
int32_t FindLabel(const Sprite* s, const InternedName* pLabel) {
  const MovieData::SpriteEntry* e = s->m_pDefinition;
  const MovieData* m = s->m_pMovie;
  if (!e || !m || !m->ppInternedStrings || !e->ppLabels) return -1;
  const uint32_t nLabels = ReadU32(e->pChunk, 20);
  for (uint32_t i = 0; i < nLabels; ++i) {
    const uint8_t* r = e->ppLabels[i];
    if (!r) continue;
    const uint32_t nString = ReadU32(r, 8);
    if (nString < m->nStrings && m->ppInternedStrings[nString] == pLabel) return int32_t(ReadU32(r, 12));
  }
  return -1;
}

// Ends every running block after a refused allocation or a text or array past its cap.
void LimitReached(InterpreterContext* c) { c->EndRun(InterpreterContext::kLimitMemory); }

class Machine {
public:
  explicit Machine(InterpreterContext* c) : m_c(c), m_stack(c->m_stack), m_pTypes(TypeTable(kTypeNull)) {}

  void Run(const uint8_t* pCode, uint32_t nLength);

private:
  bool Push(const Value& v) {
    if (m_stack.Depth() >= kActionMaxStack) {
      m_c->EndRun(InterpreterContext::kLimitStack);
      return false;
    }
    if (m_stack.PushValue(v)) return true;
    m_c->EndRun(InterpreterContext::kLimitMemory);
    return false;
  }
  // Below the bottom of the running frame block's stack reads undefined.
  [[gnu::always_inline]] Value Pop() {
    if (m_stack.Depth() > m_c->m_nStackFloor) return m_stack.Pop();
    Value v;
    v.SetUndefined();
    return v;
  }
  [[gnu::always_inline]] Value& Top() {
    if (m_stack.Depth() > m_c->m_nStackFloor) return m_stack.Top();
    return TopBelowFloor();
  }
  [[gnu::noinline]] Value& TopBelowFloor() {
    Value u;
    u.SetUndefined();
    if (!m_stack.PushValue(u)) {
      // No slot to give: the run ends and the caller works on a scratch value.
      m_c->EndRun(InterpreterContext::kLimitMemory);
      m_scratch.SetUndefined();
      return m_scratch;
    }
    return m_stack.Top();
  }
  const InternedName* StringAt(uint32_t i) const {
    const MovieData* m = m_c->m_pFrame ? m_c->m_pFrame->pMovie : nullptr;
    if (!m || !m->ppInternedStrings || i >= m->nStrings) return nullptr;
    return m->ppInternedStrings[i];
  }
  // A slot for one push: in place when the block has room, else after a growth (which may hit
  // the memory limit, so the run checks it before its next step). Null, the run ended, when the
  // stack is at its cap or memory ran out.
  Value* PushSlot() {
    if (m_stack.Depth() < kActionMaxStack) {
      if (Value* s = m_stack.PushSlot()) {
        // A reference left in the slot is released by the push, which may run a destructor.
        if (s->IsCounted()) m_bCheck = true;
        return s;
      }
    }
    m_bCheck = true;
    if (m_stack.Depth() >= kActionMaxStack) {
      m_c->EndRun(InterpreterContext::kLimitStack);
      return nullptr;
    }
    if (!m_stack.Reserve(1)) {
      m_c->EndRun(InterpreterContext::kLimitMemory);
      return nullptr;
    }
    return &m_stack.Top();
  }
  // Gives back the reference a popped slot still holds when it is not the object's last (no end
  // runs, so the run's flags stay as they were) and leaves the slot null; false, the slot as it
  // was, when it is the last. Every counted kind holds a counted heap object.
  [[gnu::always_inline]] bool LetGoOfStale(Value& s) {
    RefCountingBase* p = s.u.pObject;
    if (p) {
      if (p->m_nStrong == 1) return false;
      --p->m_nStrong;
    }
    s.pType = m_pTypes + kTypeNull;
    s.u.pObject = nullptr;
    return true;
  }
  // Numbers of both operands on top (integers or floats, both above the block's floor).
  bool NumericPair() {
    const size_t n = m_stack.Depth();
    if (n < m_c->m_nStackFloor + 2) return false;
    const ValueType* a = m_stack.SlotFromTop(1).pType;
    const ValueType* b = m_stack.Top().pType;
    const ValueType* i = m_pTypes + kTypeInteger;
    return (a == i || a == i + 1) && (b == i || b == i + 1);
  }
  [[gnu::always_inline]] bool FastBinary(uint8_t op);
  // GetVariable and SetVariable of a name on the stack, when a plain member of the scope chain
  // answers (no getter or setter to call, no clip's children to look through, no global): the
  // entry found as GetVariable and SetVariable would find it, else null (the general step).
  [[gnu::always_inline]] const MemberEntry* FindVariable(const InternedName* pName);
  const MemberEntry* FindVariableInChain(const InternedName* pName);
  MemberEntry* FindVariableToSet(const InternedName* pName);
  [[gnu::always_inline]] bool FastGetVariable();
  // The push record and the one-byte step after it as one, when both take their quick forms.
  [[gnu::always_inline]] bool FusedPush(const uint8_t* p, uint32_t n, uint8_t nextOp);
  [[gnu::always_inline]] bool FastSetVariable();
  // After an integer push and its operator on a number: the further ones right after it (each
  // pair two steps, while two are left), duplicates, and an integer less with its conditional jump
  // (the run going on at the target), on the top held in locals; answers where they end.
  [[gnu::always_inline]] const uint8_t* IntegerOperandRun(const uint8_t* p, const uint8_t* pEnd, const uint8_t* pCode,
                                                          uint32_t nLength);
  // GetMember and SetMember of a bare object's plain member (the object class itself: no clip's
  // children to look through, no getter or setter to call): the entry the general step would
  // read (own, then the prototype chain) or store through (own only), else null.
  const MemberEntry* PlainMemberToGet(const Value& o, const InternedName* pName);
  MemberEntry* PlainMemberToSet(const Value& o, const InternedName* pName);
  // The read replaces the object on top by the member (the name taken off before it).
  [[gnu::always_inline]] bool ReadPlainMember(Value& o, const InternedName* pName);
  [[gnu::always_inline]] bool FastGetMember();
  [[gnu::always_inline]] bool FastSetMember();
  // One integer or one string item, the assembler's usual push, else the general form.
  [[gnu::always_inline]] bool PushRecord(const uint8_t* p, uint32_t n) {
    if (m_stack.Depth() < kActionMaxStack) {
      ValuePayload u{};
      const ValueType* pType = nullptr;
      if (n == 5 && p[0] == 7) {
        std::memcpy(&u.i, p + 1, 4);
        pType = m_pTypes + kTypeInteger;
      } else if (n == 3 && (p[0] == 0 || p[0] == 9)) {
        const uint32_t k = uint32_t(p[1] | (p[2] << 8));
        if (k < m_nStrings && m_ppStrings[k]) {
          u.pName = m_ppStrings[k];
          pType = m_pTypes + kTypeName;
        }
      }
      if (pType) {
        if (Value* s = m_stack.PushSlot()) {
          // A reference left in the slot is released by the push, which may run a destructor.
          if (s->IsCounted() && !LetGoOfStale(*s)) {
            m_bCheck = true;
            s->Replace(pType, u);
          } else {
            s->pType = pType;
            s->u = u;
          }
          return true;
        }
      }
    }
    return DoPush(p, n);
  }
  bool DoPush(const uint8_t* p, uint32_t n);
  bool DefineFunction(const uint8_t* pData, uint32_t nData, bool bVersion2, const uint8_t* pBlockEnd,
                      uint32_t* pBodyLength);
  void CallAndPush(const Value& callable, const Value& self, int32_t nArgs);
  // CallFunction (0x3D) of the name, the count and the arguments below it on the stack; false
  // when the block's target went away (the block ends).
  bool CallFunctionNamed(const Value& n);
  void Construct(const Value& ctor, int32_t nArgs);
  Value StringExtract(const Value& s, int32_t nIndex, int32_t nCount);
  void GetUrl(const InternedName* pUrl, const Value& target);
  void SetTargetByName(const InternedName* pName);
  void SetTarget(DisplayObject* pNew);
  void RebuildFirstScope();
  Value GetProperty(const Value& target, int32_t nIndex);
  void SetProperty(const Value& target, int32_t nIndex, const Value& v);
  DisplayObject* PropertyTarget(const Value& target);
  void RunWith(const Value& object, const uint8_t* pBody, uint32_t nBody);
  void Enumerate(const Value& v);
  bool InstanceOf(const Value& object, const Value& ctor);

  InterpreterContext* m_c;
  ValueStack& m_stack;
  const ValueType* const m_pTypes;  // the built-in tables, by type code
  // The string table of the running block's movie (its frame record keeps it for the run).
  const InternedName* const* m_ppStrings = nullptr;
  uint32_t m_nStrings = 0;
  // The abort flag and the memory limit are read before the next step only after a step that
  // may have changed them (one that called out, allocated or grew the stack).
  bool m_bCheck = true;
  Value m_scratch;
};

// The opcodes the run takes without the general switch.
enum FastKind : uint8_t {
  kFastNone, kFastPush, kFastBinary, kFastDuplicate, kFastPop, kFastJump, kFastGetVar, kFastSetVar, kFastGetMember,
  kFastSetMember
};
constexpr auto kFastKind = [] {
  std::array<uint8_t, 256> a{};
  a[0x96] = kFastPush;
  a[0x1C] = kFastGetVar;
  a[0x1D] = kFastSetVar;
  a[0x4E] = kFastGetMember;
  a[0x4F] = kFastSetMember;
  for (uint8_t op : {0x0A, 0x0B, 0x0C, 0x0D, 0x47, 0x48}) a[op] = kFastBinary;
  a[0x4C] = kFastDuplicate;
  a[0x17] = kFastPop;
  a[0x99] = a[0x9D] = kFastJump;
  return a;
}();

inline void StoreNumber(Value& v, const ValueType* pNumber, float f);

bool IsClipObject(const Object* o) {
  for (const ValueType* t = o->Type(); t; t = t->pBase)
    if (t->nCode == kTypeMovieClip) return true;
  return false;
}

// The first scope's own plain member answers at once, the usual case of a block's variables.
inline const MemberEntry* Machine::FindVariable(const InternedName* pName) {
  const FrameRecord* f = m_c->m_pFrame;
  if (EnvList* e = f ? f->pScope : nullptr)
    if (Object* o = e->Scope())
      if (const MemberEntry* m = o->FindOwn(pName)) {
        if (m->IsAccessor()) return nullptr;
        m_c->m_pFoundHolder = o;
        return m;
      }
  return FindVariableInChain(pName);
}

const MemberEntry* Machine::FindVariableInChain(const InternedName* pName) {
  const FrameRecord* f = m_c->m_pFrame;
  for (EnvList* e = f ? f->pScope : nullptr; e; e = e->Next()) {
    Object* o = e->Scope();
    if (!o) continue;
    int nDepth = 0;
    for (Object* q = o; q && nDepth < 256; q = q->Proto(), ++nDepth) {
      if (const MemberEntry* m = q->FindOwn(pName)) {
        if (m->IsAccessor()) return nullptr;
        m_c->m_pFoundHolder = q;
        return m;
      }
    }
    // A clip answers its children by instance name too.
    if (IsClipObject(o)) return nullptr;
  }
  return nullptr;
}

MemberEntry* Machine::FindVariableToSet(const InternedName* pName) {
  const FrameRecord* f = m_c->m_pFrame;
  for (EnvList* e = f ? f->pScope : nullptr; e; e = e->Next()) {
    Object* o = e->Scope();
    if (!o) continue;
    if (MemberEntry* m = o->FindOwn(pName)) return m->IsAccessor() ? nullptr : m;
    // A prototype's plain member lets the search go on to the next node; its accessor would be
    // called.
    int nDepth = 0;
    for (Object* q = o->Proto(); q && nDepth < 256; q = q->Proto(), ++nDepth) {
      if (const MemberEntry* m = q->FindOwn(pName)) {
        if (m->IsAccessor()) return nullptr;
        break;
      }
    }
  }
  return nullptr;
}

inline bool Machine::FastGetVariable() {
  if (m_stack.Depth() <= m_c->m_nStackFloor) return false;
  Value& t = m_stack.Top();
  if (t.pType != m_pTypes + kTypeName) return false;
  const MemberEntry* m = FindVariable(t.u.pName);
  if (!m) return false;
  new (&t) Value(m->value);  // the name held no reference: nothing is released
  return true;
}

const MemberEntry* Machine::PlainMemberToGet(const Value& o, const InternedName* pName) {
  if (o.pType != m_pTypes + kTypeObject || !o.u.pObject) return nullptr;
  Object* pObject = static_cast<Object*>(o.u.pObject);
  if (pObject->Type() != m_pTypes + kTypeObject) return nullptr;
  int nDepth = 0;
  for (Object* q = pObject; q && nDepth < 256; q = q->Proto(), ++nDepth) {
    if (const MemberEntry* m = q->FindOwn(pName)) {
      if (m->IsAccessor()) return nullptr;
      m_c->m_pFoundHolder = q;
      return m;
    }
  }
  return nullptr;
}

MemberEntry* Machine::PlainMemberToSet(const Value& o, const InternedName* pName) {
  if (o.pType != m_pTypes + kTypeObject || !o.u.pObject) return nullptr;
  Object* pObject = static_cast<Object*>(o.u.pObject);
  if (pObject->Type() != m_pTypes + kTypeObject) return nullptr;
  MemberEntry* m = pObject->FindOwn(pName);
  return m && !m->IsAccessor() ? m : nullptr;
}

inline bool Machine::ReadPlainMember(Value& o, const InternedName* pName) {
  const MemberEntry* m = PlainMemberToGet(o, pName);
  if (!m) return false;
  // The object's reference on the stack goes: when it was the last, its end runs and the run
  // looks at its flags before the next step (the member's value is held first).
  RefCountingBase* pHeld = o.u.pObject;
  if (pHeld->m_nStrong == 1) m_bCheck = true;
  new (&o) Value(m->value);  // the slot's reference to the object is given back just below
  Release(pHeld);
  return true;
}

inline bool Machine::FastGetMember() {
  if (m_stack.Depth() < m_c->m_nStackFloor + 2) return false;
  const Value& n = m_stack.Top();
  if (n.pType != m_pTypes + kTypeName) return false;
  if (!ReadPlainMember(m_stack.SlotFromTop(1), n.u.pName)) return false;
  m_stack.Drop(1);  // the name held no reference
  return true;
}

inline bool Machine::FastSetMember() {
  if (m_stack.Depth() < m_c->m_nStackFloor + 3) return false;
  const Value& n = m_stack.SlotFromTop(1);
  if (n.pType != m_pTypes + kTypeName) return false;
  MemberEntry* m = PlainMemberToSet(m_stack.SlotFromTop(2), n.u.pName);
  if (!m) return false;
  // The old value's release may run a destructor: the run looks at its flags before the next step.
  const Value& v = m_stack.Top();
  if (m->value.IsCounted()) {
    m_bCheck = true;
    m->value = v;
  } else {
    new (&m->value) Value(v);  // the old value held no reference
  }
  // The dropped slots keep their references until they are pushed over, as a pop leaves them.
  m_stack.Drop(3);
  return true;
}

// An integer right operand's add, subtract, multiply or divide of the number held as its table and
// payload, as the operators' tables give it: integers wrap, everything else works in floats.
[[gnu::always_inline]] inline void IntegerOperand(const ValueType* pInt, const ValueType*& t, ValuePayload& u,
                                                  int32_t r, uint8_t op) {
  const bool bInt = t == pInt;
  const float a = bInt ? float(u.i) : u.f;
  const float b = float(r);
  float f;
  switch (op) {
    case 0x0A: case 0x47:
      if (bInt) {
        u.i = int32_t(uint32_t(u.i) + uint32_t(r));
        return;
      }
      f = a + b;
      break;
    case 0x0B:
      if (bInt) {
        u.i = int32_t(uint32_t(u.i) - uint32_t(r));
        return;
      }
      f = a - b;
      break;
    case 0x0C:
      if (bInt) {
        u.i = int32_t(uint32_t(u.i) * uint32_t(r));
        return;
      }
      f = a * b;
      break;
    default: f = a / b; break;  // 0x0D
  }
  t = pInt + 1;
  if (f == f) u.f = f;
  else u.bits = 0x7FC00000u;
}

inline const uint8_t* Machine::IntegerOperandRun(const uint8_t* p, const uint8_t* pEnd, const uint8_t* pCode,
                                                 uint32_t nLength) {
  Value* l = &m_stack.Top();
  const ValueType* const pInt = m_pTypes + kTypeInteger;
  const ValueType* t = l->pType;
  ValuePayload u = l->u;
  uint32_t nSteps = m_c->m_nStepsLeft;
  while (nSteps >= 2 && pEnd - p >= 9) {
    uint32_t nHead;
    std::memcpy(&nHead, p, 4);
    if (nHead == 0x07000596u) {  // an integer push record: 0x96, five bytes, type 7
      const uint8_t op = p[8];
      int32_t r;
      std::memcpy(&r, p + 4, 4);
      if (op == 0x47 || (op >= 0x0A && op <= 0x0D)) {
        IntegerOperand(pInt, t, u, r, op);
        nSteps -= 2;
        p += 9;
        continue;
      }
      // A less and the conditional jump right after it (three steps): the boolean is dropped
      // and the run goes on with the number below when there is one.
      if (op != 0x48 || nSteps < 3 || pEnd - p < 14 || p[9] != 0x9D || p[10] != 2 || p[11] != 0) break;
      const uint8_t* pAfter = p + 14;
      const ptrdiff_t nTarget = (pAfter - pCode) + int16_t(p[12] | (p[13] << 8));
      if (nTarget < 0 || nTarget >= ptrdiff_t(nLength)) break;
      bool bJump;
      if (t == pInt) {
        bJump = u.i < r;
      } else {
        const float a = u.f;
        bJump = a == a && a < float(r);  // NaN compares to undefined, which is false
      }
      // The compare's result stays in the dropped slot, as the steps one by one leave it.
      if (t != pInt && u.f != u.f) {
        l->pType = m_pTypes + kTypeUndefined;
        l->u.pObject = nullptr;
      } else {
        l->pType = m_pTypes + kTypeBoolean;
        l->u = u;
        l->u.i = bJump ? 1 : 0;
      }
      m_stack.Drop(1);
      nSteps -= 3;
      p = bJump ? pCode + nTarget : pAfter;
      if (m_stack.Depth() <= m_c->m_nStackFloor || (m_stack.Top().pType != pInt && m_stack.Top().pType != pInt + 1)) {
        m_c->m_nStepsLeft = nSteps;
        return p;
      }
      l = &m_stack.Top();
      t = l->pType;
      u = l->u;
      continue;
    }
    // A duplicate of the number (one step) into a slot that holds no reference: the copy is the
    // new top the run goes on with.
    if (p[0] != 0x4C || m_stack.Depth() >= kActionMaxStack) break;
    Value* s = m_stack.PushSlot();
    if (!s) break;
    if (s->IsCounted()) {
      m_stack.Drop(1);
      break;
    }
    l->pType = t;
    l->u = u;
    s->pType = t;
    s->u = u;
    l = s;
    nSteps -= 1;
    p += 1;
  }
  l->pType = t;
  l->u = u;
  m_c->m_nStepsLeft = nSteps;
  return p;
}

inline bool Machine::FusedPush(const uint8_t* p, uint32_t n, uint8_t nextOp) {
  if (n == 3 && (p[0] == 0 || p[0] == 9) && nextOp == 0x1C) {
    // push "name"; getvar
    const uint32_t k = uint32_t(p[1] | (p[2] << 8));
    if (k >= m_nStrings || !m_ppStrings[k] || m_stack.Depth() >= kActionMaxStack) return false;
    const MemberEntry* m = FindVariable(m_ppStrings[k]);
    if (!m) return false;
    Value* s = m_stack.PushSlot();
    if (!s) return false;
    if (s->IsCounted() && !LetGoOfStale(*s)) {
      // The push's release would run a destructor, after which the run looks at its flags before
      // the next step: the two steps go one by one.
      m_stack.Drop(1);
      return false;
    }
    new (s) Value(m->value);
    return true;
  }
  if (n == 3 && (p[0] == 0 || p[0] == 9) && nextOp == 0x4E) {
    // push "name"; getmember of the bare object on top
    const uint32_t k = uint32_t(p[1] | (p[2] << 8));
    if (k >= m_nStrings || !m_ppStrings[k] || m_stack.Depth() <= m_c->m_nStackFloor ||
        m_stack.Depth() >= kActionMaxStack)
      return false;
    return ReadPlainMember(m_stack.Top(), m_ppStrings[k]);
  }
  if (n == 5 && p[0] == 7 &&
      (nextOp == 0x47 || nextOp == 0x0A || nextOp == 0x0B || nextOp == 0x0C || nextOp == 0x0D || nextOp == 0x48)) {
    // push integer; add, subtract, multiply, divide or less with the number on top (the push's
    // slot is left as it was: the operator's pop would free it at once)
    if (m_stack.Depth() <= m_c->m_nStackFloor || m_stack.Depth() >= kActionMaxStack) return false;
    Value& l = m_stack.Top();
    const ValueType* const pInt = m_pTypes + kTypeInteger;
    if (l.pType != pInt && l.pType != pInt + 1) return false;
    int32_t r;
    std::memcpy(&r, p + 1, 4);
    if (nextOp != 0x48) {
      IntegerOperand(pInt, l.pType, l.u, r, nextOp);
      return true;
    }
    const bool bInt = l.pType == pInt;
    const float a = bInt ? float(l.u.i) : l.u.f;
    const float b = float(r);
    switch (nextOp) {
      default:  // 0x48
        if (bInt) {
          l.pType = m_pTypes + kTypeBoolean;
          l.u.i = l.u.i < r ? 1 : 0;
        } else if (a != a) {
          l.pType = m_pTypes + kTypeUndefined;
          l.u.pObject = nullptr;
        } else {
          l.pType = m_pTypes + kTypeBoolean;
          l.u.i = a < b ? 1 : 0;
        }
        break;
    }
    return true;
  }
  return false;
}

inline bool Machine::FastSetVariable() {
  if (m_stack.Depth() < m_c->m_nStackFloor + 2) return false;
  const Value& n = m_stack.SlotFromTop(1);
  if (n.pType != m_pTypes + kTypeName) return false;
  MemberEntry* m = FindVariableToSet(n.u.pName);
  if (!m) return false;
  // The old value's release may run a destructor: the run looks at its flags before the next step.
  if (m->value.IsCounted()) m_bCheck = true;
  m->value = m_stack.Top();
  m_stack.Drop(2);
  return true;
}

// Sets the value to a float, NaN as its one pattern.
inline void StoreNumber(Value& v, const ValueType* pNumber, float f) {
  v.pType = pNumber;
  if (f == f) v.u.f = f;
  else v.u.bits = 0x7FC00000u;
}

// Add, subtract, multiply, divide, typed add and less of two numbers, as the operators' tables
// give them: integers add, subtract and multiply with wrapping, everything else in floats, and
// a less with NaN on either side is undefined. The operands are primitives: nothing is released.
inline bool Machine::FastBinary(uint8_t op) {
  if (!NumericPair()) return false;
  Value& l = m_stack.SlotFromTop(1);
  const Value& r = m_stack.Top();
  const ValueType* const pInt = m_pTypes + kTypeInteger;
  const bool bInts = l.pType == pInt && r.pType == pInt;
  const float a = l.pType == pInt ? float(l.u.i) : l.u.f;
  const float b = r.pType == pInt ? float(r.u.i) : r.u.f;
  switch (op) {
    case 0x0A: case 0x47:
      if (bInts) l.u.i = int32_t(uint32_t(l.u.i) + uint32_t(r.u.i));
      else StoreNumber(l, pInt + 1, a + b);
      break;
    case 0x0B:
      if (bInts) l.u.i = int32_t(uint32_t(l.u.i) - uint32_t(r.u.i));
      else StoreNumber(l, pInt + 1, a - b);
      break;
    case 0x0C:
      if (bInts) l.u.i = int32_t(uint32_t(l.u.i) * uint32_t(r.u.i));
      else StoreNumber(l, pInt + 1, a * b);
      break;
    case 0x0D: StoreNumber(l, pInt + 1, a / b); break;
    default:  // 0x48
      if (bInts) {
        l.pType = m_pTypes + kTypeBoolean;
        l.u.i = l.u.i < r.u.i ? 1 : 0;
      } else if (a != a || b != b) {
        l.pType = m_pTypes + kTypeUndefined;
        l.u.pObject = nullptr;
      } else {
        l.pType = m_pTypes + kTypeBoolean;
        l.u.i = a < b ? 1 : 0;
      }
      break;
  }
  m_stack.Drop(1);
  return true;
}

// Items up to the record's end; an item whose data would run past it ends the block. Each item
// is written straight into its stack slot.
bool Machine::DoPush(const uint8_t* p, uint32_t n) {
  const FrameRecord* f = m_c->m_pFrame;
  const MovieData* m = f ? f->pMovie : nullptr;
  const InternedName* const* ppStrings = m ? m->ppInternedStrings : nullptr;
  const uint32_t nStrings = ppStrings ? m->nStrings : 0;
  const ValueType* const T = m_pTypes;
  uint32_t i = 0;
  while (i < n) {
    const uint8_t t = p[i++];
    const uint32_t nLeft = n - i;
    const ValueType* pType;
    ValuePayload u{};
    switch (t) {
      case 0:
      case 9:
      case 8: {
        const uint32_t nSize = t == 8 ? 1 : 2;
        if (nLeft < nSize) return false;
        const uint32_t k = t == 8 ? p[i] : uint32_t(p[i] | (p[i + 1] << 8));
        i += nSize;
        if (k >= nStrings || !ppStrings[k]) return false;
        pType = T + kTypeName;
        u.pName = ppStrings[k];
        break;
      }
      case 1: {
        if (nLeft < 4) return false;
        float v;
        std::memcpy(&v, p + i, 4);
        i += 4;
        Value* s = PushSlot();
        if (!s) return false;
        s->SetNumber(v);
        continue;
      }
      case 2: pType = T + kTypeNull; break;
      case 3: pType = T + kTypeUndefined; break;
      case 4: {
        if (nLeft < 1) return false;
        const uint8_t r = p[i++];
        Value* s = PushSlot();
        if (!s) return false;
        if (f && r < f->nRegisters) *s = f->pRegisters[r];
        else s->SetUndefined();
        continue;
      }
      case 5:
        if (nLeft < 1) return false;
        pType = T + kTypeBoolean;
        u.i = p[i++] != 0;
        break;
      case 6: {
        if (nLeft < 8) return false;
        double d;
        std::memcpy(&d, p + i, 8);
        i += 8;
        Value* s = PushSlot();
        if (!s) return false;
        s->SetNumber(static_cast<float>(d));
        continue;
      }
      case 7:
        if (nLeft < 4) return false;
        pType = T + kTypeInteger;
        std::memcpy(&u.i, p + i, 4);
        i += 4;
        break;
      default: continue;  // only the type byte
    }
    Value* s = PushSlot();
    if (!s) return false;
    s->Replace(pType, u);
  }
  return true;
}

// Values made in place in raw slots (only as many as are used), destroyed with the holder.
class LocalValues {
public:
  explicit LocalValues(uint32_t n) : m_n(n) {
    m_p = n <= kLocalValues ? reinterpret_cast<Value*>(m_acSlots) : static_cast<Value*>(::operator new(sizeof(Value) * n));
  }
  ~LocalValues() {
    for (uint32_t i = m_nMade; i-- > 0;) m_p[i].~Value();
    if (m_n > kLocalValues) ::operator delete(m_p);
  }
  LocalValues(const LocalValues&) = delete;
  LocalValues& operator=(const LocalValues&) = delete;
  // The next slot made from the value (moved, no count changes).
  void Add(Value&& v) { new (&m_p[m_nMade++]) Value(static_cast<Value&&>(v)); }
  // A primitive of the table (no reference).
  void AddPrimitive(const ValueType* pType) {
    Value* v = new (&m_p[m_nMade++]) Value();
    v->pType = pType;
  }
  Value* Data() { return m_p; }

private:
  alignas(Value) unsigned char m_acSlots[sizeof(Value) * kLocalValues];
  Value* m_p;
  uint32_t m_n;
  uint32_t m_nMade = 0;
};

void Machine::CallAndPush(const Value& callable, const Value& self, int32_t nArgs) {
  if (nArgs < 0) nArgs = 0;
  const size_t nHave = m_stack.Depth();
  const int32_t nTake = nArgs > int32_t(nHave) ? int32_t(nHave) : nArgs;
  // A few arguments live in the call's own slots.
  LocalValues args{uint32_t(nTake)};
  for (int32_t i = 0; i < nTake; ++i) args.Add(Pop());
  Value result;
  result.SetUndefined();
  CallValue(m_c, callable, self, args.Data(), nTake, result);
  // The result goes to the stack without a copy when the block has room.
  if (m_stack.Depth() < kActionMaxStack) {
    if (Value* s = m_stack.PushSlot()) {
      *s = static_cast<Value&&>(result);
      return;
    }
  }
  Push(result);
}

bool Machine::CallFunctionNamed(const Value& n) {
  InterpreterContext* c = m_c;
  int32_t nArgs;
  {
    const Value k = Pop();
    nArgs = k.pType == m_pTypes + kTypeInteger ? k.u.i : ToInteger(k);
  }
  // The function's name is mostly a plain member of the scope chain.
  const MemberEntry* pFound = n.pType == m_pTypes + kTypeName ? FindVariable(n.u.pName) : nullptr;
  Value self;
  if (pFound && pFound->value.Code() == kTypeFunction) {
    // A script function is held by its call from its first step: the member's value is called
    // as it stands.
    CallAndPush(pFound->value, self, nArgs);
  } else {
    Value fn = pFound ? pFound->value : GetVariable(c, ToAtom(c, n));
    CallAndPush(fn, self, nArgs);
  }
  return !(c->m_pFrame && c->m_pFrame->pTarget && c->m_pFrame->pTarget->m_bRemoved);
}

void Machine::Construct(const Value& ctor, int32_t nArgs) {
  if (nArgs < 0) nArgs = 0;
  std::vector<Value> args;
  const int32_t nTake = nArgs > int32_t(m_stack.Depth()) ? int32_t(m_stack.Depth()) : nArgs;
  for (int32_t i = 0; i < nTake; ++i) args.push_back(Pop());
  Value result;
  result.SetUndefined();
  const intptr_t code = ctor.Code();
  if (code == kTypeFunction || code == kTypeNativeFunction || code == kTypeNativeClass) {
    // A class object makes its instance with its construct routine; the instance takes the class
    // prototype (else the Object prototype) only when the routine gave it no prototype.
    auto* pClass = code == kTypeNativeClass ? static_cast<NativeFunction2*>(ctor.u.pObject) : nullptr;
    Value self;
    Object* pNew = nullptr;
    if (pClass && pClass->m_pfnConstruct) {
      Value none;
      none.SetUndefined();
      CallNative(m_c, pClass->m_pfnConstruct, none, args.data(), nTake, self);
      pNew = AsObject(self);
    } else {
      pNew = (pClass && pClass->m_pfnFactory) ? pClass->m_pfnFactory(m_c) : NewObject(m_c);
      self = Adopt(pNew);
    }
    if (pNew) {
      Object* pCtor = AsObject(ctor);
      if (code == kTypeFunction) {
        if (Object* pProto = AsObject(GetMemberOfValue(m_c, ctor, m_c->Common(kNamePrototype)))) pNew->SetProto(pProto);
      }
      const auto linkClass = [&](Object* o) {
        if (!pClass || o->Proto() || o->IsCleared()) return;
        Object* pProto = pClass->InstancePrototype();
        o->SetProto(pProto ? pProto : m_c->Prototype(kTypeObject));
      };
      linkClass(pNew);
      if (!pClass || !pClass->m_pfnConstruct) {
        Value ignored;
        CallValue(m_c, ctor, self, args.data(), nTake, ignored);
      }
      if (pCtor) {
        DefineOwnMember(m_c->Common(kName__constructor__), pNew, ctor);
        pNew->SetConstructor(pCtor);
      }
      result = self;
    }
  }
  Push(result);
}

// Byte substrings: index 1-based (below 1 counts as 1); a negative count runs to the end.
Value Machine::StringExtract(const Value& s, int32_t nIndex, int32_t nCount) {
  uint32_t n;
  Value hold;
  const char* t = ValueText(m_c, s, &hold, &n);
  if (nIndex < 1) nIndex = 1;
  const uint32_t nStart = uint32_t(nIndex - 1);
  if (nStart >= n) return NameValue(Intern(m_c, "", 0));
  uint32_t nLeft = n - nStart;
  if (nCount >= 0 && uint32_t(nCount) < nLeft) nLeft = uint32_t(nCount);
  return TextValue(m_c, t + nStart, nLeft);
}

// Host messages: the rest of an "FSCommand:" URL and every other URL reach the host's handlers
// as interned names only.
void Machine::GetUrl(const InternedName* pUrl, const Value& target) {
  if (!pUrl) return;
  static const char kPrefix[] = "FSCommand:";
  Value ignored;
  if (pUrl->Length() >= 10 && std::memcmp(pUrl->Text(), kPrefix, 10) == 0) {
    const InternedName* pWord = Intern(m_c, pUrl->Text() + 10, pUrl->Length() - 10);
    Object* pCommands = CommandObject(m_c);
    const MemberEntry* e = pCommands ? FindMemberInChain(pCommands, pWord) : nullptr;
    if (!e || e->IsAccessor()) return;
    Value fn = e->value;
    Value none;
    CallValue(m_c, fn, none, &target, 1, ignored);
    return;
  }
  Object* pGlobal = GlobalObject(m_c);
  const MemberEntry* e = pGlobal ? FindMemberInChain(pGlobal, Intern(m_c, "getURL", 6)) : nullptr;
  if (!e || e->IsAccessor()) return;
  Value fn = e->value;
  Value arg = NameValue(pUrl);
  Value none;
  CallValue(m_c, fn, none, &arg, 1, ignored);
}

// The first scope node names the target's script object.
void Machine::RebuildFirstScope() {
  FrameRecord* f = m_c->m_pFrame;
  Object* o = AsObject(GetScriptObject(m_c, f->pTarget));
  if (!o || !f->pScope) return;
  EnvList* pNew = NewEnvList(m_c, f->pScope->Next(), o);
  if (!pNew) return;
  EnvList* pOld = f->pScope;
  f->pScope = pNew;
  Release(pOld);
}

void Machine::SetTarget(DisplayObject* pNew) {
  FrameRecord* f = m_c->m_pFrame;
  if (!f || !pNew) return;
  m_c->m_targets.push_back(f->pTarget);
  f->pTarget = pNew;
  RebuildFirstScope();
}

void Machine::SetTargetByName(const InternedName* pName) {
  FrameRecord* f = m_c->m_pFrame;
  if (!f || !pName) return;
  if (pName->Length() == 0) {
    if (m_c->m_targets.empty()) return;
    f->pTarget = m_c->m_targets.back();
    m_c->m_targets.pop_back();
    RebuildFirstScope();
    return;
  }
  DisplayObject* pFrom = TargetSprite(m_c);
  DisplayObject* pNew = pFrom ? vexil::ResolvePath(pFrom, pName->Text(), pName->Length()) : nullptr;
  if (!pNew && m_c->m_pCurrentPlayer && m_c->m_pCurrentPlayer->m_pState) pNew = m_c->m_pCurrentPlayer->GetRootObject();
  SetTarget(pNew);
}

DisplayObject* Machine::PropertyTarget(const Value& target) {
  Value v = target;
  const intptr_t code = target.Code();
  if (code == kTypeName || code == kTypeString) {
    const InternedName* p = ToAtom(m_c, target);
    if (!p || p->Length() == 0) return TargetSprite(m_c);
    v = GetVariable(m_c, p);
  }
  if (!IsOfType(v, TypeTable(kTypeMovieClip))) return nullptr;
  return DisplayObjectOf(v);
}

Value Machine::GetProperty(const Value& target, int32_t nIndex) {
  Value v;
  v.SetUndefined();
  DisplayObject* d = PropertyTarget(target);
  if (!d || nIndex < 0 || nIndex >= 22) return v;
  Sprite* s = d->GetType() == kDisplaySprite ? static_cast<Sprite*>(d) : nullptr;
  switch (nIndex) {
    case 0: v.SetNumber(d->GetX()); break;
    case 1: v.SetNumber(d->GetY()); break;
    case 2: v.SetNumber(d->GetXScale()); break;
    case 3: v.SetNumber(d->GetYScale()); break;
    case 4: if (s) v.SetInteger(s->m_nCurrentFrame + 1); break;
    case 5: if (s) v.SetInteger(s->m_nFrameCount); break;
    case 6: v.SetNumber(d->GetAlpha()); break;
    case 7: v.SetBoolean(d->m_bVisible); break;
    case 8: v.SetNumber(d->GetWidth()); break;
    case 9: v.SetNumber(d->GetHeight()); break;
    case 10: v.SetNumber(d->GetRotation()); break;
    case 13: if (d->GetInstanceName()) v.SetName(d->GetInstanceName()); break;
    case 20: v.SetNumber(d->GetXMouse()); break;
    case 21: v.SetNumber(d->GetYMouse()); break;
    default: break;
  }
  return v;
}

void Machine::SetProperty(const Value& target, int32_t nIndex, const Value& v) {
  DisplayObject* d = PropertyTarget(target);
  if (!d || nIndex < 0 || nIndex >= 22) return;
  const float f = float(ToNumber(v));
  switch (nIndex) {
    case 0: d->SetX(f); break;
    case 1: d->SetY(f); break;
    case 2: d->SetXScale(f); break;
    case 3: d->SetYScale(f); break;
    case 6: d->SetAlpha(f); break;
    case 7: d->m_bVisible = ToBoolean(v); break;
    case 8: d->SetWidth(f); break;
    case 9: d->SetHeight(f); break;
    case 10: d->SetRotation(f); break;
    case 13: {
      const InternedName* pName = ToAtom(m_c, v);
      DisplayObject* pParent = d->m_pParent;
      d->SetInstanceName(pParent && pParent->GetType() == kDisplaySprite ? &static_cast<Sprite*>(pParent)->Children()
                                                                           : nullptr,
                         pName);
      break;
    }
    default: break;
  }
}

void Machine::Enumerate(const Value& v) {
  Value n;
  n.SetNull();
  Push(n);
  if (v.Code() != kTypeArray) return;
  auto* a = static_cast<Array*>(v.u.pObject);
  if (!m_c->ChargeElements(a->Length())) return;
  for (uint32_t i = 0; i < a->Length() && !m_c->m_bAbort; ++i) {
    Value k;
    k.SetInteger(int32_t(i));
    Push(k);
  }
}

// A constructor that is not a function kind answers false.
bool Machine::InstanceOf(const Value& object, const Value& ctor) {
  Object* o = AsObject(object);
  if (!o) return false;
  Object* pProto = nullptr;
  const intptr_t code = ctor.Code();
  Value protoValue;
  if (code == kTypeFunction || code == kTypeNativeFunction) {
    protoValue = GetMemberOfValue(m_c, ctor, m_c->Common(kNamePrototype));
    pProto = AsObject(protoValue);
  } else if (code == kTypeNativeClass) {
    pProto = static_cast<NativeFunction2*>(ctor.u.pObject)->InstancePrototype();
  }
  if (!pProto) return false;
  return IsInPrototypeChain(o, pProto);
}

void Machine::RunWith(const Value& object, const uint8_t* pBody, uint32_t nBody) {
  FrameRecord* f = m_c->m_pFrame;
  Object* o = AsObject(object);
  if (!f || !o) {
    ActionInterpreter(m_c, pBody, nBody);
    return;
  }
  EnvList* pOld = f->pScope;
  EnvList* pWith = NewEnvList(m_c, pOld, o);
  Object* pActivation = NewObject(m_c);
  EnvList* pInner = (pWith && pActivation) ? NewEnvList(m_c, pWith, pActivation) : nullptr;
  Release(pActivation);
  Release(pWith);
  if (!pInner) return;
  f->pScope = pInner;
  ActionInterpreter(m_c, pBody, nBody);
  // The frame record may have been replaced by nested runs; only its own chain comes back.
  f->pScope = pOld;
  Release(pInner);
}

bool Machine::DefineFunction(const uint8_t* d, uint32_t n, bool bVersion2, const uint8_t* pBlockEnd,
                             uint32_t* pBodyLength) {
  uint32_t i = 0;
  if (n < 4) return false;
  const uint32_t nNameIndex = d[0] | (d[1] << 8);
  const uint32_t nParams = d[2] | (d[3] << 8);
  i = 4;
  uint16_t nRegisters = 1, nFlags = 0x2A;
  if (bVersion2) {
    if (n - i < 3) return false;
    nRegisters = d[i];
    nFlags = uint16_t(d[i + 1] | (d[i + 2] << 8));
    i += 3;
  }
  const uint32_t nParamSize = bVersion2 ? 3 : 2;
  if ((n - i) / nParamSize < nParams) return false;
  std::vector<FunctionParam> params(nParams);
  for (uint32_t k = 0; k < nParams; ++k) {
    if (bVersion2) params[k].nRegister = d[i++];
    else params[k].nRegister = 0;
    params[k].pName = StringAt(d[i] | (d[i + 1] << 8));
    i += 2;
    if (!params[k].pName) return false;
  }
  if (n - i < 2) return false;
  const uint32_t nBody = d[i] | (d[i + 1] << 8);
  i += 2;
  if (i != n) return false;
  const uint8_t* pBody = d + n;
  if (uint32_t(pBlockEnd - pBody) < nBody) return false;
  const InternedName* pName = nullptr;
  if (nNameIndex != 0xFFFF) {
    pName = StringAt(nNameIndex);
    if (!pName) return false;
  }
  FrameRecord* f = m_c->m_pFrame;
  Function* fn = NewFunction(m_c, f ? f->pScope : nullptr);
  *pBodyLength = nBody;
  if (!fn) return true;
  Value fv = Adopt(fn);
  fn->m_nFlags = nFlags;
  fn->m_nRegisters = nRegisters ? nRegisters : 1;
  fn->m_nParams = uint16_t(nParams);
  if (nParams) {
    fn->m_pParams = static_cast<FunctionParam*>(Allocate(m_c->Memory(), sizeof(FunctionParam) * nParams));
    if (!fn->m_pParams) {
      fn->m_nParams = 0;
    } else {
      std::memcpy(fn->m_pParams, params.data(), sizeof(FunctionParam) * nParams);
    }
  }
  fn->SetCode(f ? f->pMovie : nullptr, pBody, uint16_t(nBody));
  if (Object* pProto = NewObject(m_c)) {
    pProto->SetConstructor(fn);
    DefineOwnMember(m_c->Common(kNameConstructor), pProto, fv);
    DefineOwnMember(m_c->Common(kNamePrototype), fn, Adopt(pProto));
  }
  if (pName && pName->Length() && f && f->pScope && f->pScope->Scope()) {
    DefineOwnMember(pName, f->pScope->Scope(), fv);
  } else {
    Push(fv);
  }
  return true;
}

void Machine::Run(const uint8_t* pCode, uint32_t nLength) {
  const uint8_t* const pEnd = pCode + nLength;
  const uint8_t* p = pCode;
  InterpreterContext* c = m_c;
  if (const MovieData* m = c->m_pFrame ? c->m_pFrame->pMovie : nullptr; m && m->ppInternedStrings) {
    m_ppStrings = m->ppInternedStrings;
    m_nStrings = m->nStrings;
  }
  // Every step counts against the budget; the abort flag and the memory limit are read before
  // the first step and after any step that may have changed them.
  m_bCheck = true;
  while (p < pEnd) {
    // (A memory limit noted meanwhile names the end either way: EndRun prefers it.)
    if (m_bCheck) {
      if (c->m_bAbort) return;
      if (c->Memory()->LimitHit()) {
        LimitReached(c);
        return;
      }
      m_bCheck = false;
    }
    if (c->m_nStepsLeft == 0) {
      c->EndRun(InterpreterContext::kLimitSteps);
      return;
    }
    --c->m_nStepsLeft;
    const uint8_t op = *p;
    if (op >= 0xA0) return;
    const uint8_t* pData = p + 1;
    uint32_t nData = 0;
    const uint8_t* pNext = p + 1;
    if (op >= 0x80) {
      if (pEnd - p < 3) return;
      nData = p[1] | (p[2] << 8);
      pData = p + 3;
      if (uint32_t(pEnd - pData) < nData) return;
      pNext = pData + nData;
    }
    // Steps that neither call out nor allocate (a push that grows the stack asks for the check),
    // dispatched through one dense table.
    switch (kFastKind[op]) {
      case kFastPush:
        // Two steps as one where the second needs nothing the first could change (both steps are
        // counted; with one step left the first runs alone and the budget ends the run as before):
        // a name pushed and read as a variable, an integer pushed and added, subtracted,
        // multiplied, divided or compared with the top.
        // A name pushed and called as a function (the call runs as the general step would).
        if (pNext < pEnd && *pNext == 0x3D && nData == 3 && (pData[0] == 0 || pData[0] == 9) && c->m_nStepsLeft > 0) {
          const uint32_t k = uint32_t(pData[1] | (pData[2] << 8));
          if (k < m_nStrings && m_ppStrings[k]) {
            --c->m_nStepsLeft;
            m_bCheck = true;
            ValuePayload u{};
            u.pName = m_ppStrings[k];
            Value n;
            n.Replace(m_pTypes + kTypeName, u);
            if (!CallFunctionNamed(n)) return;
            p = pNext + 1;
            continue;
          }
        }
        if (pNext < pEnd && c->m_nStepsLeft > 0 && FusedPush(pData, nData, *pNext)) {
          --c->m_nStepsLeft;
          p = pNext + 1;
          // A compare's conditional jump right after it goes with them (a third step counted).
          if (*pNext == 0x48 && pEnd - p >= 5 && p[0] == 0x9D && p[1] == 2 && p[2] == 0 && c->m_nStepsLeft > 0) {
            --c->m_nStepsLeft;
            const Value& t = m_stack.Top();  // the compare's boolean, or undefined (false)
            const bool bJump = t.pType == m_pTypes + kTypeBoolean && t.u.i != 0;
            m_stack.Drop(1);
            const uint8_t* pAfter = p + 5;
            if (bJump) {
              const ptrdiff_t nTarget = (pAfter - pCode) + int16_t(p[3] | (p[4] << 8));
              if (nTarget < 0 || nTarget >= ptrdiff_t(nLength)) return;
              pAfter = pCode + nTarget;
            }
            p = pAfter;
          } else if (nData == 5 && *pNext != 0x48) {
            p = IntegerOperandRun(p, pEnd, pCode, nLength);
          }
          continue;
        }
        if (!PushRecord(pData, nData)) return;
        p = pNext;
        continue;
      case kFastBinary:
        if (FastBinary(op)) {
          p = pNext;
          continue;
        }
        break;
      case kFastDuplicate:
        if (m_stack.Depth() > c->m_nStackFloor && m_stack.Depth() < kActionMaxStack) {
          if (Value* s = m_stack.PushSlot()) {
            if (s->IsCounted()) {
              m_bCheck = true;
              *s = m_stack.SlotFromTop(1);
            } else {
              // The slot held no reference; a number or other primitive is copied without a call.
              const Value& v = m_stack.SlotFromTop(1);
              if (v.IsCounted()) {
                new (s) Value(v);
              } else {
                s->pType = v.pType;
                s->u = v.u;
              }
            }
            p = pNext;
            continue;
          }
        }
        break;
      case kFastPop:
        if (m_stack.Depth() > c->m_nStackFloor) m_stack.Drop(1);
        p = pNext;
        continue;
      case kFastGetVar:
        if (FastGetVariable()) {
          p = pNext;
          continue;
        }
        break;
      case kFastSetVar:
        if (FastSetVariable()) {
          p = pNext;
          continue;
        }
        break;
      case kFastGetMember:
        if (FastGetMember()) {
          p = pNext;
          continue;
        }
        break;
      case kFastSetMember:
        if (FastSetMember()) {
          p = pNext;
          continue;
        }
        break;
      case kFastJump: {
        if (nData < 2) return;
        const int16_t nOffset = int16_t(pData[0] | (pData[1] << 8));
        bool bJump = true;
        if (op == 0x9D) {
          bJump = false;
          if (m_stack.Depth() > c->m_nStackFloor) {
            const Value& t = m_stack.Top();
            bJump = t.pType == m_pTypes + kTypeBoolean ? t.u.i != 0 : ToBoolean(t);
            m_stack.Drop(1);
          }
        }
        if (bJump) {
          const ptrdiff_t nTarget = (pNext - pCode) + nOffset;
          if (nTarget < 0 || nTarget >= ptrdiff_t(nLength)) return;
          pNext = pCode + nTarget;
        }
        p = pNext;
        continue;
      }
      default: break;
    }
    m_bCheck = true;
    auto u16 = [&](uint32_t k) -> uint32_t { return k + 1 < nData ? uint32_t(pData[k] | (pData[k + 1] << 8)) : 0xFFFFFFFFu; };
    switch (op) {
      case 0x04: if (Sprite* s = TargetSprite(c)) s->NextFrame(); break;
      case 0x05: if (Sprite* s = TargetSprite(c)) s->PrevFrame(); break;
      case 0x06: SetStopped(TargetSprite(c), false); break;
      case 0x07: SetStopped(TargetSprite(c), true); break;
      case 0x08: case 0x09: break;
      case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x3F:
      case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x48: {
        static const BinaryOp kOps[] = {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide};
        BinaryOp o;
        switch (op) {
          case 0x3F: o = BinaryOp::Modulo; break;
          case 0x60: o = BinaryOp::And; break;
          case 0x61: o = BinaryOp::Or; break;
          case 0x62: o = BinaryOp::Xor; break;
          case 0x63: o = BinaryOp::ShiftLeft; break;
          case 0x64: o = BinaryOp::ShiftRight; break;
          case 0x65: o = BinaryOp::UShiftRight; break;
          case 0x66: o = BinaryOp::StrictEquals; break;
          case 0x48: o = BinaryOp::Less; break;
          default: o = kOps[op - 0x0A]; break;
        }
        Value r = Pop();
        ApplyBinary(o, Top(), r);
        break;
      }
      case 0x0E: case 0x0F: {
        const double r = ToNumber(Pop());
        const double l = double(float(ToNumber(Top())));
        Top().SetBoolean(op == 0x0E ? l == r : l < r);
        break;
      }
      case 0x10: case 0x11: {
        const bool r = ToBoolean(Pop());
        const bool l = ToBoolean(Top());
        Top().SetBoolean(op == 0x10 ? (l && r) : (l || r));
        break;
      }
      case 0x12: Top().SetBoolean(!ToBoolean(Top())); break;
      case 0x13: case 0x29: case 0x68: {
        Value r = Pop();
        uint32_t nl, nr;
        Value hl, hr;
        const char* tr = ValueText(c, r, &hr, &nr);
        const char* tl = ValueText(c, Top(), &hl, &nl);
        const uint32_t nMin = nl < nr ? nl : nr;
        // Long texts compare beyond the step: their bytes are charged.
        if (!c->ChargeBytes(nMin)) return;
        int cmp = std::memcmp(tl, tr, nMin);
        if (cmp == 0) cmp = nl < nr ? -1 : (nl > nr ? 1 : 0);
        Top().SetBoolean(op == 0x13 ? cmp == 0 : (op == 0x29 ? cmp < 0 : cmp > 0));
        break;
      }
      case 0x14: case 0x31: {
        uint32_t n;
        Value hold;
        ValueText(c, Top(), &hold, &n);
        Top().SetInteger(int32_t(n));
        break;
      }
      case 0x15: case 0x35: {
        const int32_t nCount = ToInteger(Pop());
        const int32_t nIndex = ToInteger(Pop());
        Value s = Pop();
        Push(StringExtract(s, nIndex, nCount));
        break;
      }
      case 0x17: Pop(); break;
      case 0x18: Top().SetInteger(ToInteger(Top())); break;
      case 0x1C: Top() = GetVariable(c, ReadAtom(c, Top())); break;
      case 0x1D: {
        Value v = Pop();
        Value n = Pop();
        SetVariable(c, ToAtom(c, n), v);
        break;
      }
      case 0x20: {
        Value t = Pop();
        if (IsOfType(t, TypeTable(kTypeMovieClip))) {
          if (DisplayObject* d = DisplayObjectOf(t)) SetTarget(d);
        } else {
          SetTargetByName(ToAtom(c, t));
        }
        break;
      }
      case 0x21: {
        Value r = Pop();
        uint32_t nl, nr;
        Value hl, hr;
        const char* tr = ValueText(c, r, &hr, &nr);
        const char* tl = ValueText(c, Top(), &hl, &nl);
        if (!c->ChargeBytes(uint64_t(nl) + nr)) return;
        Top() = TextValue(c, tl, nl, tr, nr);
        break;
      }
      case 0x22: {
        const int32_t nIndex = ToInteger(Pop());
        Value t = Pop();
        Push(GetProperty(t, nIndex));
        break;
      }
      case 0x23: {
        Value v = Pop();
        const int32_t nIndex = ToInteger(Pop());
        Value t = Pop();
        SetProperty(t, nIndex, v);
        break;
      }
      case 0x24: {
        const int32_t nDepth = ToInteger(Pop());
        Value name = Pop();
        Value source = Pop();
        DisplayObject* d = PropertyTarget(source);
        if (d && d->GetType() == kDisplaySprite)
          static_cast<Sprite*>(d)->DuplicateMovieClip(ToAtom(c, name), nDepth);
        break;
      }
      case 0x25: {
        Value t = Pop();
        if (t.Code() == kTypeName || t.Code() == kTypeString) {
          const InternedName* p = ToAtom(c, t);
          t = p ? GetVariable(c, p) : Value();
        }
        if (IsOfType(t, TypeTable(kTypeMovieClip))) RemoveMovieClip(DisplayObjectOf(t));
        break;
      }
      case 0x26: {
        Value v = Pop();
        uint32_t n;
        Value hold;
        const char* t = ValueText(c, v, &hold, &n);
        if (c->m_pSystem && c->m_pSystem->m_pTrace) c->m_pSystem->m_pTrace->Trace(t);
        break;
      }
      case 0x27: case 0x28: case 0x2A: case 0x2B: case 0x2C: case 0x34: break;
      case 0x30: {
        int32_t n = ToInteger(Top());
        if (n < 1) n = 1;
        Top().SetInteger(c->m_random.NextInt() / (32767 / n + 1));
        break;
      }
      case 0x32: case 0x36: {
        uint32_t n;
        Value hold;
        const char* t = ValueText(c, Top(), &hold, &n);
        Top().SetInteger(n ? int32_t(static_cast<signed char>(t[0])) : 0);
        break;
      }
      case 0x33: case 0x37: {
        const char ch = static_cast<char>(ToInteger(Top()) & 0xFF);
        Top() = NameValue(Intern(c, &ch, 1));
        break;
      }
      case 0x3A: {
        Value n = Pop();
        if (Object* o = AsObject(Top())) o->DeleteMember(ToAtom(c, n));
        Top().SetUndefined();
        break;
      }
      case 0x3B: {
        const InternedName* pName = ToAtom(c, Top());
        bool bDone = false;
        for (EnvList* e = c->m_pFrame ? c->m_pFrame->pScope : nullptr; e && !bDone; e = e->Next())
          if (e->Scope() && e->Scope()->DeleteMember(pName)) bDone = true;
        if (!bDone) if (Object* g = GlobalObject(c)) g->DeleteMember(pName);
        Top().SetUndefined();
        break;
      }
      case 0x3C: case 0x41: {
        Value v;
        v.SetUndefined();
        if (op == 0x3C) v = Pop();
        Value n = Pop();
        const InternedName* pName = ToAtom(c, n);
        EnvList* e = c->m_pFrame ? c->m_pFrame->pScope : nullptr;
        Object* o = e ? e->Scope() : nullptr;
        if (o && pName && (op == 0x3C || !HasOwnMember(o, pName))) DefineOwnMember(pName, o, v);
        break;
      }
      case 0x3D: {
        Value n = Pop();
        if (!CallFunctionNamed(n)) return;
        break;
      }
      case 0x40: {
        Value n = Pop();
        const int32_t nArgs = ToInteger(Pop());
        Construct(GetVariable(c, ToAtom(c, n)), nArgs);
        break;
      }
      case 0x42: {
        int32_t n = ToInteger(Pop());
        if (n < 0) n = 0;
        if (uint32_t(n) > m_stack.Depth()) n = int32_t(m_stack.Depth());  // missing elements would read undefined
        Array* a = NewArray(c, 0);
        Value av = Adopt(a);
        if (a && !a->Resize(uint32_t(n))) n = 0;
        for (int32_t i = 0; i < n; ++i) {
          Value e = Pop();
          if (a) a->Elements()[i] = e;
        }
        Push(av);
        break;
      }
      case 0x43: {
        int32_t n = ToInteger(Pop());
        if (n < 0) n = 0;
        if (uint32_t(n) > m_stack.Depth() / 2 + 1) n = int32_t(m_stack.Depth() / 2 + 1);
        Object* o = NewObject(c);
        Value ov = Adopt(o);
        for (int32_t i = 0; i < n; ++i) {
          Value v = Pop();
          Value k = Pop();
          const InternedName* pName = ToAtom(c, k);
          if (!o || !pName) continue;
          if (pName == c->Common(kName__proto__)) o->SetProto(AsObject(v));
          else DefineOwnMember(pName, o, v);
        }
        Push(ov);
        break;
      }
      case 0x44: {
        const char* t = TypeOfName(Top().Code());
        Top() = NameValue(Intern(c, t, std::strlen(t)));
        break;
      }
      case 0x45: Pop(); { Value u; u.SetUndefined(); Push(u); } break;
      case 0x46: {
        Value n = Pop();
        Enumerate(GetVariable(c, ToAtom(c, n)));
        break;
      }
      case 0x47: {
        // The left works in a local: an object's toString may grow the stack.
        Value r = Pop();
        Value l = Top();
        ApplyTypedAdd(c, l, r);
        Top() = l;
        break;
      }
      case 0x49: {
        Value r = Pop();
        ApplyBinary(BinaryOp::Equals, Top(), r);
        break;
      }
      case 0x4A: Top() = ValueToNumber(Top()); break;
      case 0x4B:
        if (Top().Code() == kTypeInteger || Top().Code() == kTypeNumber) {
          String* s = ToString(c, Top());
          if (s) Top().AdoptObject(TypeTable(kTypeString), s);
          else Top().SetUndefined();
        } else {
          Top() = NameValue(ToAtom(c, Top()));
        }
        break;
      case 0x4C: { Value v = Top(); Push(v); break; }
      case 0x4D: {
        Value a = Pop();
        Value b = Pop();
        Push(a);
        Push(b);
        break;
      }
      case 0x4E: {
        Value n = Pop();
        Value o = Pop();
        // An integer index of an array is not turned into a name.
        if (o.Code() == kTypeArray && n.Code() == kTypeInteger && n.u.i >= 0 && n.u.i <= 999999999) {
          Push(ArrayGetElement(static_cast<Array*>(o.u.pObject), n.u.i));
          break;
        }
        // An array reads its elements by index texts that need not be atoms.
        const InternedName* pName = o.Code() == kTypeArray ? ToAtom(c, n) : ReadAtom(c, n);
        int32_t k;
        if (o.Code() == kTypeArray && NameIndex(pName, &k)) Push(ArrayGetElement(static_cast<Array*>(o.u.pObject), k));
        else Push(GetMemberOfValue(c, o, pName));
        break;
      }
      case 0x4F: {
        Value v = Pop();
        Value n = Pop();
        Value o = Pop();
        if (o.Code() == kTypeArray && n.Code() == kTypeInteger && n.u.i >= 0 && n.u.i <= 999999999) {
          ArraySetElement(static_cast<Array*>(o.u.pObject), n.u.i, v);
          break;
        }
        const InternedName* pName = ToAtom(c, n);
        int32_t k;
        if (o.Code() == kTypeArray && NameIndex(pName, &k)) ArraySetElement(static_cast<Array*>(o.u.pObject), k, v);
        else SetMemberOfValue(c, o, pName, v);
        break;
      }
      case 0x50: case 0x51: {
        Value& v = Top();
        const int d = op == 0x50 ? 1 : -1;
        switch (v.Code()) {
          case kTypeInteger: v.SetInteger(int32_t(uint32_t(v.u.i) + uint32_t(d))); break;  // wraps
          case kTypeNumber: v.SetNumber(v.u.f + float(d)); break;
          case kTypeName: case kTypeString: case kTypeStringObject: v.SetNumber(float(ToNumber(v) + d)); break;
          default: v.SetInteger(d); break;
        }
        break;
      }
      case 0x52: case 0x53: {
        Value n = Pop();
        Value o = Pop();
        const int32_t nArgs = ToInteger(Pop());
        const InternedName* pName = n.Code() == kTypeUndefined ? nullptr : ToAtom(c, n);
        Value fn, self;
        if (!pName || pName->Length() == 0) {
          fn = o;
          if (c->m_pFrame) self = c->m_pFrame->thisValue;
        } else {
          int32_t k;
          if (o.Code() == kTypeArray && NameIndex(pName, &k)) fn = ArrayGetElement(static_cast<Array*>(o.u.pObject), k);
          else fn = GetMemberOfValue(c, o, pName);
          self = o;
        }
        if (op == 0x53) {
          Construct(fn, nArgs);
        } else {
          CallAndPush(fn, self, nArgs);
          if (c->m_pFrame && c->m_pFrame->pTarget && c->m_pFrame->pTarget->m_bRemoved) return;
        }
        break;
      }
      case 0x54: {
        Value ctor = Pop();
        const bool b = InstanceOf(Top(), ctor);
        Top().SetBoolean(b);
        break;
      }
      case 0x55: Enumerate(Pop()); break;
      case 0x67: {
        Value r = Pop();
        Value l = Pop();
        ApplyBinary(BinaryOp::Less, r, l);
        Push(r);
        break;
      }
      case 0x69: {
        Value super = Pop();
        Value sub = Pop();
        Object* pSub = AsObject(sub);
        Object* pProto = NewObject(c);
        Value pv = Adopt(pProto);
        if (!pSub || !pProto) break;
        if (super.Code() == kTypeNativeClass) pProto->SetProto(static_cast<NativeFunction2*>(super.u.pObject)->InstancePrototype());
        else if (super.Code() == kTypeFunction) pProto->SetProto(AsObject(GetMemberOfValue(c, super, c->Common(kNamePrototype))));
        DefineOwnMember(c->Common(kName__constructor__), pProto, super);
        DefineOwnMember(c->Common(kNamePrototype), pSub, pv);
        break;
      }
      case 0x81: if (Sprite* s = TargetSprite(c)) { if (nData >= 2) GotoFrame(s, int32_t(u16(0)) + 1); s->m_bStopped = true; } break;
      case 0x83: {
        // URL and target, each NUL-terminated inside the record.
        const void* pz = std::memchr(pData, 0, nData);
        if (!pz) return;
        const uint32_t nUrl = uint32_t(static_cast<const uint8_t*>(pz) - pData);
        const uint8_t* pt = pData + nUrl + 1;
        const uint32_t nRest = nData - nUrl - 1;
        const void* pz2 = std::memchr(pt, 0, nRest);
        if (!pz2) return;
        const uint32_t nTarget = uint32_t(static_cast<const uint8_t*>(pz2) - pt);
        const InternedName* pUrl = Intern(c, reinterpret_cast<const char*>(pData), nUrl);
        GetUrl(pUrl, NameValue(Intern(c, reinterpret_cast<const char*>(pt), nTarget)));
        break;
      }
      case 0x87: {
        if (nData < 1) return;
        FrameRecord* f = c->m_pFrame;
        if (f && pData[0] < f->nRegisters) f->pRegisters[pData[0]] = Top();
        break;
      }
      case 0x88: case 0x8A: case 0x8D: case 0x8F: case 0x9E: break;
      case 0x8B: {
        const InternedName* pName = StringAt(u16(0));
        if (!pName) return;
        SetTargetByName(pName);
        break;
      }
      case 0x8C: {
        const InternedName* pLabel = StringAt(u16(0));
        if (!pLabel) return;
        Sprite* s = TargetSprite(c);
        const int32_t nFrame = s ? FindLabel(s, pLabel) : -1;
        if (nFrame >= 0) {
          GotoFrame(s, nFrame + 1);
          s->m_bStopped = true;
        }
        break;
      }
      case 0x8E: case 0x9B: {
        uint32_t nBody = 0;
        if (!DefineFunction(pData, nData, op == 0x8E, pEnd, &nBody)) return;
        pNext += nBody;
        break;
      }
      case 0x94: {
        if (nData < 2) return;
        const uint32_t nBody = u16(0);
        if (uint32_t(pEnd - pNext) < nBody) return;
        Value o = Pop();
        if (c->m_nDepth >= kActionMaxDepth) {
          c->EndRun(InterpreterContext::kLimitDepth);
          return;
        }
        ++c->m_nDepth;
        RunWith(o, pNext, nBody);
        --c->m_nDepth;
        pNext += nBody;
        break;
      }
      case 0x9A: {
        Value target = Pop();
        Value url = Pop();
        GetUrl(ToAtom(c, url), target);
        break;
      }
      case 0x9F: {
        if (nData < 1) return;
        Value v = Pop();
        Sprite* s = TargetSprite(c);
        if (!s) break;
        int32_t nFrame = 0;
        if (v.IsNumeric()) nFrame = ToInteger(v);
        else if (v.Code() == kTypeName || v.Code() == kTypeString) {
          int32_t k;
          if (NameIndex(ToAtom(c, v), &k)) nFrame = k;
        } else {
          nFrame = 1;
        }
        if (nFrame >= 1) {
          GotoFrame(s, nFrame);
          if (!(pData[0] & 1)) s->m_bStopped = true;
        }
        break;
      }
      default:
        return;  // unlisted: the block ends
    }
    p = pNext;
  }
}

// A top-level run starts fresh step and memory budgets; nested runs share them.
struct RunScope {
  explicit RunScope(InterpreterContext* c) : m_c(c), m_bTop(c->m_nDepth == 0) {
    if (m_bTop) {
      c->m_nStepsLeft = kActionStepBudget;
      c->m_bAbort = false;
      c->Memory()->SetBudget(kActionAllocBudget);
      m_pOuter = t_pRunningContext;
      t_pRunningContext = c;
      StartPlayerBudget();
    }
    ++c->m_nDepth;
  }
  // The run may add to the context's memory what is left of its player's budget.
  void StartPlayerBudget() {
    m_pPlayer = m_c->m_pCurrentPlayer ? m_c->m_pCurrentPlayer->m_pState : nullptr;
    if (!m_pPlayer) return;
    MemoryContext* m = m_c->Memory();
    m_nLiveAtStart = m->GetLiveBytes();
    m_pPlayer->nLiveBytes = std::min(m_pPlayer->nLiveBytes, m_nLiveAtStart);
    const size_t nBudget = m_c->m_nPlayerMemoryBudget;
    m->SetLiveCap(m_nLiveAtStart + (nBudget - std::min(nBudget, m_pPlayer->nLiveBytes)));
  }
  void EndPlayerBudget() {
    if (!m_pPlayer) return;
    MemoryContext* m = m_c->Memory();
    m->ClearLiveCap();
    if (!m_c->m_pCurrentPlayer || m_c->m_pCurrentPlayer->m_pState != m_pPlayer) return;
    const size_t nLive = m->GetLiveBytes();
    size_t& nShare = m_pPlayer->nLiveBytes;
    nShare = nLive >= m_nLiveAtStart ? nShare + (nLive - m_nLiveAtStart) : nShare - std::min(nShare, m_nLiveAtStart - nLive);
  }
  ~RunScope() {
    --m_c->m_nDepth;
    if (m_bTop) {
      t_pRunningContext = m_pOuter;
      // A limit hit after the last step still counts.
      if (m_c->Memory()->LimitHit() && !m_c->m_bAbort) LimitReached(m_c);
      m_c->m_bAbort = false;
      m_c->Memory()->ClearBudget();
      m_c->ReleaseSpareScopes();
      // The end of a top-level run is a clean-up point: popped values and old blocks go.
      m_c->CleanUpStack();
      EndPlayerBudget();
    }
  }
  InterpreterContext* m_c;
  bool m_bTop;
  InterpreterContext* m_pOuter = nullptr;
  PlayerState* m_pPlayer = nullptr;
  size_t m_nLiveAtStart = 0;
};

}  // namespace

void ActionInterpreter(InterpreterContext* c, const uint8_t* pCode, uint32_t nLength) {
  if (!c || !pCode) return;
  // Outside a run (no budget), a limit noted earlier does not end this block.
  if (c->m_nDepth == 0) c->Memory()->ClearLimit();
  Machine m(c);
  m.Run(pCode, nLength);
}

namespace {
// The running script context's entry, else the context's own (made on first use).
Object* EntryOrFallback(InterpreterContext* c, Object* ScriptContext::*pEntry) {
  if (Object* p = c->Script().*pEntry) return p;
  return EnsureObject(c, c->m_ownScript.*pEntry);
}
}  // namespace

Object* GlobalObject(InterpreterContext* c) { return EntryOrFallback(c, &ScriptContext::pGlobal); }
Object* NativeObject(InterpreterContext* c) { return EntryOrFallback(c, &ScriptContext::pNatives); }
Object* CommandObject(InterpreterContext* c) { return EntryOrFallback(c, &ScriptContext::pCommands); }
Object* CallbackTable(InterpreterContext* c) { return EnsureObject(c, c->Script().pCallbacks); }

void FillScriptContext(InterpreterContext* c, ScriptContext& s) {
  // What is registered context-wide is found from every player through the prototype link.
  const auto make = [c, &s](Object* ScriptContext::*pEntry) {
    Object*& p = s.*pEntry;
    if (p) return;
    p = NewObject(c);
    Object* pShared = c->m_ownScript.*pEntry;
    if (p && pShared && &s != &c->m_ownScript && !p->IsCleared()) p->SetProto(pShared);
  };
  make(&ScriptContext::pGlobal);
  make(&ScriptContext::pNatives);
  make(&ScriptContext::pCommands);
}

void CopyScriptContext(ScriptContext& to, const ScriptContext& from) {
  Object* ScriptContext::*const a[] = {&ScriptContext::pGlobal, &ScriptContext::pNatives, &ScriptContext::pCallbacks,
                                       &ScriptContext::pCommands, &ScriptContext::pFifth};
  for (Object* ScriptContext::*m : a) {
    Object* pOld = to.*m;
    Retain(from.*m);
    to.*m = from.*m;
    Release(pOld);
  }
}

void ReleaseScriptContext(ScriptContext& s) {
  Object** a[] = {&s.pGlobal, &s.pNatives, &s.pCallbacks, &s.pCommands, &s.pFifth};
  for (Object** pp : a) {
    Object* p = *pp;
    *pp = nullptr;
    Release(p);
  }
}

Value GetVariable(InterpreterContext* c, const InternedName* pName) {
  Value v;
  v.SetUndefined();
  if (!pName) return v;
  for (EnvList* e = c->m_pFrame ? c->m_pFrame->pScope : nullptr; e; e = e->Next()) {
    if (!e->Scope()) continue;
    bool bFound = false;
    Value r = e->Scope()->GetMember(pName, &bFound);
    if (bFound) return r;
  }
  if (Object* g = GlobalObject(c)) {
    bool bFound = false;
    Value r = g->GetMember(pName, &bFound);
    if (bFound) return r;
  }
  return v;
}

void SetVariable(InterpreterContext* c, const InternedName* pName, const Value& value) {
  if (!pName) return;
  for (EnvList* e = c->m_pFrame ? c->m_pFrame->pScope : nullptr; e; e = e->Next())
    if (e->Scope() && e->Scope()->SetMember(pName, value)) return;
  DisplayObject* t = c->m_pFrame ? c->m_pFrame->pTarget : nullptr;
  if (t && t->GetType() == kDisplaySprite)
    if (Object* o = AsObject(GetScriptObject(c, t))) DefineOwnMember(pName, o, value);
}

Value GetMemberOfValue(InterpreterContext* c, const Value& object, const InternedName* pName) {
  Value v;
  v.SetUndefined();
  if (!pName) return v;
  Object* o = AsObject(object);
  if (!o) {
    // A primitive reads its kind's prototype; a getter there runs with the primitive as "this".
    Object* pProto = c->Prototype(int(object.Code()));
    const MemberEntry* e = pProto ? FindMemberInChain(pProto, pName) : nullptr;
    if (!e) return v;
    if (!e->IsAccessor()) return e->value;
    const Value getter = e->accessor;
    const Value self = object;
    c->Call(getter, self, nullptr, 0, v);
    return v;
  }
  bool bFound = false;
  Value r = o->GetMember(pName, &bFound);
  return bFound ? r : v;
}

void SetMemberOfValue(InterpreterContext* c, const Value& object, const InternedName* pName, const Value& value) {
  (void)c;
  Object* o = AsObject(object);
  if (o && pName) AssignMember(o, pName, value);
}

void CallValue(InterpreterContext* c, const Value& callable, const Value& thisValue, const Value* pArgs, int nArgs,
               Value& result) {
  if (callable.Code() == kTypeFunction) {
    CallScriptFunction(c, static_cast<Function*>(callable.u.pObject), thisValue, pArgs, nArgs, result);
    return;
  }
  c->Call(callable, thisValue, pArgs, nArgs, result);
}

namespace {
// What a new activation object and its scope node charge the run's memory budget: the object,
// its five buckets and the node, each with its block header.
constexpr size_t kActivationBuckets = 5;
constexpr size_t kActivationCharge = (sizeof(Object) + kBlockHeaderSize) +
                                     (kActivationBuckets * sizeof(MemberEntry*) + kBlockHeaderSize) +
                                     (sizeof(EnvList) + kBlockHeaderSize);

// The parameters of the function that are named (not in registers).
uint32_t NamedParams(const Function* fn) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < fn->m_nParams; ++i) n += (!fn->m_pParams[i].nRegister && fn->m_pParams[i].pName) ? 1 : 0;
  return n;
}

// Whether the activation holds exactly the function's named parameters as plain members.
bool HoldsJustTheParams(const Object* o, const Function* fn) {
  if (o->Members().nEntries != NamedParams(fn)) return false;
  for (uint32_t i = 0; i < fn->m_nParams; ++i) {
    const FunctionParam& prm = fn->m_pParams[i];
    if (prm.nRegister || !prm.pName) continue;
    const MemberEntry* e = o->FindOwn(prm.pName);
    if (!e || e->IsAccessor()) return false;
  }
  return true;
}

// A spare scope node of the run, linked to pNext, with its activation object: empty, or holding
// the named parameters of the function *ppOwner names (each undefined). Null when there is none or
// the budget cannot take what new ones would charge (the caller then makes them, charging as before).
EnvList* TakeSpareScope(InterpreterContext* c, EnvList* pNext, const Object** ppOwner) {
  if (!c->m_nSpareScopes) return nullptr;
  EnvList* p = c->m_apSpareScopes[c->m_nSpareScopes - 1];
  // A prototype table changed since the node was kept: a new object takes its place.
  if (p->Scope()->Proto() != c->Prototype(kTypeObject)) {
    c->ReleaseSpareScopes();
    return nullptr;
  }
  if (!c->Memory()->Charge(kActivationCharge)) return nullptr;
  --c->m_nSpareScopes;
  // The caller holds the function it calls: the weak hold of the tag can go at once.
  *ppOwner = c->m_apSpareOwners[c->m_nSpareScopes];
  c->m_apSpareScopes[c->m_nSpareScopes] = nullptr;
  c->m_apSpareOwners[c->m_nSpareScopes] = nullptr;
  WeakRelease(const_cast<Object*>(*ppOwner));
  p->Relink(pNext);
  return p;
}

// Keeps a returned call's scope node (the caller's reference passes to the spare list) when
// nobody else holds it or its activation object, and the object is as new once emptied. When it
// holds just the function's named parameters, their entries stay (their values released) for the
// function's next call, which stores its arguments in them.
bool KeepSpareScope(InterpreterContext* c, EnvList* p, const Function* fn) {
  Object* o = p->Scope();
  if (c->m_nDepth == 0 || c->m_nSpareScopes >= InterpreterContext::kSpareScopeCount || p->m_nStrong != 1 ||
      p->m_nWeak != 1 || !o || o->m_nStrong != 1 || o->m_nWeak != 1 || o->IsCleared() ||
      o->Members().nBuckets != kActivationBuckets || o->Proto() != c->Prototype(kTypeObject) || o->Constructor())
    return false;
  const uint32_t nNamed = NamedParams(fn);
  const bool bKeepParams = o->Members().nEntries && o->Members().nEntries == nNamed && HoldsJustTheParams(o, fn);
  if (bKeepParams) {
    for (uint32_t i = 0; i < fn->m_nParams; ++i) {
      const FunctionParam& prm = fn->m_pParams[i];
      if (prm.nRegister || !prm.pName) continue;
      if (MemberEntry* e = o->FindOwn(prm.pName)) e->value.SetUndefined();
    }
  } else {
    o->EmptyMembers();
  }
  p->Relink(nullptr);
  // Releases run by the emptying cannot reach the node, but stay exact.
  if (p->m_nStrong != 1 || o->m_nStrong != 1 || o->Members().nEntries != (bKeepParams ? nNamed : 0u))
    return false;
  // The tag holds the function's memory (weakly), so no other function takes its address while
  // the spare names it: the same function's next call finds its parameters' entries as left.
  Object* pOwner = bKeepParams ? const_cast<Function*>(fn) : nullptr;
  WeakRetain(pOwner);
  c->m_apSpareOwners[c->m_nSpareScopes] = pOwner;
  c->m_apSpareScopes[c->m_nSpareScopes++] = p;
  return true;
}
}  // namespace

void CallScriptFunction(InterpreterContext* c, Function* fn, const Value& thisValue, const Value* pArgs, int nArgs,
                        Value& result) {
  result.SetUndefined();
  if (!c || !fn || !fn->m_pCode) return;
  RunScope run(c);
  if (c->m_nDepth > kActionMaxDepth) {
    c->EndRun(InterpreterContext::kLimitDepth);
    return;
  }
  // The function's object stays alive for the call.
  struct Hold {
    explicit Hold(Function* p) : m_p(p->m_nStrong > 0 ? p : nullptr) { Retain(m_p); }
    ~Hold() { Release(m_p); }
    Function* m_p;
  } keep(fn);
  const Object* pOwner = nullptr;
  EnvList* pScope = TakeSpareScope(c, fn->Scope(), &pOwner);
  Object* pActivation = nullptr;
  // A spare whose activation holds this function's parameters takes the arguments in place.
  bool bParamsHeld = false;
  if (pScope) {
    pActivation = pScope->Scope();
    Retain(pActivation);
    if (pOwner) {
      // (Left by this function's last call, the activation holds just its parameters.)
      bParamsHeld = pOwner == fn;
      if (!bParamsHeld) pActivation->EmptyMembers();
    }
  } else {
    pActivation = NewObject(c);
    if (!pActivation) return;
    pScope = NewEnvList(c, fn->Scope(), pActivation);
    if (!pScope) {
      Release(pActivation);
      return;
    }
  }
  FrameRecord* pCaller = c->m_pFrame;
  FrameRecord f{fn->m_pMovie, pCaller ? pCaller->pTarget : nullptr, pScope, thisValue, nullptr, 0};
  const uint32_t nRegisters = fn->m_nRegisters < 4 ? 4 : fn->m_nRegisters;
  LocalValues registers{nRegisters};
  const ValueType* const pUndefined = TypeTable(kTypeUndefined);
  for (uint32_t i = 0; i < nRegisters; ++i) registers.AddPrimitive(pUndefined);
  f.pRegisters = registers.Data();
  f.nRegisters = nRegisters;
  const uint16_t nFlags = fn->m_nFlags;
  uint32_t nNext = 1;
  auto preload = [&](const Value& v) {
    if (nNext < f.nRegisters) f.pRegisters[nNext] = v;
    ++nNext;
  };
  Value nullValue;
  if (nFlags & 0x01) preload(thisValue);
  else if (!(nFlags & 0x02)) DefineOwnMember(c->Common(kNameThis), pActivation, thisValue);
  if (nFlags & 0x04) preload(nullValue);
  else if (!(nFlags & 0x08)) DefineOwnMember(c->Common(kNameArguments), pActivation, nullValue);
  if (nFlags & 0x40) {
    DisplayObject* pRoot = f.pTarget ? f.pTarget->GetRoot() : nullptr;
    preload(pRoot ? GetScriptObject(c, pRoot) : nullValue);
  }
  if (nFlags & 0x80) {
    DisplayObject* pParent = f.pTarget ? f.pTarget->m_pParent : nullptr;
    preload(pParent ? GetScriptObject(c, pParent) : nullValue);
  }
  if (nFlags & 0x100) preload(ValueFromObject(GlobalObject(c)));
  for (uint32_t i = 0; i < fn->m_nParams; ++i) {
    const Value& a = int(i) < nArgs ? pArgs[i] : UndefinedValue();
    const FunctionParam& prm = fn->m_pParams[i];
    if (prm.nRegister) {
      if (prm.nRegister < f.nRegisters) f.pRegisters[prm.nRegister] = a;
    } else if (prm.pName) {
      MemberEntry* e = bParamsHeld ? pActivation->FindOwn(prm.pName) : nullptr;
      if (e) e->value = a;
      else DefineOwnMember(prm.pName, pActivation, a);
    }
  }
  Release(pActivation);
  const size_t nDepth = c->m_stack.Depth();
  c->m_pFrame = &f;
  ActionInterpreter(c, fn->m_pCode, fn->m_nCodeLength);
  c->m_pFrame = pCaller;
  if (c->m_stack.Depth() > nDepth) result = c->m_stack.Top();
  if (c->m_stack.Depth() > nDepth) c->m_stack.Drop(c->m_stack.Depth() - nDepth);
  if (f.pScope != pScope || !KeepSpareScope(c, pScope, fn)) Release(f.pScope);
  f.pScope = nullptr;
}

void RunFrameActions(InterpreterContext* c, const MovieData* pMovie, const uint8_t* pCode, uint32_t nLength,
                     DisplayObject* pTarget) {
  if (!c) return;
  // A runner installed in place of the interpreter (tests of the queue) takes the block.
  if (c->m_pfnRunBlock) {
    c->m_pfnRunBlock(c, pMovie, pCode, nLength, pTarget);
    return;
  }
  if (!pCode || nLength < 1) return;
  RunScope run(c);
  Value scriptObject = pTarget ? pTarget->GetScriptObject() : Value();
  if (pTarget && !AsObject(scriptObject)) {
    // The clip's own object: "_global" and "this" on first use.
    scriptObject = GetScriptObject(c, pTarget);
    if (!AsObject(scriptObject)) {
      Object* o = NewObject(c);
      if (!o) return;
      scriptObject = Adopt(o);
      pTarget->SetScriptObject(scriptObject);
    }
    Object* o = AsObject(scriptObject);
    DefineOwnMember(c->Common(kName_global), o, ValueFromObject(GlobalObject(c)));
    DefineOwnMember(c->Common(kNameThis), o, scriptObject);
  }
  FrameRecord f;
  f.pMovie = pMovie;
  f.pTarget = pTarget;
  f.pScope = AsObject(scriptObject) ? NewEnvList(c, nullptr, AsObject(scriptObject)) : nullptr;
  f.thisValue = scriptObject;
  Value regs[4];
  for (Value& r : regs) r.SetUndefined();
  f.pRegisters = regs;
  f.nRegisters = 4;
  FrameRecord* pPrevious = c->m_pFrame;
  const size_t nTargets = c->m_targets.size();
  // The block's values sit above the caller's.
  const size_t nDepth = c->m_stack.Depth();
  const size_t nFloor = c->m_nStackFloor;
  c->m_nStackFloor = nDepth;
  c->m_pFrame = &f;
  ActionInterpreter(c, pCode, nLength);
  c->m_pFrame = pPrevious;
  c->m_nStackFloor = nFloor;
  if (c->m_stack.Depth() > nDepth) c->m_stack.SetDepth(nDepth);
  if (c->m_targets.size() > nTargets) c->m_targets.resize(nTargets);
  Release(f.pScope);
}

void CallEventHandler(InterpreterContext* c, Closure* pHandler) {
  if (!c || !pHandler) return;
  // The closure may be cleared while its callable runs; the call keeps copies.
  const Value callable = pHandler->m_callable;
  const Value self = pHandler->m_this;
  Value result;
  const size_t nDepth = c->m_stack.Depth();
  CallValue(c, callable, self, nullptr, 0, result);
  if (c->m_stack.Depth() > nDepth) c->m_stack.SetDepth(nDepth);
}

namespace {
void DefineNative(InterpreterContext* c, Object* o, const char* pName, NativeCallback pfn) {
  if (!o || !pName) return;
  Value v;
  v.SetNative(pfn);
  DefineOwnMember(c->Names().Intern(pName), o, v);
}
}  // namespace

void RegisterGlobalNative(const char* pName, InterpreterContext* c, NativeCallback pfn) {
  DefineNative(c, NativeObject(c), pName, pfn);
}

void RegisterGlobalNative(const char* pName, InterpreterContext* c, NativeCallback pfn, int32_t nBoundData) {
  Object* o = NativeObject(c);
  if (!o || !pName) return;
  auto* f = NewHeapObject<NativeFunction2>(c, ObjectCreateInfo{c, TypeTable(kTypeNativeClass)}, pfn, nullptr,
                                           nBoundData);
  if (!f) return;
  AttachPrototype(c, f, kTypeFunction);
  DefineOwnMember(c->Names().Intern(pName), o, Adopt(f));
}

void RegisterNativeObject(const char* pName, InterpreterContext* c, const NativeEntry* pEntries, size_t nEntries) {
  Object* g = GlobalObject(c);
  Object* o = NewObject(c);
  if (!g || !o || !pName) {
    Release(o);
    return;
  }
  Value ov = Adopt(o);
  DefineOwnMember(c->Names().Intern(pName), g, ov);
  for (size_t i = 0; i < nEntries; ++i) DefineNative(c, o, pEntries[i].pName, pEntries[i].pfn);
}

void CallNativeByName(InterpreterContext* c, const Value&, const Value* pArgs, int nArgs, Value& result) {
  result.SetUndefined();
  if (nArgs < 1) return;
  const InternedName* pName = ToAtom(c, pArgs[0]);
  Object* o = NativeObject(c);
  if (!o || !pName) return;
  bool bFound = false;
  const Value fn = o->GetMember(pName, &bFound);
  if (!bFound) return;
  Value none;
  CallValue(c, fn, none, pArgs + 1, nArgs - 1, result);
}

void RegisterCallbackNative(InterpreterContext* c, const Value&, const Value* pArgs, int nArgs, Value& result) {
  result.SetUndefined();
  Value none;
  none.SetUndefined();
  const InternedName* pName = ToAtom(c, nArgs > 0 ? pArgs[0] : none);
  Object* t = CallbackTable(c);
  Array* a = NewArray(c, 2);
  if (!t || !a || !pName || a->Length() < 2) {
    Release(a);
    return;
  }
  Value av = Adopt(a);
  a->Elements()[0] = nArgs > 1 ? pArgs[1] : none;
  a->Elements()[1] = nArgs > 2 ? pArgs[2] : none;
  DefineOwnMember(pName, t, av);
}

// Objects stay; booleans, numbers and texts are boxed; anything else gives a new plain object.
void ObjectToObjectNative(InterpreterContext* c, const Value&, const Value* pArgs, int nArgs, Value& result) {
  const Value& v = nArgs > 0 ? pArgs[0] : UndefinedValue();
  switch (v.Code()) {
    case kTypeBoolean: case kTypeInteger: case kTypeNumber: case kTypeName: case kTypeString:
      result = ValueToObject(c, v);
      return;
    default: break;
  }
  if (AsObject(v)) result = v;
  else result = Adopt(NewObject(c));
}

void AddPropertyNative(InterpreterContext* c, const Value& self, const Value* pArgs, int nArgs, Value& result) {
  result.SetUndefined();
  Object* o = AsObject(self);
  if (!o || nArgs < 3) return;
  auto callable = [](const Value& v) {
    const intptr_t n = v.Code();
    return n == kTypeNull || n == kTypeNativeFunction || n == kTypeFunction || n == kTypeNativeClass;
  };
  if (!callable(pArgs[1]) || !callable(pArgs[2])) return;
  const InternedName* pName = ToAtom(c, pArgs[0]);
  if (!pName) return;
  // Without a getter the member is a plain one holding the setter argument.
  if (pArgs[1].Code() == kTypeNull) SetPlainMember(o, pName, pArgs[2]);
  else DefineOwnProperty(pName, o, pArgs[1], pArgs[2]);
}

void IsPrototypeOfNative(InterpreterContext* c, const Value& self, const Value* pArgs, int nArgs, Value& result) {
  Object* o = AsObject(self);
  // A primitive is asked about as its wrapper object.
  const Value boxed = nArgs > 0 ? ValueToObject(c, pArgs[0]) : Value();
  Object* other = AsObject(boxed);
  result.SetBoolean(o && other && IsInPrototypeChain(other, o));
}

Value GetOwnGlobal(InterpreterContext* c, const char* pName) {
  Value v;
  v.SetUndefined();
  Object* g = EnsureObject(c, c->m_ownScript.pGlobal);
  if (!g || !pName) return v;
  bool bFound = false;
  Value r = g->GetMember(c->Names().Intern(pName), &bFound);
  return bFound ? r : v;
}

void DefineFifthMember(InterpreterContext* c, const char* pName, const Value& value) {
  if (Object* o = EnsureObject(c, c->Script().pFifth); o && pName) DefineOwnMember(c->Names().Intern(pName), o, value);
}

void NewObjectOverOwnGlobal(InterpreterContext* c, Object*& pOut) {
  Object* o = NewBareObject(c);
  if (o) o->SetProto(EnsureObject(c, c->m_ownScript.pGlobal));
  Object* pOld = pOut;
  pOut = o;
  Release(pOld);
}
void RegisterCommandNative(const char* pName, InterpreterContext* c, NativeCallback pfn) {
  DefineNative(c, CommandObject(c), pName, pfn);
}
void RegisterGlobalObjectNative(const char* pName, InterpreterContext* c, NativeCallback pfn) {
  DefineNative(c, GlobalObject(c), pName, pfn);
}

void RegisterCallback(InterpreterContext* c, const char* pName, const Value& thisValue, const Value& function) {
  Object* t = CallbackTable(c);
  Array* a = NewArray(c, 2);
  if (!t || !a || a->Length() < 2) {
    Release(a);
    return;
  }
  Value av = Adopt(a);
  a->Elements()[0] = thisValue;
  a->Elements()[1] = function;
  DefineOwnMember(c->Names().Intern(pName), t, av);
}

Value CallCallbackByName(InterpreterContext* c, const InternedName* pName, const Value* pArgs, int nArgs) {
  c->m_lastCallResult.SetUndefined();
  Object* t = c->Script().pCallbacks ? c->Script().pCallbacks : c->m_ownScript.pCallbacks;
  if (t && pName) {
    bool bFound = false;
    Value entry = t->GetMember(pName, &bFound);
    bool bArray = false;
    for (const ValueType* pType = entry.pType; pType; pType = pType->pBase)
      if (pType->nCode == kTypeArray) bArray = true;
    if (bFound && bArray && AsObject(entry)) {
      auto* a = static_cast<Array*>(entry.u.pObject);
      const Value self = ArrayGetElement(a, 0);
      const Value fn = ArrayGetElement(a, 1);
      Value result;
      result.SetUndefined();
      CallValue(c, fn, self, pArgs, nArgs, result);
      c->m_lastCallResult = result;
    }
  }
  return c->m_lastCallResult;
}

Value CallCallbackByName(InterpreterContext* c, const char* pName, const Value* pArgs, int nArgs) {
  return CallCallbackByName(c, pName ? c->Names().Intern(pName) : nullptr, pArgs, nArgs);
}

}  // namespace vexil

// The heap classes of the object model: Base, Object with its member table, String, Array,
// EnvList, Function, NativeFunction2, Closure and SuperObject.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/RefCountingBase.h"
#include "vexil/Value.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

class InterpreterContext;
class MemoryContext;
class EnvList;
struct MovieData;
class DisplayObject;

struct ObjectCreateInfo {
  InterpreterContext* pContext;
  const ValueType* pType;
};

class Base : public RefCountingBase {
public:
  explicit Base(const ObjectCreateInfo& info) : m_pContext(info.pContext), m_pType(info.pType) {}
  // Runs the destructor in place and gives the block back to the allocator named in its header.
  void Free() override;
  InterpreterContext* OwningContext() const override { return m_pContext; }

  InterpreterContext* Context() const { return m_pContext; }
  const ValueType* Type() const { return m_pType; }

protected:
  InterpreterContext* m_pContext;
  const ValueType* m_pType;
};

// Holdings outside the context. A library instance's tear-down gives its objects' memory back
// wholesale without running their ends, which is sound only while nothing they hold lives outside
// its memory: a counted value or object of another instance's context, the movie data of another
// instance. What a context's own runs make stays inside it (the name table, the movie data, the
// display objects and every block are the instance's; a sound keeps an id, a native's user pointer
// is the game's and not held); such a holding comes only from a caller that hands in another
// context's values, so the stores and calls that take values from a caller check them, and one
// found marks the context (NoteOutsideHolding): its tear-down then ends every object in turn, so
// that each outside holding is let go.
void NoteOutsideHolding(InterpreterContext* pContext);
inline void NoteIfOutside(InterpreterContext* pContext, const Base* pHeld) {
  if (pHeld && pHeld->Context() != pContext) NoteOutsideHolding(pContext);
}
inline void NoteIfOutside(InterpreterContext* pContext, const Value& v) {
  if (v.IsCounted()) NoteIfOutside(pContext, static_cast<const Base*>(v.u.pObject));
}

// Allocates a heap object from the context's object pools; null when memory ran out or the
// class is too large for the pools.
void* AllocateObjectBlock(InterpreterContext* pContext, size_t nSize);
template <class T, class... A>
T* NewHeapObject(InterpreterContext* pContext, A&&... args) {
  void* p = AllocateObjectBlock(pContext, sizeof(T));
  return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
}

// A counted value of the object (retained); the null value when the object is dying or null.
Value ValueFromObject(Base* pObject);
// Pushes the object (null when there is none or it is dying) as the new top of the operand stack.
void PushObjectValue(InterpreterContext* pContext, Base* pObject);
// The object with one more reference when it is live and its table is exactly pType; null
// otherwise (a derived class does not count).
Base* RetainIfClass(Base* pObject, const ValueType* pType);
// A byte with A-Z folded to a-z.
inline uint8_t LowerAscii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c; }

struct MemberEntry {
  const InternedName* pName;
  Value accessor;  // null for a plain member, else the getter
  Value value;     // the member's value, or the setter
  MemberEntry* pNext;
  bool IsAccessor() const { return accessor.Code() != kTypeNull; }
};

struct MemberTable {
  MemberEntry** ppBuckets = nullptr;
  uint32_t nBuckets = 0;
  uint32_t nEntries = 0;
};

namespace detail {
// 1/n for the bucket counts of the growth rule (5, 11, 23, ...: (6 << k) - 1).
struct BucketReciprocals {
  static constexpr int kCount = 26;
  double a[kCount];
  constexpr BucketReciprocals() : a() {
    for (int k = 0; k < kCount; ++k) a[k] = 1.0 / double((uint64_t(6) << k) - 1);
  }
};
inline constexpr BucketReciprocals kBucketReciprocals{};
}  // namespace detail

// The bucket of a name in a table of n buckets (n > 0): the name's address over 4, modulo n.
// The quotient is estimated in double precision (exact to within one for addresses below 2^52)
// and corrected, which spares a 64-bit division; for the counts of the growth rule the estimate
// multiplies by a reciprocal from a table, sparing the floating division too.
inline uint32_t MemberBucket(const InternedName* pName, uint32_t n) {
  const uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(pName)) / 4;
  if (x >= (uint64_t(1) << 52)) return uint32_t(x % n);
  const uint64_t m = uint64_t(n) + 1;
  const int k = __builtin_ctzll(m) - 1;
  uint64_t q;
  // (The quotient is below 2^52: a signed conversion takes it.)
  if (k >= 0 && k < detail::BucketReciprocals::kCount && (uint64_t(6) << k) == m)
    q = uint64_t(int64_t(double(int64_t(x)) * detail::kBucketReciprocals.a[k]));
  else
    q = uint64_t(int64_t(double(int64_t(x)) / double(n)));
  const int64_t r = int64_t(x - q * n);
  if (r < 0) return uint32_t(r + int64_t(n));
  if (r >= int64_t(n)) return uint32_t(r - int64_t(n));
  return uint32_t(r);
}

// The same for a name the name table made: the first counts' buckets are kept in the record.
inline uint32_t NameBucket(const InternedName* pName, uint32_t n) {
  switch (n) {
    case 5: return pName->abBucket[0];
    case 11: return pName->abBucket[1];
    case 23: return pName->abBucket[2];
    case 47: return pName->abBucket[3];
    default: return MemberBucket(pName, n);
  }
}

// Grows the table to n plus twice the old bucket count; false when memory ran out.
bool ResizeMemberTable(MemoryContext* pMemory, uint32_t n, MemberTable* pTable);
// Releases every entry (value slot, then getter slot) and gives its block back; the table keeps
// its buckets and can be filled again.
void EmptyMemberTable(MemberTable* pTable);

// Walks a member table in bucket order, then chain order.
class MemberIterator {
public:
  explicit MemberIterator(const MemberTable& t) : m_ppBucket(t.ppBuckets), m_ppEnd(t.ppBuckets + t.nBuckets) {
    if (m_ppBucket) SkipEmpty();
  }
  bool AtEnd() const { return !m_pEntry; }
  MemberEntry* Entry() const { return m_pEntry; }
  void Next() {
    if ((m_pEntry = m_pEntry->pNext) == nullptr) {
      ++m_ppBucket;
      SkipEmpty();
    }
  }

private:
  void SkipEmpty() {
    for (; m_ppBucket != m_ppEnd; ++m_ppBucket)
      if ((m_pEntry = *m_ppBucket) != nullptr) return;
  }
  MemberEntry* const* m_ppBucket;
  MemberEntry* const* m_ppEnd;
  MemberEntry* m_pEntry = nullptr;
};

class Object : public Base {
public:
  explicit Object(const ObjectCreateInfo& info);
  ~Object() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  // Stores through an existing own entry or an accessor of the prototype chain; false when the
  // caller must define an own plain member.
  virtual bool SetMember(const InternedName* pName, const Value& value);
  // Own entries, then the prototype chain; accessors answer their getter's result.
  virtual Value GetMember(const InternedName* pName, bool* pFound);

  MemberEntry* FindOwn(const InternedName* pName) const {
    if (!m_members.nBuckets) return nullptr;
    for (MemberEntry* e = m_members.ppBuckets[NameBucket(pName, m_members.nBuckets)]; e; e = e->pNext)
      if (e->pName == pName) return e;
    return nullptr;
  }
  bool DeleteMember(const InternedName* pName);
  // Deletes every own member.
  void EmptyMembers() { EmptyMemberTable(&m_members); }
  void SetProto(Object* pPrototype);
  Object* Proto() const { return m_pProto; }
  void SetConstructor(Object* pConstructor);
  Object* Constructor() const { return m_pConstructor; }
  bool IsCleared() const { return m_bCleared; }
  const MemberTable& Members() const { return m_members; }

  // Adds or replaces an own entry; null on a cleared object or when memory ran out.
  MemberEntry* DefineEntry(const InternedName* pName);

protected:
  MemberTable m_members;
  Object* m_pProto = nullptr;        // strong
  Object* m_pConstructor = nullptr;  // weak
  bool m_bCleared = false;
};

// Member operations.
const MemberEntry* FindMemberInChain(Object* pObject, const InternedName* pName);
Value GetOwnMember(Object* pObject, const InternedName* pName);
bool HasOwnMember(Object* pObject, const InternedName* pName);
bool IsInPrototypeChain(Object* pObject, Object* pCandidate);
// Member stores: a plain member (getter slot null), and an accessor member (a getter, then the
// setter or null). Nothing is stored on a cleared object.
void SetPlainMember(Object* pObject, const InternedName* pName, const Value& value);
void SetAccessorMember(Object* pObject, const InternedName* pName, const Value& getter, const Value& setter);
// Install routines of the built-in classes: the name is interned in the object's context and
// replaces an entry of the same name. A method is a plain member holding the native; a getter an
// accessor without setter; a property an accessor with both; a value a plain member.
void InstallMethod(Object* pObject, const char* pName, NativeCallback pfn);
void InstallGetter(Object* pObject, const char* pName, NativeCallback pfnGet);
void InstallProperty(Object* pObject, const char* pName, NativeCallback pfnGet, NativeCallback pfnSet);
void InstallValue(Object* pObject, const char* pName, const Value& value);
// Links a new object to the prototype-table entry of a class's type code (not a cleared one).
void AttachPrototype(InterpreterContext* pContext, Object* pObject, intptr_t nTypeCode);
void DefineOwnMember(const InternedName* pName, Object* pObject, const Value& value);
void DefineOwnMember(const char* pName, Object* pObject, const Value& value);
void DefineOwnProperty(const InternedName* pName, Object* pObject, const Value& getter, const Value& setter);
// Assignment: SetMember, else an own plain member.
void AssignMember(Object* pObject, const InternedName* pName, const Value& value);

class String : public Base {
public:
  static constexpr uint32_t kInlineMax = 15;
  // Texts longer than this are refused (the memory context notes the limit).
  static constexpr uint32_t kMaxLength = 1u << 20;
  explicit String(const ObjectCreateInfo& info);
  String(const ObjectCreateInfo& info, const InternedName* pName);
  String(const ObjectCreateInfo& info, const char* pText, size_t nLength);
  ~String() override;

  const char* Text() const;
  uint32_t Length() const;
  const InternedName* Name() const { return m_pName; }
  // False when memory ran out (the string is unchanged).
  bool Append(const char* pText, size_t nLength);

private:
  friend const InternedName* StringIntern(String* p);
  bool Reserve(size_t nLength);

  const InternedName* m_pName = nullptr;
  char* m_pHeap = nullptr;
  uint32_t m_nLength = 0;
  uint32_t m_nCapacity = kInlineMax;
  char m_acInline[kInlineMax + 1] = {};
};

String* NewString(InterpreterContext* pContext, const char* pText, size_t nLength);
String* NewString(InterpreterContext* pContext, const char* pText);
String* NewString(InterpreterContext* pContext, const InternedName* pName);
const char* StringText(const String* p);
const char* StringText(const InternedName* p);
// A new empty string; null when memory ran out.
String* MakeEmptyString(InterpreterContext* pContext);
const InternedName* StringIntern(String* p);
bool StringEquals(const String* a, const String* b);
bool StringAppend(String* p, const String* pOther);
bool StringAppend(String* p, const char* pText);
bool StringAppend(String* p, const InternedName* pName);
uint32_t StringCharLength(const String* p);
// Byte offset of the n-th character (the length when n is past the end).
uint32_t StringCharOffset(const String* p, uint32_t n);

class Array : public Object {
public:
  // Writes past this many elements are refused (the memory context notes the limit).
  static constexpr uint32_t kMaxLength = 1u << 20;
  Array(const ObjectCreateInfo& info);
  ~Array() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;

  uint32_t Length() const { return m_nLength; }
  // The length scripts read: the element count, or the negative length a script stored while
  // the vector is empty (any change of the elements clears it).
  int32_t ScriptLength() const { return m_nLength ? int32_t(m_nLength) : m_nNegativeLength; }
  void SetNegativeLength(int32_t n) { m_nNegativeLength = (m_nLength == 0 && n < 0) ? n : 0; }
  Value* Elements() { return m_pElements; }
  // Makes the length n (new elements null); false past the cap or when memory ran out.
  bool Resize(uint32_t n);
  // Hands the element vector over: the array takes p (n elements, from AllocateElements).
  void ReplaceElements(Value* p, uint32_t n);

private:
  Value* m_pElements = nullptr;
  uint32_t m_nCapacity = 0;
  uint32_t m_nLength = 0;
  int32_t m_nNegativeLength = 0;
};

Array* NewArray(InterpreterContext* pContext, int32_t nLength = 0);
Value ArrayGetElement(Array* p, int32_t nIndex);
// False when the write was refused (past the cap, or memory).
bool ArraySetElement(Array* p, int32_t nIndex, const Value& value);
Array* ArraySplit(Array* p, uint32_t nIndex);
Array* ArrayCut(Array* p, uint32_t nStart, uint32_t nCount);
bool ArrayInsert(Array* p, uint32_t nIndex, const Value& value);
Array* ArraySplice(Array* p, uint32_t nStart, uint32_t nDelete, const Value* pItems, uint32_t nItems);
String* ArrayJoin(Array* p, const String* pSeparator);

class EnvList : public Base {
public:
  EnvList(const ObjectCreateInfo& info, EnvList* pNext, Object* pObject);
  ~EnvList() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  EnvList* Next() const { return m_pNext; }
  Object* Scope() const { return m_pObject; }
  // Points the node at another next node (the new one is retained before the old one goes).
  void Relink(EnvList* pNext) {
    Retain(pNext);
    EnvList* pOld = m_pNext;
    m_pNext = pNext;
    Release(pOld);
  }

private:
  EnvList* m_pNext;  // strong
  Object* m_pObject; // strong
};

EnvList* NewEnvList(InterpreterContext* pContext, EnvList* pNext, Object* pObject);
Object* NewObject(InterpreterContext* pContext);
Object* NewBareObject(InterpreterContext* pContext);

class SuperObject : public Object {
public:
  SuperObject(const ObjectCreateInfo& info, Object* pHolder);
  ~SuperObject() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  Object* Holder() const { return m_pHolder; }

private:
  Object* m_pHolder;  // strong
};

SuperObject* MakeSuperObject(InterpreterContext* pContext, Object* pHolder);

using InstanceFactory = Object* (*)(InterpreterContext* pContext);

struct FunctionParam {
  uint8_t nRegister;
  const InternedName* pName;
};

class Function : public Object {
public:
  Function(const ObjectCreateInfo& info, EnvList* pScope);
  ~Function() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  EnvList* Scope() const { return m_pScope; }
  // Code and movie data of the body; the function holds the data (HoldMovieData).
  void SetCode(const MovieData* pMovie, const uint8_t* pCode, uint16_t nLength);
  void DropCode();

  uint16_t m_nFlags = 0;
  uint16_t m_nParams = 0;
  FunctionParam* m_pParams = nullptr;
  uint16_t m_nRegisters = 1;
  uint16_t* m_pRegisterSlots = nullptr;
  const uint8_t* m_pCode = nullptr;
  uint16_t m_nCodeLength = 0;
  const MovieData* m_pMovie = nullptr;
  DisplayObject* m_pTarget = nullptr;
  InstanceFactory m_pfnFactory;

private:
  EnvList* m_pScope;  // strong
};

Function* NewFunction(InterpreterContext* pContext, EnvList* pScope);

class NativeFunction2 : public Object {
public:
  NativeFunction2(const ObjectCreateInfo& info, NativeCallback pfn, Object* pInstancePrototype, int32_t nTag);
  ~NativeFunction2() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;

  NativeCallback m_pfnCallback;
  InstanceFactory m_pfnFactory;
  // When set, the new operation runs this native with the arguments (and an undefined this)
  // instead of the factory and the callback; it answers the instance.
  NativeCallback m_pfnConstruct = nullptr;
  int32_t m_nTag;
  // Empty for the built-in classes; game natives registered by name keep their data here.
  void* m_pUser = nullptr;
  Object* InstancePrototype() const { return m_pInstancePrototype; }

private:
  Object* m_pInstancePrototype;  // strong
};

// A native function object of a class (its instance prototype referenced), linked to the prototype
// of native functions; null when memory ran out.
NativeFunction2* NewNativeFunction(InterpreterContext* pContext, NativeCallback pfn, Object* pClassPrototype,
                                   int32_t nTag = 0);

class Closure : public Base {
public:
  Closure(const ObjectCreateInfo& info, const Value& callable, const Value& thisValue, EnvList* pScope);
  ~Closure() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;

  Value m_callable;
  Value m_this;
  EnvList* m_pScope;  // strong, a fresh activation in front of a script function's scope
  uint8_t m_abExtra[16] = {};
};

// The closure type: its code is taken from the class counter after Mouse's, its base is the Object
// type. Closures live only in handler slots, never in script values.
const ValueType* ClosureType();
Closure* MakeClosure(InterpreterContext* pContext, const Value& callable, const Value& thisValue);

// Frees exactly the objects that only reference cycles keep alive; answers how many.
size_t CollectCycles(InterpreterContext* pContext);

}  // namespace vexil

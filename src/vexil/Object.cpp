/*
 * Implements the heap objects that scripts work with: hashed member tables with prototype lookup,
 * strings, arrays, scope nodes, functions and closures. A member read or write starts at the
 * object's own table and goes up the prototype chain, and an accessor entry turns it into a call
 * through the context. Most links between objects are strong, the one to the constructor is weak,
 * and each class's ClearReferences drops the references that its VisitReferences reports. Releases
 * can run other code, so fields are emptied before what they held is let go. Resizing an array or
 * moving its elements is charged to the step budget before it happens.
 */
#include "vexil/Object.h"

#include <cstring>
#include <new>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

static_assert(sizeof(MemberEntry) + kBlockHeaderSize <= kGeneralPoolMax, "member entries come from a general pool");
static_assert(sizeof(Function) <= kObjectMaxSize && sizeof(NativeFunction2) <= kObjectMaxSize &&
                  sizeof(Closure) <= kObjectMaxSize && sizeof(Array) <= kObjectMaxSize,
              "heap objects come from the object pools");
// Sizes are grouped in steps of 8 bytes, header included, so this index must be exactly the last
// one: a larger Function would have no pool, and a smaller one would leave the last pool without a
// user.
static_assert((sizeof(Function) + kBlockHeaderSize - 1) / 8 == kObjectPoolCount - 1,
              "the last object pool is the one the largest heap object needs");

// The pointer is kept aside because the block can go back only after the destructor has let go of
// what the object owns.
void Base::Free() {
  void* p = this;
  this->~Base();
  vexil::Free(p);
}

void* AllocateObjectBlock(InterpreterContext* pContext, size_t nSize) {
  return AllocateObject(pContext->Memory(), nSize);
}

// The retain made here is the one the value adopts, so the caller's own reference is untouched. A
// null pointer, or an object whose strong count is already zero, gives a default value instead: an
// object on its way out is not brought back.
Value ValueFromObject(Base* p) {
  Value v;
  if (p && p->m_nStrong > 0) {
    Retain(p);
    v.AdoptObject(p->Type(), p);
  }
  return v;
}

// --- member table ---------------------------------------------------------------------------

namespace {
inline uint32_t BucketOf(const InternedName* pName, uint32_t nBuckets) { return NameBucket(pName, nBuckets); }

void FreeEntry(MemberEntry* p) {
  p->~MemberEntry();
  Free(p);
}
}  // namespace

// Makes the bucket count twice the old one plus n: an empty table with n = 5 gets 5 buckets, and
// later calls with n = 1 give 11, then 23. Entries are relinked and not copied, so MemberEntry
// pointers stay valid across a resize. On failure the table is as it was.
bool ResizeMemberTable(MemoryContext* pMemory, uint32_t n, MemberTable* t) {
  const uint64_t nNew64 = uint64_t(n) + 2ull * t->nBuckets;
  // Zero buckets would leave nothing to hash into. The sum is formed in 64 bits, so it cannot wrap
  // before it is held against the limit.
  if (nNew64 == 0 || nNew64 > (1u << 24)) return false;
  const uint32_t nNew = uint32_t(nNew64);
  auto** pp = static_cast<MemberEntry**>(AllocateZeroed(pMemory, sizeof(MemberEntry*) * nNew));
  if (!pp) return false;
  for (uint32_t b = 0; b < t->nBuckets; ++b) {
    for (MemberEntry* e = t->ppBuckets[b]; e;) {
      // Read first, because relinking into the new chain overwrites pNext.
      MemberEntry* pNext = e->pNext;
      const uint32_t k = BucketOf(e->pName, nNew);
      e->pNext = pp[k];
      pp[k] = e;
      e = pNext;
    }
  }
  Free(t->ppBuckets);
  t->ppBuckets = pp;
  t->nBuckets = nNew;
  return true;
}

// Keeps the bucket array, so the table can be filled again without an allocation; ClearTable gives
// up the array as well.
void EmptyMemberTable(MemberTable* t) {
  // Each chain is unlinked before its walk, so releases that reach this table see it consistent.
  t->nEntries = 0;
  for (uint32_t b = 0; b < t->nBuckets; ++b) {
    MemberEntry* e = t->ppBuckets[b];
    t->ppBuckets[b] = nullptr;
    while (e) {
      MemberEntry* pNext = e->pNext;
      FreeEntry(e);
      e = pNext;
    }
  }
}

namespace {
void ClearTable(MemberTable& t) {
  // Entries are unlinked first so that releases running user destructors see a consistent table.
  MemberEntry** pp = t.ppBuckets;
  const uint32_t n = t.nBuckets;
  // The walk below runs on the local copies. Code reached through a release finds a table with no
  // buckets, for which DeleteMember returns at once.
  t.ppBuckets = nullptr;
  t.nBuckets = 0;
  t.nEntries = 0;
  for (uint32_t b = 0; b < n; ++b) {
    for (MemberEntry* e = pp[b]; e;) {
      MemberEntry* pNext = e->pNext;
      FreeEntry(e);
      e = pNext;
    }
  }
  Free(pp);
}
}  // namespace

Object::Object(const ObjectCreateInfo& info) : Base(info) {
  // The result is not checked here, since DefineEntry tries again when it finds a table without
  // buckets.
  ResizeMemberTable(m_pContext->Memory(), 5, &m_members);
}

Object::~Object() {
  ClearTable(m_members);
  // Both links are taken out of the object before either is released, so nothing that runs during
  // a release can follow them. The prototype is held strongly and the constructor weakly, hence
  // the two kinds of release.
  Object* pProto = m_pProto;
  Object* pCtor = m_pConstructor;
  m_pProto = m_pConstructor = nullptr;
  Release(pProto);
  WeakRelease(pCtor);
}

void Object::ClearReferences() {
  // Set before anything is released: from here on DefineEntry, SetProto and SetConstructor refuse,
  // so code run by the releases cannot give the object new references. The fields end up null, and
  // the destructor later releases nothing twice.
  m_bCleared = true;
  ClearTable(m_members);
  Object* pProto = m_pProto;
  Object* pCtor = m_pConstructor;
  m_pProto = m_pConstructor = nullptr;
  Release(pProto);
  WeakRelease(pCtor);
}

// Has to report the same references that ClearReferences drops, each as strong or weak according
// to how it is held. A new reference field needs a line in both.
void Object::VisitReferences(RefVisitor& v) {
  VisitStrongField(v, m_pProto);
  VisitWeakField(v, m_pConstructor);
  for (MemberIterator it(m_members); !it.AtEnd(); it.Next()) {
    MemberEntry* e = it.Entry();
    // Plain members hold null in the getter slot, and most values are no references.
    if (e->accessor.IsCounted()) v.VisitValue(e->accessor);
    if (e->value.IsCounted()) v.VisitValue(e->value);
  }
}


// Finds or makes the object's own entry; prototypes are not looked at. Null means a cleared
// object, a null name or no memory. A new entry holds two default values, which the caller fills
// in.
MemberEntry* Object::DefineEntry(const InternedName* pName) {
  if (m_bCleared || !pName) return nullptr;
  if (MemberEntry* e = FindOwn(pName)) return e;
  MemoryContext* pMemory = m_pContext->Memory();
  if (!m_members.nBuckets && !ResizeMemberTable(pMemory, 5, &m_members)) return nullptr;
  void* p = Allocate(pMemory, sizeof(MemberEntry));
  if (!p) return nullptr;
  auto* e = new (p) MemberEntry{pName, Value(), Value(), nullptr};
  const uint32_t k = BucketOf(pName, m_members.nBuckets);
  e->pNext = m_members.ppBuckets[k];
  m_members.ppBuckets[k] = e;
  ++m_members.nEntries;
  // With 5 buckets, four entries (0.8) still fit and the fifth (1.0) grows the table to 11. A
  // failed growth is ignored, because the entry is already linked and only the chains get longer.
  // The pointer returned survives the growth.
  if (float(m_members.nEntries) / float(m_members.nBuckets) > 0.8f) ResizeMemberTable(pMemory, 1, &m_members);
  return e;
}

bool Object::DeleteMember(const InternedName* pName) {
  if (!m_members.nBuckets) return false;
  // pp is the link that leads to the entry, either the bucket itself or the pNext of the entry
  // before, so the first entry of a chain needs no special case.
  MemberEntry** pp = &m_members.ppBuckets[BucketOf(pName, m_members.nBuckets)];
  for (; *pp; pp = &(*pp)->pNext) {
    if ((*pp)->pName == pName) {
      MemberEntry* e = *pp;
      *pp = e->pNext;
      --m_members.nEntries;
      // Freed only once it is unlinked and no longer counted, since releasing its values may run
      // code that uses this table.
      FreeEntry(e);
      return true;
    }
  }
  return false;
}

// A refused prototype is dropped without a report: if B is A's prototype, setting A as B's
// prototype leaves B's link as it was.
void Object::SetProto(Object* p) {
  if (m_bCleared || p == m_pProto) return;
  // A prototype chain never loops back to the object itself.
  if (p && (p == this || IsInPrototypeChain(p, this))) return;
  // The new prototype is retained before the old one is released, because the old one may be all
  // that keeps the new one alive.
  NoteIfOutside(m_pContext, p);
  Retain(p);
  Object* pOld = m_pProto;
  m_pProto = p;
  Release(pOld);
}

void Object::SetConstructor(Object* p) {
  if (m_bCleared || p == m_pConstructor) return;
  NoteIfOutside(m_pContext, p);
  // A weak hold, so this link alone does not keep the constructor alive. The order is that of
  // SetProto: retain, store, then release the old one.
  WeakRetain(p);
  Object* pOld = m_pConstructor;
  m_pConstructor = p;
  WeakRelease(pOld);
}

namespace {
// In an accessor entry the value slot holds the setter. The setter and the object are copied into
// counted values first, since the call may delete the entry or drop the last other reference to
// the object. What the setter returns is thrown away.
void CallSetter(Object* pObject, const MemberEntry* e, const Value& value) {
  InterpreterContext* c = pObject->Context();
  const Value setter = e->value;
  const Value self = ValueFromObject(pObject);
  Value ignored;
  c->Call(setter, self, &value, 1, ignored);
}
}  // namespace

// Writes only through what exists and never makes an entry; false tells AssignMember to define an
// own member. An inherited plain member gives false too, so the write shadows it and leaves the
// prototype unchanged. An inherited accessor has its setter called with this object as "this", not
// the prototype that holds it.
bool Object::SetMember(const InternedName* pName, const Value& value) {
  if (MemberEntry* e = FindOwn(pName)) {
    if (e->IsAccessor()) {
      CallSetter(this, e, value);
    } else {
      NoteIfOutside(m_pContext, value);
      e->value = value;
    }
    return true;
  }
  int nDepth = 0;
  // At most 256 prototypes are searched, which bounds the cost of a write on a long chain.
  for (Object* p = m_pProto; p && nDepth < 256; p = p->m_pProto, ++nDepth) {
    if (MemberEntry* e = p->FindOwn(pName)) {
      if (!e->IsAccessor()) return false;
      CallSetter(this, e, value);
      return true;
    }
  }
  return false;
}

// pFound tells a missing member from one that holds undefined, as both return undefined. A getter
// found on a prototype still gets this object as "this".
Value Object::GetMember(const InternedName* pName, bool* pFound) {
  const MemberEntry* e = FindMemberInChain(this, pName);
  if (pFound) *pFound = e != nullptr;
  Value result;
  if (!e) {
    result.SetUndefined();
    return result;
  }
  if (!e->IsAccessor()) return e->value;
  // Copied before the call, because the getter may delete the very entry that e points at.
  const Value getter = e->accessor;
  const Value self = ValueFromObject(this);
  result.SetUndefined();
  m_pContext->Call(getter, self, nullptr, 0, result);
  return result;
}

// Looks at the object first and then at its prototypes, 256 objects at most. A hit notes the
// object holding the entry in m_pFoundHolder; a miss leaves the old value there, so read it only
// after a non-null return. The entry pointer is good until that entry is deleted.
const MemberEntry* FindMemberInChain(Object* pObject, const InternedName* pName) {
  int nDepth = 0;
  for (Object* p = pObject; p && nDepth < 256; p = p->Proto(), ++nDepth) {
    if (const MemberEntry* e = p->FindOwn(pName)) {
      pObject->Context()->m_pFoundHolder = p;
      return e;
    }
  }
  return nullptr;
}

// Runs no script: for an accessor it returns the getter itself and not what the getter would
// answer.
Value GetOwnMember(Object* pObject, const InternedName* pName) {
  if (const MemberEntry* e = pObject->FindOwn(pName)) return e->IsAccessor() ? e->accessor : e->value;
  Value v;
  v.SetUndefined();
  return v;
}

bool HasOwnMember(Object* pObject, const InternedName* pName) { return pObject->FindOwn(pName) != nullptr; }

// Tests the prototypes only and not the object itself, which is why SetProto compares p with this
// separately.
bool IsInPrototypeChain(Object* pObject, Object* pCandidate) {
  int nDepth = 0;
  for (Object* p = pObject->Proto(); p && nDepth < 256; p = p->Proto(), ++nDepth)
    if (p == pCandidate) return true;
  return false;
}

// Replaces an own accessor without calling its setter, and ignores what prototypes say about the
// name. When no entry can be had, because the object is cleared or memory ran out, the write is
// dropped silently.
void SetPlainMember(Object* pObject, const InternedName* pName, const Value& value) {
  if (!pObject || !pName) return;
  if (MemberEntry* e = pObject->DefineEntry(pName)) {
    NoteIfOutside(pObject->Context(), value);
    // The null getter slot is what marks an entry as plain.
    e->accessor.SetNull();
    e->value = value;
  }
}

void SetAccessorMember(Object* pObject, const InternedName* pName, const Value& getter, const Value& setter) {
  if (!pObject || !pName) return;
  if (MemberEntry* e = pObject->DefineEntry(pName)) {
    NoteIfOutside(pObject->Context(), getter);
    NoteIfOutside(pObject->Context(), setter);
    e->accessor = getter;
    // The value slot doubles as the setter; CallSetter reads it from there.
    e->value = setter;
    // A getter value of type code 0 would read as a plain member: mark it with undefined.
    if (e->accessor.Code() == kTypeNull) e->accessor.SetUndefined();
  }
}

void DefineOwnMember(const InternedName* pName, Object* pObject, const Value& value) {
  SetPlainMember(pObject, pName, value);
}

void DefineOwnMember(const char* pName, Object* pObject, const Value& value) {
  SetPlainMember(pObject, pObject->Context()->Names().Intern(pName), value);
}

void DefineOwnProperty(const InternedName* pName, Object* pObject, const Value& getter, const Value& setter) {
  SetAccessorMember(pObject, pName, getter, setter);
}

namespace {
Value NativeValue(NativeCallback pfn) {
  // A null callback stays a default value, so InstallProperty without a setter makes the same
  // entry as InstallGetter.
  Value v;
  if (pfn) v.SetNative(pfn);
  return v;
}
const InternedName* InstallName(Object* pObject, const char* pName) {
  // A null object gives a null name, and the Set functions return on either, so the Install
  // functions may be called on the result of a failed allocation.
  return pObject ? pObject->Context()->Names().Intern(pName) : nullptr;
}
}  // namespace

void InstallMethod(Object* pObject, const char* pName, NativeCallback pfn) {
  SetPlainMember(pObject, InstallName(pObject, pName), NativeValue(pfn));
}
void InstallGetter(Object* pObject, const char* pName, NativeCallback pfnGet) {
  SetAccessorMember(pObject, InstallName(pObject, pName), NativeValue(pfnGet), Value());
}
void InstallProperty(Object* pObject, const char* pName, NativeCallback pfnGet, NativeCallback pfnSet) {
  SetAccessorMember(pObject, InstallName(pObject, pName), NativeValue(pfnGet), NativeValue(pfnSet));
}
void InstallValue(Object* pObject, const char* pName, const Value& value) {
  SetPlainMember(pObject, InstallName(pObject, pName), value);
}

void AttachPrototype(InterpreterContext* c, Object* pObject, intptr_t nTypeCode) {
  // Null is let through on purpose of the callers here: NewObject, NewArray and NewFunction pass
  // on a fresh pointer untested, and a failed allocation reaches their own caller as null.
  if (!pObject || pObject->IsCleared()) return;
  pObject->SetProto(c->Prototype(int(nTypeCode)));
}

void AssignMember(Object* pObject, const InternedName* pName, const Value& value) {
  // An own member or a setter on the chain takes the value first; an own plain member is made only
  // when neither exists.
  if (!pObject->SetMember(pName, value)) DefineOwnMember(pName, pObject, value);
}

Object* NewObject(InterpreterContext* c) {
  Object* p = NewBareObject(c);
  AttachPrototype(c, p, kTypeObject);
  return p;
}

// Has no prototype, so lookups end at the object's own table. MakeClosure uses such an object for
// a function's activation.
Object* NewBareObject(InterpreterContext* c) {
  return NewHeapObject<Object>(c, ObjectCreateInfo{c, TypeTable(kTypeObject)});
}

// --- strings ---------------------------------------------------------------------------------

String::String(const ObjectCreateInfo& info) : Base(info) {}
String::String(const ObjectCreateInfo& info, const InternedName* pName) : Base(info), m_pName(pName) {}
// When Reserve fails the string stays empty. A constructor cannot return that, so NewString
// compares the lengths to find out.
String::String(const ObjectCreateInfo& info, const char* pText, size_t nLength) : Base(info) {
  if (Reserve(nLength)) {
    char* p = m_pHeap ? m_pHeap : m_acInline;
    std::memcpy(p, pText, nLength);
    p[nLength] = 0;
    m_nLength = uint32_t(nLength);
  }
}
String::~String() { vexil::Free(m_pHeap); }

const char* String::Text() const { return m_pName ? m_pName->Text() : (m_pHeap ? m_pHeap : m_acInline); }
uint32_t String::Length() const { return m_pName ? m_pName->Length() : m_nLength; }

// Makes room for n bytes and a terminator. The capacity at least doubles, which keeps repeated
// appends cheap: from 100, a need of 101 gives 200 and a need of 350 gives 350. On failure the
// text and the buffer are unchanged.
bool String::Reserve(size_t n) {
  if (n <= m_nCapacity) return true;
  if (n > kMaxLength) {
    m_pContext->Memory()->NoteLimit(MemoryContext::kLimitText);
    return false;
  }
  size_t nCap = size_t(m_nCapacity) * 2;
  if (nCap < n) nCap = n;
  char* p = static_cast<char*>(Allocate(m_pContext->Memory(), nCap + 1));
  if (!p) return false;
  const char* pOld = m_pHeap ? m_pHeap : m_acInline;
  // One byte more than the length, so the terminator moves along.
  std::memcpy(p, pOld, m_nLength + 1);
  vexil::Free(m_pHeap);
  m_pHeap = p;
  m_nCapacity = uint32_t(nCap);
  return true;
}

bool String::Append(const char* pText, size_t nLength) {
  if (m_pName) {
    // Own the name's text first.
    const InternedName* pName = m_pName;
    // The string is made a proper empty one before Reserve, which copies m_nLength + 1 bytes of
    // the old text. If Reserve fails, the name is put back and the string reads as before.
    m_pName = nullptr;
    m_nLength = 0;
    m_acInline[0] = 0;
    if (!Reserve(pName->Length())) {
      m_pName = pName;
      return false;
    }
    char* p = m_pHeap ? m_pHeap : m_acInline;
    std::memcpy(p, pName->Text(), pName->Length() + 1);
    m_nLength = pName->Length();
  }
  // Written as a subtraction so that a very large nLength cannot wrap a sum and pass the test.
  if (nLength > kMaxLength - m_nLength) {
    m_pContext->Memory()->NoteLimit(MemoryContext::kLimitText);
    return false;
  }
  if (!Reserve(m_nLength + nLength)) return false;
  // Fetched after Reserve, which may have moved the text. For the same reason pText must not point
  // into this string's own buffer: Reserve may have freed it. StringAppend makes a copy for that
  // case.
  char* p = m_pHeap ? m_pHeap : m_acInline;
  std::memmove(p + m_nLength, pText, nLength);
  m_nLength += uint32_t(nLength);
  p[m_nLength] = 0;
  return true;
}

String* NewString(InterpreterContext* c, const char* pText, size_t nLength) {
  String* p = NewHeapObject<String>(c, ObjectCreateInfo{c, TypeTable(kTypeString)}, pText, nLength);
  // A length other than the one asked for means that the constructor found no room; the object is
  // given back and the caller gets null.
  if (p && p->Length() != nLength) {
    Release(p);
    return nullptr;
  }
  return p;
}
String* NewString(InterpreterContext* c, const char* pText) { return NewString(c, pText, std::strlen(pText)); }
// Refers to the name's text and copies nothing; the string gets a text of its own only when Append
// changes it.
String* NewString(InterpreterContext* c, const InternedName* pName) {
  return NewHeapObject<String>(c, ObjectCreateInfo{c, TypeTable(kTypeString)}, pName);
}

const char* StringText(const String* p) { return p->Text(); }
const char* StringText(const InternedName* p) { return p->Text(); }
String* MakeEmptyString(InterpreterContext* c) { return NewString(c, "", 0); }

// The pushed value has a reference of its own, so the caller still has to release the one it
// holds.
void PushObjectValue(InterpreterContext* c, Base* p) { c->m_stack.PushValue(ValueFromObject(p)); }

// The type must be this very descriptor. A non-null result carries a new reference that the caller
// has to release.
Base* RetainIfClass(Base* p, const ValueType* pType) {
  if (!p || p->m_nStrong <= 0 || p->Type() != pType) return nullptr;
  Retain(p);
  return p;
}

// Turns a string with its own text into one that refers to an interned name, so later comparisons
// can go by pointer. The buffer is freed only after Intern has read from it, and if Intern fails
// the string is unchanged.
const InternedName* StringIntern(String* p) {
  if (!p->m_pName) {
    const InternedName* pName = p->Context()->Names().Intern(p->Text(), p->Length());
    if (!pName) return nullptr;
    vexil::Free(p->m_pHeap);
    p->m_pHeap = nullptr;
    p->m_nLength = 0;
    // The capacity has to fall back with the buffer: were the old, larger figure kept, Reserve
    // would report room that the inline array does not have.
    p->m_nCapacity = String::kInlineMax;
    p->m_acInline[0] = 0;
    p->m_pName = pName;
  }
  return p->m_pName;
}

bool StringEquals(const String* a, const String* b) {
  // Relies on interning giving one name per text, so two names are equal only as the same pointer.
  // Otherwise the lengths decide first, and only an actual byte comparison is charged.
  if (a->Name() && b->Name()) return a->Name() == b->Name();
  if (a->Length() != b->Length()) return false;
  ChargeRunningBytes(a->Length());
  return std::memcmp(a->Text(), b->Text(), a->Length()) == 0;
}

bool StringAppend(String* p, const String* pOther) {
  if (p == pOther) {
    // Appending a string to itself: copy the text first.
    std::vector<char> copy(p->Text(), p->Text() + p->Length());
    return p->Append(copy.data(), copy.size());
  }
  return p->Append(pOther->Text(), pOther->Length());
}
bool StringAppend(String* p, const char* pText) { return p->Append(pText, std::strlen(pText)); }
bool StringAppend(String* p, const InternedName* pName) { return p->Append(pName->Text(), pName->Length()); }

namespace {
// The length of a UTF-8 sequence judged by its first byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2
// gives 3 and 0xF0 gives 4. Stray continuation bytes and bytes from 0xF8 up count as one, so a
// walk over any text moves forward.
uint32_t CharBytes(uint8_t b) {
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  return 1;
}
}  // namespace

uint32_t StringCharLength(const String* p) {
  const auto* s = reinterpret_cast<const uint8_t*>(p->Text());
  const uint32_t n = p->Length();
  uint32_t nChars = 0;
  for (uint32_t i = 0; i < n; ++nChars) {
    const uint32_t k = CharBytes(s[i]);
    // A sequence cut off by the end counts as one character: with 0xE2 as the last byte, k is 3
    // but n - i is 1, and i goes to n and not past it.
    i = (k > n - i) ? n : i + k;
  }
  return nChars;
}

// Walks from the start, so the cost grows with nChar. A position past the end gives the byte
// length: for the bytes 61 C3 A9, characters 0, 1, 2 and 5 lie at 0, 1, 3 and 3.
uint32_t StringCharOffset(const String* p, uint32_t nChar) {
  const auto* s = reinterpret_cast<const uint8_t*>(p->Text());
  const uint32_t n = p->Length();
  uint32_t i = 0;
  for (uint32_t c = 0; c < nChar && i < n; ++c) {
    const uint32_t k = CharBytes(s[i]);
    i = (k > n - i) ? n : i + k;
  }
  return i;
}

// --- arrays ----------------------------------------------------------------------------------

Array::Array(const ObjectCreateInfo& info) : Object(info) {}

Array::~Array() {
  // The array is made empty before its elements are destroyed, so code run by a release does not
  // meet elements that are already gone.
  Value* p = m_pElements;
  const uint32_t n = m_nLength;
  m_pElements = nullptr;
  m_nLength = m_nCapacity = 0;
  for (uint32_t i = 0; i < n; ++i) p[i].~Value();
  vexil::Free(p);
}

void Array::ClearReferences() {
  Value* p = m_pElements;
  const uint32_t n = m_nLength;
  m_pElements = nullptr;
  m_nLength = m_nCapacity = 0;
  for (uint32_t i = 0; i < n; ++i) p[i].~Value();
  vexil::Free(p);
  // Sets m_bCleared, after which Resize refuses to give the array elements again.
  Object::ClearReferences();
}

void Array::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  for (uint32_t i = 0; i < m_nLength; ++i)
    if (m_pElements[i].Code() > kTypeName) v.VisitValue(m_pElements[i]);
}

// Growing adds default values; shrinking destroys the tail and keeps the capacity. False means a
// cleared array, a length over the limit, a spent budget or no memory, and the elements are then
// as they were.
bool Array::Resize(uint32_t n) {
  if (m_bCleared) return false;
  if (n > kMaxLength) {
    m_pContext->Memory()->NoteLimit(MemoryContext::kLimitArray);
    return false;
  }
  // The elements made or dropped are charged to the run's step budget (a length set back and
  // forth costs what it does).
  if (!m_pContext->ChargeElements(n > m_nLength ? n - m_nLength : m_nLength - n)) return false;
  // Adding one element at a time takes the capacity through 3, 6 and 12, while a jump from 3 to 10
  // takes exactly 10.
  if (n > m_nCapacity) {
    // A first vector of three fits a general pool block with its header.
    uint32_t nCap = m_nCapacity ? m_nCapacity * 2 : 3;
    if (nCap < n) nCap = n;
    if (nCap > kMaxLength) nCap = kMaxLength;
    auto* p = static_cast<Value*>(Allocate(m_pContext->Memory(), sizeof(Value) * nCap));
    if (!p) return false;
    for (uint32_t i = 0; i < m_nLength; ++i) {
      // Each value is copied before the old one is destroyed, so an object held only by this
      // element does not lose its last reference during the move.
      new (&p[i]) Value(m_pElements[i]);
      m_pElements[i].~Value();
    }
    vexil::Free(m_pElements);
    m_pElements = p;
    m_nCapacity = nCap;
  }
  // The slots past the old length are raw memory until this point; assigning to an element needs a
  // constructed Value there.
  for (uint32_t i = m_nLength; i < n; ++i) new (&m_pElements[i]) Value();
  if (n < m_nLength) {
    const uint32_t nOld = m_nLength;
    // Lowered before the tail is destroyed, so code run by a release cannot reach a destroyed
    // element through the array.
    m_nLength = n;
    for (uint32_t i = n; i < nOld; ++i) m_pElements[i].~Value();
  }
  m_nLength = n;
  m_nNegativeLength = 0;
  return true;
}

// Takes over p, which must be a block that vexil::Free accepts, holding n constructed values. The
// new elements are in place before the old ones are destroyed, so code run by those releases sees
// the finished array.
void Array::ReplaceElements(Value* p, uint32_t n) {
  Value* pOld = m_pElements;
  const uint32_t nOld = m_nLength;
  m_pElements = p;
  m_nLength = m_nCapacity = n;
  m_nNegativeLength = 0;
  for (uint32_t i = 0; i < nOld; ++i) pOld[i].~Value();
  vexil::Free(pOld);
}

// A length of zero or less gives an empty array. If the elements cannot be made, the array is
// released and null returned, so the caller never gets a shorter one than it asked for.
Array* NewArray(InterpreterContext* c, int32_t nLength) {
  Array* p = NewHeapObject<Array>(c, ObjectCreateInfo{c, TypeTable(kTypeArray)});
  if (!p) return nullptr;
  AttachPrototype(c, p, kTypeArray);
  if (nLength > 0 && !p->Resize(uint32_t(nLength))) {
    Release(p);
    return nullptr;
  }
  return p;
}

namespace {
const InternedName* IndexName(InterpreterContext* c, int32_t n) {
  Value v;
  v.SetInteger(n);
  return ToAtom(c, v);
}
}  // namespace

Value ArrayGetElement(Array* p, int32_t nIndex) {
  // A negative index is a named member and not an element, so the value may come from a prototype
  // or a getter. An index past the end is plainly undefined, with no member lookup.
  if (nIndex < 0) {
    bool bFound = false;
    return p->GetMember(IndexName(p->Context(), nIndex), &bFound);
  }
  if (uint32_t(nIndex) < p->Length()) return p->Elements()[nIndex];
  Value v;
  v.SetUndefined();
  return v;
}

// Writing past the end grows the array: index 5 on a length of 2 makes the length 6, with default
// values at 2 to 4. For a negative index, true says only that the assignment was handed on.
bool ArraySetElement(Array* p, int32_t nIndex, const Value& value) {
  if (nIndex < 0) {
    const InternedName* pName = IndexName(p->Context(), nIndex);
    if (!pName) return false;
    AssignMember(p, pName, value);
    return true;
  }
  const uint32_t n = uint32_t(nIndex);
  // The index becomes a length of n + 1, so the highest one allowed is kMaxLength - 1.
  if (n >= Array::kMaxLength) {
    p->Context()->Memory()->NoteLimit(MemoryContext::kLimitArray);
    return false;
  }
  if (n >= p->Length() && !p->Resize(n + 1)) return false;
  NoteIfOutside(p->Context(), value);
  p->Elements()[n] = value;
  return true;
}

// Takes the elements out and returns them in a new array that the caller has to release. Both
// bounds are clamped: a length of 5, start 3 and count 9 takes 2 elements. Null means that the
// budget or memory ran out before anything was moved.
Array* ArrayCut(Array* p, uint32_t nStart, uint32_t nCount) {
  const uint32_t nLen = p->Length();
  if (nStart > nLen) nStart = nLen;
  if (nCount > nLen - nStart) nCount = nLen - nStart;
  // The elements after the cut move down: charged to the run's budget.
  if (!p->Context()->ChargeElements(nLen - nStart)) return nullptr;
  Array* pOut = NewArray(p->Context(), int32_t(nCount));
  if (!pOut) return nullptr;
  Value* e = p->Elements();
  for (uint32_t i = 0; i < nCount; ++i) pOut->Elements()[i] = e[nStart + i];
  // Goes upward, so each element is read before its slot is overwritten. With a b c d e, start 1
  // and count 2, d and e move to slots 1 and 2, and Resize drops the last two slots.
  for (uint32_t i = nStart; i + nCount < nLen; ++i) e[i] = e[i + nCount];
  p->Resize(nLen - nCount);
  return pOut;
}

Array* ArraySplit(Array* p, uint32_t nIndex) {
  // Elements before nIndex stay in p and the rest are returned; an index at or past the end
  // returns an empty array.
  return ArrayCut(p, nIndex, nIndex < p->Length() ? p->Length() - nIndex : 0);
}

bool ArrayInsert(Array* p, uint32_t nIndex, const Value& value) {
  const uint32_t nLen = p->Length();
  if (nIndex > nLen) nIndex = nLen;
  // value may be an element of this very array, which Resize can move and the shift below
  // overwrites.
  const Value copy = value;
  if (!p->Context()->ChargeElements(nLen - nIndex) || !p->Resize(nLen + 1)) return false;
  NoteIfOutside(p->Context(), copy);
  Value* e = p->Elements();
  // Goes downward from the new last slot; upward, the first move would overwrite the element that
  // is to be moved next.
  for (uint32_t i = nLen; i > nIndex; --i) e[i] = e[i - 1];
  e[nIndex] = copy;
  return true;
}

Array* ArraySplice(Array* p, uint32_t nStart, uint32_t nDelete, const Value* pItems, uint32_t nItems) {
  Array* pRemoved = ArrayCut(p, nStart, nDelete);
  // Null comes back only when the cut failed. If the items cannot go in later on, they are left
  // out and the caller still gets the removed elements.
  if (!pRemoved || nItems == 0) return pRemoved;
  // The items go in with one move of the elements after them (not one move per item).
  const uint32_t nLen = p->Length();
  // Counted on the array after the cut: taking 2 of 5 elements at 1 and putting in 3 items gives
  // nLen 3 and nAt 1, so elements 1 and 2 move to 4 and 5 and the items fill 1 to 3.
  const uint32_t nAt = nStart > nLen ? nLen : nStart;
  if (uint64_t(nLen) + nItems > Array::kMaxLength) {
    p->Context()->Memory()->NoteLimit(MemoryContext::kLimitArray);
    return pRemoved;
  }
  // The items may be elements of the array itself: copies are taken before the move.
  std::vector<Value> items(pItems, pItems + nItems);
  for (const Value& v : items) NoteIfOutside(p->Context(), v);
  if (!p->Context()->ChargeElements(uint64_t(nLen - nAt) + nItems) || !p->Resize(nLen + nItems)) return pRemoved;
  Value* e = p->Elements();
  for (uint32_t i = nLen; i-- > nAt;) e[i + nItems] = e[i];
  for (uint32_t i = 0; i < nItems; ++i) e[nAt + i] = items[i];
  return pRemoved;
}

String* ArrayJoin(Array* p, const String* pSeparator) {
  InterpreterContext* c = p->Context();
  String* pOut = NewString(c, "", 0);
  if (!pOut) return nullptr;
  // Length and elements are read again on each round, since making a text may run a script that
  // changes the array. An element without a text adds nothing, but its separator stays.
  for (uint32_t i = 0; i < p->Length(); ++i) {
    if (i > 0 && pSeparator) StringAppend(pOut, pSeparator);
    String* s = ToString(c, p->Elements()[i]);
    if (s) {
      StringAppend(pOut, s);
      Release(s);
    }
  }
  return pOut;
}

// --- scope nodes, super objects, functions, closures ------------------------------------------

EnvList::EnvList(const ObjectCreateInfo& info, EnvList* pNext, Object* pObject)
    : Base(info), m_pNext(pNext), m_pObject(pObject) {
  // The node takes references of its own to both; the caller keeps and releases its own, as
  // MakeClosure does with the activation object.
  NoteIfOutside(info.pContext, pNext);
  NoteIfOutside(info.pContext, pObject);
  Retain(pNext);
  Retain(pObject);
}
EnvList::~EnvList() { ClearReferences(); }
// Also the destructor's whole work. The fields are null after the first run, so clearing a node
// and destroying it later releases nothing twice.
void EnvList::ClearReferences() {
  EnvList* pNext = m_pNext;
  Object* pObject = m_pObject;
  m_pNext = nullptr;
  m_pObject = nullptr;
  Release(pNext);
  Release(pObject);
}
void EnvList::VisitReferences(RefVisitor& v) {
  VisitStrongField(v, m_pNext);
  VisitStrongField(v, m_pObject);
}

EnvList* NewEnvList(InterpreterContext* c, EnvList* pNext, Object* pObject) {
  return NewHeapObject<EnvList>(c, ObjectCreateInfo{c, TypeTable(kTypeEnvList)}, pNext, pObject);
}

SuperObject::SuperObject(const ObjectCreateInfo& info, Object* pHolder) : Object(info), m_pHolder(pHolder) {
  NoteIfOutside(info.pContext, pHolder);
  Retain(pHolder);
}
SuperObject::~SuperObject() {
  Object* p = m_pHolder;
  m_pHolder = nullptr;
  Release(p);
}
void SuperObject::ClearReferences() {
  Object* p = m_pHolder;
  m_pHolder = nullptr;
  Release(p);
  Object::ClearReferences();
}
void SuperObject::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  VisitStrongField(v, m_pHolder);
}

SuperObject* MakeSuperObject(InterpreterContext* c, Object* pHolder) {
  // Unlike NewObject, this attaches no prototype.
  return NewHeapObject<SuperObject>(c, ObjectCreateInfo{c, TypeTable(kTypeSuperObject)}, pHolder);
}

namespace {
Object* DefaultFactory(InterpreterContext* c) { return NewObject(c); }
// A class object's instances start bare; the new operation links them to the class prototype.
Object* BareFactory(InterpreterContext* c) { return NewBareObject(c); }
}  // namespace

Function::Function(const ObjectCreateInfo& info, EnvList* pScope)
    : Object(info), m_pfnFactory(DefaultFactory), m_pScope(pScope) {
  NoteIfOutside(info.pContext, pScope);
  Retain(pScope);
}
void Function::SetCode(const MovieData* pMovie, const uint8_t* pCode, uint16_t nLength) {
  // Another instance's movie data: its blocks are that instance's, and the hold must be let go.
  if (pMovie && pMovie->pAllocator != m_pContext->Memory()) NoteOutsideHolding(m_pContext);
  // The new data is held before DropCode lets the old go, so setting code from the same movie
  // again cannot free that movie's data in between.
  HoldMovieData(pMovie);
  DropCode();
  m_pMovie = pMovie;
  // The code is not copied; the bytes have to stay readable for as long as the function may run,
  // and the hold on the movie serves those that lie in its data.
  m_pCode = pCode;
  m_nCodeLength = nLength;
}
// A cleared function runs no more: its hold on the defining movie's data goes.
void Function::DropCode() {
  // The destructor comes here again after ClearReferences, with the fields already empty, so
  // ReleaseMovieData has to accept null.
  const MovieData* pMovie = m_pMovie;
  m_pMovie = nullptr;
  m_pCode = nullptr;
  m_nCodeLength = 0;
  ReleaseMovieData(pMovie);
}
Function::~Function() {
  DropCode();
  EnvList* p = m_pScope;
  m_pScope = nullptr;
  Release(p);
  // These two arrays are freed only here; ClearReferences leaves them in place.
  vexil::Free(m_pParams);
  vexil::Free(m_pRegisterSlots);
}
void Function::ClearReferences() {
  DropCode();
  EnvList* p = m_pScope;
  m_pScope = nullptr;
  Release(p);
  Object::ClearReferences();
}
void Function::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  VisitStrongField(v, m_pScope);
}

Function* NewFunction(InterpreterContext* c, EnvList* pScope) {
  Function* p = NewHeapObject<Function>(c, ObjectCreateInfo{c, TypeTable(kTypeFunction)}, pScope);
  AttachPrototype(c, p, kTypeFunction);
  return p;
}

NativeFunction2::NativeFunction2(const ObjectCreateInfo& info, NativeCallback pfn, Object* pInstancePrototype,
                                 int32_t nTag)
    : Object(info), m_pfnCallback(pfn), m_pfnFactory(BareFactory), m_nTag(nTag),
      m_pInstancePrototype(pInstancePrototype) {
  NoteIfOutside(info.pContext, pInstancePrototype);
  Retain(pInstancePrototype);
}
NativeFunction2::~NativeFunction2() {
  Object* p = m_pInstancePrototype;
  m_pInstancePrototype = nullptr;
  Release(p);
}
void NativeFunction2::ClearReferences() {
  Object* p = m_pInstancePrototype;
  m_pInstancePrototype = nullptr;
  Release(p);
  Object::ClearReferences();
}
void NativeFunction2::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  VisitStrongField(v, m_pInstancePrototype);
}

// Takes over the caller's reference to pScope and does not add one, unlike EnvList, which retains
// what it is given. The matching release is in ClearReferences.
Closure::Closure(const ObjectCreateInfo& info, const Value& callable, const Value& thisValue, EnvList* pScope)
    : Base(info), m_callable(callable), m_this(thisValue), m_pScope(pScope) {
  NoteIfOutside(info.pContext, callable);
  NoteIfOutside(info.pContext, thisValue);
  NoteIfOutside(info.pContext, pScope);
}
Closure::~Closure() { ClearReferences(); }
void Closure::ClearReferences() {
  EnvList* p = m_pScope;
  m_pScope = nullptr;
  m_callable.SetNull();
  m_this.SetNull();
  Release(p);
}
void Closure::VisitReferences(RefVisitor& v) {
  v.VisitValue(m_callable);
  v.VisitValue(m_this);
  VisitStrongField(v, m_pScope);
}

// Two prototypes are involved: pClassPrototype is kept for the instances, while AttachPrototype
// links the function object itself to the prototype of its own type.
NativeFunction2* NewNativeFunction(InterpreterContext* c, NativeCallback pfn, Object* pClassPrototype, int32_t nTag) {
  auto* f = NewHeapObject<NativeFunction2>(c, ObjectCreateInfo{c, TypeTable(kTypeNativeClass)}, pfn, pClassPrototype,
                                           nTag);
  AttachPrototype(c, f, kTypeNativeClass);
  return f;
}

// A script function gets a new scope node with a fresh, bare activation object, placed in front of
// the scope the function was made in. Any other callable gets no scope.
Closure* MakeClosure(InterpreterContext* c, const Value& callable, const Value& thisValue) {
  EnvList* pScope = nullptr;
  if (callable.Code() == kTypeFunction) {
    auto* pFunction = static_cast<Function*>(callable.u.pObject);
    Object* pActivation = NewBareObject(c);
    if (!pActivation) return nullptr;
    pScope = NewEnvList(c, pFunction->Scope(), pActivation);
    // The node has its own reference by now, so the one from creation goes, and it goes as well
    // when no node could be made.
    Release(pActivation);
    if (!pScope) return nullptr;
  }
  Closure* p = NewHeapObject<Closure>(c, ObjectCreateInfo{c, ClosureType()}, callable, thisValue, pScope);
  // A finished closure owns the scope reference; only when none was made is it still ours to
  // release.
  if (!p) Release(pScope);
  return p;
}

}  // namespace vexil

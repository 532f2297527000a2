// The members of the Array class: the length accessor, the element methods (push, pop, concat,
// shift, unshift, reverse, slice, splice, join, toString) and the sorts over the shared sort
// records. Every member tests that "this" is an Array; element counts stay under the array cap
// (a request past it changes nothing and answers undefined).
#include <cstdint>

#include "vexil/NativeFrame.h"
#include "vexil/NumberText.h"
#include "vexil/Object.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

using A = const Value*;

const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }

Array* ArrayOf(const Value& v) {
  return (IsOfType(v, TypeTable(kTypeArray)) && v.u.pObject) ? static_cast<Array*>(v.u.pObject) : nullptr;
}

// The new object as the result (undefined when it could not be made); the result holds it.
void Give(Value& r, Base* p) {
  r.SetUndefined();
  if (!p) return;
  r = ValueFromObject(p);
  Release(p);
}

bool IsNumberKind(const Value& v) {
  return v.Code() == kTypeInteger || v.Code() == kTypeNumber || v.Code() == kTypeNumberObject;
}
bool IsFunctionKind(const Value& v) {
  return v.Code() == kTypeNativeFunction || v.Code() == kTypeFunction || v.Code() == kTypeNativeClass;
}

// Appends at the end of the vector; false past the cap or when memory ran out.
bool Append(Array* p, const Value& v) { return ArraySetElement(p, int32_t(p->Length()), v); }

// A script index made absolute against the count: negative ones count from the end, then 0.
int64_t FromEnd(int32_t n, uint32_t nCount) {
  int64_t k = n;
  if (k < 0) k += nCount;
  return k < 0 ? 0 : k;
}

}  // namespace

namespace {

#define ORV_ARRAY(name) void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)

ORV_ARRAY(GetLength) {
  (void)c; (void)a; (void)n;
  Array* p = ArrayOf(self);
  if (!p) return r.SetUndefined();
  r.SetInteger(p->ScriptLength());
}
ORV_ARRAY(SetLength) {
  (void)c;
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const int32_t nLength = ToInteger(Arg(a, n, 0));
  // New slots are null, as those of every growth (the array's element rule).
  if (!p->Resize(nLength < 0 ? 0u : uint32_t(nLength))) return;  // past the cap: unchanged
  p->SetNegativeLength(nLength);
}
ORV_ARRAY(Push) {
  (void)c;
  Array* p = ArrayOf(self);
  if (!p) return r.SetUndefined();
  // A negative length reads as an empty vector: the elements go from index 0.
  for (int i = 0; i < n; ++i)
    if (!Append(p, a[i])) break;
  r.SetInteger(p->ScriptLength());
}
ORV_ARRAY(Pop) {
  (void)c; (void)a; (void)n;
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const int32_t nLength = p->ScriptLength();
  if (nLength == 0) return;
  const int64_t nNew = int64_t(nLength) - 1;
  if (nNew < INT32_MIN) return;
  r = ArrayGetElement(p, int32_t(nNew));
  p->Resize(nNew < 0 ? 0u : uint32_t(nNew));
  p->SetNegativeLength(int32_t(nNew));
}
ORV_ARRAY(Concat) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  // The elements copied are charged to the run's budget before the copy.
  uint64_t nCopied = p->Length();
  for (int k = 0; k < n; ++k) nCopied += ArrayOf(a[k]) ? ArrayOf(a[k])->Length() : 1;
  if (!c->ChargeElements(nCopied)) return;
  Array* pOut = NewArray(c);
  if (!pOut) return;
  bool bFits = true;
  for (uint32_t i = 0; i < p->Length() && bFits; ++i) bFits = Append(pOut, p->Elements()[i]);
  for (int k = 0; k < n && bFits; ++k) {
    if (Array* pItem = ArrayOf(a[k])) {
      for (uint32_t i = 0; i < pItem->Length() && bFits; ++i) bFits = Append(pOut, pItem->Elements()[i]);
    } else {
      bFits = Append(pOut, a[k]);
    }
  }
  if (!bFits) return Release(pOut);
  Give(r, pOut);
}
ORV_ARRAY(Shift) {
  (void)c; (void)a; (void)n;
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const uint32_t nCount = p->Length();
  if (nCount == 0) {
    p->Resize(0);
    return;
  }
  if (!c->ChargeElements(nCount)) return;
  r = p->Elements()[0];
  Value* e = p->Elements();
  for (uint32_t i = 1; i < nCount; ++i) e[i - 1] = e[i];
  p->Resize(nCount - 1);
}
ORV_ARRAY(Unshift) {
  (void)c;
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const uint32_t nOld = p->Length();
  if (n <= 0) return r.SetInteger(int32_t(nOld));
  if (uint64_t(nOld) + uint32_t(n) > Array::kMaxLength || !c->ChargeElements(nOld) ||
      !p->Resize(nOld + uint32_t(n)))
    return;
  Value* e = p->Elements();
  for (uint32_t i = nOld; i-- > 0;) e[i + uint32_t(n)] = e[i];
  for (int i = 0; i < n; ++i) e[i] = a[i];
  r.SetInteger(int32_t(p->Length()));
}
ORV_ARRAY(Reverse) {
  (void)a; (void)n;
  Array* p = ArrayOf(self);
  if (!p || !c->ChargeElements(p->Length())) return r.SetUndefined();
  Value* e = p->Elements();
  for (uint32_t i = 0, j = p->Length(); i + 1 < j; ++i, --j) {
    const Value t = e[i];
    e[i] = e[j - 1];
    e[j - 1] = t;
  }
  r = self;
}
ORV_ARRAY(Slice) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const uint32_t nCount = p->Length();
  int64_t nStart = 0, nEnd = nCount;
  if (n >= 1) nStart = FromEnd(ToInteger(a[0]), nCount);
  if (n >= 2) nEnd = FromEnd(ToInteger(a[1]), nCount);
  if (nStart < nCount && nStart < nEnd && !c->ChargeElements(uint64_t((nEnd < nCount ? nEnd : nCount) - nStart)))
    return;
  Array* pOut = NewArray(c);
  if (!pOut) return;
  if (nStart < nCount && nStart < nEnd) {
    const int64_t nStop = nEnd < nCount ? nEnd : nCount;
    for (int64_t i = nStart; i < nStop; ++i)
      if (!Append(pOut, p->Elements()[i])) break;
  }
  Give(r, pOut);
}
ORV_ARRAY(Splice) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const uint32_t nCount = p->Length();
  const int64_t nStart = FromEnd(ToInteger(Arg(a, n, 0)), nCount);
  if (nStart >= nCount) return Give(r, NewArray(c));
  if (n == 1) return Give(r, ArrayCut(p, uint32_t(nStart), nCount - uint32_t(nStart)));
  int64_t nDelete = ToInteger(Arg(a, n, 1));
  if (nDelete < 0) return;
  if (nDelete > nCount - nStart) nDelete = nCount - nStart;
  const uint32_t nItems = n > 2 ? uint32_t(n - 2) : 0u;
  if (uint64_t(nCount) - uint64_t(nDelete) + nItems > Array::kMaxLength) return;  // would pass the cap
  Give(r, ArraySplice(p, uint32_t(nStart), uint32_t(nDelete), nItems ? a + 2 : nullptr, nItems));
}
ORV_ARRAY(Join) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  // Each element's text is made and appended: a step of the run's budget each, charged before
  // the join (the bytes joined are charged after it).
  if (!c->ChargeSteps(p->Length())) return;
  String* pSeparator = n > 0 ? ToString(c, a[0]) : NewString(c, ",", 1);
  if (!pSeparator) return;
  String* pText = ArrayJoin(p, pSeparator);
  Release(pSeparator);
  if (pText && !c->ChargeBytes(pText->Length())) {
    Release(pText);
    return;
  }
  Give(r, pText);
}
ORV_ARRAY(ToText) {
  (void)a; (void)n;
  Join(c, self, nullptr, 0, r);
}
ORV_ARRAY(Sort) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  uint32_t nFlags = 0;
  Value compare;  // held by this frame for the whole sort
  const Value* pCompare = nullptr;
  const Value& first = Arg(a, n, 0);
  if (IsNumberKind(first)) {
    nFlags = uint32_t(ToInteger(first));
  } else if (IsFunctionKind(first)) {
    compare = first;
    pCompare = &compare;
    if (n > 1) nFlags = uint32_t(ToInteger(a[1]));
  }
  if (nFlags & kSortReturnIndexedArray) {
    Array* pIndices = SortArrayIndexed(c, p, nFlags, nullptr, pCompare);
    if (!pIndices) return r.SetInteger(0);
    return Give(r, pIndices);
  }
  if (!SortArray(c, p, nFlags, nullptr, pCompare)) return r.SetInteger(0);
  r = self;
}
// The argument as an array: itself when it is one, else a new array holding it.
Value AsArray(InterpreterContext* c, const Value& v) {
  Value out;
  if (ArrayOf(v)) return v;
  Array* p = NewArray(c);
  if (!p) return out;
  Give(out, p);
  Append(p, v);
  return out;
}
ORV_ARRAY(SortOn) {
  r.SetUndefined();
  Array* p = ArrayOf(self);
  if (!p) return;
  const Value names = AsArray(c, Arg(a, n, 0));
  Value options;
  if (n < 2) Give(options, NewArray(c));
  else options = AsArray(c, a[1]);
  Array* pNames = ArrayOf(names);
  Array* pOptions = ArrayOf(options);
  if (!pNames || !pOptions || !pOptions->Resize(pNames->Length())) return;
  const size_t nLevels = pNames->Length() < kMaxSortOnLevels ? pNames->Length() : kMaxSortOnLevels;
  const InternedName* apNames[kMaxSortOnLevels];
  uint32_t anFlags[kMaxSortOnLevels];
  // A name's text may run a script that changes either array: each read is checked.
  for (size_t i = 0; i < nLevels; ++i) {
    if (i >= pNames->Length() || i >= pOptions->Length()) return;
    apNames[i] = ToAtom(c, pNames->Elements()[i]);
    if (!apNames[i]) return;
    anFlags[i] = uint32_t(ToInteger(pOptions->Elements()[i]));
  }
  SortArrayOn(c, p, apNames, anFlags, nLevels);
  r = self;
}

const NativeMember kArrayMembers[] = {
    {"length", FrameNative<GetLength>, FrameNative<SetLength>, nullptr},
    {"size", nullptr, nullptr, FrameNative<GetLength>},
    {"push", nullptr, nullptr, FrameNative<Push>},
    {"pop", nullptr, nullptr, FrameNative<Pop>},
    {"concat", nullptr, nullptr, FrameNative<Concat>},
    {"shift", nullptr, nullptr, FrameNative<Shift>},
    {"unshift", nullptr, nullptr, FrameNative<Unshift>},
    {"reverse", nullptr, nullptr, FrameNative<Reverse>},
    {"slice", nullptr, nullptr, FrameNative<Slice>},
    {"splice", nullptr, nullptr, FrameNative<Splice>},
    {"join", nullptr, nullptr, FrameNative<Join>},
    {"sort", nullptr, nullptr, FrameNative<Sort>},
    {"sortOn", nullptr, nullptr, FrameNative<SortOn>},
    {"toString", nullptr, nullptr, FrameNative<ToText>},
};

}  // namespace

const NativeMember* ArrayMembers(size_t* pCount) { return TableOf(kArrayMembers, pCount); }

void RegisterArrayMembers(InterpreterContext* c, Object* p) {
  size_t n = 0;
  const NativeMember* m = ArrayMembers(&n);
  InstallMembers(c, p, m, n);
}

}  // namespace vexil

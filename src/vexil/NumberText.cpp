#include "vexil/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

void NumberToText(char* p, float f) {
  if (std::isnan(f)) std::strcpy(p, "NaN");
  else if (f == 0.0f) std::strcpy(p, "0");
  else if (std::isinf(f)) std::strcpy(p, f > 0 ? "Infinity" : "-Infinity");
  else std::snprintf(p, kNumberTextSize, "%.7g", double(f));
}

String* FunctionToText(InterpreterContext* c) { return NewString(c, "[type Function]"); }

const InternedName* CaseFoldedName(InterpreterContext* c, const Value& v) {
  const InternedName* pName = ToAtom(c, v);
  if (!pName) return nullptr;
  std::vector<char> text(pName->Text(), pName->Text() + pName->Length());
  bool bChanged = false;
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') {
      ch = char(ch - 'A' + 'a');
      bChanged = true;
    }
  }
  return bChanged ? c->Names().Intern(text.data(), text.size()) : pName;
}

namespace detail {

const InternedName* conv_str::Name(InterpreterContext* c, const Value& v) { return ToAtom(c, v); }
const InternedName* conv_str_icase::Name(InterpreterContext* c, const Value& v) { return CaseFoldedName(c, v); }

namespace {
Value NameKey(const InternedName* p) {
  Value k;
  if (p) k.SetName(p);
  else k.SetUndefined();
  return k;
}
}  // namespace

template <class Conv>
Value numeric_convert<Conv>::Key(InterpreterContext* c, const Value& v) const {
  Value k;
  if (v.Code() == kTypeInteger) k.SetNumber(float(v.u.i));
  else if (v.Code() == kTypeNumber) k.SetNumber(v.u.f);
  else k = NameKey(Conv::Name(c, v));
  return k;
}

template <class Conv>
Value string_convert<Conv>::Key(InterpreterContext* c, const Value& v) const {
  return NameKey(Conv::Name(c, v));
}

const sort_key_convert& ConverterFor(uint32_t nFlags) {
  static const numeric_convert<conv_str_icase> s_numericIcase;
  static const numeric_convert<conv_str> s_numeric;
  static const string_convert<conv_str_icase> s_stringIcase;
  static const string_convert<conv_str> s_string;
  const bool bNumeric = nFlags & kSortNumeric, bIcase = nFlags & kSortCaseInsensitive;
  if (bNumeric) return bIcase ? static_cast<const sort_key_convert&>(s_numericIcase) : s_numeric;
  return bIcase ? static_cast<const sort_key_convert&>(s_stringIcase) : s_string;
}

bool KeyGreater(const Value& a, const Value& b) {
  const bool bNameA = a.Code() == kTypeName, bNameB = b.Code() == kTypeName;
  if (bNameA != bNameB) return bNameA;
  if (!bNameA) return a.u.f > b.u.f;
  const InternedName *x = a.u.pName, *y = b.u.pName;
  if (x == y) return false;
  const uint32_t n = x->Length() < y->Length() ? x->Length() : y->Length();
  const int c = std::memcmp(x->Text(), y->Text(), n);
  return c != 0 ? c > 0 : x->Length() > y->Length();
}

namespace {
struct KeyOrder {
  bool operator()(const SortEntry& a, const SortEntry& b) const { return KeyGreater(b.key, a.key); }
};

void Swap(SortEntry& a, SortEntry& b) {
  std::swap(a.nIndex, b.nIndex);
  Value t = a.key;
  a.key = b.key;
  b.key = t;
}

template <class L>
void InsertionSort(SortEntry* p, size_t n, const L& Before) {
  for (size_t i = 1; i < n; ++i)
    for (size_t j = i; j > 0 && Before(p[j], p[j - 1]); --j) Swap(p[j], p[j - 1]);
}

template <class L>
void SiftDown(SortEntry* p, size_t nRoot, size_t n, const L& Before) {
  for (;;) {
    size_t c = 2 * nRoot + 1;
    if (c >= n) return;
    if (c + 1 < n && Before(p[c], p[c + 1])) ++c;
    if (!Before(p[nRoot], p[c])) return;
    Swap(p[nRoot], p[c]);
    nRoot = c;
  }
}

template <class L>
void HeapSort(SortEntry* p, size_t n, const L& Before) {
  for (size_t i = n / 2; i-- > 0;) SiftDown(p, i, n, Before);
  for (size_t i = n; i-- > 1;) {
    Swap(p[0], p[i]);
    SiftDown(p, 0, i, Before);
  }
}

template <class L>
void IntroSort(SortEntry* p, size_t n, size_t nBudget, const L& Before) {
  while (n > 32) {
    if (nBudget == 0) {
      HeapSort(p, n, Before);
      return;
    }
    nBudget = nBudget / 2 + nBudget / 4;
    // Median of three into the middle, then partition around it.
    const size_t m = n / 2;
    if (Before(p[m], p[0])) Swap(p[m], p[0]);
    if (Before(p[n - 1], p[m])) Swap(p[n - 1], p[m]);
    if (Before(p[m], p[0])) Swap(p[m], p[0]);
    Swap(p[m], p[n - 1]);
    size_t nStore = 0;
    for (size_t i = 0; i + 1 < n; ++i)
      if (Before(p[i], p[n - 1])) Swap(p[i], p[nStore++]);
    Swap(p[nStore], p[n - 1]);
    // Recurse into the smaller side, loop on the larger.
    if (nStore < n - nStore - 1) {
      IntroSort(p, nStore, nBudget, Before);
      p += nStore + 1;
      n -= nStore + 1;
    } else {
      IntroSort(p + nStore + 1, n - nStore - 1, nBudget, Before);
      n = nStore;
    }
  }
  InsertionSort(p, n, Before);
}
}  // namespace

void SortEntriesByKey(SortEntry* p, size_t n) { IntroSort(p, n, n, KeyOrder()); }

void SortEntriesWithFunction(InterpreterContext* c, SortEntry* p, size_t n, const Value& compare) {
  // The function is held for the whole sort; it is called with null as "this" and the two keys
  // (the elements' texts), and a goes first when its answer as an integer is below zero. Inside
  // a script run each call costs a step, and a spent run stops calling: the sort still ends.
  const Value held = compare;
  auto before = [&](const SortEntry& a, const SortEntry& b) {
    if (c->m_bAbort || !c->ChargeSteps(1)) return false;
    Value args[2] = {a.key, b.key};
    Value self;
    self.SetNull();
    Value result;
    c->Call(held, self, args, 2, result);
    return ToInteger(result) < 0;
  };
  IntroSort(p, n, n, before);
}

}  // namespace detail

namespace {
using detail::SortEntry;

Value MemberOf(InterpreterContext* c, const Value& e, const InternedName* pMember) {
  Value m;
  m.SetUndefined();
  bool bFound = false;
  if (e.Code() >= kTypeObject) m = static_cast<Object*>(e.u.pObject)->GetMember(pMember, &bFound);
  else if (Object* pProto = c->Prototype(int(e.Code()))) m = pProto->GetMember(pMember, &bFound);
  return m;
}

bool SameKey(const Value& a, const Value& b) { return a.pType == b.pType && a.u.pObject == b.u.pObject; }

bool HasEqualNeighbours(const SortEntry* p, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (SameKey(p[i - 1].key, p[i].key)) return true;
  return false;
}

void ReverseEntries(SortEntry* p, size_t n) {
  for (size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    std::swap(p[i].nIndex, p[j - 1].nIndex);
    Value t = p[i].key;
    p[i].key = p[j - 1].key;
    p[j - 1].key = t;
  }
}

// One entry per element in array order: its index and the key of the element itself, or of its
// member of the name.
void BuildSortEntries(InterpreterContext* c, const std::vector<Value>& elements, const detail::sort_key_convert& conv,
                      std::vector<SortEntry>& entries) {
  entries.reserve(elements.size());
  for (uint32_t i = 0; i < elements.size(); ++i) entries.push_back(SortEntry{i, conv.Key(c, elements[i])});
}
void BuildFieldSortEntries(InterpreterContext* c, const std::vector<Value>& elements,
                           const detail::sort_key_convert& conv, const InternedName* pField,
                           std::vector<SortEntry>& entries) {
  entries.reserve(elements.size());
  for (uint32_t i = 0; i < elements.size(); ++i)
    entries.push_back(SortEntry{i, conv.Key(c, MemberOf(c, elements[i], pField))});
}

// Builds and sorts the records; false with the unique flag when two keys are equal. With a
// comparison function the keys are compared by it.
// The elements are copied first: key texts and the comparison function may run scripts that
// change the array, and the sorted result is made from the copy.
// A sort of n elements over the levels charges the run's step budget before it starts: a step
// for each element's key and for each of the about n log2 n comparisons of each level. False (the
// run ended by its budget, nothing sorted) when the budget cannot take it.
bool ChargeSort(InterpreterContext* c, uint64_t n, uint64_t nLevels) {
  uint64_t nLog = 1;
  while ((uint64_t(1) << nLog) < n) ++nLog;
  return c->ChargeSteps(nLevels * (n + n * nLog));
}

bool BuildSorted(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember,
                 const Value* pCompare, std::vector<Value>& elements, std::vector<SortEntry>& records) {
  if (pCompare) nFlags &= ~uint32_t(kSortNumeric | kSortCaseInsensitive);
  const detail::sort_key_convert& conv = detail::ConverterFor(nFlags);
  const uint32_t n = pArray->Length();
  if (!ChargeSort(c, n, 1)) return false;
  elements.assign(pArray->Elements(), pArray->Elements() + n);
  if (pMember) BuildFieldSortEntries(c, elements, conv, pMember, records);
  else BuildSortEntries(c, elements, conv, records);
  if (pCompare) detail::SortEntriesWithFunction(c, records.data(), records.size(), *pCompare);
  else detail::SortEntriesByKey(records.data(), records.size());
  if ((nFlags & kSortUnique) && HasEqualNeighbours(records.data(), records.size())) return false;
  if (nFlags & kSortDescending) ReverseEntries(records.data(), records.size());
  return true;
}

// Sorts the run by the member and flags of level k, then each run of equal keys by the next.
void RefineSortOn(InterpreterContext* c, const Value* pElements, SortEntry* p, size_t n,
                  const InternedName* const* ppNames, const uint32_t* pFlags, size_t nLevels) {
  if (nLevels == 0 || n < 2) return;
  const detail::sort_key_convert& conv = detail::ConverterFor(pFlags[0]);
  for (size_t i = 0; i < n; ++i) p[i].key = conv.Key(c, MemberOf(c, pElements[p[i].nIndex], ppNames[0]));
  detail::SortEntriesByKey(p, n);
  if (pFlags[0] & kSortDescending) ReverseEntries(p, n);
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && SameKey(p[a].key, p[b].key)) ++b;
    RefineSortOn(c, pElements, p + a, b - a, ppNames + 1, pFlags + 1, nLevels - 1);
    a = b;
  }
}
}  // namespace

bool SortArray(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember,
               const Value* pCompare) {
  std::vector<Value> elements;
  std::vector<SortEntry> records;
  if (!BuildSorted(c, pArray, nFlags, pMember, pCompare, elements, records)) return false;
  const uint32_t n = uint32_t(records.size());
  if (n == 0) return true;
  auto* p = static_cast<Value*>(Allocate(c->Memory(), sizeof(Value) * n));
  if (!p) return false;
  for (uint32_t i = 0; i < n; ++i) new (&p[i]) Value(elements[records[i].nIndex]);
  pArray->ReplaceElements(p, n);
  return true;
}

Array* SortArrayIndexed(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember,
                        const Value* pCompare) {
  std::vector<Value> elements;
  std::vector<SortEntry> records;
  if (!BuildSorted(c, pArray, nFlags, pMember, pCompare, elements, records)) return nullptr;
  Array* pOut = NewArray(c, int32_t(records.size()));
  if (!pOut) return nullptr;
  for (size_t i = 0; i < records.size(); ++i) pOut->Elements()[i].SetInteger(int32_t(records[i].nIndex));
  return pOut;
}

bool SortArrayOn(InterpreterContext* c, Array* pArray, const InternedName* const* ppNames, const uint32_t* pFlags,
                 size_t nLevels) {
  const uint32_t n = pArray->Length();
  if (n < 2 || nLevels == 0) return true;
  // Each level is one more nested pass: a script's long name list is cut to a fixed depth.
  if (nLevels > kMaxSortOnLevels) nLevels = kMaxSortOnLevels;
  if (!ChargeSort(c, n, nLevels)) return false;
  std::vector<Value> elements(pArray->Elements(), pArray->Elements() + n);
  std::vector<SortEntry> records;
  records.reserve(n);
  for (uint32_t i = 0; i < n; ++i) records.push_back(SortEntry{i, Value()});
  RefineSortOn(c, elements.data(), records.data(), n, ppNames, pFlags, nLevels);
  auto* p = static_cast<Value*>(Allocate(c->Memory(), sizeof(Value) * n));
  if (!p) return false;
  for (uint32_t i = 0; i < n; ++i) new (&p[i]) Value(elements[records[i].nIndex]);
  pArray->ReplaceElements(p, n);
  return true;
}

}  // namespace vexil

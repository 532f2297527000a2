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
  const InternedName* pName = ValueToName(c, v);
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

const InternedName* conv_str::Name(InterpreterContext* c, const Value& v) { return ValueToName(c, v); }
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
inline bool Before(const SortRecord& a, const SortRecord& b) { return KeyGreater(b.key, a.key); }

void Swap(SortRecord& a, SortRecord& b) {
  std::swap(a.nIndex, b.nIndex);
  Value t = a.key;
  a.key = b.key;
  b.key = t;
}

void InsertionSort(SortRecord* p, size_t n) {
  for (size_t i = 1; i < n; ++i)
    for (size_t j = i; j > 0 && Before(p[j], p[j - 1]); --j) Swap(p[j], p[j - 1]);
}

void SiftDown(SortRecord* p, size_t nRoot, size_t n) {
  for (;;) {
    size_t c = 2 * nRoot + 1;
    if (c >= n) return;
    if (c + 1 < n && Before(p[c], p[c + 1])) ++c;
    if (!Before(p[nRoot], p[c])) return;
    Swap(p[nRoot], p[c]);
    nRoot = c;
  }
}

void HeapSort(SortRecord* p, size_t n) {
  for (size_t i = n / 2; i-- > 0;) SiftDown(p, i, n);
  for (size_t i = n; i-- > 1;) {
    Swap(p[0], p[i]);
    SiftDown(p, 0, i);
  }
}

void IntroSort(SortRecord* p, size_t n, size_t nBudget) {
  while (n > 32) {
    if (nBudget == 0) {
      HeapSort(p, n);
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
      IntroSort(p, nStore, nBudget);
      p += nStore + 1;
      n -= nStore + 1;
    } else {
      IntroSort(p + nStore + 1, n - nStore - 1, nBudget);
      n = nStore;
    }
  }
  InsertionSort(p, n);
}
}  // namespace

void SortRecords(SortRecord* p, size_t n) { IntroSort(p, n, n); }

}  // namespace detail

namespace {
using detail::SortRecord;

// Builds and sorts the records; false with the unique flag when two keys are equal.
bool BuildSorted(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember,
                 std::vector<SortRecord>& records) {
  const detail::sort_key_convert& conv = detail::ConverterFor(nFlags);
  const uint32_t n = pArray->Length();
  records.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Value& e = pArray->Elements()[i];
    if (pMember) {
      Value m;
      m.SetUndefined();
      if (e.Code() >= kTypeObject) {
        bool bFound = false;
        m = static_cast<Object*>(e.u.pObject)->GetMember(pMember, &bFound);
      } else if (Object* pProto = c->Prototype(int(e.Code()))) {
        bool bFound = false;
        m = pProto->GetMember(pMember, &bFound);
      }
      records.push_back(SortRecord{i, conv.Key(c, m)});
    } else {
      records.push_back(SortRecord{i, conv.Key(c, e)});
    }
  }
  detail::SortRecords(records.data(), records.size());
  if (nFlags & kSortUnique) {
    for (size_t i = 1; i < records.size(); ++i) {
      const Value &a = records[i - 1].key, &b = records[i].key;
      if (a.pType == b.pType && a.u.pObject == b.u.pObject) return false;
    }
  }
  if (nFlags & kSortDescending) {
    for (size_t i = 0, j = records.size(); i + 1 < j; ++i, --j) {
      std::swap(records[i].nIndex, records[j - 1].nIndex);
      Value t = records[i].key;
      records[i].key = records[j - 1].key;
      records[j - 1].key = t;
    }
  }
  return true;
}
}  // namespace

bool SortArray(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember) {
  std::vector<SortRecord> records;
  if (!BuildSorted(c, pArray, nFlags, pMember, records)) return false;
  const uint32_t n = pArray->Length();
  if (n == 0) return true;
  auto* p = static_cast<Value*>(Allocate(c->Memory(), sizeof(Value) * n));
  if (!p) return false;
  for (uint32_t i = 0; i < n; ++i) new (&p[i]) Value(pArray->Elements()[records[i].nIndex]);
  pArray->ReplaceElements(p, n);
  return true;
}

Array* SortArrayIndexed(InterpreterContext* c, Array* pArray, uint32_t nFlags, const InternedName* pMember) {
  std::vector<SortRecord> records;
  if (!BuildSorted(c, pArray, nFlags, pMember, records)) return nullptr;
  Array* pOut = NewArray(c, int32_t(records.size()));
  if (!pOut) return nullptr;
  for (size_t i = 0; i < records.size(); ++i) pOut->Elements()[i].SetInteger(int32_t(records[i].nIndex));
  return pOut;
}

}  // namespace vexil

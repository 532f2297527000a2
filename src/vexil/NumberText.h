// Number text, function text, case-folded names, and the sort keys and array sort drivers of the
// "Array" methods.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Value.h"

namespace vexil {

class Array;
class InterpreterContext;
class String;
struct InternedName;

constexpr size_t kNumberTextSize = 65;
// NaN "NaN", either zero "0", infinities "Infinity"/"-Infinity", else "%.7g". The buffer holds at
// least kNumberTextSize bytes.
void NumberToText(char* pBuffer, float f);
String* FunctionToText(InterpreterContext* pContext);
// The value's name with A-Z folded to a-z, interned.
const InternedName* CaseFoldedName(InterpreterContext* pContext, const Value& v);

enum SortFlags : uint32_t {
  kSortCaseInsensitive = 0x01,
  kSortDescending = 0x02,
  kSortUnique = 0x04,
  kSortReturnIndexedArray = 0x08,
  kSortNumeric = 0x10,
};

namespace detail {
class sort_key_convert {
public:
  virtual Value Key(InterpreterContext* pContext, const Value& v) const = 0;
protected:
  ~sort_key_convert() = default;
};
struct conv_str {
  static const InternedName* Name(InterpreterContext* c, const Value& v);
};
struct conv_str_icase {
  static const InternedName* Name(InterpreterContext* c, const Value& v);
};
template <class Conv>
class numeric_convert final : public sort_key_convert {
public:
  Value Key(InterpreterContext* pContext, const Value& v) const override;
};
template <class Conv>
class string_convert final : public sort_key_convert {
public:
  Value Key(InterpreterContext* pContext, const Value& v) const override;
};

// The converter the flags choose.
const sort_key_convert& ConverterFor(uint32_t nFlags);
// Whether a's key is greater than b's: numbers by value, names by unsigned bytes, every name
// above every number.
bool KeyGreater(const Value& a, const Value& b);

struct SortEntry {
  uint32_t nIndex;
  Value key;
};
// Sorts ascending by key (introsort; not stable).
void SortEntriesByKey(SortEntry* p, size_t n);
// The same sort with a script comparison function on the records' keys (the elements' texts):
// a goes before b when compare(a, b), as an integer, is below zero.
void SortEntriesWithFunction(InterpreterContext* pContext, SortEntry* p, size_t n, const Value& compare);
}  // namespace detail

// Sorts the array in place by its elements (or by the named member of each element when pMember
// is set), or by a comparison function (the numeric and case flags are then dropped). False
// with the unique flag when two keys are equal; the array is then unchanged.
bool SortArray(InterpreterContext* pContext, Array* pArray, uint32_t nFlags, const InternedName* pMember = nullptr,
               const Value* pCompare = nullptr);
// The return-indexed form: a new array of the initial positions in sorted order (the array is
// unchanged); null with the unique flag when two keys are equal, or when memory ran out.
Array* SortArrayIndexed(InterpreterContext* pContext, Array* pArray, uint32_t nFlags,
                        const InternedName* pMember = nullptr, const Value* pCompare = nullptr);
// The multi-key form: by the first member name with the first flags (reversed when descending),
// then each run of equal keys by the next name with its flags. Arrays of fewer than two elements
// stay as they are. False when memory ran out.
constexpr size_t kMaxSortOnLevels = 64;  // names past these levels are not sorted by
bool SortArrayOn(InterpreterContext* pContext, Array* pArray, const InternedName* const* ppNames, const uint32_t* pFlags,
                 size_t nLevels);

}  // namespace vexil

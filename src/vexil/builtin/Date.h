// The Date class: a signed 32-bit count of seconds since 1970 UTC, with its calendar fields and
// setters, over the library's time source (none: time 0, local offset 0, empty text).
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Object.h"

namespace vexil {

struct NativeMember;

namespace as20 {
class Date : public Object {
public:
  Date(const ObjectCreateInfo& info, int32_t nTime) : Object(info), m_nTime(nTime) {}
  int32_t m_nTime;
};
}  // namespace as20

// Times out of the 32-bit range wrap: the low 32 bits of the two's complement.
inline int32_t WrapTime(int64_t n) { return int32_t(uint32_t(uint64_t(n))); }
// A 64-bit product or sum kept within the 64-bit range (the calendar's inputs are 32-bit, so
// this bounds nothing in range and only guards the arithmetic).
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingMultiply(int64_t a, int64_t b);

// The day number of a calendar date (day 0 is 1970-01-01): months outside 0..11 move into the
// neighbouring years, dates count on from the first of the month.
int64_t DayNumber(int64_t nYear, int64_t nMonth, int64_t nDate);
struct CalendarDay {
  int64_t nYear;
  int32_t nMonth;    // 0..11
  int32_t nDate;     // 1..31
  int32_t nWeekday;  // 0 Sunday .. 6
};
CalendarDay CalendarOfDay(int64_t nDay);

const ValueType* DateType();
// A Date of that time with the Date prototype; null when memory ran out.
Value NewDate(InterpreterContext* pContext, int32_t nTime = 0);
const NativeMember* DateMembers(size_t* pCount);
const NativeMember* DateClassMembers(size_t* pCount);
NativeCallback DateConstructor();

}  // namespace vexil

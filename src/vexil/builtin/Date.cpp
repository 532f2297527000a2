/*
 * Turns a time in seconds into calendar fields and back, and offers this to scripts as tables of
 * natives. A getter or setter is a plain function over a time; the Get and Set templates check
 * that the receiver is a Date, and Set stores the result in it. Members that depend on the zone go
 * through a Clock, which asks the context's time source for the offset, splits the time with
 * CalendarOfDay and rebuilds it from a DayNumber. Divisions of times round down, so times before
 * 1970 still give fields in their normal ranges.
 */
#include "vexil/builtin/Date.h"

#include <limits>

#include "vexil/NativeFrame.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both operands have the same sign, so the sign of b alone tells which
  // limit was passed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  // Neither factor can be 0 after an overflow, so comparing the signs is enough to choose the
  // limit.
  return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

namespace {

// Floor division and a remainder in 0..n-1 (n > 0).
int64_t FloorDiv(int64_t a, int64_t n) { return a / n - ((a % n) < 0 ? 1 : 0); }
// With a = -1 and n = 12, FloorDiv gives -1 and Mod gives 11, where plain C++ division would give
// 0 and -1.
int64_t Mod(int64_t a, int64_t n) { return a - FloorDiv(a, n) * n; }

// Years far outside the 32-bit time range still map to a day, with the arithmetic kept in range.
constexpr int64_t kYearLimit = int64_t(1) << 40;

}  // namespace

// Counts in years that start in March, so that a leap day is the last day of its year and needs no
// special case. For 1970, month 0, date 1: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
// and 4 * 146097 + 135080 - 719468 = 0.
int64_t DayNumber(int64_t nYear, int64_t nMonth, int64_t nDate) {
  // Whole years in nMonth carry into the year first: month -1 of 1970 becomes month 11 of 1969.
  int64_t y = SaturatingAdd(nYear, FloorDiv(nMonth, 12));
  // The clamp must come before the era arithmetic, whose plain products and sums could otherwise
  // overflow for a saturated year.
  if (y > kYearLimit) y = kYearLimit;
  if (y < -kYearLimit) y = -kYearLimit;
  const int64_t m = Mod(nMonth, 12) + 1;  // 1..12
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Days from 1 March to the first of the month: March gives 2 / 5 = 0, April 155 / 5 = 31, May
  // 308 / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The date is added without a range check, so date 0 is the last day of the month before and
  // date 32 runs on into a later month.
  return SaturatingAdd(era * 146097 + doe - 719468, SaturatingAdd(nDate, -1));
}

// The inverse of DayNumber, using the same March-based years and 400-year eras of 146097 days. Day
// 0 gives z = 719468, era 4, doe 135080, yoe 369 and doy 306, hence mp 10, date 1, month 0 and
// year 1970.
CalendarDay CalendarOfDay(int64_t nDay) {
  const int64_t z = SaturatingAdd(nDay, 719468);
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365: doe 1460 is the leap day ending
  // year 3, and (1460 - 1) / 365 stays 3 where 1460 / 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CalendarDay c;
  c.nDate = int32_t(doy - (153 * mp + 2) / 5 + 1);
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  c.nMonth = int32_t(m - 1);
  // January and February were counted at the end of the March-based year, so they belong to the
  // next calendar year.
  c.nYear = SaturatingAdd(yoe + era * 400, m <= 2 ? 1 : 0);
  // Day 0 was a Thursday, hence the 4; day -5 gives Mod(-1, 7) = 6, a Saturday.
  c.nWeekday = int32_t(Mod(SaturatingAdd(nDay, 4), 7));
  return c;
}

// The table is built on the first call, and later calls return the same address.
const ValueType* DateType() {
  static ClassTable t(kTypeDate);
  return &t.table;
}

namespace {

using A = const Value*;

// The type is checked before the downcast; null means the value is no Date or holds no object, and
// callers must test for it.
as20::Date* CastDate(const Value& v) {
  return (IsOfType(v, DateType()) && v.u.pObject) ? static_cast<as20::Date*>(v.u.pObject) : nullptr;
}
// Null when the context has no system or the system has no time source, so callers must test it
// before use.
TimeZoneSource* Source(InterpreterContext* c) { return c->m_pSystem ? c->m_pSystem->m_pTimeZone : nullptr; }
int64_t IntArg(A a, int n, int i) { return ArgInteger(a, n, i); }

// One member's view of a time: the offset is asked once.
struct Clock {
  // The offset is in minutes and is added to UTC to get local time; without a source it stays 0.
  // The time is held in 64 bits, so adding the offset cannot overflow near the 32-bit limits.
  Clock(InterpreterContext* c, int32_t nTime) : t(nTime) {
    if (TimeZoneSource* s = Source(c)) offset = s->GetLocalOffset(t);
  }
  int64_t LocalMinutes() const { return offset + FloorDiv(t, 60); }
  int64_t LocalSeconds() const { return t + 60 * offset; }
  CalendarDay Local() const { return CalendarOfDay(FloorDiv(LocalMinutes(), 1440)); }
  CalendarDay Utc() const { return CalendarOfDay(FloorDiv(t, 86400)); }
  // A local calendar day at the local time of day kept.
  int32_t AtLocalDay(int64_t nDay) const {
    // The time of day is taken in local time and the offset is then removed to return to UTC. With
    // t = 82800 and offset 120, local time is 90000, or 01:00 on day 1; AtLocalDay(1) gives 86400
    // + 3600 - 7200 = 82800 again.
    return WrapTime(SaturatingAdd(SaturatingMultiply(nDay, 86400), Mod(LocalSeconds(), 86400) - 60 * offset));
  }
  int32_t AtUtcDay(int64_t nDay) const { return WrapTime(SaturatingAdd(SaturatingMultiply(nDay, 86400), Mod(t, 86400))); }

  int64_t t;
  int64_t offset = 0;
};

int32_t Now(InterpreterContext* c) {
  TimeZoneSource* s = Source(c);
  return s ? WrapTime(s->Now()) : 0;
}

// --- setters over a time ----------------------------------------------------------------------

int32_t SetFullYear(InterpreterContext* c, int32_t t, A a, int n, int64_t nYear) {
  const Clock k(c, t);
  const CalendarDay d = k.Local();
  return k.AtLocalDay(DayNumber(nYear, n > 1 ? IntArg(a, n, 1) : d.nMonth, n > 2 ? IntArg(a, n, 2) : d.nDate));
}
// Applies to every year below 100, negative ones too: 99 becomes 1999 and -1 becomes 1899, while
// 100 stays 100.
int64_t YearOf1900(int64_t y) { return y < 100 ? y + 1900 : y; }
int32_t SetMonth(InterpreterContext* c, int32_t t, A a, int n) {
  const Clock k(c, t);
  const CalendarDay d = k.Local();
  return k.AtLocalDay(DayNumber(d.nYear, IntArg(a, n, 0), n > 1 ? IntArg(a, n, 1) : d.nDate));
}
int32_t SetDate(InterpreterContext* c, int32_t t, int64_t nDate) {
  const Clock k(c, t);
  const CalendarDay d = k.Local();
  return k.AtLocalDay(DayNumber(d.nYear, d.nMonth, nDate));
}
int32_t SetHours(InterpreterContext* c, int32_t t, int64_t h) {
  const Clock k(c, t);
  const int64_t L = k.LocalSeconds();
  // Keeps the local day, minutes and seconds. Hours are not limited to 0..23: 25 gives 01:00 on
  // the next day, and -1 gives 23:00 on the day before.
  return WrapTime(FloorDiv(L, 86400) * 86400 + h * 3600 + Mod(L, 3600) - 60 * k.offset);
}
int32_t SetMinutes(InterpreterContext* c, int32_t t, int64_t m) {
  const Clock k(c, t);
  const int64_t L = k.LocalSeconds();
  // The hour must be cut in local time, since an offset need not be whole hours. With t = 0 and
  // offset 330, L is 19800 (05:30); setting minute 0 gives 18000 - 19800 = -1800, which is 05:00
  // local.
  return WrapTime(FloorDiv(L, 3600) * 3600 + m * 60 + Mod(L, 60) - 60 * k.offset);
}
// Needs no offset: offsets are whole minutes, so the seconds are the same in local time and UTC.
int32_t SetSeconds(int32_t t, int64_t s) { return WrapTime(FloorDiv(t, 60) * 60 + s); }

// --- natives ----------------------------------------------------------------------------------

using Getter = int64_t (*)(InterpreterContext* c, int32_t t);
// Wraps a Getter as a native: a receiver that is no Date gives undefined, and arguments are
// ignored.
template <Getter F>
void Get(InterpreterContext* c, const Value& self, A, int, Value& r) {
  as20::Date* d = CastDate(self);
  if (!d) return r.SetUndefined();
  r.SetInteger(int32_t(F(c, d->m_nTime)));
}
int64_t FullYear(InterpreterContext* c, int32_t t) { return Clock(c, t).Local().nYear; }
int64_t Year(InterpreterContext* c, int32_t t) { return Clock(c, t).Local().nYear - 1900; }
int64_t Month(InterpreterContext* c, int32_t t) { return Clock(c, t).Local().nMonth; }
int64_t DateOf(InterpreterContext* c, int32_t t) { return Clock(c, t).Local().nDate; }
int64_t Day(InterpreterContext* c, int32_t t) { return Clock(c, t).Local().nWeekday; }
// Rounding down keeps this in 0..23 before 1970: at t = -60 and offset 0, LocalMinutes is -1, so
// the hour is 23 and the minute 59.
int64_t Hours(InterpreterContext* c, int32_t t) { return Mod(FloorDiv(Clock(c, t).LocalMinutes(), 60), 24); }
int64_t Minutes(InterpreterContext* c, int32_t t) { return Mod(Clock(c, t).LocalMinutes(), 60); }
int64_t Seconds(InterpreterContext*, int32_t t) { return Mod(t, 60); }
// Times hold whole seconds, so both millisecond getters share this.
int64_t Zero(InterpreterContext*, int32_t) { return 0; }
int64_t Time(InterpreterContext*, int32_t t) { return t; }
int64_t Offset(InterpreterContext* c, int32_t t) { return Clock(c, t).offset; }
int64_t UtcFullYear(InterpreterContext* c, int32_t t) { return Clock(c, t).Utc().nYear; }
int64_t UtcYear(InterpreterContext* c, int32_t t) { return Clock(c, t).Utc().nYear - 1900; }
int64_t UtcMonth(InterpreterContext* c, int32_t t) { return Clock(c, t).Utc().nMonth; }
int64_t UtcDate(InterpreterContext* c, int32_t t) { return Clock(c, t).Utc().nDate; }
int64_t UtcHours(InterpreterContext*, int32_t t) { return Mod(FloorDiv(t, 3600), 24); }
int64_t UtcMinutes(InterpreterContext*, int32_t t) { return Mod(FloorDiv(t, 60), 60); }

using Setter = int32_t (*)(InterpreterContext* c, int32_t t, A a, int n);
// Wraps a Setter as a native: F gets the old time and returns the new one, which is stored in the
// Date and is also the script's result.
template <Setter F>
void Set(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  as20::Date* d = CastDate(self);
  if (!d) return r.SetUndefined();
  d->m_nTime = F(c, d->m_nTime, a, n);
  r.SetInteger(d->m_nTime);
}
int32_t DoSetFullYear(InterpreterContext* c, int32_t t, A a, int n) { return SetFullYear(c, t, a, n, IntArg(a, n, 0)); }
int32_t DoSetYear(InterpreterContext* c, int32_t t, A a, int n) {
  // Passing a count of 1 makes SetFullYear ignore further arguments and keep the month and date.
  return SetFullYear(c, t, a, 1, YearOf1900(IntArg(a, n, 0)));
}
int32_t DoSetMonth(InterpreterContext* c, int32_t t, A a, int n) { return SetMonth(c, t, a, n); }
int32_t DoSetDate(InterpreterContext* c, int32_t t, A a, int n) { return SetDate(c, t, IntArg(a, n, 0)); }
int32_t DoSetHours(InterpreterContext* c, int32_t t, A a, int n) { return SetHours(c, t, IntArg(a, n, 0)); }
int32_t DoSetMinutes(InterpreterContext* c, int32_t t, A a, int n) { return SetMinutes(c, t, IntArg(a, n, 0)); }
int32_t DoSetSeconds(InterpreterContext*, int32_t t, A a, int n) { return SetSeconds(t, IntArg(a, n, 0)); }
// The time cannot hold milliseconds, so it is returned unchanged; the argument still goes through
// IntArg, so any effect of converting it remains.
int32_t DoSetMilliseconds(InterpreterContext*, int32_t t, A a, int n) {
  (void)IntArg(a, n, 0);
  return t;
}
int32_t DoSetTime(InterpreterContext*, int32_t, A a, int n) { return int32_t(IntArg(a, n, 0)); }
int32_t DoSetUtcFullYear(InterpreterContext* c, int32_t t, A a, int n) {
  const Clock k(c, t);
  const CalendarDay d = k.Utc();
  return k.AtUtcDay(DayNumber(IntArg(a, n, 0), n > 1 ? IntArg(a, n, 1) : d.nMonth, n > 2 ? IntArg(a, n, 2) : d.nDate));
}
int32_t DoSetUtcMonth(InterpreterContext* c, int32_t t, A a, int n) {
  const Clock k(c, t);
  const CalendarDay d = k.Utc();
  return k.AtUtcDay(DayNumber(d.nYear, IntArg(a, n, 0), n > 1 ? IntArg(a, n, 1) : d.nDate));
}
int32_t DoSetUtcDate(InterpreterContext* c, int32_t t, A a, int n) {
  const Clock k(c, t);
  const CalendarDay d = k.Utc();
  return k.AtUtcDay(DayNumber(d.nYear, d.nMonth, IntArg(a, n, 0)));
}
// The optional arguments are minutes, seconds and milliseconds; those left out keep the old
// minutes and seconds. UtcMinutes does not use its context, so null can be passed.
int32_t DoSetUtcHours(InterpreterContext*, int32_t t, A a, int n) {
  if (n > 3) (void)IntArg(a, n, 3);
  const int64_t m = n > 1 ? IntArg(a, n, 1) : UtcMinutes(nullptr, t);
  const int64_t s = n > 2 ? IntArg(a, n, 2) : Mod(t, 60);
  return WrapTime(FloorDiv(t, 86400) * 86400 + IntArg(a, n, 0) * 3600 + m * 60 + s);
}
int32_t DoSetUtcMinutes(InterpreterContext*, int32_t t, A a, int n) {
  if (n > 2) (void)IntArg(a, n, 2);
  const int64_t s = n > 1 ? IntArg(a, n, 1) : Mod(t, 60);
  return WrapTime(FloorDiv(t, 86400) * 86400 + UtcHours(nullptr, t) * 3600 + IntArg(a, n, 0) * 60 + s);
}
int32_t DoSetUtcSeconds(InterpreterContext*, int32_t t, A a, int n) {
  if (n > 1) (void)IntArg(a, n, 1);
  return SetSeconds(t, IntArg(a, n, 0));
}

void ToText(InterpreterContext* c, const Value& self, A, int, Value& r) {
  as20::Date* d = CastDate(self);
  if (!d) return r.SetUndefined();
  // The buffer starts zeroed, so without a time source the text is empty; with one, the last byte
  // is set to 0 again after Format, which bounds the text even if all 128 bytes were written.
  char ac[128] = {};
  if (TimeZoneSource* s = Source(c)) {
    s->Format(d->m_nTime, ac, sizeof ac);
    ac[sizeof ac - 1] = 0;
  }
  const InternedName* p = c->Names().Intern(ac);
  if (p) r.SetName(p);
  else r.SetUndefined();
}

// Works without a receiver and never asks for an offset. A missing date counts as 1 and missing
// hours, minutes and seconds as 0; larger values carry over, so hour 24 is the next day's
// midnight.
void Utc(InterpreterContext*, const Value&, A a, int n, Value& r) {
  if (n > 6) (void)IntArg(a, n, 6);
  const int64_t nDay = DayNumber(IntArg(a, n, 0), IntArg(a, n, 1), n > 2 ? IntArg(a, n, 2) : 1);
  const int64_t nSeconds = (n > 3 ? IntArg(a, n, 3) : 0) * 3600 + (n > 4 ? IntArg(a, n, 4) : 0) * 60 +
                           (n > 5 ? IntArg(a, n, 5) : 0);
  r.SetInteger(WrapTime(SaturatingAdd(SaturatingMultiply(nDay, 86400), nSeconds)));
}

// Starts from the current time; a single argument changes it only when it is a Date, whose time is
// copied. With two or more, each setter works on the result of the one before, so parts not given
// keep their current values.
void DateNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  int32_t t = Now(c);
  if (n == 1) {
    if (as20::Date* d = CastDate(a[0])) t = d->m_nTime;
  } else if (n >= 2) {
    t = SetFullYear(c, t, a, 1, YearOf1900(IntArg(a, n, 0)));
    // Moving a on by one puts the month at index 0, where SetMonth reads it, and the count of 1
    // makes it keep the date.
    t = SetMonth(c, t, a + 1, 1);
    if (n > 6) (void)IntArg(a, n, 6);
    if (n > 5) t = SetSeconds(t, IntArg(a, n, 5));
    if (n > 4) t = SetMinutes(c, t, IntArg(a, n, 4));
    if (n > 3) t = SetHours(c, t, IntArg(a, n, 3));
    if (n > 2) t = SetDate(c, t, IntArg(a, n, 2));
  }
  r = NewDate(c, t);
}

// Each row binds a script name to a native. Local and UTC seconds share one getter, as do getTime
// and valueOf, and both millisecond setters share one function.
const NativeMember kDateMembers[] = {
    {"getFullYear", nullptr, nullptr, FrameNative<Get<FullYear>>},
    {"getYear", nullptr, nullptr, FrameNative<Get<Year>>},
    {"getMonth", nullptr, nullptr, FrameNative<Get<Month>>},
    {"getDate", nullptr, nullptr, FrameNative<Get<DateOf>>},
    {"getDay", nullptr, nullptr, FrameNative<Get<Day>>},
    {"getHours", nullptr, nullptr, FrameNative<Get<Hours>>},
    {"getMinutes", nullptr, nullptr, FrameNative<Get<Minutes>>},
    {"getSeconds", nullptr, nullptr, FrameNative<Get<Seconds>>},
    {"getMilliseconds", nullptr, nullptr, FrameNative<Get<Zero>>},
    {"getTime", nullptr, nullptr, FrameNative<Get<Time>>},
    {"getTimezoneOffset", nullptr, nullptr, FrameNative<Get<Offset>>},
    {"getUTCFullYear", nullptr, nullptr, FrameNative<Get<UtcFullYear>>},
    {"getUTCYear", nullptr, nullptr, FrameNative<Get<UtcYear>>},
    {"getUTCMonth", nullptr, nullptr, FrameNative<Get<UtcMonth>>},
    {"getUTCDate", nullptr, nullptr, FrameNative<Get<UtcDate>>},
    {"getUTCHours", nullptr, nullptr, FrameNative<Get<UtcHours>>},
    {"getUTCMinutes", nullptr, nullptr, FrameNative<Get<UtcMinutes>>},
    {"getUTCSeconds", nullptr, nullptr, FrameNative<Get<Seconds>>},
    {"getUTCMilliseconds", nullptr, nullptr, FrameNative<Get<Zero>>},
    {"setFullYear", nullptr, nullptr, FrameNative<Set<DoSetFullYear>>},
    {"setYear", nullptr, nullptr, FrameNative<Set<DoSetYear>>},
    {"setMonth", nullptr, nullptr, FrameNative<Set<DoSetMonth>>},
    {"setDate", nullptr, nullptr, FrameNative<Set<DoSetDate>>},
    {"setHours", nullptr, nullptr, FrameNative<Set<DoSetHours>>},
    {"setMinutes", nullptr, nullptr, FrameNative<Set<DoSetMinutes>>},
    {"setSeconds", nullptr, nullptr, FrameNative<Set<DoSetSeconds>>},
    {"setMilliseconds", nullptr, nullptr, FrameNative<Set<DoSetMilliseconds>>},
    {"setTime", nullptr, nullptr, FrameNative<Set<DoSetTime>>},
    {"setUTCFullYear", nullptr, nullptr, FrameNative<Set<DoSetUtcFullYear>>},
    {"setUTCMonth", nullptr, nullptr, FrameNative<Set<DoSetUtcMonth>>},
    {"setUTCDate", nullptr, nullptr, FrameNative<Set<DoSetUtcDate>>},
    {"setUTCHours", nullptr, nullptr, FrameNative<Set<DoSetUtcHours>>},
    {"setUTCMinutes", nullptr, nullptr, FrameNative<Set<DoSetUtcMinutes>>},
    {"setUTCSeconds", nullptr, nullptr, FrameNative<Set<DoSetUtcSeconds>>},
    {"setUTCMilliseconds", nullptr, nullptr, FrameNative<Set<DoSetMilliseconds>>},
    {"toString", nullptr, nullptr, FrameNative<ToText>},
    {"valueOf", nullptr, nullptr, FrameNative<Get<Time>>},
};
const NativeMember kDateClassMembers[] = {
    {"UTC", nullptr, nullptr, FrameNative<Utc>},
};

}  // namespace

const NativeMember* DateMembers(size_t* pCount) { return TableOf(kDateMembers, pCount); }
const NativeMember* DateClassMembers(size_t* pCount) { return TableOf(kDateClassMembers, pCount); }
NativeCallback DateConstructor() { return FrameNative<DateNew>; }
Value NewDate(InterpreterContext* c, int32_t nTime) { return MakeClassValue<as20::Date>(c, DateType(), nTime); }

}  // namespace vexil

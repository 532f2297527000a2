// The Math object: constant getters and single-precision functions of their number arguments.
#include <cmath>

#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/builtin/Globals.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

using A = const Value*;

// A missing argument is NaN.
double Num(A a, int n, int i) { return i < n ? ToNumber(a[i]) : std::nan(""); }
// Results computed in double are narrowed to float here, so PI reaches the script as about
// 3.1415927.
void Result(Value& r, double d) { r.SetNumber(float(d)); }

// Turns a plain double function into a native. F is a template argument, so each function gets its
// own instantiation for the method table; a call without arguments computes F(NaN).
template <double (*F)(double)>
void Unary(InterpreterContext*, const Value&, A a, int n, Value& r) { Result(r, F(Num(a, n, 0))); }
// A missing second argument is NaN, so pow(2) gives NaN while max(2) gives 2.
template <double (*F)(double, double)>
void Binary(InterpreterContext*, const Value&, A a, int n, Value& r) { Result(r, F(Num(a, n, 0), Num(a, n, 1))); }

// The std functions are overloaded for several floating types; these wrappers give Unary and
// Binary one exact double signature to take as F.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
// Unordered comparisons answer the first argument.
double Max(double a, double b) { return a < b ? b : a; }
// A NaN on either side makes the comparison false: min(NaN, 1) is NaN and min(1, NaN) is 1.
double Min(double a, double b) { return a > b ? b : a; }
double Pow(double x, double y) { return std::pow(x, y); }
// The sum is rounded to a float before the floor: halves go up.
double Round(double x) { return std::floor(double(float(float(x) + 0.5f))); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

void Random(InterpreterContext* c, const Value&, A, int, Value& r) {
  // Keeps the low 15 bits, 0 to 32767, and scales them by 1/32768, so the result runs from 0 to
  // about 0.99997 and never reaches 1.
  r.SetNumber(float(c->m_random.NextInt() & 0x7FFF) * (1.0f / 32768.0f));
}

// K indexes kValues, whose order must match the names in InstallMathMembers: Constant<5> returns
// 3.14159 and is paired there with "PI".
template <int K>
void Constant(InterpreterContext*, const Value&, A, int, Value& r) {
  static constexpr double kValues[] = {2.718281828459045, 2.302585092994046, 0.6931471805599453, 0.4342944819032518,
                                       1.4426950408889634, 3.141592653589793, 0.7071067811865476, 1.4142135623730951};
  Result(r, kValues[K]);
}

}  // namespace

void InstallMathMembers(Object* p) {
  const char* const apConstants[] = {"E", "LN10", "LN2", "LOG10E", "LOG2E", "PI", "SQRT1_2", "SQRT2"};
  const NativeCallback apGetters[] = {FrameNative<Constant<0>>, FrameNative<Constant<1>>, FrameNative<Constant<2>>,
                                      FrameNative<Constant<3>>, FrameNative<Constant<4>>, FrameNative<Constant<5>>,
                                      FrameNative<Constant<6>>, FrameNative<Constant<7>>};
  // Names and getters are paired by index, so a new constant needs an entry at the same position
  // in both arrays and in kValues, and a higher bound here.
  for (int i = 0; i < 8; ++i) InstallGetter(p, apConstants[i], apGetters[i]);
  struct Method {
    const char* pName;
    NativeCallback pfn;
  };
  const Method kMethods[] = {
      {"abs", FrameNative<Unary<Abs>>},     {"acos", FrameNative<Unary<Acos>>},    {"asin", FrameNative<Unary<Asin>>},
      {"atan", FrameNative<Unary<Atan>>},   {"atan2", FrameNative<Binary<Atan2>>}, {"ceil", FrameNative<Unary<Ceil>>},
      {"cos", FrameNative<Unary<Cos>>},     {"exp", FrameNative<Unary<Exp>>},      {"floor", FrameNative<Unary<Floor>>},
      {"log", FrameNative<Unary<Log>>},     {"max", FrameNative<Binary<Max>>},     {"min", FrameNative<Binary<Min>>},
      {"pow", FrameNative<Binary<Pow>>},    {"random", FrameNative<Random>},       {"round", FrameNative<Unary<Round>>},
      {"sin", FrameNative<Unary<Sin>>},     {"sqrt", FrameNative<Unary<Sqrt>>},    {"tan", FrameNative<Unary<Tan>>},
  };
  for (const Method& m : kMethods) InstallMethod(p, m.pName, m.pfn);
}

}  // namespace vexil

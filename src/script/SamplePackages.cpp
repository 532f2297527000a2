// The two sample packages opened beside the API: "Common" (class Test, module Input) and
// "BINDSAMPLE" (nested modules and the sample classes). Nothing in the game calls them.
#include <lua.hpp>
#include <tolua++.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "script/LuaPackages.h"
#include "script/ScriptWrapper.h"

namespace ORV::Lua {
namespace {

using namespace Binding;
using Script::SScriptCall;
using Script::SScriptResult;

constexpr uint8_t kNoClass = Script::kNoClass;

// A row without parameters, result or class, which is enough for constructors and plain calls. The
// values are positional and must stay in the order of SEntry's fields.
constexpr SEntry Row(uint8_t table, const char* name, EKind kind, int16_t previous = -1) {
  return {table, name, kind, kNone, kNoClass, false, false, previous, 0, {}};
}
// A row with exactly one parameter. The last argument marks a method that yields, as the latent
// ones do.
constexpr SEntry Row1(uint8_t table, const char* name, EKind kind, SParam p, EType result = kNone,
                      bool yields = false) {
  return {table, name, kind, result, kNoClass, yields, false, -1, 1, {p}};
}

// Construction ignores the script's arguments and just zeroes the block, which suits only types
// made of plain data.
template <size_t N>
void ConstructZero(void* p, const SScriptResult*) {
  std::memset(p, 0, N);
}
template <size_t N>
void CopyBytes(void* pDst, const void* pSrc) {
  // A null source gives a zeroed object, the same state as a newly constructed one.
  if (pSrc) {
    std::memcpy(pDst, pSrc, N);
  } else {
    std::memset(pDst, 0, N);
  }
}
// The sample types own nothing, so there is nothing to release before their block is freed.
void DestroyNothing(void*) {}
// The class number is fixed at compile time and the object is not looked at.
template <uint8_t C>
uint8_t ClassIs(const void*) {
  return C;
}
// N and A are the size and alignment of the type. C has to be the position of the row in its
// package's class array, since this number is how an object names its class.
template <size_t N, size_t A, uint8_t C>
constexpr SClass PlainClass(const char* pszType) {
  return {pszType, N, A, ConstructZero<N>, CopyBytes<N>, DestroyNothing, ClassIs<C>};
}

// A Lua C function receives nothing but the state, so the package and the entry number are built
// into a separate function for each entry. Element i of the array serves entry i.
template <const SPackage& P, int... I>
constexpr std::array<lua_CFunction, sizeof...(I)> Thunks(std::integer_sequence<int, I...>) {
  return {&EntryThunk<P, I>...};
}

// ---- "Common" ----

struct STest {
  int32_t m_count;
  int32_t m_test;
};

enum : uint8_t { kTableCommonTest, kTableInput };
// Indexed by table number: the Test table belongs to class 0, while Input is a module of free
// functions and has no class.
constexpr uint8_t kCommonTableClass[] = {0, kNoClass};
constexpr SClass kCommonClasses[] = {PlainClass<sizeof(STest), alignof(STest), 0>("Test")};
constexpr SParam kNumber = {kFloat, kNoClass, false, 0};
// The position of a row is its entry number, so Print is 4, Print2 is 5 and GetTrigger is 6.
// CallCommon and OpenCommonSamplePackage use these numbers directly and must change with the order
// here.
constexpr SEntry kCommonEntries[] = {
    Row(kTableCommonTest, "new", kNew),
    Row(kTableCommonTest, "new_local", kNewLocal),
    Row(kTableCommonTest, ".call", kNewLocal),
    Row(kTableCommonTest, "delete", kDelete),
    Row(kTableCommonTest, "Print", kMethod),
    Row1(kTableCommonTest, "Print2", kMethod, {kObject, 0, false, 0}),
    Row1(kTableInput, "GetTrigger", kFunction, kNumber, kInt),
};
// Fields are reached by byte offset within STest, so a change of a field's type needs the matching
// change here.
constexpr SVariable kCommonVariables[] = {
    {"m_count", offsetof(STest, m_count), kInt, "Test"},
    {"m_test", offsetof(STest, m_test), kInt, "Test"},
};

// Receives the call by entry number; the constructors and delete, 0 to 3, have no work here.
void CallCommon(const SScriptCall& call, SScriptResult& result) {
  if (call.nEntry == 4 || call.nEntry == 5) {
    auto* pTest = static_cast<STest*>(call.pSelf);
    // The count is printed before it is raised, so a new Test prints 0 on the first call and 1 on
    // the second. Print2 does the same and does not use its parameter.
    std::printf("Test %d %p\n", pTest->m_count, call.pSelf);
    pTest->m_count += 1;
  } else if (call.nEntry == 6) {
    // GetTrigger answers 0 for whatever number it is given.
    result.value.i = 0;
  }
}

}  // namespace

// A const at namespace scope is local to its file unless first declared extern. This is also why
// the unnamed namespace is closed before the package and reopened after it.
extern const SPackage kCommonSamplePackage;
const SPackage kCommonSamplePackage = {kCommonEntries, kCommonClasses, kCommonTableClass, kCommonVariables,
                                       CallCommon};

namespace {

// The 7 must equal the number of rows in kCommonEntries.
constexpr auto kCommonThunks = Thunks<kCommonSamplePackage>(std::make_integer_sequence<int, 7>());

// ---- "BINDSAMPLE" ----

struct SPoint {
  int32_t x;
  int32_t y;
};

// These numbers index kBindClasses and also serve as the table numbers in kBindEntries, so both
// follow this order.
enum : uint8_t { kClassPoint, kClassAAA, kClassBBB, kClassCCC, kClassSample1, kClassSample2 };
// Tables in order of registration; each is the class of the same number.
constexpr uint8_t kBindTableClass[] = {kClassPoint, kClassAAA, kClassBBB, kClassCCC, kClassSample1, kClassSample2};
// The classes without data get a block of one byte. The type names must match those registered
// with tolua_usertype in OpenBindSamplePackage.
constexpr SClass kBindClasses[] = {
    PlainClass<sizeof(SPoint), alignof(SPoint), kClassPoint>("Point"),
    PlainClass<1, 1, kClassAAA>("NS1::NS2::AAA"),
    PlainClass<1, 1, kClassBBB>("NS1::NS2::BBB"),
    PlainClass<1, 1, kClassCCC>("CCC"),
    PlainClass<1, 1, kClassSample1>("CBindSample1_1"),
    PlainClass<sizeof(int32_t), alignof(int32_t), kClassSample2>("CBindSample2_1"),
};

// Each class starts with these four rows, so its own methods begin four entries after its first.
#define ORV_SAMPLE_CTORS(t) Row(t, "new", kNew), Row(t, "new_local", kNewLocal), Row(t, ".call", kNewLocal), \
                            Row(t, "delete", kDelete)
// The numbers at the side are relied on by the ranges in OpenBindSamplePackage and by the cases in
// CallBind; a row added in the middle shifts all that follow. Rows with a result but no parameter,
// or that yield without one, are written out because the helpers cannot express them.
constexpr SEntry kBindEntries[] = {
    ORV_SAMPLE_CTORS(kClassPoint),                                            // 0
    ORV_SAMPLE_CTORS(kClassAAA),                                              // 4
    ORV_SAMPLE_CTORS(kClassBBB),                                              // 8
    ORV_SAMPLE_CTORS(kClassCCC),                                              // 12
    ORV_SAMPLE_CTORS(kClassSample1),                                          // 16
    Row1(kClassSample1, "Print", kMethod, kNumber),                           // 20
    {kClassSample1, "GetPoint", kMethod, kNil, kNoClass, false, false, -1, 0, {}},
    Row1(kClassSample1, "SetPoint", kMethod, {kObject, kClassPoint, false, 0}),
    Row(kClassSample1, "StaticFunc", kStatic),
    Row1(kClassSample1, "LatentFunc", kMethod, kNumber, kNone, true),
    ORV_SAMPLE_CTORS(kClassSample2),                                          // 25
    {kClassSample2, "LatentFunc1", kMethod, kNone, kNoClass, true, false, -1, 0, {}},  // 29
    {kClassSample2, "LatentFunc2", kMethod, kNone, kNoClass, true, false, -1, 0, {}},
    Row(kClassSample2, "Func1", kMethod),
    Row(kClassSample2, "Func2", kMethod),
};
#undef ORV_SAMPLE_CTORS
constexpr int kBindEntryCount = static_cast<int>(std::size(kBindEntries));
constexpr SVariable kBindVariables[] = {
    {"x", offsetof(SPoint, x), kInt, "Point"},
    {"y", offsetof(SPoint, y), kInt, "Point"},
};

// LatentFunc1 and Func1 store 1 in the object, LatentFunc2 and Func2 store 2. Only these four may
// write through the pointer, because their class alone holds an int32_t at that address; the
// one-byte classes have no room for it.
void CallBind(const SScriptCall& call, SScriptResult&) {
  auto* pState = static_cast<int32_t*>(call.pSelf);
  switch (call.nEntry) {
    case 29:
    case 31: *pState = 1; break;
    case 30:
    case 32: *pState = 2; break;
    default: break;
  }
}

}  // namespace

extern const SPackage kBindSamplePackage;
const SPackage kBindSamplePackage = {kBindEntries, kBindClasses, kBindTableClass, kBindVariables, CallBind};

namespace {

constexpr auto kBindThunks = Thunks<kBindSamplePackage>(std::make_integer_sequence<int, kBindEntryCount>());

// Pairs a getter and a setter for each variable, in the order of the package's variable array.
template <const SPackage& P, int... I>
constexpr std::array<std::pair<lua_CFunction, lua_CFunction>, sizeof...(I)> VariableThunks(
    std::integer_sequence<int, I...>) {
  return {std::pair<lua_CFunction, lua_CFunction>{&GetThunk<P, I>, &SetThunk<P, I>}...};
}
// The 2 here and in the next line is the number of variables of each package.
constexpr auto kCommonVariableThunks = VariableThunks<kCommonSamplePackage>(std::make_integer_sequence<int, 2>());
constexpr auto kBindVariableThunks = VariableThunks<kBindSamplePackage>(std::make_integer_sequence<int, 2>());

// The range excludes nEnd. The functions go into the table opened last, so a module has to be open
// when this is called.
void BindFunctions(lua_State* L, int nFirst, int nEnd) {
  for (int i = nFirst; i < nEnd; ++i) tolua_function(L, kBindEntries[i].name, kBindThunks[i]);
}

// The script name and the type name may differ: AAA is the name in its module, while NS1::NS2::AAA
// is the type. The range must cover just the rows of the class cls.
void BindClass(lua_State* L, const char* pszName, uint8_t cls, int nFirst, int nEnd) {
  // Every class frees its blocks with the script heap's collector: without one the runtime would
  // hand a collected block to the C library's free.
  tolua_cclass(L, pszName, kBindClasses[cls].pszType, "", CollectScriptObject);
  tolua_beginmodule(L, pszName);
  BindFunctions(L, nFirst, nEnd);
  // All variables of this package are fields of Point, so the other classes get none.
  if (cls == kClassPoint) {
    for (size_t v = 0; v < std::size(kBindVariables); ++v) {
      tolua_variable(L, kBindVariables[v].name, kBindVariableThunks[v].first, kBindVariableThunks[v].second);
    }
  }
  tolua_endmodule(L);
}

}  // namespace

int OpenCommonSamplePackage(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "Test");
  tolua_module(L, nullptr, 0);
  // Each tolua_beginmodule needs its own tolua_endmodule, because the open table stays on the Lua
  // stack until then. A null name opens the global table.
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "Common", 0);
  tolua_beginmodule(L, "Common");
  tolua_cclass(L, "Test", "Test", "", CollectScriptObject);
  tolua_beginmodule(L, "Test");
  // Entries 0 to 5 belong to Test; the last one, 6, is bound into Input below.
  for (int i = 0; i < 6; ++i) tolua_function(L, kCommonEntries[i].name, kCommonThunks[i]);
  for (size_t v = 0; v < std::size(kCommonVariables); ++v) {
    tolua_variable(L, kCommonVariables[v].name, kCommonVariableThunks[v].first, kCommonVariableThunks[v].second);
  }
  tolua_endmodule(L);
  tolua_endmodule(L);
  tolua_module(L, "Input", 0);
  tolua_beginmodule(L, "Input");
  tolua_function(L, kCommonEntries[6].name, kCommonThunks[6]);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

int OpenBindSamplePackage(lua_State* L) {
  tolua_open(L);
  // The types are made known before tolua_cclass refers to them by name.
  for (const char* pszType : {"Point", "NS1::NS2::AAA", "CBindSample2_1", "CBindSample1_1", "NS1::NS2::BBB", "CCC"}) {
    tolua_usertype(L, pszType);
  }
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_constant(L, "BINDSAMPLE", 0);
  tolua_module(L, "ORV", 0);
  tolua_beginmodule(L, "ORV");
  tolua_module(L, "Lua", 0);
  tolua_beginmodule(L, "Lua");
  // Scripts reach these as ORV.Lua.A, ORV.Lua.B and ORV.Lua.C.
  tolua_constant(L, "A", 0);
  tolua_constant(L, "B", 1);
  tolua_constant(L, "C", 2);
  tolua_endmodule(L);
  tolua_endmodule(L);

  // This NS1 is global, so scripts find the class as NS1.NS2.AAA. The second NS1 lies inside
  // Sample, which makes the other class Sample.NS1.NS2.BBB.
  tolua_module(L, "NS1", 0);
  tolua_beginmodule(L, "NS1");
  tolua_module(L, "NS2", 0);
  tolua_beginmodule(L, "NS2");
  BindClass(L, "AAA", kClassAAA, 4, 8);
  tolua_endmodule(L);
  tolua_endmodule(L);

  tolua_module(L, "Sample", 0);
  tolua_beginmodule(L, "Sample");
  tolua_module(L, "NS1", 0);
  tolua_beginmodule(L, "NS1");
  tolua_module(L, "NS2", 0);
  tolua_beginmodule(L, "NS2");
  BindClass(L, "BBB", kClassBBB, 8, 12);
  tolua_endmodule(L);
  tolua_endmodule(L);
  BindClass(L, "CCC", kClassCCC, 12, 16);
  // The range and not the order of these calls picks the rows: Point takes entries 0 to 3 although
  // CCC with 12 to 15 is bound before it.
  BindClass(L, "Point", kClassPoint, 0, 4);
  BindClass(L, "CBindSample1_1", kClassSample1, 16, 25);
  BindClass(L, "CBindSample2_1", kClassSample2, 25, kBindEntryCount);
  tolua_endmodule(L);

  tolua_endmodule(L);
  return 1;
}

}  // namespace ORV::Lua

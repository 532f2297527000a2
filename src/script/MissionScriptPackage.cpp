// The mission-script API package: modules Game (with its eight classes), Tutorial and Test.
#include <lua.hpp>
#include <tolua++.h>

#include <array>
#include <new>
#include <typeinfo>
#include <utility>

#include "script/LuaPackages.h"
#include "script/MissionScriptPackage.h"
#include "script/ScriptWrapper.h"

namespace ORV::Lua {
namespace {

using namespace Binding;
using Script::SScriptResult;

enum : uint8_t { kNoClass = Script::kNoClass };

// Table numbers of the declaration rows.
enum : uint8_t {
  // These numbers index both kTableClass and the names in MissionScriptEntryTable, so the three
  // lists must keep the same order. Number 8, for example, is LatestDamageInfo in each.
  kTableGame,
  kTableAircraftIF,
  kTableObjectIF,
  kTableHumanIF,
  kTableGunnerIF,
  kTableVehicleIF,
  kTableHeliIF,
  kTableObjectGroupIF,
  kTableLatestDamageInfo,
  kTableTutorial,
  kTableTest,
};

constexpr uint8_t kTableClass[] = {
    kNoClass,
    Script::kClassAircraftIF,
    Script::kClassObjectIF,
    Script::kClassHumanIF,
    Script::kClassGunnerIF,
    Script::kClassVehicleIF,
    Script::kClassHeliIF,
    Script::kClassObjectGroupIF,
    Script::kClassLatestDamageInfo,
    kNoClass,
    kNoClass,
};

constexpr SEntry kEntries[] = {
#include "script/MissionScriptEntries.inc"
};
// The thunks are generated from the count and not from the rows, so a mismatch has to stop the
// build.
static_assert(std::size(kEntries) == kMissionScriptEntryCount);

struct SConstant {
  const char* name;
  double value;
};
constexpr SConstant kConstants[] = {
#include "script/MissionScriptConstants.inc"
};
static_assert(std::size(kConstants) == kMissionScriptConstantCount);

// Registration runs: entry and constant indices where each part of the package starts.
constexpr int kGameFirstRunEnd = 77;
// Each end is one past the last index, so AircraftIF owns entries 77 to 82. Inserting a row moves
// every later boundary.
constexpr int kAircraftEnd = 83;
constexpr int kGameSecondRunEnd = 155;
// Each class starts where the one before ended: ObjectIF takes 155 to 229 and HumanIF 230 to 297.
constexpr int kClassEnds[] = {230, 298, 308, 316, 320, 332};  // ObjectIF .. ObjectGroupIF
// Equal to the last class end: entry 332 is a function of Game itself, and LatestDamageInfo's
// functions follow at 333 to 335.
constexpr int kCreateObjectGroup = 332;
constexpr int kLatestDamageInfoEnd = 336;
constexpr int kTutorialEnd = 375;
// Game takes constants 0 to 136 before LatestDamageInfo is declared and 137 to 218 after it. Those
// from 219 on belong to Tutorial.
constexpr int kGameConstantsFirstRun = 137;
constexpr int kGameConstants = 219;

template <class T>
void ConstructInterface(void* p, const SScriptResult* pFrom) {
  // Builds in memory the caller provides. Without a result the interface holds a null object.
  new (p) T(pFrom ? pFrom->pObject : nullptr);
}
template <class T>
void CopyInterface(void* pDst, const void* pSrc) {
  // Single inheritance from ObjectIF: an object of a derived class starts with its ObjectIF part.
  if (pSrc) {
    // Only the object pointer is carried over; everything else in the copy is freshly constructed.
    new (pDst) T(static_cast<const Script::ObjectIF*>(pSrc)->GetObject());
  } else {
    new (pDst) T();
  }
}
template <class T>
void DestroyObject(void* p) {
  // Ends the object's life without releasing its memory, which remains the caller's job.
  static_cast<T*>(p)->~T();
}

// Compares exact dynamic types, so a GunnerIF is not mistaken for the HumanIF it derives from,
// whatever the order of the tests. An unlisted type counts as ObjectIF. The pointer must not be
// null.
uint8_t InterfaceClassOf(const void* p) {
  const std::type_info& t = typeid(*static_cast<const Script::ObjectIF*>(p));
  if (t == typeid(Script::GunnerIF)) return Script::kClassGunnerIF;
  if (t == typeid(Script::HumanIF)) return Script::kClassHumanIF;
  if (t == typeid(Script::VehicleIF)) return Script::kClassVehicleIF;
  if (t == typeid(Script::AircraftIF)) return Script::kClassAircraftIF;
  if (t == typeid(Script::HeliIF)) return Script::kClassHeliIF;
  return Script::kClassObjectIF;
}

void ConstructGroup(void* p, const SScriptResult* pFrom) { new (p) Script::ObjectGroupIF(pFrom ? pFrom->nGroupKey : 0); }
void CopyGroup(void* pDst, const void* pSrc) {
  if (pSrc) {
    new (pDst) Script::ObjectGroupIF(*static_cast<const Script::ObjectGroupIF*>(pSrc));
  } else {
    new (pDst) Script::ObjectGroupIF();
  }
}
uint8_t GroupClassOf(const void*) { return Script::kClassObjectGroupIF; }

void ConstructDamage(void* p, const SScriptResult* pFrom) {
  auto* d = new (p) Script::LatestDamageInfo{};
  if (pFrom) *d = pFrom->damage;
}
void CopyDamage(void* pDst, const void* pSrc) {
  auto* d = new (pDst) Script::LatestDamageInfo{};
  if (pSrc) *d = *static_cast<const Script::LatestDamageInfo*>(pSrc);
}
void DestroyNothing(void*) {}
uint8_t DamageClassOf(const void*) { return Script::kClassLatestDamageInfo; }

template <class T>
constexpr SClass InterfaceClass(const char* pszType) {
  return {pszType, sizeof(T), alignof(T), ConstructInterface<T>, CopyInterface<T>, DestroyObject<T>, InterfaceClassOf};
}

// PushScriptObject indexes this by class number, so the rows must follow the Script::kClass
// values. That order differs from the table numbers, which kTableClass translates.
constexpr SClass kClasses[] = {
    InterfaceClass<Script::ObjectIF>("ObjectIF"),
    InterfaceClass<Script::HumanIF>("HumanIF"),
    InterfaceClass<Script::GunnerIF>("GunnerIF"),
    InterfaceClass<Script::VehicleIF>("VehicleIF"),
    InterfaceClass<Script::AircraftIF>("AircraftIF"),
    InterfaceClass<Script::HeliIF>("HeliIF"),
    {"ObjectGroupIF", sizeof(Script::ObjectGroupIF), alignof(Script::ObjectGroupIF), ConstructGroup, CopyGroup,
     DestroyObject<Script::ObjectGroupIF>, GroupClassOf},
    {"LatestDamageInfo", sizeof(Script::LatestDamageInfo), alignof(Script::LatestDamageInfo), ConstructDamage,
     CopyDamage, DestroyNothing, DamageClassOf},
};

// Fields are reached by offset and kind, so a kind has to match the type of its member.
constexpr SVariable kVariables[] = {
    {"damage", offsetof(Script::LatestDamageInfo, damage), kInt, "LatestDamageInfo"},
    {"dir", offsetof(Script::LatestDamageInfo, dir), kInt, "LatestDamageInfo"},
    {"dying", offsetof(Script::LatestDamageInfo, dying), kInt, "LatestDamageInfo"},
    {"x", offsetof(Script::LatestDamageInfo, x), kFloat, "LatestDamageInfo"},
    {"y", offsetof(Script::LatestDamageInfo, y), kFloat, "LatestDamageInfo"},
    {"z", offsetof(Script::LatestDamageInfo, z), kFloat, "LatestDamageInfo"},
};

}  // namespace

// Every thunk below takes this object as a template argument, so it has to be defined ahead of
// them.
const Binding::SPackage kMissionScriptPackage = {kEntries, kClasses, kTableClass, kVariables, Script::CallScriptGame};

namespace {

template <int... I>
constexpr std::array<lua_CFunction, sizeof...(I)> MakeEntryThunks(std::integer_sequence<int, I...>) {
  // One function is instantiated per index, so a plain C function knows its own row without an
  // upvalue.
  return {&EntryThunk<kMissionScriptPackage, I>...};
}
constexpr auto kThunks = MakeEntryThunks(std::make_integer_sequence<int, kMissionScriptEntryCount>());

template <int... I>
constexpr std::array<std::pair<lua_CFunction, lua_CFunction>, sizeof...(I)> MakeVariableThunks(
    std::integer_sequence<int, I...>) {
  // The getter comes first and the setter second, the order in which tolua_variable is given them
  // below.
  return {std::pair<lua_CFunction, lua_CFunction>{&GetThunk<kMissionScriptPackage, I>,
                                                  &SetThunk<kMissionScriptPackage, I>}...};
}
// The 6 must equal the number of rows in kVariables, because the registration loop runs over those
// rows and indexes this array.
constexpr auto kVariableThunks = MakeVariableThunks(std::make_integer_sequence<int, 6>());

void Functions(lua_State* L, int nFirst, int nEnd) {
  // The range is half-open, and one index selects both name and thunk. The functions land in
  // whichever module is open.
  for (int i = nFirst; i < nEnd; ++i) tolua_function(L, kEntries[i].name, kThunks[i]);
}

void Constants(lua_State* L, int nFirst, int nEnd) {
  for (int i = nFirst; i < nEnd; ++i) tolua_constant(L, kConstants[i].name, kConstants[i].value);
}

// An empty base name means no base class. The module opened here is closed again, so the caller's
// module is current afterwards.
void Class(lua_State* L, const char* pszName, const char* pszBase, int nFirst, int nEnd) {
  tolua_cclass(L, pszName, pszName, pszBase, CollectScriptObject);
  tolua_beginmodule(L, pszName);
  Functions(L, nFirst, nEnd);
  tolua_endmodule(L);
}

}  // namespace

// The types must exist before any tolua_cclass call, which looks up the metatables of a class and
// its base by name.
int RegisterMissionScriptTypes(lua_State* L) {
  for (const char* pszType : {"GunnerIF", "ObjectIF", "VehicleIF", "AircraftIF", "LatestDamageInfo", "HumanIF",
                              "HeliIF", "ObjectGroupIF"}) {
    tolua_usertype(L, pszType);
  }
  return 0;
}

int OpenMissionScriptPackage(lua_State* L) {
  tolua_open(L);
  RegisterMissionScriptTypes(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);

  tolua_module(L, "Game", 0);
  tolua_beginmodule(L, "Game");
  Functions(L, 0, kGameFirstRunEnd);
  // ObjectIF is named as base before its own class is declared; this works because its type is
  // already registered.
  Class(L, "AircraftIF", "ObjectIF", kGameFirstRunEnd, kAircraftEnd);
  Functions(L, kAircraftEnd, kGameSecondRunEnd);
  // Row c pairs with kClassEnds[c], so the two lists have to be changed together.
  const char* const apszClasses[][2] = {{"ObjectIF", ""},  {"HumanIF", "ObjectIF"},  {"GunnerIF", "HumanIF"},
                                        {"VehicleIF", "ObjectIF"}, {"HeliIF", "ObjectIF"}, {"ObjectGroupIF", ""}};
  int nFirst = kGameSecondRunEnd;
  for (size_t c = 0; c < std::size(apszClasses); ++c) {
    Class(L, apszClasses[c][0], apszClasses[c][1], nFirst, kClassEnds[c]);
    nFirst = kClassEnds[c];
  }
  Functions(L, kCreateObjectGroup, kCreateObjectGroup + 1);
  Constants(L, 0, kGameConstantsFirstRun);
  // Written out instead of using Class, because the variables must be added while the class's
  // module is open.
  tolua_cclass(L, "LatestDamageInfo", "LatestDamageInfo", "", CollectScriptObject);
  tolua_beginmodule(L, "LatestDamageInfo");
  for (size_t v = 0; v < std::size(kVariables); ++v) {
    tolua_variable(L, kVariables[v].name, kVariableThunks[v].first, kVariableThunks[v].second);
  }
  Functions(L, kCreateObjectGroup + 1, kLatestDamageInfoEnd);
  tolua_endmodule(L);
  Constants(L, kGameConstantsFirstRun, kGameConstants);
  tolua_endmodule(L);

  tolua_module(L, "Tutorial", 0);
  tolua_beginmodule(L, "Tutorial");
  Constants(L, kGameConstants, kMissionScriptConstantCount);
  Functions(L, kLatestDamageInfoEnd, kTutorialEnd);
  tolua_endmodule(L);

  tolua_module(L, "Test", 0);
  tolua_beginmodule(L, "Test");
  // Test takes whatever follows Tutorial, so rows appended to the entry list end up here.
  Functions(L, kTutorialEnd, kMissionScriptEntryCount);
  tolua_endmodule(L);

  // Closes the global module opened at the top; each beginmodule needs its own endmodule, or later
  // names land in the wrong table.
  tolua_endmodule(L);
  return 1;
}

void PushScriptObject(lua_State* L, uint8_t nClass, COrv7ObjBase* pObj) {
  // Classes beyond HeliIF are not built from an object pointer: an ObjectGroupIF would read the
  // group key, which is left at 0 here. They are pushed as ObjectIF instead.
  if (nClass > Script::kClassHeliIF) nClass = Script::kClassObjectIF;
  SScriptResult r{};
  r.pObject = pObj;
  PushObject(L, kClasses[nClass], &r, true);
}

int MissionScriptEntryCount() { return kMissionScriptEntryCount; }
const char* MissionScriptEntryTable(int nIndex) {
  static constexpr const char* kTableNames[] = {"Game",          "Game.AircraftIF",       "Game.ObjectIF",
                                                "Game.HumanIF",  "Game.GunnerIF",         "Game.VehicleIF",
                                                "Game.HeliIF",   "Game.ObjectGroupIF",    "Game.LatestDamageInfo",
                                                "Tutorial",      "Test"};
  // An index outside the entry list gives null, so callers can walk upwards until they meet it.
  return nIndex >= 0 && nIndex < kMissionScriptEntryCount ? kTableNames[kEntries[nIndex].table] : nullptr;
}
const char* MissionScriptEntryName(int nIndex) {
  return nIndex >= 0 && nIndex < kMissionScriptEntryCount ? kEntries[nIndex].name : nullptr;
}

}  // namespace ORV::Lua

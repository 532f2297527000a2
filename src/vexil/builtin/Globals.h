// Script start-up of an interpreter context: the global object, the built-in class objects and
// their prototypes, the ExternalInterface object and the player version.
#pragma once
#include <cstddef>

namespace vexil {

class InterpreterContext;
class Object;
class System;
struct InternedName;

// The player version numbers and their text.
constexpr int kVersionMajor = 1, kVersionMinor = 2, kVersionBuild = 1, kVersionRevision = 0;

// Binds the context to the library instance and builds everything a script reaches unasked:
// the root objects, "flash.external.ExternalInterface", the global values and the class objects
// with the prototype table. False when memory ran out on the way.
bool InitGlobals(InterpreterContext* pContext, System* pSystem);
// Drops what InitGlobals built (before the instance rebuilds its names and builds again).
void ResetContext(InterpreterContext* pContext);
// The version text ("vexil 1.2.1.0") as an atom.
const InternedName* VersionString(InterpreterContext* pContext);
// The size every prototype table takes: one entry per type code handed out before the first
// build of the process (fixed from then on).
size_t PrototypeTypeCount();

// The global functions: those before the version getter, and the tests after it.
void InstallGlobalFunctions(Object* pGlobal);
void InstallGlobalTests(Object* pGlobal);
// The Math members: the constant getters and the functions.
void InstallMathMembers(Object* pMath);

// The class registry (made on first use): constructors by symbol name.
Object* ClassRegistry(InterpreterContext* pContext);

}  // namespace vexil

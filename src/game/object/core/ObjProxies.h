// The process-wide proxy objects and the object kind test; the object side of the handles.
#pragma once
#include "game/mission/ObjHandle.h"

namespace ORV {

// True for a non-null object of kind 1 to 31 (the kinds an object manager holds).
bool IsGameObjKind(const COrv7Obj* pObj);

// The three process-wide proxy objects (ids -2, -3, -4).
COrv7ObjBase& GetPlayerSideProxy();
COrv7ObjBase& GetOppositeSideProxy();
COrv7ObjBase& GetNeutralProxy();

// Lets the handles read and find objects; runs before main in every program holding objects.
void InstallObjHandleResolver();

}  // namespace ORV

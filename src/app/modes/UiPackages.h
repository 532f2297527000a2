// Packages of the user-interface group as the menu and cut-scene modes request, load, read
// and drop them.
#pragma once
#include <cstdint>

class CDplPackage;

namespace uipack {

void Request(uint32_t uId);
void Drop(uint32_t uId);
// The loaded package of the id in the user-interface group, or null.
CDplPackage* LoadedPackage(uint32_t uId);
// Its nested package at the index, or null.
CDplPackage* SubPackage(uint32_t uId, uint32_t uIndex);
void StartUiGroup();
// One load step of the group: 1 done (also without the group, which has nothing to load).
int32_t StepUiGroup();
// True once the group accepts cancelling its loads (or does not exist).
bool CancelUiGroup();

}  // namespace uipack

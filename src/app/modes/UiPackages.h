// Packages of the user-interface group as the menu and cut-scene modes request, load, read
// and drop them.
#pragma once
#include <cstdint>

class CDplPackage;
class COrv7Mode;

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
// For a screen movie that LoadMovie gave no handle (the UI player refused it): records the
// content-load error, whose interrupt leads the mode out, and answers true. Not when the mode
// was entered from that error's interrupt mode (the same movie would be refused again at once):
// the screen then waits, and only other interrupts (closing the window) end it.
bool ReportRefusedScreen(const COrv7Mode& mode, uint32_t uHandle, int32_t nDataId);

}  // namespace uipack

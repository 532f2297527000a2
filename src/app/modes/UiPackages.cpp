/*
 * Wraps the user-interface resource group so that modes can work with packages by id. The usual
 * order is Request for each id, StartUiGroup, StepUiGroup until it reports done, then SubPackage
 * to read, and Drop at the end. Each helper fetches the group anew and tolerates its absence.
 * ReportRefusedScreen stands apart and turns a movie without a handle into an interrupt.
 */
#include "app/modes/UiPackages.h"

#include <cstdio>
#include <cstring>

#include "app/Mode.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "save/ProfileManager.h"
#include "win32/misc.h"

using ORV::COrv7ResourceManager;

namespace uipack {

namespace {

constexpr int32_t kContentLoadErrorInterrupt = 6;
constexpr const char* kContentLoadErrorMode = "InterruptShiftDLCLoadError";
COrv7ResourceManager* UiGroup() { return COrv7ResourceManager::GetUserInterfaceResourceGroup(); }
}  // namespace

void Request(uint32_t uId) {
  if (COrv7ResourceManager* g = UiGroup()) g->RequestDpl(uId);
}
void Drop(uint32_t uId) {
  if (COrv7ResourceManager* g = UiGroup()) g->UnloadResource(ORV::MakeDplResourceKey(uId), true);
}
CDplPackage* LoadedPackage(uint32_t uId) {
  COrv7ResourceManager* g = UiGroup();
  ORV::COrv7Resource* r = g ? g->FindResource(ORV::MakeDplResourceKey(uId), true) : nullptr;
  // The kind is checked before the cast below, because the lookup returns the base type. The load
  // state is checked too, so a package still loading reads as null.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}
CDplPackage* SubPackage(uint32_t uId, uint32_t uIndex) {
  CDplPackage* p = LoadedPackage(uId);
  // The index must be below the item count: with two items, 0 and 1 are valid and 2 gives null.
  return p && uIndex < p->GetItemCount() ? p->GetSubPackage(uIndex) : nullptr;
}
int32_t StepUiGroup() {
  COrv7ResourceManager* g = UiGroup();
  return g ? g->UpdateLoad() : ORV::kLoadDone;
}
void StartUiGroup() {
  if (COrv7ResourceManager* g = UiGroup()) g->BeginLoad();
}
bool CancelUiGroup() {
  COrv7ResourceManager* g = UiGroup();
  return !g || g->CancelLoads() == 1;
}

bool ReportRefusedScreen(const COrv7Mode& mode, uint32_t uHandle, int32_t nDataId) {
  if (uHandle != 0) return false;
  const char* pszMode = mode.m_pDescriptor ? mode.m_pDescriptor->pszName : "";
  const bool bAgain =
      mode.m_pPrevDescriptor && std::strcmp(mode.m_pPrevDescriptor->pszName, kContentLoadErrorMode) == 0;
  char line[160];
  std::snprintf(line, sizeof(line), "%s: screen movie %d refused; %s\n", pszMode, nDataId,
                bAgain ? "refused again after the content-load error, the screen waits" : "content-load error");
  OutputDebugStringA(line);
  // False has two meanings here, an accepted movie or a repeated refusal, so it does not prove
  // that the screen is showing.
  if (bAgain) return false;
  GetProfileManager().RecordInterrupt(kContentLoadErrorInterrupt);
  return true;
}

}  // namespace uipack

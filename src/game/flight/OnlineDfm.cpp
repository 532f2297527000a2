/*
 * Small helpers of the online engagement that keep no state of their own: they blank records, sort
 * kinds, judge the age of an answer and set start flags on a component. The flags are only raised
 * here, not acted on.
 */
#include "game/flight/OnlineDfm.h"

#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"

namespace ORV {

namespace {
const float kKind3ExtraTime = 3.0f;
}  // namespace

SDfmData MakeClearDfmData() {
  SDfmData d;
  d.uMember = 0;
  return d;
}

void ResetPartnerEntry(SDfmPartnerEntry* pEntry) {
  if (!pEntry) return;
  pEntry->nPartner = -1;
  pEntry->request = MakeClearDfmData();
  pEntry->answer = MakeClearDfmData();
  pEntry->third = MakeClearDfmData();
  pEntry->nCounter = 0;
}

bool IsRequestKind(int32_t nKind) { return nKind >= 1 && nKind <= 6; }

// Other kinds are never fresh. The limit itself still counts as fresh, and without a mission
// manager the current time reads as 0.
bool IsFreshAnswer(int32_t nKind, float fTime, bool bValid) {
  if (!bValid || (nKind != 3 && nKind != 6 && nKind != 7)) return false;
  const float* B = GetDfmTuningTable().afWords;
  const float fNow = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  return fNow <= fTime + B[35] + B[31];
}

void RequestStartVariantA(COrv7Obj_Dfm* pDfm) {
  if (pDfm) pDfm->m_uFlags |= 0x4000u;
}
void RequestStartVariantB(COrv7Obj_Dfm* pDfm) {
  if (pDfm) pDfm->m_uFlags |= 0x8000u;
}
void RequestStartVariantC(COrv7Obj_Dfm* pDfm) {
  if (pDfm) pDfm->m_uFlags |= 0x10000u;
}

void MakeEntryValue(SDfmScriptValue* pOut) {
  if (!pOut) return;
  pOut->nType = 8;
  pOut->fValue = SelectMissionVariant(GetDfmTuningTable())[31];
}

// The pointer stays valid for the whole run, because the constant has static storage.
const float* GetKind3ExtraTime() { return &kKind3ExtraTime; }

}  // namespace ORV

// The online part of a DFM component (its requests to the host and answers from it) and of the
// air-strike component, with the small operations shared by the online engagement.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/flight/DfmArbitration.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_Dfm;

class COrv7Obj_OnlineDfm {
public:
  COrv7Obj_OnlineDfm() = default;
  virtual ~COrv7Obj_OnlineDfm() = default;
  COrv7Obj_OnlineDfm(const COrv7Obj_OnlineDfm&) = delete;
  COrv7Obj_OnlineDfm& operator=(const COrv7Obj_OnlineDfm&) = delete;

  virtual bool IsAccepted(const int32_t* pnSlot) = 0;
  virtual bool IsWaiting(const int32_t* pnSlot) = 0;
  virtual void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  virtual void Reset() {}
  virtual void Update(const float* /*pfDelta*/) {}
  virtual void RequestEntry(const int32_t* /*pnFirst*/) {}
  virtual void ClearRequestFor(COrv7ObjBase* pAircraft) = 0;
  virtual void ClearRequest(const int32_t* pnSlot) = 0;
  virtual void ClearAnswerFor(COrv7ObjBase* pAircraft) = 0;
  virtual void ClearAnswer(const int32_t* pnSlot) = 0;
  virtual void SetRequest(const SDfmData& data) = 0;
  // The host's arbitration hands its answers here for requesters on the host.
  virtual void OnAnswer(const SDfmData& data, const float* pfTime) = 0;

  COrv7ObjBase* m_pOwner = nullptr;
};

class COrv7Obj_OnlineAsm {
public:
  COrv7Obj_OnlineAsm() = default;
  virtual ~COrv7Obj_OnlineAsm() = default;
  void Reset() {}

  int32_t m_nWord = 0;
};

// A partner entry of the online DFM player.
struct SDfmPartnerEntry {
  int32_t nPartner = -1;
  SDfmData request;
  SDfmData answer;
  int32_t nCounter = 0;
  SDfmData third;
};
static_assert(sizeof(SDfmPartnerEntry) == 68);
static_assert(offsetof(SDfmPartnerEntry, answer) == 24 && offsetof(SDfmPartnerEntry, nCounter) == 44 &&
              offsetof(SDfmPartnerEntry, third) == 48);

// A script value: its type word and the value.
struct SDfmScriptValue {
  int32_t nType = 0;
  float fValue = 0.0f;
};

// A DFM data record with both handles null and every other byte 0.
SDfmData MakeClearDfmData();
void ResetPartnerEntry(SDfmPartnerEntry* pEntry);
bool IsRequestKind(int32_t nKind);
// An answer of kind 3, 6 or 7 with its valid flag stays fresh for the tuning's answer window
// after its time.
bool IsFreshAnswer(int32_t nKind, float fTime, bool bValid);
void RequestStartVariantA(COrv7Obj_Dfm* pDfm);
void RequestStartVariantB(COrv7Obj_Dfm* pDfm);
void RequestStartVariantC(COrv7Obj_Dfm* pDfm);
void MakeEntryValue(SDfmScriptValue* pOut);
// The seconds the arbitration adds to grants of kind 3.
const float* GetKind3ExtraTime();

}  // namespace ORV

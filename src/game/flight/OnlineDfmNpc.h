// The online part of a bot's or auto-piloted aircraft's DFM component: on the host it asks the
// arbitration for a chase of a remote player, renews the request while the chase is wanted, and
// lets a request or a grant lapse after fixed times. It has one slot and ignores the slot index.
#pragma once
#include <cstdint>

#include "game/flight/OnlineDfm.h"

namespace ORV {

// A request and its answer in one slot of an online DFM part.
struct SDfmRequestSlot {
  SDfmData request;
  SDfmData answer;
  float fAnswerTime = 0.0f;
  SDfmData ack;  // sent with kind 19 by the next update

  void Clear();
};

// True for a record with a kind byte.
inline bool IsPresent(const SDfmData& d) { return d.uKind != 0; }

class COrv7Obj_OnlineDfmNpc : public COrv7Obj_OnlineDfm {
public:
  enum : uint8_t {
    kKindRequest = 7,
    kKindBotRequest = 8,
    kKindRenewal = 15,
    kKindBotRenewal = 16,
    kKindAck = 19,
    kCodeGranted = 21,
    kCodeLast = 26,
  };
  // Positions of the timings in the tuning table's word block (bytes 724, 728, 736).
  enum : int32_t { kRequestLife = 29, kRenewalInterval = 30, kGrantLife = 32 };
  // Slot bytes a record may carry.
  static constexpr uint8_t kSlots = 4;

  COrv7Obj_OnlineDfmNpc() { Reset(); }

  bool IsAccepted(const int32_t* pnSlot) override;
  bool IsWaiting(const int32_t* pnSlot) override;
  void Reset() override;
  void Update(const float* pfDelta) override;
  void RequestEntry(const int32_t* pnFirst) override;
  void ClearRequestFor(COrv7ObjBase* pAircraft) override;
  void ClearRequest(const int32_t* pnSlot) override;
  void ClearAnswerFor(COrv7ObjBase* pAircraft) override;
  void ClearAnswer(const int32_t* pnSlot) override;
  void SetRequest(const SDfmData& data) override;
  void OnAnswer(const SDfmData& data, const float* pfTime) override;
  SDfmRequestSlot m_slot;
};

}  // namespace ORV

// The online DFM traffic of this machine's aircraft: the mission event that posts a DFM request
// (to the arbitration on the host, to the host from a client) and stores it in the requester's
// online part, and the receiver of the DFM data records peers send.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionOnlineDfmEvent.h"

namespace ORV {

class COrv7DFM_Arbitration;

class COrv7OnlineDfmRequestEvent : public COrv7MissionOnlineDfmEvent {
public:
  // Renewal kinds carry the request time they renew in fValue; the second time is now.
  void PostDfmRequest(COrv7ObjBase* pAircraft, COrv7ObjBase* pTarget, COrv7ObjBase* pThird, int32_t nKind,
                      int32_t nSlot, float fValue) override;
  // The one the mission's DFM service installs.
  static COrv7OnlineDfmRequestEvent& GetInstance();
};

// The DFM phase events the local player's online DFM part hears: the end of the player's chase
// (its target is not asked for again for a while) and the start of the player's manoeuvre (slot 0
// waits for the manoeuvre grant against the nearest pursuer, and the request goes to the host).
// The mission's DFM service installs it when no other receiver is installed.
class COrv7OnlineDfmPlayerEvents : public COrv7MissionDfmEvent {
public:
  // Each runs the mission's own DFM event first; besides, the local player's online DFM part and,
  // on the online host, the arbitration's hooks hear DFM end, chase start and end, escape start,
  // and an evasive manoeuvre as seen by each of the owner's pursuers.
  void OnDfmEnd(COrv7ObjBase* pOwner, bool bComplete) override;
  void OnChaseStart(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) override;
  void OnChaseEnd(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) override;
  void OnEscapeStart(COrv7ObjBase* pOwner) override;
  void OnManeuverStart(COrv7ObjBase* pOwner, int32_t nKind) override;
  static COrv7OnlineDfmPlayerEvents& GetInstance();
};

// The arbitration while this machine is the online host with a DFM manager, else null.
COrv7DFM_Arbitration* GetHostDfmArbitration();

// A DFM data record (20 bytes) from session member nSender. On the host: requests and cancels go
// to the arbitration, acknowledgements (kind 19) to its acknowledgement step. On a client, only
// from the host: answers (codes 21 to 26) to the requester's online part, acknowledgement requests
// (code 18) to the local player's. Returns false for a record that was refused.
bool ReceiveDfmData(const uint8_t* pData, size_t nSize, int32_t nSender);
// On the host: a client's reason (10 bytes: bot handle, player handle, kind 11, reason) why a
// bot's chase of that client's aircraft has to end, handed to the bot's DFM component. Refused
// unless the player handle names the sender's aircraft and the bot is auto-controlled here.
bool ReceiveDfmEndReason(const uint8_t* pData, size_t nSize, int32_t nSender);
// A DFM event record (10 bytes: aircraft, partner, kind, argument) from member nSender for the
// aircraft's DFM component. Kind 11 is a client's end reason (above); any other kind is taken only
// from the machine that flies the aircraft, and never for this machine's own player.
bool ReceiveDfmEvent(const uint8_t* pData, size_t nSize, int32_t nSender);
// A circle sample (36 wire bytes) that another player's aircraft, flown by member nSender, sends
// while it chases the escaping local player: handed to that aircraft's DFM circle with the time it
// was sent.
bool ReceiveDfmCircle(const uint8_t* pData, size_t nSize, float fSentTime, int32_t nSender);

// The mission online part's appliers of the DFM packet types (18 DFM events, 19 circle samples,
// 21 DFM data); the mission's DFM service installs them and takes them out again.
void InstallDfmPacketAppliers();
void RemoveDfmPacketAppliers();

}  // namespace ORV

// The mission packet channel: a packet type, its payload and a destination byte (0xE0 every
// playing member, 0x40 the host, 0x40 plus a member number that member). Least form: there is no
// transport; each packet becomes a record of the online part's loopback list, stamped with this
// machine's member number as its sender and the mission time. The receive side hands what peers
// sent to the hub's online parts with the sender the record carries.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7MissionNetwork {
public:
  static constexpr uint8_t kToAll = 0xE0;
  static constexpr uint8_t kToHost = 0x40;

  // The payload size of a mission packet type the hub sends (0 for any other type).
  static uint32_t GetPayloadSize(int32_t nType);
  // False (nothing sent) for a type without a payload size, a payload longer than its type's, a
  // destination other than 0xE0, 0x40 and 0x40 + 0..15, or while sending is blocked. A shorter
  // payload is sent zero-filled to its type's size.
  static bool Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination);
  // The receivers of the hub's types (events, scores, captures, domination, aircraft changes,
  // points, lines, respawns, radio play, manoeuvres, focus starts, objectives updates) on or off.
  static void InstallHubReceivers(bool bOn);
};

// The mission's online messages. Least form: nothing is sent; every message is kept in a loopback
// record that tests drain (in order) to hand them to the other side of an in-process session.
#pragma once
#include <cstdint>
#include <vector>

class COrv7MissionOnline {
public:
  enum : int32_t { kPacketDfmData = 21, kToHost = -1 };
  static constexpr uint32_t kDfmDataSize = 20;

  struct SPacket {
    int32_t nType = 0;
    int32_t nMember = kToHost;  // the member a host message goes to; kToHost from a client
    uint8_t auData[kDfmDataSize] = {};
  };

  // A 20-byte DFM data record: to the host (kToHost), or from the host to member n.
  static void SendDfmData(const void* pRecord, int32_t nMember);

  static std::vector<SPacket>& GetLoopback();
};

// Decoded cut file ("QFICCUT"): instances, parameters, the frame stream and their names. Every
// list is checked against its chunk when read; payloads point into the file bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cinematics/ChunkReader.h"

namespace QX::FW::IngameCinematics {

constexpr uint16_t kCodeStreamStart = 0x8001;
constexpr uint16_t kCodeFrameBegin = 0x8002;
constexpr uint16_t kCodeFrameEnd = 0x8003;
constexpr uint16_t kCodeStreamEnd = 0x8004;

struct Element {
  uint16_t ID = 0;
  uint16_t KindID = 0;  // instances only
  const uint8_t* pElement = nullptr;
  uint32_t ElementSize = 0;
};

struct NameEntry {
  uint16_t ID = 0;
  const char* Name = nullptr;
};

// Walks a record list of {u16 id, u16, u32 size, payload} in place.
struct RecordCursor {
  const uint8_t* First = nullptr;
  const uint8_t* Last = nullptr;  // the last record counted (the stream end record for frames)
  const uint8_t* Current = nullptr;
  uint32_t Index = 0;
  uint32_t Count = 0;

  uint16_t Code() const { return Current ? ReadU16(Current) : 0; }
  uint16_t Kind() const { return Current ? ReadU16(Current + 2) : 0; }
  uint32_t Size() const { return Current ? ReadU32(Current + 4) : 0; }
  const uint8_t* Payload() const { return Current ? Current + 8 : nullptr; }
  // False (no move) on the last record counted (for frames, the stream end record).
  bool Step();
  void Rewind() {
    Current = First;
    Index = 0;
  }
  // Moves to record n, stepping from the first record unless n is the current or next one.
  void MoveTo(uint32_t n);
};

class CutReader {
 public:
  // False for a file whose chunks, records or names overrun it, whose frame markers lack their
  // frame number, that has no frame stream or no CutID; the reader then holds nothing.
  bool Read(const void* pData, uint64_t uSize);

  uint32_t CutID = 0;
  const char* CutName = nullptr;
  uint32_t InstanceMax = 0, InstanceNameMax = 0, InstanceKindNameMax = 0;
  uint32_t ParameterMax = 0, ParameterNameMax = 0;
  uint32_t ObjectMax = 0, ObjectNameMax = 0;
  std::vector<NameEntry> InstanceNames, InstanceKindNames, ParameterNames, ObjectNames;
  RecordCursor Instances, Parameters, Records;

  const ChunkReader& GetChunks() const { return m_chunks; }
  static const char* FindName(const std::vector<NameEntry>& table, uint16_t uId);

 private:
  ChunkReader m_chunks;
};

// The game's pre-reading of a cut: its length and, when asked, its instance names.
struct CutPreRead {
  uint8_t VersionA = 0;
  uint8_t VersionB = 0;
  int32_t Parameter1 = 0;  // the float of parameter 1, truncated
  uint32_t Length = 0;     // parameter 2
  std::vector<std::string> InstanceNames;
};
// False for a bad magic, a chunk or record that overruns the file, a cut id 0, a missing frame
// stream or a missing parameter 2.
bool PreReadCut(const void* pData, uint64_t uSize, bool bCollectNames, CutPreRead* pOut);

}  // namespace QX::FW::IngameCinematics

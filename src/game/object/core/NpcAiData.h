// An AI aircraft type's action data as the pilot reads it: the manoeuvre command records, the
// command sequences, the pattern sets of the evasion codes, the tuning row and the flag-command
// list. The loaded image keeps 32-bit offset slots (from the start of its block); binding
// resolves them into native tables once, checking every offset and count against the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ORV {

struct NpcFlightSpec;

// One manoeuvre command, 36 bytes in the image.
struct SNpcCommand {
  float fDuration = 0.0f;   // s
  float fSpeed = 0.0f;      // km/h, held with speed mode 0
  float fPitch = 0.0f;      // radians
  float fBank = 0.0f;       // radians
  float fYawAmount = 0.0f;  // radians
  float fPitchGain = 0.0f;
  float fRollGain = 0.0f;
  float fYawInput = 0.0f;
  uint8_t uKind = 0;  // 0..15; 16 and more never run
  uint8_t auSpare[2] = {0, 0};
  uint8_t uSpeedMode = 0;  // 0 own speed, 1 cruise, else 138.8889 m/s
};
inline constexpr size_t kNpcCommandBytes = 36;
inline constexpr int32_t kNpcCommandKinds = 16;

// The fill words an unwritten slot of the image holds; both end a list.
inline constexpr uint32_t kNpcFillWordA = 0xACACACACu;
inline constexpr uint32_t kNpcFillWordB = 0xFCFCFCFCu;

// A command sequence: the commands in order (a fill word or a bad slot ends it).
struct NpcCommandSequence {
  const SNpcCommand* const* ppCommands = nullptr;
  int32_t nCount = 0;
  const SNpcCommand* Get(int32_t i) const { return i >= 0 && i < nCount ? ppCommands[i] : nullptr; }
};

struct NpcPattern {
  uint8_t uWeight = 0;  // percent (byte 2 of the pattern header)
  NpcCommandSequence sequence;
};

struct NpcPatternSet {
  const NpcPattern* pPatterns = nullptr;
  int32_t nCount = 0;
};

struct NpcFlagCommand {
  int32_t nFlag = -1;  // mission flag number, -1 none
  NpcCommandSequence commands;
};

class NpcActionPatternTable {
public:
  // Tuning, sets 1..16, the flag-command list, the virtual pilot's set.
  static constexpr int32_t kSlots = 19;
  static constexpr int32_t kVirtualSet = 18;
  static constexpr int32_t kTuningValues = 27;  // values 0..26 are read
  static constexpr int32_t kMaxListCount = 4096;  // sets and flag lists larger than this are bad
  // Budgets of one table: distinct command records and command slots of all its sequences.
  static constexpr int32_t kMaxCommands = 4096;
  static constexpr int32_t kMaxSequenceSlots = 65536;

  NpcActionPatternTable() = default;
  NpcActionPatternTable(const NpcActionPatternTable&) = delete;
  NpcActionPatternTable& operator=(const NpcActionPatternTable&) = delete;

  // Resolves the table at nTable of the block. False (and an empty table) when the table's own
  // slots do not fit; a bad entry only leaves that entry empty.
  bool Bind(const uint8_t* pBlock, size_t nSize, size_t nTable);
  void Clear();

  // Tuning value i, 0 outside the row or without one.
  float GetTuning(int32_t i) const;
  bool HasTuning() const { return m_nTuning > 0; }
  // The set of evasion code 1..16, or set 18 (the virtual pilot's); null when the aircraft cannot
  // fly that action.
  const NpcPatternSet* GetSet(int32_t nCode) const;
  bool HasFlagCommands() const { return m_bHasFlagList; }
  int32_t GetFlagCommandCount() const { return static_cast<int32_t>(m_flagCommands.size()); }
  const NpcFlagCommand* GetFlagCommand(int32_t i) const;
  int32_t GetCommandCount() const { return static_cast<int32_t>(m_commands.size()); }

private:
  // The index into m_commands of the record at the offset, or -1.
  int32_t ResolveCommand(uint32_t uOffset);
  // Reads a sequence (8-bit count, 32-bit slots) into m_sequenceSlots; its first slot and count.
  bool ResolveSequence(uint32_t uOffset, int32_t* pnFirst, int32_t* pnCount);
  void Finish();

  const uint8_t* m_pBlock = nullptr;
  size_t m_nSize = 0;
  float m_afTuning[kTuningValues] = {};
  int32_t m_nTuning = 0;
  bool m_bHasFlagList = false;
  std::vector<SNpcCommand> m_commands;
  std::unordered_map<uint32_t, int32_t> m_commandOffsets;
  std::vector<int32_t> m_sequenceIndex;  // command indices of every sequence, one after another
  std::vector<const SNpcCommand*> m_sequenceSlots;
  struct PendingPattern {
    uint8_t uWeight;
    int32_t nFirst, nCount;
  };
  std::vector<PendingPattern> m_pending;
  std::vector<NpcPattern> m_patterns;
  struct SetRange {
    bool bPresent;
    int32_t nFirst, nCount;
  };
  SetRange m_setRanges[kVirtualSet + 1] = {};
  NpcPatternSet m_sets[kVirtualSet + 1] = {};
  struct PendingFlag {
    int32_t nFlag, nFirst, nCount;
  };
  std::vector<PendingFlag> m_pendingFlags;
  std::vector<NpcFlagCommand> m_flagCommands;
};

// What the AI reads of its aircraft type's data (the flight component holds it; it outlives the
// aircraft).
struct SNpcAircraftData {
  const NpcActionPatternTable* pPatterns = nullptr;
  const NpcFlightSpec* pPerformance = nullptr;
  int32_t nCountermeasures = 0;
  uint8_t uCountermeasureChance = 100;  // percent
  float fCountermeasureInterval = 0.0f;  // s
  uint8_t uKind = 0;  // 14: the special aircraft kind of the damage model
  // A support aircraft's ground-target search: its range (m) and filter (0 any unit, 1 units of
  // class flag 0, 2 units of another class flag).
  float fSupportTargetRange = 130000.0f;
  uint8_t uSupportGroundFilter = 0;
};

}  // namespace ORV

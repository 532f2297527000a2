// Fixed sound points of destroyed objects: the emitter table the mission loads, and the emitter
// sound object that plays an entry's cues at the points where the object was.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"

struct SSoundEmitterPoint {
  float afOffset[3];    // in the object's frame
  float afVelocity[3];  // given to the point's voice
  char acCue[21];       // the 20-byte field, always terminated here
  uint8_t uBankSelector;  // 0: bank slot 2, else bank slot 1
};

// One table entry, read out of the block.
struct SSoundEmitterEntry {
  static constexpr uint32_t kMaxPoints = 3;
  uint32_t uNameHash = 0;
  uint32_t uPoints = 0;  // 1 .. 3
  SSoundEmitterPoint aPoints[kMaxPoints] = {};
};

// The table over a block (little-endian: entry count, then one byte offset per entry; an entry is
// a point count, a name hash and 52-byte points). The block is not copied and must outlive the
// table. Entries are checked against the block: a point count above 3 plays the first 3, and an
// entry that does not fit, or holds no point, is skipped.
class COrv7SoundEmitterTable {
public:
  static constexpr size_t kPointSize = 52;
  static constexpr size_t kEntryHeader = 8;

  COrv7SoundEmitterTable() = default;
  COrv7SoundEmitterTable(const void* pBlock, size_t uSize) : m_pBlock(static_cast<const uint8_t*>(pBlock)), m_uSize(uSize) {}

  // Entries whose offset words lie inside the block.
  uint32_t GetEntryCount() const;
  // Entry i read out; false for an index past the count or an entry that does not fit.
  bool GetEntry(uint32_t uIndex, SSoundEmitterEntry* pOut) const;
  // The first usable entry, in table order, for the model name's resource hash.
  bool Find(const char* pszName, SSoundEmitterEntry* pOut) const;

private:
  const uint8_t* m_pBlock = nullptr;
  size_t m_uSize = 0;
};

// What an emitter follows: the object's life through a check the game supplies (the object gone
// when there is none or it answers false).
struct SSoundEmitterSubject {
  const void* pObject = nullptr;
  uint32_t auId[2] = {0, 0};
  bool (*pfnIsAlive)(const SSoundEmitterSubject& subject) = nullptr;
};

class COrv7SoundEmitterObj : public COrv7SoundObjectBase {
public:
  // World point i = position + x row0 + y row1 + z row2 of the rotation.
  COrv7SoundEmitterObj(const SSoundEmitterEntry& entry, const SSoundEmitterSubject& subject,
                       const zylib::Vector4& objectPosition, const zylib::Matrix44& rotation);
  ~COrv7SoundEmitterObj() override;
  void Update() override;

  // Made in task list 0; null when its pools are full.
  static COrv7SoundEmitterObj* Create(const SSoundEmitterEntry& entry, const SSoundEmitterSubject& subject,
                                      const zylib::Vector4& objectPosition, const zylib::Matrix44& rotation);

  zylib::Vector4 GetWorldPoint(uint32_t i) const {
    const float* p = m_aafPoints[i < 3 ? i : 2];
    return {p[0], p[1], p[2], 1.0f};
  }
  const COrv7SoundHandle& GetVoice(uint32_t i) const { return m_aVoices[i < 3 ? i : 2]; }

private:
  float m_aafPoints[3][3] = {};  // world points (w = 1)
  COrv7SoundHandle m_aVoices[3];
  SSoundEmitterSubject m_subject;
  // What the points' voices need after construction (the offsets are spent).
  struct SCue {
    float afVelocity[3];
    char acCue[21];
    uint8_t uBankSelector;
  };
  SCue m_aCues[SSoundEmitterEntry::kMaxPoints] = {};
  uint32_t m_uPoints = 0;
};

// The sounds a cinema's records trigger: a cue table from the cinema's package (entries of a
// match name, three cue names and a start and stop frame) played on a pool of named emitters
// with three voices each.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundPlayer.h"

class COrv7CinemaSoundManager {
 public:
  static constexpr uint32_t kEmitters = 128;
  static constexpr uint32_t kHeaderSize = 12;
  static constexpr uint32_t kEntrySize = 120;
  static constexpr uint32_t kVoiceSlot = 6;
  static constexpr uint32_t kCinemaSlot = 5;

  // The stored layout of a cue-table entry.
  struct SCue {
    char szMatch[17];
    char aszCue[3][33];
    uint8_t auStart[2];
    uint8_t auStop[2];
  };
  static_assert(sizeof(SCue) == kEntrySize);

  struct SEmitter {
    char szName[17];
    COrv7SoundHandle aHandles[3];
    int32_t anPlaying[3];
    zylib::Vector4 vPosition;
    zylib::Vector4 vMotion;
    zylib::Vector4 vDirection;
    uint8_t bHasPosition;
    int32_t nStarted;
    uint8_t bActive;
  };

  COrv7CinemaSoundManager() = default;
  virtual ~COrv7CinemaSoundManager();

  // The header, count entries and every name's NUL inside its field fit in uSize.
  static bool CheckCueTable(const void* pTable, size_t uSize);

  // Nothing when a cue table is set already or there is no sound manager. A cue table that does
  // not pass CheckCueTable is not kept (the banks still load); the answer says whether it was.
  bool Setup(const void* pBank5, uint32_t uBank5Size, const void* pBank6, uint32_t uBank6Size,
             const void* pCueTable, size_t uCueTableSize, int32_t nMode);
  // False when the pool is full (the name is not registered) or the name is empty.
  bool Register(const char* pszName);
  void FrameKey(int32_t nFrame);
  void UpdatePosition(const char* pszName, const zylib::Vector4& vPosition, const zylib::Vector4& vDirection);
  void StopInactive();
  void StopAll();
  void SetStartedMark(const char* pszName, int32_t nValue);
  void Teardown();

  SEmitter* FindEmitter(const char* pszName);
  uint32_t GetEmitterCount() const { return m_uUsed; }
  SEmitter* GetEmitter(uint32_t i) { return i < m_uUsed ? &m_aEmitters[m_auOrder[i]] : nullptr; }
  uint32_t GetCueCount() const;
  const SCue* GetCue(uint32_t i) const;
  bool HasCueTable() const { return m_pCues != nullptr; }

 private:
  void StartEntry(SEmitter& e, int32_t nEntry);
  void StopEntry(SEmitter& e, int32_t nEntry, bool bAny);

  const uint8_t* m_pCues = nullptr;
  SEmitter m_aEmitters[kEmitters] = {};
  // The used emitters in registration order; the others are free.
  uint8_t m_auOrder[kEmitters] = {};
  uint32_t m_uUsed = 0;
};

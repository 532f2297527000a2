// Fragment sounds of break-ups and bursts: short cues at points near the listener, capped by a
// process-wide count of live fragments, and the spawn step that gives debris pieces their sounds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"

// What the fragments ask of the mission: whether its sound runs (no bursts otherwise, and none
// while nothing is installed) and the variant (1 with a helicopter sound set, else 0).
struct SExplosionFragmentHooks {
  bool (*pfnIsRunning)() = nullptr;
  int32_t (*pfnVariant)() = nullptr;
};
void SetExplosionFragmentHooks(const SExplosionFragmentHooks& hooks);

class CCOrv7SoundExplosionFragment : public COrv7SoundObjectBase {
public:
  static constexpr uint16_t kFragmentPriority = 30001;
  static constexpr uint16_t kDebrisKey = 4;
  static constexpr int32_t kCue = 87;
  static constexpr uint32_t kBank = 2;
  static constexpr int32_t kMaxLive = 256;

  CCOrv7SoundExplosionFragment(float x, float y, float z);
  explicit CCOrv7SoundExplosionFragment(const zylib::Vector4& point);
  ~CCOrv7SoundExplosionFragment() override;
  void Update() override;

  // Made in task list 0; null when its pools are full.
  static CCOrv7SoundExplosionFragment* Create(const zylib::Vector4& point);
  static int32_t GetLiveCount();

  const zylib::Vector4& GetPoint() const { return m_vPoint; }
  const COrv7SoundHandle& GetVoice() const { return m_voice; }
  float GetAge() const { return m_fAge; }

private:
  zylib::Vector4 m_vPoint;
  COrv7SoundHandle m_voice;
  float m_fAge = 0.0f;
};

// A burst of index 0..4 at a point: one fragment there and (20, 20, 10, 10, 1)[index] around it.
// Nothing while the mission sound does not run, above 256 live fragments, or beyond the burst
// range. Returns the fragments made.
int32_t CreateExplosionFragments(int32_t nIndex, const zylib::Vector4& point);

// A debris piece of a broken-up model: its world position and size.
struct SSoundDebrisPiece {
  float x, y, z, fSize;
};
// The spawn step over the pieces: below 0.1 every tenth small piece seen, below 1 while the
// small count is a multiple of 3, below 5 each, gets a fragment; a piece of 5 or more gets a
// follower of its own when the object's handle is given. Returns the fragments made.
int32_t SpawnDebrisFragments(const SSoundDebrisPiece* pPieces, size_t uCount, uint32_t uObject = 0);

// The sounds of a broken-up object: the spawn at the start, then the near pieces counted.
class COrv7SoundDebrisObj : public COrv7SoundObjectBase {
public:
  explicit COrv7SoundDebrisObj(uint32_t uObject)
      : COrv7SoundObjectBase(30000, CCOrv7SoundExplosionFragment::kDebrisKey), m_uObject(uObject) {}
  void Update() override;
  static COrv7SoundDebrisObj* Create(uint32_t uObject);

private:
  uint32_t m_uObject;
};

// A large piece followed near the player: the piece is found anew each frame through its
// object's handle, so a piece that goes with its model ends the sound.
class COrv7SoundBigDebrisObj : public COrv7SoundObjectBase {
public:
  COrv7SoundBigDebrisObj(uint32_t uObject, uint32_t uPiece)
      : COrv7SoundObjectBase(30001, CCOrv7SoundExplosionFragment::kDebrisKey), m_uObject(uObject), m_uPiece(uPiece) {}
  ~COrv7SoundBigDebrisObj() override;
  void Update() override;
  const COrv7SoundHandle& GetVoice() const { return m_voice; }

private:
  bool Piece(SSoundDebrisPiece* pOut) const;
  uint32_t m_uObject, m_uPiece;
  COrv7SoundHandle m_voice;
};

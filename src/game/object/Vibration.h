// Vibration: authored patterns of two-motor curves, played on sixteen channels, mixed once a
// frame into the strengths of the first pad and the joysticks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORV {

class COrv7ObjBase;

struct SVibrationKey {
  int32_t nFrame;
  int32_t nValue;
};
struct SVibrationCurveSet {
  int32_t nLength = 0;
  std::vector<SVibrationKey> keysA, keysB;
};
struct SVibrationEntry {
  int32_t nCurveSet;
  int32_t nRepeat;
};
struct SVibrationPattern {
  std::vector<SVibrationEntry> entries;
};
struct SVibrationRange {
  int32_t bSet = 0;
  int32_t nStart = 0;
  int32_t nEnd = 0;
};
struct SVibrationTable {
  static constexpr int32_t kPatternCount = 120;
  std::vector<SVibrationCurveSet> curveSets;
  SVibrationPattern patterns[kPatternCount];
  SVibrationRange ranges[kPatternCount];
};

class COrv7VibrationController {
public:
  virtual ~COrv7VibrationController() = default;
  // Both clamped to 0..1, then sent to the first pad and the joysticks of the flight map.
  void SetMotors(float fLeft, float fRight);

  float m_fLeft = 0.0f;
  float m_fRight = 0.0f;
  // Calls of SetMotors that sent a strength above 0.
  uint32_t m_uNonZeroSends = 0;
};

class COrv7VibrationChannel {
public:
  virtual ~COrv7VibrationChannel() = default;
  void Start(const SVibrationPattern* pPattern, const std::vector<SVibrationCurveSet>& sets, float fScale);
  void Stop();
  void Pause();
  void Resume();
  void Step(const std::vector<SVibrationCurveSet>& sets);
  void GetValues(float* pA, float* pB) const;

  COrv7VibrationController* m_pController = nullptr;
  const SVibrationPattern* m_pPattern = nullptr;
  int32_t m_bPlaying = 0;
  int32_t m_bPaused = 0;
  float m_fMotorA = 0.0f;
  float m_fMotorB = 0.0f;
  int32_t m_nFrame = -1;
  int32_t m_nEntry = 0;
  int32_t m_nRepeats = 0;
  int32_t m_nKeyA = 0;
  int32_t m_nKeyB = 0;
  float m_fSlopeA = 0.0f;
  float m_fScale = 1.0f;
};

class COrv7VibrationManager {
public:
  static constexpr int32_t kChannelCount = 16;
  static constexpr int32_t kDataItem = 6;

  COrv7VibrationManager();
  virtual ~COrv7VibrationManager();
  COrv7VibrationManager(const COrv7VibrationManager&) = delete;
  COrv7VibrationManager& operator=(const COrv7VibrationManager&) = delete;

  // The process-wide manager, created on first use.
  static COrv7VibrationManager& GetInstance();

  // Item 6 of the package of package-list entry 9; nothing when the item is absent.
  void LoadPatternsFromPackage();
  // Reads a blob of uSize bytes into a new table, which replaces the old one only when the
  // whole blob reads; a refused blob leaves the old table and says why on the debugger output.
  bool LoadPatterns(const void* pBlob, size_t uSize);

  void Update(float fDelta);
  void PlayPattern(uint32_t uPattern, float fScale);
  void PlayPatternIfIdle(uint32_t uPattern, float fScale);
  void PlayPatternByte(int32_t nNumber);
  void StopPattern(uint32_t uPattern);
  void SetPatternScale(uint32_t uPattern, float fScale);
  void StopAll();
  // The mission event hub's variant: only when loaded.
  void StopAllLoaded();
  void StopLoops();
  void PauseAll();
  void ResumeAll();
  void ResetEventState();
  float GetAttenuation(uint32_t uPattern, float fDistance) const;
  void BeginScripted(int32_t nNumber);
  void EndScripted();
  void PlayGameEvent(uint32_t uEvent);

  // Event operations.
  void OnPlayerFire(int32_t nWeaponKind, const COrv7ObjBase* pShooter);
  void OnCannonFire(int32_t nKind);
  void OnPlayerHit(const COrv7ObjBase* pHit, int32_t nKind);
  void OnExplosion(int32_t nImpactKind, const float* pPosition);
  void OnPlayerDamaged(const COrv7ObjBase* pObj, int32_t nImpactKind);
  void OnObjDestroyed(const COrv7ObjBase* pObj);
  void OnHeliAvoidance();
  void OnDfmKind(const COrv7ObjBase* pAircraft, int32_t nKind);
  void OnDfmResult(bool bFlag);
  void OnDfmEvent();
  void OnAsmResult(bool bFlag);
  // bSubStateBit3: the shooter's DFM sub-state has bit 3.
  void OnMissileFire(bool bSubStateBit3);
  void OnSpecialWeapon();
  void OnTakeoffStart();
  void OnTakeoffLaunch();
  void OnTakeoffCheck();
  void StopTakeoff();
  void OnFlightContact();
  // The player aircraft's ground-contact crash: the same play as OnFlightContact.
  void PlayCrash() { OnFlightContact(); }
  void OnHeliBounce();
  void OnHeliBlast(const float* pPosition);
  // nMissionKey: the caller's GetCurrentMissionKey.
  void OnObjectiveStart(int32_t nObjective, int32_t nMissionKey);

  COrv7VibrationController* m_pController;
  SVibrationTable* m_pTable;
  int32_t m_bLoaded = 0;
  int32_t m_bScripted = 0;
  COrv7VibrationChannel* m_pChannels;  // the 16 channels of m_pChannelBlock
  int32_t m_anChannelPattern[kChannelCount] = {};
  int32_t m_bCannon = 0;
  int32_t m_bEvent12 = 0;
  float m_fFireCountdown = 0.0f;

private:
  // One object holding the channels (no array new: its cookie stays poisoned under ASan
  // once the program heap hands the block out again).
  struct ChannelBlock {
    COrv7VibrationChannel a[kChannelCount];
  };
  ChannelBlock* m_pChannelBlock;
  void UpdateContinuous(float fDelta);
  // The explosion pattern by the player's state, attenuated by the distance.
  void ExplosionAt(float fDistance);
};

// The blob reader on its own: fills the table, false (with the reason) when the blob is
// refused. Exposed for the tests and the fuzz target.
bool ReadVibrationBlob(const void* pBlob, size_t uSize, SVibrationTable& out, const char** ppszReason);

}  // namespace ORV

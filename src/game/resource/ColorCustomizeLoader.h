// Recolour jobs of players' aircraft: each loads a colour package into a scratch group (the two
// "ColorCustomizeInit" groups in turn, so the next loads while the current blends), runs the
// player texture blender and releases the scratch group.
#pragma once
#include <cstdint>

class IOrv7GameResource;

namespace ORV {

struct SOrv7ColorJob {
  int32_t nStep;  // 1 request, 2 loading, 3 start blend, 4 blending, 5 release, 6 done
  int32_t nRequester;
  int32_t nNumber;
  int32_t nPlayer;
  uint32_t uBaseId;
  uint32_t uColorId;
  uint8_t abSettings[28];
  int32_t nScratchKind;  // 25 until the colour package is requested
  uint32_t uFlags;       // bit 0: failed, or nothing to do
};

class COrv7ColorCustomizeLoader {
public:
  static constexpr int32_t kMaxJobs = 64;

  explicit COrv7ColorCustomizeLoader(IOrv7GameResource* pOwner) : m_pOwner(pOwner), m_jobs{} {}

  // The job number, or -1 when 64 jobs are queued.
  int32_t AddJob(uint32_t uBaseId, uint32_t uColorId, int32_t nPlayer, const uint8_t* pSettings28,
                 int32_t nRequester);
  void Update();
  // The first job of the requester: 2 flagged, else 0; none: 1.
  int32_t GetJobStateByRequester(int32_t nRequester) const;
  int32_t GetJobStateByNumber(int32_t nNumber) const;
  bool IsBlending() const;
  void Clear() { m_nCount = 0; }
  void SetInGame(bool bInGame) { m_nNextKind = bInGame ? 24 : 22; }

  int32_t GetJobCount() const { return m_nCount; }
  const SOrv7ColorJob& GetJob(int32_t n) const { return m_jobs[n]; }

private:
  void StepJob(SOrv7ColorJob& job);
  int32_t GetPackageState(const SOrv7ColorJob& job) const;

  IOrv7GameResource* m_pOwner;
  SOrv7ColorJob m_jobs[kMaxJobs];
  int32_t m_nCount = 0;
  int32_t m_nCounter = 0;
  int32_t m_nNextKind = 22;
};

}  // namespace ORV

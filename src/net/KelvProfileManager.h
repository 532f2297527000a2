// The local player's identity as the platform reports it: signed in or not, the platform id, the
// display name and the country. The manager watches the sign-in state every update and replaces
// its record only when a change still holds an interval's worth of updates later.
#pragma once
#include <climits>
#include <cstdint>

#include "net/KelvNetUtil.h"

namespace KELV {

struct SKelvProfileUserInfo {
  uint64_t nPlatformId = 0;
  char szName[128] = {};  // NUL-padded, cut to 128 bytes
  // The fixed tail a replacement keeps: country index, three words and the name-ready flag.
  int32_t nCountry = 0;
  int32_t anTail[3] = {0, 0, 0};
  int32_t nNameReady = 0;
  int32_t nLast = 0;
};

struct SKelvProfile {
  int32_t nState = 0;  // 0 empty, 1 not signed in, 2 signed in and filled
  int32_t nMask = 0;
  int32_t nFilled = 0;
  SKelvProfileUserInfo* pUserInfo = nullptr;
  int32_t nUserIndex = 0;
  int32_t nReserved = 0;
  SKelvProfileUserInfo info;
};

class CKelvProfileManager {
public:
  static constexpr int32_t kFullMask = 4095;

  virtual ~CKelvProfileManager();
  virtual void Update() = 0;
  virtual void SetRefreshInterval(int32_t n) = 0;
  virtual int32_t GetRefreshCountdown(int32_t i) const = 0;
  virtual void ForceRefresh() = 0;
  virtual void RefreshName(int32_t i) = 0;
  virtual int32_t GetProfileCount() const = 0;

  // Null when i is not below the count (or the record could not be made).
  SKelvProfile* GetProfile(int32_t i) const;
  // The change word of user i; 1 when i is out of range.
  int32_t GetProfileState(int32_t i) const;
  // Answers the count; the active index changes only for an index below it.
  int32_t SetActiveIndex(int32_t i);
  int32_t GetActiveIndex() const { return m_nActiveIndex; }
  // No active user.
  void ClearActiveIndex() { m_nActiveIndex = INT_MAX; }

protected:
  explicit CKelvProfileManager(int32_t nUsers);
  int32_t m_nActiveIndex = INT_MAX;
  int32_t m_nUsers = 0;
  SKelvProfile** m_ppProfiles = nullptr;
  int32_t* m_pnChange = nullptr;
};

// The one local user of this platform.
class CKelvSteamProfileManager final : public CKelvProfileManager {
public:
  CKelvSteamProfileManager();
  ~CKelvSteamProfileManager() override;
  void Update() override;
  void SetRefreshInterval(int32_t n) override { m_nInterval = n; }
  int32_t GetRefreshCountdown(int32_t) const override { return m_nCountdown; }
  void ForceRefresh() override;
  void RefreshName(int32_t i) override;
  int32_t GetProfileCount() const override { return 1; }

  int32_t GetNameStage() const { return m_nNameStage; }
  bool IsChanged() const { return m_bChanged != 0; }

  // Fills a record for the user index from the platform.
  static void Fill(SKelvProfile* p, int32_t nUser);

private:
  void StepRefresher();

  SKelvProfile* m_pLive = nullptr;
  SKelvProfile* m_pScratch = nullptr;
  int32_t m_nCountdown = 0;
  int32_t m_nInterval = 60;
  uint8_t m_bChanged = 0;
  uint8_t m_bForced = 0;
  int32_t m_nNameStage = 0;
  uint8_t m_bNameRequest = 0;
};

}  // namespace KELV

// Installs the profile allocator (null: the C heap); all memory of the profile manager comes from it.
void KelvSetProfileAllocator(KELV::IAllocator* pAllocator);
void* KelvProfileAlloc(size_t nBytes);
void KelvProfileFree(void* p);
// The manager through the profile allocator, null when it cannot be made; destroy it with
// KelvDestroyProfileManager.
KELV::CKelvProfileManager* KelvCreateProfileManager();
void KelvDestroyProfileManager(KELV::CKelvProfileManager* p);

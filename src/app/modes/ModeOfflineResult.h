// The offline-result mode shows the results of a campaign or free mission, applies newly
// reached unlocks and, before the results screen, uploads the play to the leaderboard (free
// missions) and to the statistics service, closing any online session first.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

class COrv7StatsUploader;

// Arguments: 1 "CampaignResult", 2 "FreeMissionResult".
class COrv7ModeOfflineResult : public COrv7ModeBase<COrv7ModeOfflineResult> {
public:
  ~COrv7ModeOfflineResult() override;
  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StateResult(int32_t nEvent);
  int32_t StateDisconnect(int32_t nEvent);
  int32_t StateRanking(int32_t nEvent);
  int32_t StateStats(int32_t nEvent);

  // 0 continue, 1 closed, -1 failed or the state was changed.
  int32_t CloseSession();
  // 0 continue, 1 signed in and connected, -1 failed, -2 declined.
  int32_t SignIn();
  void StepCloseAndSignIn(int32_t* pStep);
  // 0 pending, 1 connected, -1 failed, -2 the user is not signed in to the online service.
  int32_t CheckConnection();

  // The statistics switch's first character: '0' 1, '1' 2, '2' 3, else (or no byte) 0.
  static int32_t ParseOptionDigit(const void* pData, uint32_t uSize);
  // Reads the statistics switch's first item: '1' or '2' push errors 84 or 85 and wait for
  // their dialog, anything else allows the upload.
  void ReadStatsSwitch(const void* pData, uint32_t uSize);
  // A network error is pending: reported, and the current error's action is 2..7.
  static bool IsNetworkErrorPending();
  // 1 skips the statistics upload.
  static int32_t& SkipStatsUpload();

  int32_t m_nFinishIndex = 0;
  uint8_t m_bConnectFailed = 0;
  int32_t m_bResultActive = 0;
  int32_t m_nSignInStep = 0;
  int32_t m_nCloseStep = 5;
  int32_t m_nRankingStep = 0;
  int32_t m_nStatsStep = 0;
  uint8_t m_bUploadAllowed = 1;
  COrv7StatsUploader* m_pUploader = nullptr;
  int32_t m_nUploadKind = 0;

private:
  void DeleteUploader();
  void StatsFailed();
};

// The Steam gamer-icon manager: the "GamerIcon" worker takes slot numbers from the base's queue,
// finds the Steam id behind the slot, waits (bounded) for the user's information and copies the
// 64- and 32-pixel avatars into the slot's two engine textures.
#pragma once
#include <atomic>
#include <cstdint>

#include "save/ProfileManager.h"

class CServiceThread;

// The engine's texture calls the icons use (the app installs the texture front end's).
struct SGamerIconTextureCalls {
  int32_t (*pfnCreate)(const void* pPixels, uint32_t uId, uint32_t uWidth, uint32_t uHeight, uint32_t uFormat,
                       uint32_t uLevels, uint32_t uGroup) = nullptr;
  // Non-zero on success: the level's pixels, pitch and byte size.
  int32_t (*pfnLock)(uint32_t uId, uint32_t uFace, uint32_t uLevel, void** ppBits, uint32_t* pPitch,
                     uint32_t* pSize) = nullptr;
  int32_t (*pfnUnlock)(uint32_t uId, uint32_t uFace, uint32_t uLevel) = nullptr;
  int32_t (*pfnReleaseGroup)(uint32_t uGroup) = nullptr;
};

class CGamerIconManagerSteam : public COrv7GamerIconManager {
public:
  static constexpr uint32_t kTextureFormat = 129;
  static constexpr uint32_t kTextureGroup = 211;
  // Polls of the user information, 30 ms apart, before a load gives up (about 10 s).
  static constexpr int32_t kInfoPolls = 333;
  // Error codes of a record.
  enum EError : int32_t { kErrNone = 0, kErrTexture = 3, kErrCopy = 5, kErrNoId = 7, kErrBadSlot = 8, kErrNoInfo = 10 };

  CGamerIconManagerSteam();
  ~CGamerIconManagerSteam() override;
  int32_t GetIconSize(int32_t nIndex) override;
  int32_t CreateTextures() override;
  int32_t Start() override;
  int32_t Stop() override;

  // Null calls: no texture can be made (a load ends with error 3).
  static void SetTextureCalls(const SGamerIconTextureCalls* pCalls);
  // The Steam id of an online player's slot 0-15 (bFixedId: the statistics record's member
  // list, else the session room's joined member); 0 when there is none. Null: always 0.
  using PlayerIdSource = uint64_t (*)(int32_t nSlot, int32_t bFixedId);
  static void SetPlayerIdSource(PlayerIdSource pfn);
  // The local player's Steam id (the profile manager's signed-in user by default).
  using SelfIdSource = uint64_t (*)();
  static void SetSelfIdSource(SelfIdSource pfn);

  // The Steam id each slot's textures hold (16 the local player's), 0 outside 0-16.
  uint64_t GetLoadedId(int32_t nSlot);
  int32_t GetError(int32_t nSlot);

  // For a single-threaded driver: no worker is started, ServeOne serves on the caller's thread.
  void ServeInline() { m_bStarted = 1; }
  // The worker's step: one request taken and served; false when the queue was empty.
  bool ServeOne();

private:
  static int32_t WorkerProc(void* pArg);
  bool CreateRecordTextures(Record& r);
  bool CopyAvatars(Record& r, int nMedium, int nSmall);
  // Rest of the worker's 100 ms sleep, cut short by a stop.
  void Nap(uint32_t uMilliseconds);

  CServiceThread* m_pWorker = nullptr;
  uint64_t m_uCurrentId = 0;
  int32_t m_nMediumAvatar = 0;
  int32_t m_nSmallAvatar = 0;
  uint64_t m_auLoadedIds[kQueueSize] = {};
};

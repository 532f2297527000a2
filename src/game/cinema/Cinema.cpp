#include "game/cinema/Cinema.h"

#include <cstring>
#include <strings.h>

#include "engine/cinematics/Sequencer.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaCaptionManager.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/camera/CameraDdDirector.h"
#include "game/hud/Hud.h"
#include "game/hud/HudParameter.h"
#include "game/input/CinemaStickInput.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "engine/model/Actor.h"
#include "movie/MovieManager.h"
#include "render/CameraSet.h"
#include "render/CinemaShadowControl.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "win32/misc.h"

namespace cine = QX::FW::IngameCinematics;

int32_t COrv7Cinema::s_nCinemaActive = 0;

namespace {
bool NameIs(const char* pszName, const char* pszWanted) { return pszName && strcasecmp(pszName, pszWanted) == 0; }

// The first frame of the n-th cut (from 1) of segment s on the track (an index from 0); 0 when
// there is none. A cut that was not read starts at the segment's frame 1.
uint32_t BranchEntryFirstFrame(const CCinemaQFICInfo& info, uint32_t uSegment, uint32_t uTrack, uint32_t n) {
  if (uSegment < 1 || uSegment > info.GetSegmentCount() || n == 0) return 0;
  const CCinemaQFICInfo::SRun& run = info.GetRun(uSegment);
  for (uint32_t i = run.uFirst; i < run.uFirst + run.uCount && i < info.GetEntryCount(); ++i) {
    const CCinemaQFICInfo::SCutEntry& e = info.GetEntry(i);
    if (e.uTrack != uTrack || --n > 0) continue;
    return e.uLength > 0 && e.uFirstFrame > 0 ? e.uFirstFrame : 1;
  }
  return 0;
}
// The actor of the player the cinema plays over: a cut-scene's is of the object manager of the slot
// holding the current segment, a DD's of the current object manager; a gunner scene has none.
ORV::COrv7Actor* PlayerActor(COrv7CinemaManager& m) {
  ORV::COrv7ObjManager* pObjects = nullptr;
  if (m.GetKind() == COrv7CinemaManager::kKindCutscene) {
    const cine::Sequencer* p = m.GetSequencer();
    pObjects = p ? m.GetSegmentObjectManager(p->GetSegmentID()) : nullptr;
  } else if (m.GetKind() == COrv7CinemaManager::kKindDd) {
    pObjects = ORV::CurrentObjManager();
  }
  ORV::COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  return pPlayer ? pPlayer->m_model.m_pActor : nullptr;
}
// Item 0 of a cut-scene's voice package, when the package is loaded in the group (menu and hangar
// cinemas have none).
void VoiceBank(ORV::COrv7ResourceManager* pGroup, uint32_t uCinemaId, const void** ppData, uint32_t* puSize) {
  if (COrv7CinemaInfoManager::GetInstance().IsMenuOrHangarCinema(uCinemaId)) return;
  const uint32_t uId = COrv7CutsceneResourceManager::GetInstance().GetVoicePackageId(uCinemaId);
  ORV::COrv7Resource* r = pGroup && uId ? pGroup->FindResource(ORV::MakeDplResourceKey(uId), true) : nullptr;
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || p->GetItemCount() < 1 || p->IsSubPackage(0)) return;
  *ppData = p->GetItemData(0);
  *puSize = p->GetItemSize(0);
}
}  // namespace

COrv7Cinema::SStep COrv7Cinema::ComputeStep(float fFrameTime, float* pRemainder, int32_t nRemaining) {
  const float t = fFrameTime * kFramesPerSecond + *pRemainder;
  int32_t n = t > 0.0f ? static_cast<int32_t>(t) : 0;
  *pRemainder = t - static_cast<float>(n);
  if (n > kMaxFramesPerUpdate) n = kMaxFramesPerUpdate;
  if (nRemaining == 0) n = 1;
  else if (nRemaining > 0 && n > nRemaining) n = nRemaining;
  // No whole frame: the current frame again, at a negative sub-frame.
  return {n, n != 0 ? *pRemainder : *pRemainder - 1.0f};
}

COrv7Cinema::COrv7Cinema() : m_pManager(new COrv7CinemaManager()) {
  for (int32_t n = kStateNone; n <= kStateFinish; ++n) RegisterState(n);
  m_nState = kStateNone;
  m_nRequested = kStateCreated;
}

COrv7Cinema::~COrv7Cinema() {
  ReleaseSegments();
  delete m_pManager;
}

void COrv7Cinema::RegisterState(int32_t n) {
  if (n < 0 || n > 31) return;
  const bool bFirst = m_uRegistered == 0;
  m_uRegistered |= 1u << n;
  if (bFirst) m_nState = m_nRequested = n;
}

void COrv7Cinema::RequestState(int32_t n) {
  if (n >= 0 && n <= 31 && (m_uRegistered & (1u << n))) m_nRequested = n;
}

void COrv7Cinema::SetResourceGroup(ORV::COrv7ResourceManager* pGroup) {
  m_pGroup = pGroup;
  m_pManager->SetResourceGroup(pGroup);
}

CCinemaQFICInfo& COrv7Cinema::GetSceneInfo() { return m_pManager->GetSceneInfo(); }

void COrv7Cinema::ReleaseSegments() {
  m_pManager->GetSegmentFiles().ReleaseEngineGroups(false, 0);
  if (m_pManager->GetCinemaId() == 0) return;
  for (uint32_t n = m_pManager->GetSceneInfo().GetSegmentCount(); n >= 1; --n) m_pManager->FreeResourceEntries(n);
}

void COrv7Cinema::ReleaseTextureGroups(int32_t nValue) { m_pManager->GetSegmentFiles().ReleaseEngineGroups(false, nValue); }

void COrv7Cinema::SetCinemaId(uint32_t uCinemaId) {
  m_pManager->SetCinemaId(uCinemaId);
  if (uCinemaId == kWhiteFadeCinema) m_afFade[0] = m_afFade[1] = m_afFade[2] = m_afFade[3] = 1.0f;
  RequestState(kStatePrepare);
}

void COrv7Cinema::BeginFrame(float) {
  if (cine::Sequencer* p = m_pManager->GetSequencer()) m_nStartFrame = static_cast<int32_t>(p->GetFrame());
  m_nPrevious = m_nState;
  m_nState = m_nRequested;
}

void COrv7Cinema::EndFrame(float) {
  cine::Sequencer* p = m_pManager->GetSequencer();
  if (p && p->IsInitialized()) RequestState(kStateFinish);
}

void COrv7Cinema::SequencerUpdate() {
  if (cine::Sequencer* p = m_pManager->GetSequencer()) {
    p->Update();
    ++m_nSequencerUpdates;
  }
}

int32_t COrv7Cinema::Update(float) {
  m_nJumped = 0;
  if (m_nRestoreSun == 1) {
    // The sun and flare defaults the post-processing code keeps.
    m_nRestoreSun = 0;
    PostProcessScene& own = m_pManager->GetPostScene();
    CopyPostProcessParameterBlock(&own.m_block);
    GetPostProcessFocalFactors(&own.m_fFocal1, &own.m_fFocal2, &own.m_fReciprocalDistance);
  }
  bool bOk = true;
  int32_t nResult = 1;
  switch (m_nState) {
    case kStatePrepare: StatePrepare(); break;
    case kStateLoad:
      RequestState(kStateLoading);
      bOk = StateLoading();
      break;
    case kStateLoading: bOk = StateLoading(); break;
    case kStateResetCamera: StateResetCamera(); break;
    case kStateStart: StateStart(); break;
    case kStatePlay: bOk = StatePlay(); break;
    case kStateStep: bOk = StateStep(); break;
    case kStateFinish: nResult = StateFinish(); break;
    default: break;
  }
  if (!bOk) RequestState(kStateFinish);
  return nResult;
}

void COrv7Cinema::StatePrepare() {
  m_nSelectedBranch = -1;
  m_uSceneKey = 0;
  // The cinema's own post-processing scene over the active one, which is remembered.
  m_pManager->BeginPostScene();
  // The shadow map's cinema mode: its settings saved, the cinema's receiver mode forced.
  CinemaShadowControl::GetInstance().Begin();
  // The cuts place the world about their own origin: none until the first cut begins.
  COrv7CameraSet::GetInstance().m_vOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  RequestState(kStateLoad);
}

bool COrv7Cinema::StateLoading() {
  COrv7CinemaManager& m = *m_pManager;
  ORV::COrv7ResourceManager* pGroup = m.GetResourceGroup();
  const uint32_t uId = m.GetCinemaId();
  // The package loads over as many frames as it takes: the state stays until the package is
  // loaded or cannot load.
  if (m_uSceneKey == 0) m_uSceneKey = COrv7CinemaManager::RequestScenePackage(pGroup, uId);
  CDplPackage* pPackage = nullptr;
  const int32_t nLoad = m_uSceneKey ? COrv7CinemaManager::StepScenePackage(pGroup, m_uSceneKey, &pPackage) : -1;
  if (nLoad == 0) return true;
  m_uSceneKey = 0;
  if (!pPackage) {
    OutputDebugStringA("COrv7Cinema: the cinema package did not load\n");
    return false;
  }
  m.SetScenePackage(pPackage);
  if (!pPackage->IsSubPackage(1))
    m.SetName(static_cast<const char*>(pPackage->GetItemData(1)), pPackage->GetItemSize(1));
  const void* pScene = pPackage->GetItemData(0);
  const uint32_t uSceneSize = pPackage->GetItemSize(0);
  if (!m.GetSceneInfo().RegisterScene(pScene, uSceneSize, true)) return false;
  cine::Sequencer* pSequencer = m.GetSequencer();
  if (!pSequencer) pSequencer = m.CreateSequencer(m.GetResource(), m.GetObject());
  if (!pSequencer || !pSequencer->LoadScene(pScene, uSceneSize)) RequestState(kStateFinish);
  // Sound: the cinema's bank (item 2) and cue table (item 3); a cut-scene's voice bank is item 0 of
  // its voice package when that package is there.
  if (pPackage->GetItemCount() > 3 && !pPackage->IsSubPackage(2) && !pPackage->IsSubPackage(3)) {
    const void* pVoice = nullptr;
    uint32_t uVoiceSize = 0;
    if (m.GetKind() == COrv7CinemaManager::kKindCutscene) VoiceBank(pGroup, uId, &pVoice, &uVoiceSize);
    m.GetSoundManager().Setup(pPackage->GetItemData(2), pPackage->GetItemSize(2), pVoice, uVoiceSize,
                              pPackage->GetItemData(3), pPackage->GetItemSize(3), m.GetKind());
  }
  // Captions: the default table (item 5).
  if (pPackage->GetItemCount() > 5 && !pPackage->IsSubPackage(5)) {
    COrv7CinemaCaptionManager* pCaptions = m.GetCaptionManager();
    pCaptions->SetCinemaName(m.GetName());
    pCaptions->Init(pPackage->GetItemData(5), pPackage->GetItemSize(5), 1);
  }
  // A movie this cinema prepares itself.
  const char* pszName = m.GetName();
  if (CinemaMovie::Find(pszName) && CinemaMovie::GetPreloadFlag(pszName) == 0)
    CinemaMovie::Prepare(pszName, kMovieTexture, 1);
  if (!m.GetSegmentFiles().Setup(pszName, pGroup)) return false;
  m_nFirstLoad = 0;
  RequestState(kStateResetCamera);
  return true;
}

void COrv7Cinema::StateResetCamera() {
  m_pManager->m_nSkipPromptShown = 0;
  RequestState(kStateStart);
}

void COrv7Cinema::StateStart() {
  COrv7CinemaManager& m = *m_pManager;
  cine::Sequencer* p = m.GetSequencer();
  if (!p) {
    RequestState(kStateFinish);
    return;
  }
  p->SetSpeed(0.0f);
  m.m_fSpeed = 0.0f;
  float fFirst = 1.0f;
  if (m_nSelectedBranch >= 0) {
    const CCinemaQFICInfo& info = m.GetSceneInfo();
    if (static_cast<uint32_t>(m_nSelectedBranch) < info.GetEntryCount())
      fFirst = static_cast<float>(info.GetEntry(static_cast<uint32_t>(m_nSelectedBranch)).uFirstFrame);
  }
  if (!p->SeekFrame(fFirst)) {
    SequencerUpdate();
    return;
  }
  const char* pszName = m.GetName();
  if (!CinemaMovie::GetPreloadFlag(pszName) && !CinemaMovie::AllReady()) return;
  RequestState(kStatePlay);
  if (!NameIs(pszName, "CD_10") && !NameIs(pszName, "CD_12")) CinemaMovie::Play(0);
  s_nCinemaActive = 1;
  // The player's actor is drawn in every model slot while the cinema plays.
  if (ORV::COrv7Actor* pActor = PlayerActor(m)) {
    for (int32_t n = 0; n < COrv7CinemaManager::kSavedActorSlots; ++n) {
      m.m_abActorDrawFlags[n] = pActor->IsSlotUpdating(n) ? 1 : 0;
      pActor->SetSlotUpdating(n, 1);
    }
    m.m_nActorFlagsSaved = 1;
  }
  m_afFade[0] = m_afFade[1] = m_afFade[2] = 0.0f;
  m_afFade[3] = 1.0f;
  m_nRestoreSun = 1;
}

void COrv7Cinema::ApplyMovieCues(const char* pszShortName, int32_t f) {
  COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance();
  if (!pMovies) return;
  if (NameIs(pszShortName, "CD_10")) {
    const int32_t st = pMovies->GetState();
    if (f >= 6623) {
      if (st == 5) {
        pMovies->m_nKeepDrawing = 1;
        pMovies->SetPause(0);
      }
    } else if (f >= 5385 && st == 4) {
      pMovies->m_nKeepDrawing = 0;
      pMovies->SetPause(1);
    } else if (f >= 5255 && st == 3) {
      CinemaMovie::Play(0);
    }
  }
  pMovies->Update();
}

bool COrv7Cinema::StatePlay() {
  COrv7CinemaManager& m = *m_pManager;
  cine::Sequencer* p = m.GetSequencer();
  if (!p) return false;
  if (m.m_nEndReached) RequestState(kStateFinish);
  // Segment bookkeeping.
  const uint32_t uSegment = p->GetSegmentID();
  if (uSegment != m_uLastSegment) {
    m_nFrameOffset = m_nAccumulatedFrames;
    m_nAccumulatedFrames += static_cast<int32_t>(p->GetEndFrame());
    m_uLastSegment = uSegment;
  }
  const int32_t nFrame = static_cast<int32_t>(p->GetFrame());
  const int32_t f = nFrame + m_nFrameOffset;
  ApplyMovieCues(m.GetName(), f);
  m.GetCaptionManager()->Update(f, static_cast<int32_t>(p->GetCutID(1)));
  // Stepping: never past the end of the current cut in one game frame (the cut of track 1, whose
  // records count tracks from 0).
  const uint32_t s = uSegment > 0 ? uSegment : 1;
  int32_t nRemaining = -1;
  if (const CCinemaQFICInfo::SCutEntry* e = m.GetSceneInfo().FindCutRecord(s - 1, 0, p->GetCutID(1))) {
    const int64_t r = int64_t(e->uFirstFrame) + e->uLength - nFrame;
    nRemaining = r > 0 ? static_cast<int32_t>(r) : 0;
  }
  const SStep step = ComputeStep(m_fFrameTime, &m_fRemainder, nRemaining);
  if (m.m_fSpeed != 1.0f) {
    p->SetSpeed(1.0f);
    m.m_fSpeed = 1.0f;
  }
  for (int32_t i = 1; i < step.nFrames; ++i) SequencerUpdate();
  p->SetSubFrame(step.fSubFrame);
  SequencerUpdate();
  p->SetSubFrame(0.0f);
  // Jumps: the taken branch, the forced jump, then a requested one.
  int32_t g = m.m_nTakenBranch ? m.m_nPendingBranchTarget : 0;
  if (m.m_nForcedJump > 0) g = m.m_nForcedJump;
  if (m_nRequestedJump > 0) {
    g = m_nRequestedJump;
    m_nRequestedJump = 0;
  }
  // The target is the g-th cut (from 1) of the current segment on track 1 (entries count tracks
  // from 0); one past the segment's cuts is dropped.
  const uint32_t uFirst = g > 0 ? BranchEntryFirstFrame(m.GetSceneInfo(), s, 0, static_cast<uint32_t>(g)) : 0;
  if (g > 0 && uFirst == 0) {
    m.m_nPendingBranchTarget = 0;
    m.m_uPendingBranchCut = 0;
    m.m_nForcedJump = 0;
    m.m_nTakenBranch = 0;
  } else if (g > 0) {
    p->SetSpeed(0.0f);
    p->SeekFrame(static_cast<float>(uFirst));
    SequencerUpdate();
    p->SetSpeed(1.0f);
    m.m_nPendingBranchTarget = 0;
    m.m_uPendingBranchCut = 0;
    m.m_nForcedJump = 0;
    m.m_nTakenBranch = 0;
    SequencerUpdate();
    m_nJumped = 1;
  }
  // A DD cinema waiting on its tips screen: once the tip was shown long enough and confirmed, the
  // screen closes and the cinema jumps to its first segment.
  if (m.GetKind() == COrv7CinemaManager::kKindDd && m.m_nHudWait) {
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    if (pHud) pHud->GetDisplay().StepTipsScreen();
    const SCinemaApplyCalls& calls = GetCinemaApplyCalls();
    const bool bConfirm = calls.pfnInputFlags && (calls.pfnInputFlags() & ORV::CinemaStickInput::kConfirm);
    if ((!pHud || pHud->GetDisplay().IsTipShownLongEnough()) && bConfirm) {
      ClearHudFlag(COrv7HudParameter::kFlagEventSequence);
      m.m_nHudWait = 0;
      m.m_nForcedJump = 1;
    }
  }
  return true;
}

bool COrv7Cinema::StateStep() {
  COrv7CinemaManager& m = *m_pManager;
  cine::Sequencer* p = m.GetSequencer();
  if (!p) return false;
  if (m.m_fSpeed != 0.0f) {
    p->SetSpeed(0.0f);
    m.m_fSpeed = 0.0f;
  }
  SequencerUpdate();
  return true;
}

int32_t COrv7Cinema::StateFinish() {
  COrv7CinemaManager& m = *m_pManager;
  if (m.m_bSkipped) m.GetSoundManager().StopAll();
  if (CinemaMovie::Find(m.GetName())) CinemaMovie::Close();
  m.ReleasePlayback();
  CinemaShadowControl::GetInstance().End();
  // The scene the cinema began over is active again; the cinema camera keeps the cinema scene's
  // lens values.
  if (m.GetSavedPostScene()) {
    if (COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld()) {
      const PostProcessScene& own = m.GetPostScene();
      pDd->m_camera.m_lens.nEnable = 1;
      pDd->m_camera.m_lens.nFlag = 0;
      pDd->m_camera.m_lens.afValue[0] = own.m_fFNumber;
      pDd->m_camera.m_lens.afValue[1] = own.m_fFocusDistance;
      pDd->m_camera.m_lens.afValue[2] = own.m_fLensScale;
      pDd->m_camera.m_lens.afValue[3] = 1.6f;
    }
  }
  m.EndPostScene();
  if (m.GetKind() == COrv7CinemaManager::kKindDd && m.m_nActorFlagsSaved) {
    if (ORV::COrv7Actor* pActor = PlayerActor(m))
      for (int32_t n = 0; n < COrv7CinemaManager::kSavedActorSlots; ++n)
        pActor->SetSlotUpdating(n, m.m_abActorDrawFlags[n]);
    m.m_nActorFlagsSaved = 0;
  }
  // The last cut's world origin goes to the cut-scene director, and the world is drawn about its
  // own origin again.
  zylib::Vector4& origin = COrv7CameraSet::GetInstance().m_vOrigin;
  if (COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld())
    pDd->m_vOffset = {origin.x, origin.y, origin.z, pDd->m_vOffset.w};
  origin = {0.0f, 0.0f, 0.0f, 1.0f};
  m.m_bSkipped = 1;
  m.m_nSkipPromptShown = 0;
  m.GetSoundManager().StopAll();
  s_nCinemaActive = 0;
  m.m_nFinished = 1;
  RequestState(kStatePrepare);
  return 0;
}

COrv7Cutscene::COrv7Cutscene() { m_pManager->SetKind(COrv7CinemaManager::kKindCutscene); }

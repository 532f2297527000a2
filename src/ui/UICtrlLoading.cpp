/*
 * Runs the loading screen as a state machine that Update steps once per call. Kinds 0 to 2 drive
 * only the status icon, 3 to 5 load background images, 6 changes them on a timer and 7 winds
 * everything down to 0. Images travel from the table through SelectImages into the slots, from the
 * slots' packages into textures, and then into the replacement object the movie draws from. The
 * movie answers back through OnMovieMessage, where AdvanceImage puts the next pair in place.
 * Sequence positions, the frame counter and the clock are file-wide, so all controllers of this
 * class share them.
 */
#include "ui/UICtrlLoading.h"

#include <cstring>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "core/math/Random.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "ui/UIManager.h"

namespace {

using ORV::COrv7ResourceManager;

constexpr const char* kGroupName = "UILoading";
constexpr uint32_t kEntryBytes = 12;
constexpr uint32_t kHeaderBytes = 8;

// Null selects the global timer; Now tests this on every call, so a change takes effect at once.
COrv7UICtrlLoading::ClockFn g_pfnClock = nullptr;
// The positions of the five sequence categories, kept across loading screens.
int32_t g_anSequence[5] = {};
// The frame counter of the two-frame waits.
int32_t g_nFrames = 0;

// Copies byte by byte because table data need not be aligned for a 32-bit read; the value is taken
// in the machine's own byte order.
uint32_t Read32(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}

// One frame of the two-frame wait; true once it has passed.
bool WaitPassed() { return g_nFrames-- < 2; }

}  // namespace

// The reference is filled in for both known names even when the result is 0, so a caller must go
// by the return value. A texture number of 0 or -1 counts as none.
int32_t COrv7VexilTexReplaceLoading::GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) {
  if (!pszName || !pRef) return 0;
  const int32_t n = std::strcmp(pszName, "img1") == 0 ? 0 : std::strcmp(pszName, "img2") == 0 ? 1 : -1;
  if (n < 0) return 0;
  for (int32_t k = 0; k < 4; ++k) pRef->afRect[k] = static_cast<float>(m_aImage[n].anRect[k]);
  pRef->nTexture = m_aImage[n].nTexture;
  return m_aImage[n].nTexture > 0 ? 1 : 0;
}

void COrv7VexilTexReplaceLoading::Clear() {
  for (SImage& image : m_aImage) image = SImage();
}

// Keeps a pointer into the caller's bytes and copies nothing, so they must outlive the table or
// the next Attach. Any earlier table is dropped first, even when the new bytes are rejected.
bool COrv7LoadingImageTable::Attach(const void* pData, uint32_t uBytes) {
  m_pData = nullptr;
  m_uCount = 0;
  const auto* p = static_cast<const uint8_t*>(pData);
  // The size test comes first: it guards the four compared bytes and keeps the subtraction below
  // from wrapping. Comparing 4 bytes of "LII" includes its terminating zero.
  if (!p || uBytes < kHeaderBytes || std::memcmp(p, "LII", 4) != 0) return false;
  const uint32_t uFits = (uBytes - kHeaderBytes) / kEntryBytes;
  const uint32_t uCount = Read32(p + 4);
  m_pData = p;
  // With 32 bytes there is room for (32 - 8) / 12 = 2 entries, so a stored count of 5 becomes 2
  // and Get cannot read past the end.
  m_uCount = uCount < uFits ? uCount : uFits;
  return true;
}

bool COrv7LoadingImageTable::Get(uint32_t n, SEntry* pOut) const {
  if (!m_pData || n >= m_uCount || !pOut) return false;
  // Entry 1 starts at byte 8 + 1 * 12 = 20.
  const uint8_t* e = m_pData + kHeaderBytes + n * kEntryBytes;
  pOut->uMask = Read32(e);
  pOut->uPackage = Read32(e + 4);
  pOut->nValue = static_cast<int32_t>(Read32(e + 8));
  return true;
}

COrv7UICtrlLoading::~COrv7UICtrlLoading() { ReleaseSlots(); }

void COrv7UICtrlLoading::SetClock(ClockFn pfn) { g_pfnClock = pfn; }

int32_t COrv7UICtrlLoading::GetSequencePosition(int32_t nCategory) {
  return nCategory >= 0 && nCategory < 5 ? g_anSequence[nCategory] : 0;
}

void COrv7UICtrlLoading::ResetSequence() {
  for (int32_t& n : g_anSequence) n = 0;
}

double COrv7UICtrlLoading::Now() const {
  return g_pfnClock ? g_pfnClock() : ORV::CGlobalTimer::GetInstance().GetTime();
}

COrv7UIManager& COrv7UICtrlLoading::Ui() { return m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance(); }

void COrv7UICtrlLoading::SetImageTable(const void* pData, uint32_t uBytes) {
  // A rejected or null table leaves m_table unattached, and that makes the next Start look for it
  // with FindTable.
  m_bTableGiven = m_table.Attach(pData, uBytes) ? 1 : 0;
}

// The table is item 1 of the first sub-package. False simply means it is not available now; Start
// tries again next time because the table stays unattached.
bool COrv7UICtrlLoading::FindTable() {
  ORV::COrv7Resource* r = COrv7ResourceManager::FindGlobalResource(ORV::MakeDplResourceKey(kTableDpl));
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return false;
  const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!p->IsBegun() || p->GetItemCount() == 0) return false;
  const CDplPackage* pSub = p->GetSubPackage(0);
  if (!pSub || pSub->GetItemCount() < 2) return false;
  return m_table.Attach(pSub->GetItemData(1), pSub->GetItemSize(1));
}

// Reuses the movie while its handle still resolves, and otherwise loads a new one. The new movie
// is given a pointer to m_replace, which remains owned by this controller.
bool COrv7UICtrlLoading::ShowMovie() {
  COrv7UIManager& ui = Ui();
  if (m_uMovie && ui.FindMovie(m_uMovie)) {
    ui.ShowMovies(static_cast<int32_t>(m_uMovie));
    return true;
  }
  m_uMovie = ui.LoadMovie(kMovieDataId, 0, nullptr, 1);
  COrv7UIMovie* p = m_uMovie ? ui.FindMovie(m_uMovie) : nullptr;
  if (!p) return false;
  if (p->nVexilId > 0)
    if (COrv7VexilMovie* v = ui.GetMovieList().FindById(p->nVexilId)) v->SetTexReplace(&m_replace);
  return true;
}

void COrv7UICtrlLoading::SetIcon(bool bShow) {
  COrv7UIManager& ui = Ui();
  COrv7UICtrlDlg* pDlg = ui.HasDlgCtrl() ? ui.GetDlgCtrl() : nullptr;
  if (!pDlg) return;
  if (bShow) pDlg->ShowIcon(kIcon);
  else pDlg->CloseIcon(kIcon);
}

// Finds the group by name on each call and creates it on first use; null when it cannot be made,
// which callers must test.
COrv7ResourceManager* COrv7UICtrlLoading::Group() {
  if (COrv7ResourceManager* p = COrv7ResourceManager::FindGroup(kGroupName)) return p;
  const ORV::ResourceKey k = COrv7ResourceManager::GetRoot().MakeGroup(kGroupName);
  return k ? COrv7ResourceManager::FindGroupByKey(k) : nullptr;
}

// Returns 0 on every path, so the result tells nothing about success. If the movie cannot be
// shown, the kind, parameter and step stay as they were.
int32_t COrv7UICtrlLoading::Start(int32_t nKind, int32_t nParameter) {
  bool bFound = false;
  if (!m_table.IsAttached()) bFound = FindTable();
  if (!ShowMovie()) return 0;
  // Must be set before SelectImages runs, since that reads m_nKind to decide whether to request
  // packages.
  m_nKind = nKind;
  m_nParameter = nParameter;
  m_nStep = 0;
  switch (nKind) {
    case 2: m_fStart = static_cast<float>(Now()); break;
    case 3:
    case 4:
      m_fStart = static_cast<float>(Now());
      [[fallthrough]];
    case 5:
      // True only when this very call attached the table. The images are then chosen here and the
      // loader enters at step 4, skipping the wait and unload of steps 0 to 3. With a table
      // already attached, the loader starts at 0 and clears the previous images first.
      if (bFound) {
        m_nStep = 4;
        SelectImages(nParameter);
      }
      break;
    default: break;
  }
  return 0;
}

// Restarts the closer from its first step, whatever was running; the work itself is done by later
// Update calls.
void COrv7UICtrlLoading::RequestClose() {
  m_nKind = 7;
  m_nStep = 0;
}

int32_t COrv7UICtrlLoading::IsReleasable(int32_t nForce) {
  if (m_nKind == 0) return 1;
  // The test for kind 7 matters when this is polled: without it each forced poll would set the
  // step back to 0 and the closer would never finish.
  if (nForce == 1 && m_nKind != 7) RequestClose();
  return 0;
}

void COrv7UICtrlLoading::Close() {
  if (COrv7ResourceManager* g = COrv7ResourceManager::FindGroup(kGroupName)) g->CancelLoads();
  ReleaseSlots();
  if (m_uMovie) Ui().UnloadMovie(m_uMovie);
  m_uMovie = 0;
}

void COrv7UICtrlLoading::Update() {
  COrv7UIManager& ui = Ui();
  const float fNow = static_cast<float>(Now());
  switch (m_nKind) {
    case 0: SetIcon(false); break;
    case 1: SetIcon(true); break;
    case 2:
      if (fNow - m_fStart > 5.0f) SetIcon(true);
      break;
    case 3:
    case 4:
    case 5:
      SetIcon(true);
      // RunLoader is called first and keeps returning true once done, so it may be asked again on
      // each update while kinds 3 and 4 wait for more than 2 seconds since Start. Kind 5 shows its
      // image as soon as loading ends.
      if (RunLoader() && (m_nKind == 5 || fNow - m_fStart > 2.0f)) {
        ui.CallMovieFunction(m_uMovie, "ctrl_ShowLoadingImage", "", nullptr, 0);
        m_fStart = fNow;
        m_nKind = 6;
      }
      break;
    case 6:
      SetIcon(true);
      // Restarting from fNow makes this repeat: the movie is told to change images each time 13
      // seconds have gone by.
      if (fNow - m_fStart >= 13.0f) {
        ui.CallMovieFunction(m_uMovie, "ctrl_ChangeLoadingImage", "", nullptr, 0);
        m_fStart = fNow;
      }
      break;
    case 7:
      SetIcon(false);
      if (RunCloser()) m_nKind = 0;
      break;
    default: break;
  }
}

// Step 1 counts frames and step 2 retries the unload, so a cancel that takes several updates does
// not start the wait again.
bool COrv7UICtrlLoading::WaitThenUnload() {
  if (m_nStep == 1) {
    // With the counter at 2 the first call tests 2 < 2 and fails, the second tests 1 < 2 and
    // passes.
    if (!WaitPassed()) return false;
    m_nStep = 2;
  }
  if (!UnloadImages()) return false;
  m_nStep = 3;
  return true;
}

// Loops through as many steps as it can in one call and returns false only where it must wait: for
// the frames, for the cancel or for the load. Step 7 lands in the default case, which makes
// further calls harmless.
bool COrv7UICtrlLoading::RunLoader() {
  for (;;) {
    switch (m_nStep) {
      case 0:
        g_nFrames = 2;
        m_nStep = 1;
        break;
      case 1:
      case 2:
        if (!WaitThenUnload()) return false;
        break;
      case 3:
        SelectImages(m_nParameter);
        m_nStep = 4;
        break;
      case 4:
        // A failed load leaves its slots without a texture.
        if (COrv7ResourceManager* g = Group(); g && g->UpdateLoad() == 0) return false;
        m_nStep = 5;
        break;
      case 5:
        // The textures can only be made after step 4, as their packages must be loaded. The
        // replacement is then cleared so that the movie starts without an image until AdvanceImage
        // fills it.
        CreateTextures();
        m_replace.Clear();
        m_nStep = 6;
        break;
      case 6:
        ShowMovie();
        m_nStep = 7;
        return true;
      default: return true;
    }
  }
}

// Uses the same step numbers as the loader up to 3, where the default case ends the run.
bool COrv7UICtrlLoading::RunCloser() {
  for (;;) {
    switch (m_nStep) {
      case 0:
        // Hidden before the wait begins, so the textures are released only after the movie has
        // been told to hide and the frames have passed.
        if (m_uMovie) Ui().HideMovies(static_cast<int32_t>(m_uMovie));
        g_nFrames = 2;
        m_nStep = 1;
        break;
      case 1:
      case 2:
        if (!WaitThenUnload()) return false;
        break;
      default: return true;
    }
  }
}

bool COrv7UICtrlLoading::UnloadImages() {
  // Loads must have stopped before the slots let go of their resources; 0 means they have not, and
  // the caller tries again on a later update. No group means nothing is loading.
  if (COrv7ResourceManager* g = COrv7ResourceManager::FindGroup(kGroupName); g && g->CancelLoads() == 0) return false;
  ReleaseSlots();
  return true;
}

void COrv7UICtrlLoading::ReleaseSlots() {
  COrv7ResourceManager* g = COrv7ResourceManager::FindGroup(kGroupName);
  int32_t nReleasedGroup = -1;
  for (SSlot& slot : m_aSlot) {
    // The slots share one texture group: it is released once.
    const int32_t nGroup = slot.texture.GetGroup();
    // With three slots in group 5 the flag is true, false, false. A negative group means the slot
    // holds no texture group.
    slot.texture.Release(nGroup >= 0 && nGroup != nReleasedGroup);
    if (nGroup >= 0) nReleasedGroup = nGroup;
    if (slot.uKey && g) g->UnloadResource(slot.uKey, false);
    slot.nImage = -1;
    slot.uKey = 0;
    slot.nValue = 0;
    slot.nCategory = 0;
    slot.nPosition = 0;
  }
  m_nCurrent = -1;
  m_nHighest = -1;
}

// All slots load into one newly allocated group id, which ReleaseSlots relies on. Slots whose
// package is absent or not loaded are passed over.
void COrv7UICtrlLoading::CreateTextures() {
  COrv7ResourceManager* g = Group();
  const int32_t nGroup = COrv7UITextureIDManager::Get().AllocGroupId();
  bool bUsed = false;
  for (SSlot& slot : m_aSlot) {
    if (!slot.uKey || !g) continue;
    ORV::COrv7Resource* r = g->FindResource(slot.uKey, false);
    if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) continue;
    const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
    const CDplPackage* pSub = p->IsBegun() && p->GetItemCount() > 0 ? p->GetSubPackage(0) : nullptr;
    if (pSub && nGroup >= 0 && slot.texture.Load(pSub, nGroup) == 0) bUsed = true;
  }
  // No slot refers to the id if every load failed, so ReleaseSlots could not give it back later;
  // it is freed here.
  if (!bUsed && nGroup >= 0) COrv7UITextureIDManager::Get().FreeGroupId(nGroup);
}

// On false the slot is left untouched. A key of 0 marks a slot for which no package was requested.
bool COrv7UICtrlLoading::FillSlot(SSlot& slot, uint32_t uEntry, bool bRequest) {
  COrv7LoadingImageTable::SEntry e;
  if (!m_table.Get(uEntry, &e)) return false;
  slot.nImage = static_cast<int32_t>(uEntry);
  slot.nValue = e.nValue;
  slot.uKey = 0;
  if (bRequest)
    if (COrv7ResourceManager* g = Group()) slot.uKey = g->RequestDpl(e.uPackage);
  return true;
}

void COrv7UICtrlLoading::SelectImages(int32_t nParameter) {
  const bool bRequest = m_nKind != 4;
  uint32_t auA[kMaxCandidates], auB[kMaxCandidates];
  // Gathers entry numbers in table order, at most kMaxCandidates. An entry matches if it shares
  // any bit with the wanted mask; a mask of 0 takes every entry.
  auto Collect = [&](uint32_t uWanted, uint32_t* pOut) {
    uint32_t n = 0;
    COrv7LoadingImageTable::SEntry e;
    for (uint32_t i = 0; i < m_table.GetCount() && n < kMaxCandidates; ++i)
      if (m_table.Get(i, &e) && (uWanted == 0 || (e.uMask & uWanted) != 0)) pOut[n++] = i;
    return n;
  };
  // Draws without repeats: from {4, 7, 9} with k = 1 it returns 7 and leaves {4, 9}. The count
  // must not be 0, as it is the divisor; callers test it first.
  auto TakeRandom = [](uint32_t* p, uint32_t& n) {
    const uint32_t k = static_cast<uint32_t>(ORV::CrtRand()) % n;
    const uint32_t u = p[k];
    std::memmove(p + k, p + k + 1, (n - k - 1) * sizeof(uint32_t));
    --n;
    return u;
  };
  bool bFilled = false;
  if (nParameter == kAircraftSelect) {
    uint32_t nA = Collect(2, auA);
    int32_t nMission = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
    // Mission numbers outside 1 to 19 are treated as mission 1.
    if (nMission < 1 || nMission > 19) nMission = 1;
    const uint32_t uAircraft = ORV::COrv7AircraftInformation::MakeAircraftId(
        static_cast<uint32_t>(ORV::COrv7MissionInformation::GetInstance().GetDefaultAircraftNumber(nMission)), 1);
    const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
    static const uint32_t kTypeBits[] = {256, 768, 512, 2048, 4096, 1024, 8192};
    const int32_t nType = pInfo ? pInfo->GetParam(uAircraft, 0) : 0;
    // Types 1 to 6 pick their own entry, anything else entry 0. Type 1 has 768 = 256 + 512, so it
    // accepts images carrying either bit.
    uint32_t nB = Collect(kTypeBits[nType >= 1 && nType <= 6 ? nType : 0], auB);
    for (SSlot& slot : m_aSlot) {
      if (nA == 0 || nB == 0) break;
      const uint32_t a = TakeRandom(auA, nA), b = TakeRandom(auB, nB);
      COrv7LoadingImageTable::SEntry ea;
      // The slot takes its image number and value from b but its package from a, hence no request
      // inside FillSlot. One entry of each list is used up per slot, so the shorter list sets how
      // many slots are filled.
      if (!FillSlot(slot, b, false) || !m_table.Get(a, &ea)) continue;
      if (bRequest)
        if (COrv7ResourceManager* g = Group()) slot.uKey = g->RequestDpl(ea.uPackage);
      bFilled = true;
    }
  } else if (nParameter == kSequence) {
    const int32_t nMode = COrv7Property::GetInstance().m_nSequenceMode;
    const int32_t c = nMode >= 0 && nMode <= 2 ? nMode : 0;
    const uint32_t n = Collect(8u << c, auA);
    // Starts one before the stored position because the loop steps first. With 5 candidates and a
    // stored 4, the slots get 4, 0 and 1. With fewer than three candidates they repeat, unlike the
    // random choices, which leave slots empty.
    int64_t i = static_cast<int64_t>(g_anSequence[c]) - 1;
    for (SSlot& slot : m_aSlot) {
      if (n == 0) break;
      i = (i + 1) % n;
      // The remainder of a negative number is negative in C++, so it is brought back into the
      // range 0 to n - 1.
      if (i < 0) i += n;
      if (!FillSlot(slot, auA[i], bRequest)) continue;
      slot.nCategory = c;
      slot.nPosition = static_cast<int32_t>(i);
      bFilled = true;
    }
  } else {
    // Here the parameter itself is the category mask.
    uint32_t n = Collect(static_cast<uint32_t>(nParameter), auA);
    for (SSlot& slot : m_aSlot) {
      if (n == 0) break;
      if (FillSlot(slot, TakeRandom(auA, n), bRequest)) bFilled = true;
    }
  }
  if (bFilled)
    if (COrv7ResourceManager* g = Group()) g->BeginLoad();
}

void COrv7UICtrlLoading::TakeRect(const SSlot& slot, COrv7VexilTexReplaceLoading::SImage& image) const {
  SUIRect r = {};
  // Preset so that the image ends up with texture -1, which GetReplacement reports as none, if
  // GetRect writes nothing.
  r.uTextureId = 0xFFFFFFFFu;
  slot.texture.GetRect(0, &r);
  image.anRect[0] = r.x;
  image.anRect[1] = r.y;
  image.anRect[2] = r.w;
  image.anRect[3] = r.h;
  image.nTexture = static_cast<int32_t>(r.uTextureId);
}

// The sequence table keeps the position after the last image shown, so the next loading screen
// of the category starts with a new image.
void COrv7UICtrlLoading::Report(const SSlot& slot) {
  if (slot.nCategory >= 0 && slot.nCategory < 5) g_anSequence[slot.nCategory] = slot.nPosition + 1;
}

// Places the outgoing image in "img1" and the incoming one in "img2". The first call has no
// outgoing image and uses slot 0 for both.
int32_t COrv7UICtrlLoading::AdvanceImage() {
  if (m_nCurrent < 0) {
    if (m_aSlot[0].nImage < 0) return 1;
    TakeRect(m_aSlot[0], m_replace.m_aImage[0]);
    TakeRect(m_aSlot[0], m_replace.m_aImage[1]);
    m_nCurrent = m_nHighest = 0;
    if (m_nParameter == kSequence) Report(m_aSlot[0]);
    return 0;
  }
  int32_t nNext = m_nCurrent + 1 >= kSlots ? 0 : m_nCurrent + 1;
  // An empty slot sends the cycle back to the start: with slots 0 and 1 filled, 2 is skipped and 0
  // follows 1. With one filled slot next equals current, and nothing changes.
  if (m_aSlot[nNext].nImage < 0) nNext = 0;
  if (nNext == m_nCurrent) return 1;
  TakeRect(m_aSlot[m_nCurrent], m_replace.m_aImage[0]);
  TakeRect(m_aSlot[nNext], m_replace.m_aImage[1]);
  // Only slots not yet shown move the stored position. With slots at positions 4, 0 and 1 it
  // becomes 5, 1, then 2; wrapping back to slot 0 leaves it at 2 instead of 5.
  if (m_nParameter == kSequence && nNext > m_nHighest) {
    m_nHighest = nNext;
    Report(m_aSlot[nNext]);
  }
  m_nCurrent = nNext;
  return 0;
}

void COrv7UICtrlLoading::OnMovieMessage(void*, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                        const SUIMovieValue* pArgs) {
  if (nArgs < 0 || !pArgs) nArgs = 0;
  // Missing arguments read as 0, so the movie may send fewer than a message takes.
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  switch (nMessageId) {
    case 1150: Answer(AdvanceImage()); break;
    case 1151:
      Answer(m_nCurrent >= 0 && m_nCurrent < kSlots && m_aSlot[m_nCurrent].nImage >= 0 ? m_aSlot[m_nCurrent].nValue : 0);
      break;
    case 1152: Start(A(0), A(1)); break;
    case 1153: RequestClose(); break;
    default: break;
  }
}

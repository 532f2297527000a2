/*
 * Handles numbered messages from UI movies and manages one control movie of the controller's own.
 * OnMovieMessage bounds the arguments, then passes the id along a chain of handlers until one
 * returns true; results go back through the answer value, which may be null. The work itself is
 * passed on to the UI manager, the save properties or the installed display services. The control
 * movie's handle and mode belong to the object, while the display services, the chosen mode list
 * and the last trace are shared by all instances.
 */
#include "ui/UICtrlBasis.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/PostProcessTimer.h"
#include "game/object/info/AircraftInformation.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "steam/apps.h"
#include "steam/matchmaking.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UiInputLevel.h"
#include "ui/VexilKeyInput.h"
#include "ui/VexilMovie.h"
#include "ui/VexilRenderer.h"
#include "ui/VexilTextManager.h"
#include "win32/misc.h"

using ORV::COrv7AircraftInformation;
using ORV::COrv7MissionInformation;

// Selects one of two display mode lists, 0 or 1. OnDisplay uses it for the messages that don't
// name a list themselves.
int32_t COrv7UICtrlBasis::s_nFullScreenList = 0;

namespace {

// Null until SetDisplayServices is called, so OnDisplay tests it before each use. It is borrowed
// and never deleted here.
IOrv7UIDisplayServices* g_pDisplay = nullptr;
// The 16 extra bytes hold what message 11111 adds to a full text: a 12-character prefix, a newline
// and the terminator make 14.
char g_szLastTrace[COrv7UICtrlBasis::kTextBytes + 16] = {};

// Mode 1 loads 100411; every other mode loads 100410.
constexpr int32_t kOverlayMovie0 = 100410;
constexpr int32_t kOverlayMovie1 = 100411;

// Appends the formatted text to a bounded buffer; the text is cut at the buffer's end.
void Append(char* pszOut, uint32_t uBytes, const char* pszFormat, int32_t n, const char* psz) {
  // The length is measured anew on each call, so the buffer must already hold a terminated string;
  // callers zero it first. With 8 bytes and 7 characters used, 7 + 1 >= 8 and nothing is added.
  const size_t nUsed = std::strlen(pszOut);
  if (nUsed + 1 >= uBytes) return;
  // The arguments are passed as number, then text, so a format must use one integer and one string
  // in that order.
  std::snprintf(pszOut + nUsed, uBytes - nUsed, pszFormat, n, psz);
}

// Maps a language index to the group number answered for message 99203: 1 and 2 give 2, 3 gives 0,
// and everything else, unknown indexes included, gives 1.
int32_t LanguageGroup(int32_t nIndex) {
  if (nIndex == 1 || nIndex == 2) return 2;
  if (nIndex == 3) return 0;
  return 1;
}

}  // namespace

// Returns 1 when at least one listed aircraft fails the test: with 5 entries and 4 passes, 4 < 5
// gives 1. An empty list gives 0. Without the aircraft information nothing passes, so a non-empty
// list gives 1.
int32_t COrv7UICtrlBasis::TestAircraftList(int32_t nKind) {
  const COrv7SavePropertyAircraft& list = GetSaveRecord().GetAircraft();
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  const COrv7PropertyDlc& dlc = COrv7Property::GetInstance().m_dlc;
  const uint32_t uCount = list.GetAircraftCount();
  uint32_t uPassed = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const int32_t nId = list.GetAircraftAt(i)->nAircraftId;
    const bool bKnown = pInfo && pInfo->Exists(static_cast<uint32_t>(nId));
    // Kind 2 is stricter: an id that is known still fails when the DLC property reports content
    // for it.
    if (bKnown && (nKind != 2 || !dlc.HasContent(1, nId))) ++uPassed;
  }
  return uCount > 0 && uPassed < uCount ? 1 : 0;
}

// True when the package's second item is itself a package. Each check guards the next: the kind is
// tested before the downcast, and the item count must exceed 1 before index 1 is asked about. A
// resource that is absent or still loading gives false.
bool COrv7UICtrlBasis::HasNestedUIPackage() {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetUserInterfaceResourceGroup();
  ORV::COrv7Resource* r = pGroup ? pGroup->FindResource(ORV::MakeDplResourceKey(kNestedUIPackageId), true) : nullptr;
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return false;
  const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  return p && p->IsBegun() && p->GetItemCount() > 1 && p->IsSubPackage(1);
}

// Serves messages 170 to 178, the key bindings of the calling movie's player. OnGeneral forwards
// them and counts them as handled whatever happens here.
void COrv7UICtrlBasis::OnKeys(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                              const SUIMovieValue* pArgs) {
  // An argument the movie left out reads as 0, or as empty text, so no case needs to check the
  // count.
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto S = [&](int32_t n) { return n < nArgs ? pArgs[n].AsText() : ""; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  // The menu level is global, so it is handled before the player lookup and works for a movie
  // without a player. Only the last decimal digit is kept: 123 gives 3.
  if (nMessageId == 171) {
    GetUiInputLevelGlobals().nMenuLevel = A(0) % 10;
    return;
  }
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7VexilMovie* pPlayer = ui.GetPlayerMovie(pMovie);
  if (!pPlayer) {
    // These two are queries, so they answer 0 even without a player; the other ids here return
    // nothing.
    if (nMessageId == 172 || nMessageId == 178) Answer(0);
    return;
  }
  COrv7VexilKeyInput& keys = pPlayer->GetKeyInput();
  switch (nMessageId) {
    case 170: {
      // Units: axes; tens: direction sources; hundreds: trigger bits; thousands: level.
      const uint32_t u = static_cast<uint32_t>(A(0));
      // For example 2315 splits into level 2, trigger bits 3, direction sources 1 and axes 5.
      const uint32_t uTrigger = u / 100 % 10, uLevel = u / 1000 % 10;
      const int32_t anPacked[5] = {A(1), A(2), A(3), A(4), A(5)};
      pPlayer->AddDirectionsAndKeys(u / 10 % 10, u % 10, anPacked, 5, uTrigger, uLevel);
      return;
    }
    case 172: {
      // The movie receives thousandths as an integer: 0.5 is answered as 500. The range is checked
      // before the cast because converting an out-of-range double to an integer is undefined; NaN
      // fails both comparisons and also gives 0.
      const double f = static_cast<double>(keys.GetKeyValue(A(0))) * 1000.0;
      Answer(f > -2147483648.0 && f < 2147483647.0 ? static_cast<int32_t>(f) : 0);
      return;
    }
    case 173: keys.ClearBindings(); return;
    // The two ids differ only in the text argument: 174 passes null, while 175 passes its fourth
    // argument, or empty text if that was left out.
    case 174:
    case 175:
      keys.AddKey(A(0), nMessageId == 175 ? S(3) : nullptr, static_cast<uint32_t>(A(1)), static_cast<uint32_t>(A(2)));
      return;
    // The first two arguments are cut to their low byte. As with 174 and 175, only the higher id
    // carries a text, here as the fifth argument.
    case 176:
    case 177:
      keys.AddDirections(static_cast<uint32_t>(A(0)) & 0xFF, static_cast<uint32_t>(A(1)) & 0xFF,
                         nMessageId == 177 ? S(4) : nullptr, static_cast<uint32_t>(A(2)), static_cast<uint32_t>(A(3)));
      return;
    case 178: Answer(static_cast<int32_t>(keys.GetFiringGroups())); return;
    default: return;
  }
}

// The pointer is stored as it is, so the object must outlive its use here or be replaced with null
// first. With null, display queries answer 0 or empty text and requests do nothing.
void COrv7UICtrlBasis::SetDisplayServices(IOrv7UIDisplayServices* p) { g_pDisplay = p; }
const char* COrv7UICtrlBasis::GetLastTrace() { return g_szLastTrace; }

void COrv7UICtrlBasis::Close() {
  CleanUpReplayList();
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  // A stored handle can outlive its movie, so it is looked up before unloading.
  if (m_nCtrlMovieHandle > 0 && ui.FindMovie(static_cast<uint32_t>(m_nCtrlMovieHandle)))
    ui.UnloadMovie(static_cast<uint32_t>(m_nCtrlMovieHandle));
  // Cleared so that a second Close, or a later OpenCtrlMovie, doesn't act on the old handle.
  m_nCtrlMovieHandle = 0;
  if (m_countUpSound.IsPlaying()) m_countUpSound.Stop(0);
}

// Makes sure the control movie for the mode is loaded, then starts it with the label. A failed
// load leaves the handle at 0, so the next call tries again.
void COrv7UICtrlBasis::OpenCtrlMovie(int32_t nMode, int32_t nRenderTarget, const char* pszLabel) {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  // The two modes use different movies, so a change of mode drops the old one; the cleared handle
  // then forces the load below.
  if (nMode != m_nCtrlMovieMode) {
    if (m_nCtrlMovieHandle > 0 && ui.FindMovie(static_cast<uint32_t>(m_nCtrlMovieHandle)))
      ui.UnloadMovie(static_cast<uint32_t>(m_nCtrlMovieHandle));
    m_nCtrlMovieHandle = 0;
  }
  m_nCtrlMovieMode = nMode;
  // The same mode with a live movie ends here: the label isn't sent again and ctrl_Init doesn't
  // run a second time.
  if (m_nCtrlMovieHandle > 0 && ui.FindMovie(static_cast<uint32_t>(m_nCtrlMovieHandle))) return;
  const uint32_t h = ui.LoadMovie(nMode == 1 ? kOverlayMovie1 : kOverlayMovie0, nRenderTarget, nullptr, 1);
  m_nCtrlMovieHandle = static_cast<int32_t>(h);
  if (!h) return;
  // Large enough for the 6 characters of the prefix, 63 of the label and the terminator, 70 bytes
  // in all.
  char szVars[64 + 8];
  std::snprintf(szVars, sizeof(szVars), "larg0=%.63s", pszLabel ? pszLabel : "");
  // ctrl_Init is called with an empty argument text, so the label has to be in larg0 before the
  // call.
  ui.SetMovieVariables(h, szVars);
  ui.CallMovieFunction(h, "ctrl_Init", "", nullptr, 0);
}

// Asks the movie to end itself through ctrl_End instead of unloading it. The handle is then
// forgotten, so a later Close won't unload this movie and a later OpenCtrlMovie loads a new one.
void COrv7UICtrlBasis::CloseCtrlMovie() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const uint32_t h = m_nCtrlMovieHandle > 0 ? static_cast<uint32_t>(m_nCtrlMovieHandle) : 0;
  if (ui.FindMovie(h)) {
    ui.SetMovieVariables(h, "larg0=end");
    ui.CallMovieFunction(h, "ctrl_End", "", nullptr, 0);
  }
  m_nCtrlMovieHandle = 0;
}

void COrv7UICtrlBasis::FadeInCtrlMovie() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const uint32_t h = m_nCtrlMovieHandle > 0 ? static_cast<uint32_t>(m_nCtrlMovieHandle) : 0;
  // Only the mode 0 movie gets the call; in mode 1, or with no movie loaded, the request is
  // ignored.
  if (ui.FindMovie(h) && m_nCtrlMovieMode == 0) ui.CallMovieFunction(h, "ctrl_FadeIn3D", "", nullptr, 0);
}

// Calls a function in another movie with 2 to 6 texts. Argument 0 is the target's handle, 1 the
// function name, and the texts start at 2. At most 2 + 6 = 8 arguments are read, within the limit
// of 10 set by OnMovieMessage.
void COrv7UICtrlBasis::CallWithArgs(COrv7UIMovie*, SUIMovieValue* pAnswer, int32_t nArgs, const SUIMovieValue* pArgs,
                                    int32_t nStrings) {
  if (nStrings < 2 || nStrings > 6) return;
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const uint32_t h = static_cast<uint32_t>(nArgs > 0 ? pArgs[0].AsInt() : 0);
  if (!ui.FindMovie(h)) return;
  auto* pszText = static_cast<char*>(COrv7UIMemory::Alloc(kTextBytes));
  if (!pszText) return;
  std::memset(pszText, 0, kTextBytes);
  for (int32_t i = 0; i < nStrings; ++i) {
    const char* psz = 2 + i < nArgs ? pArgs[2 + i].AsText() : "";
    // Two texts a and b become larg0=a&larg1=b. Each is cut to 63 characters, and one that was
    // left out is sent empty, so the target still gets every variable.
    Append(pszText, kTextBytes, i == 0 ? "larg%d=%.63s" : "&larg%d=%.63s", i, psz);
  }
  ui.SetMovieVariables(h, pszText);
  COrv7UIMemory::Free(pszText);
  // Zeroed so that a function that returns nothing is answered with empty text.
  char szResult[kFunctionResultBytes] = {};
  ui.CallMovieFunction(h, nArgs > 1 ? pArgs[1].AsText() : "", nullptr, szResult, sizeof(szResult));
  if (pAnswer) pAnswer->SetText(szResult);
}

void COrv7UICtrlBasis::OnMovieMessage(void* pMovieIn, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                      const SUIMovieValue* pArgs) {
  // A null array counts as no arguments. The handlers compare an index only with nArgs before
  // reading, so this keeps them from touching a null pointer.
  if (nArgs < 0 || !pArgs) nArgs = 0;
  if (nArgs > 10) nArgs = 10;
  auto* pMovie = static_cast<COrv7UIMovie*>(pMovieIn);
  // The order decides who gets an id that two handlers know: the first to return true ends the
  // chain. OnReplay comes last, so its result isn't needed.
  if (OnGeneral(pMovie, nMessageId, pAnswer, nArgs, pArgs)) return;
  if (OnGameState(pMovie, nMessageId, pAnswer, nArgs, pArgs)) return;
  if (OnDisplay(nMessageId, pAnswer, nArgs, pArgs)) return;
  if (OnInput(nMessageId, pAnswer, nArgs, pArgs)) return;
  if (OnSkill(pMovie, nMessageId, pAnswer, nArgs, pArgs)) return;
  if (OnRecord(pMovie, nMessageId, pAnswer, nArgs, pArgs)) return;
  OnReplay(pMovie, nMessageId, pAnswer, nArgs, pArgs);
}

// Returning true means the id belongs here, not that something was done: a call without a movie or
// with an unknown handle is still claimed and goes no further.
bool COrv7UICtrlBasis::OnGeneral(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                 const SUIMovieValue* pArgs) {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7VexilTempParamList& temp = ui.GetTempParams();
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto S = [&](int32_t n) { return n < nArgs ? pArgs[n].AsText() : ""; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  // Temporary values are keyed by the movie's id, not its handle, so loaded copies of the same
  // movie share them.
  const int32_t nDataId = pMovie ? pMovie->nMovieId : 0;
  switch (nMessageId) {
    case 1: temp.Set(-1, 5, A(0)); return true;
    case 2: temp.Set(-1, 6, A(0)); return true;
    case 5: {
      if (!pMovie) return true;
      const char* psz = S(0);
      // The player movie, when there is one, takes the same text from its own records.
      COrv7VexilMovie* pPlayer = ui.GetPlayerMovie(pMovie);
      // The lengths include the terminator, 6 + 1 here and 11 + 1 below, so these are exact
      // matches and not prefix tests.
      if (std::strncmp(psz, "common", 7) == 0) {
        std::snprintf(pMovie->szPending, sizeof(pMovie->szPending), "g_cmnMovieId=%u&g_cmnRenderTgtId=%d",
                      pMovie->uHandle, pMovie->nRenderTarget);
        if (pPlayer) pPlayer->SetCommonVariables();
      } else if (std::strncmp(psz, "comp_common", 12) == 0) {
        if (pMovie->uParent)
          std::snprintf(pMovie->szPending, sizeof(pMovie->szPending), "g_ParentMovieId=%u&g_AnimEnd=false",
                        pMovie->uParent);
        else
          pMovie->szPending[0] = 0;
        if (pPlayer) pPlayer->SetParentVariables();
      } else if (std::strncmp(psz, "ctrl_common", 12) == 0) {
        // Copies the full size of szPending, so szStart must never be made smaller than it.
        std::memcpy(pMovie->szPending, pMovie->szStart, sizeof(pMovie->szPending));
        if (pPlayer) pPlayer->UseStartParameters();
      }
      // Runs for any text. One that matches none of the three names leaves szPending alone, and
      // what it already holds is applied.
      if (pPlayer) pPlayer->ApplyVariables();
      pMovie->ApplyVariables();
      return true;
    }
    case 10:
    case 99000: Answer(0); return true;
    case 50:
      // The index comes from the movie, so it is checked against the sound count; a bad one is
      // ignored silently.
      if (A(0) >= 0 && A(0) < COrv7VexilSound::kCount) COrv7VexilSound::PlaySe(A(0));
      return true;
    case 120: return true;
    case 70:
      // Converts the movie's integers: colour 0x112233 becomes 0x11223300, leaving the low byte 0,
      // fades of 0 and 100 become 0.0 and 1.0, and 500 milliseconds become 0.5 seconds.
      StartScreenFade(static_cast<uint32_t>(A(0)) << 8, A(1) / 100.0f, A(2) / 100.0f, A(3) / 1000.0f);
      return true;
    case 100: {
      const uint32_t h = ui.LoadMovie(A(0), A(1), pMovie, 1);
      // A failed load returns handle 0, which the movie sees as -1; messages 101 and 102 do the
      // same.
      Answer(h ? static_cast<int32_t>(h) : -1);
      return true;
    }
    case 101: {
      const uint32_t h = ui.LoadMovieWithStart(A(0), A(1), pMovie, 1, S(2), S(3));
      Answer(h ? static_cast<int32_t>(h) : -1);
      return true;
    }
    case 102: {
      const uint32_t h = ui.LoadOrUpdateMovie(A(0), A(1), pMovie, 1);
      Answer(h ? static_cast<int32_t>(h) : -1);
      return true;
    }
    case 110: ui.UnloadMovie(static_cast<uint32_t>(A(0))); return true;
    case 111:
      if (pMovie && pMovie->uParent) ui.UnloadMovie(pMovie->uParent);
      return true;
    case 130:
      if (pMovie) Answer(pMovie->nRenderTarget);
      return true;
    case 150: {
      const uint32_t h = static_cast<uint32_t>(A(0));
      if (!ui.FindMovie(h)) return true;
      char szResult[kFunctionResultBytes] = {};
      ui.CallMovieFunction(h, S(1), S(2), szResult, sizeof(szResult));
      if (pAnswer) pAnswer->SetText(szResult);
      return true;
    }
    case 152:
    case 153:
    case 154:
    case 155:
    // The id gives the number of texts: 152 passes 2 and 156 passes 6.
    case 156: CallWithArgs(pMovie, pAnswer, nArgs, pArgs, nMessageId - 150); return true;
    case 160: ui.SetMovieVariables(static_cast<uint32_t>(A(0)), S(1)); return true;
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176:
    case 177:
    case 178: OnKeys(pMovie, nMessageId, pAnswer, nArgs, pArgs); return true;
    case 180: ui.KeepActive(3); return true;
    case 200:
      Answer(ui.CreateRenderObj(reinterpret_cast<void*>(static_cast<intptr_t>(A(1))),
                                reinterpret_cast<void*>(static_cast<intptr_t>(A(2)))));
      return true;
    case 210: ui.ReleaseRenderObjs(A(0)); return true;
    case 300: ui.CreateCtrl(A(0)); return true;
    case 310: ui.ReleaseCtrl(A(0)); return true;
    case 350: OpenCtrlMovie(A(0), 0, "start"); return true;
    case 351: CloseCtrlMovie(); return true;
    case 352: FadeInCtrlMovie(); return true;
    // The label's layout in its own style: its height, and its line count for the movie.
    case 400: {
      int32_t a[6] = {};
      COrv7VexilTextManager::GetInstance().MeasureLabel(S(0), a);
      char sz[32];
      std::snprintf(sz, sizeof(sz), "larg0=%d", a[4]);
      if (pMovie) ui.SetMovieVariables(pMovie->uHandle, sz);
      Answer(a[3]);
      return true;
    }
    // The text plays out, keyed by the player movie as its renderer draws it.
    case 401:
      COrv7VexilTextManager::GetInstance().PlayTextOut(
          S(0), ui.GetPlayerMovie(pMovie));
      Answer(0);
      return true;
    // 909 and 930 store under an id named by the caller, while 911 and 931 read under the calling
    // movie's own id. One movie can thus leave a value for another: 909 with 100410 and 5 is what
    // movie 100410 looks up with 911.
    case 909: temp.Set(A(0), 1, A(1)); return true;
    case 910:
      if (pMovie) temp.Set(nDataId, 1, A(0));
      return true;
    case 911:
      if (pMovie) Answer(temp.Take(nDataId, 1, 0));
      return true;
    case 920:
      if (pMovie) temp.Set(nDataId, 2, A(0));
      return true;
    case 921:
      if (pMovie) Answer(temp.Take(nDataId, 2, -1));
      return true;
    case 922: temp.Take(A(0), 2, 0); return true;
    case 930: temp.Set(A(0), 3, A(1)); return true;
    case 931:
      if (pMovie) Answer(temp.Take(nDataId, 3, 0));
      return true;
    case 1122: Answer(COrv7UICtrlDlg::GetDialogInputFlag() ? 1 : 0); return true;
    case 2000: Answer(COrv7Property::GetInstance().m_seq.GetMenuReturnCode()); return true;
    case 2001: COrv7Property::GetInstance().m_seq.SetMenuReturnCode(0); return true;
    case 11111: {
      char szText[kTextBytes];
      // The number is the first argument and the text the second: 7 and "speed" give "speed # 7".
      // The movie is answered with this text, while the kept trace also has the prefix and
      // newline.
      std::snprintf(szText, sizeof(szText), "%.63s # %i", S(1), A(0));
      std::snprintf(g_szLastTrace, sizeof(g_szLastTrace), "BRIX debug: %s\n", szText);
      OutputDebugStringA(g_szLastTrace);
      if (pAnswer) pAnswer->SetText(szText);
      return true;
    }
    default: return false;
  }
}

// Answers questions about language, sign-in and progress, and lets movies set the mission and
// level of the play. Returns false for ids it doesn't know, so OnDisplay is tried next.
bool COrv7UICtrlBasis::OnGameState(COrv7UIMovie*, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                   const SUIMovieValue* pArgs) {
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7Property& property = COrv7Property::GetInstance();
  switch (nMessageId) {
    case 500:
    case 501:
    case 99201: Answer(0); return true;
    case 502: {
      const COrv7Profile* pProfile = CProfileManagerSteam::GetCurrentProfile();
      // No current profile counts as not signed in. Unlike 625, which only answers, this message
      // also opens a dialog in that case.
      if (pProfile && pProfile->IsSignedIn()) {
        Answer(1);
        return true;
      }
      // This platform reports only signed in or not (state 1).
      COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
      if (COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl()) pDlg->OpenDlg(750, 0, 3, 1);
      Answer(0);
      return true;
    }
    case 625: {
      const COrv7Profile* pProfile = CProfileManagerSteam::GetCurrentProfile();
      Answer(pProfile && pProfile->IsSignedIn() ? 1 : 0);
      return true;
    }
    case 623:
    case 99202: Answer(COrv7Property::DetectLanguage() == 3 ? 1 : 0); return true;
    case 99200: Answer(COrv7Property::DetectLanguage() == 0 ? 1 : 0); return true;
    case 99203: Answer(LanguageGroup(COrv7Property::DetectLanguage())); return true;
    case 610: Answer(GetSaveRecord().GetCampaign().CountMissionEntries() > 0 ? 1 : 0); return true;
    case 620: Answer(GetSaveRecord().GetCampaign().m_nClearCount != 0 ? 1 : 0); return true;
    case 621: Answer(property.GetPlayRecord().m_nMissionId != 0 ? 1 : 0); return true;
    case 708: Answer(GetSaveRecord().GetCampaign().m_mission.m_nLevel); return true;
    case 503: Answer(HasNestedUIPackage() ? 1 : 0); return true;
    case 611: Answer(TestAircraftList(2)); return true;
    case 612: Answer(property.m_console.m_bSecondFlag != 0 ? 1 : 0); return true;
    case 624: Answer(GetSaveRecord().GetCampaign().m_nClearedHard == 1 ? 1 : 0); return true;
    case 705: {
      COrv7SavePropertyMission& play = property.GetPlayRecord();
      play.m_nMissionId = A(0);
      // The stage is looked up from the mission, never sent by the movie, so the two stay matched.
      // The current play is filled from the record just written and has to follow it.
      play.m_nStageId = COrv7MissionInformation::GetInstance().GetMapId(A(0));
      // The modes go on from the same mission.
      property.GetCurrentPlay().nMissionId = play.m_nMissionId;
      property.GetCurrentPlay().nMapNumber = play.m_nStageId;
      return true;
    }
    case 950:
    case 951:
      GetPresenceHolder().SetPresence(nMessageId == 950 ? 63 : 2);
      return true;
    case 700: Answer(property.m_nSequenceMode); return true;
    case 701: property.m_nSequenceMode = A(0); return true;
    case 704: Answer(property.GetPlayRecord().m_nMissionId); return true;
    case 706: Answer(property.GetMissionLevel()); return true;
    case 707:
      // The level is kept in two places; both are set together so that they don't drift apart.
      property.GetPlayRecord().m_nLevel = A(0);
      property.SetPlayLevel(A(0));
      return true;
    default: return false;
  }
}

// Reads and changes the display settings through the installed services and opens the Steam
// overlay. Ids from 11015 on name the mode list themselves; the lower ones that need a list use
// the shared choice.
bool COrv7UICtrlBasis::OnDisplay(int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                 const SUIMovieValue* pArgs) {
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  IOrv7UIDisplayServices* d = g_pDisplay;
  const int32_t nList = s_nFullScreenList;
  // Keeps an index inside the list: with 12 modes, 20 becomes 11 and -3 becomes 0. An empty list
  // would give -1, so the lower bound is applied last and yields 0.
  auto Clamped = [&](int32_t nListOf, int32_t nIndex) {
    const int32_t nCount = d ? d->GetModeCount(nListOf) : 0;
    if (nIndex >= nCount) nIndex = nCount - 1;
    return nIndex < 0 ? 0 : nIndex;
  };
  char szName[256];
  switch (nMessageId) {
    case 10013: {
      char szText[kTextBytes] = {};
      const int32_t nCount = d ? d->GetModeCount(nList) : 0;
      for (int32_t n = 0; n < nCount; ++n) {
        szName[0] = 0;
        d->GetModeName(nList, n, szName, sizeof(szName));
        // Builds one text of index#name pairs, each followed by a comma, the last included: two
        // modes A and B give "0#A,1#B,".
        Append(szText, sizeof(szText), "%i#%s,", n, szName);
      }
      if (pAnswer) pAnswer->SetText(szText);
      return true;
    }
    case 10015: Answer(d ? d->GetModeCount(nList) : 0); return true;
    case 10016:
    case 11016: {
      int32_t nOf = nList, nIndex = A(0);
      if (nMessageId == 11016) {
        // 11016 packs list and index into one number: 0x0103 is index 3 of list 1, and 0x0003 is
        // index 3 of list 0. This index isn't clamped; if no name is found, the answer is empty
        // text.
        nOf = (A(0) & 0xFF00) != 0 ? 1 : 0;
        nIndex = A(0) & 0xFF;
      } else {
        nIndex = Clamped(nOf, nIndex);
      }
      szName[0] = 0;
      if (!d || !d->GetModeName(nOf, nIndex, szName, sizeof(szName))) szName[0] = 0;
      if (pAnswer) pAnswer->SetText(szName);
      return true;
    }
    // The sense is reversed: argument 0 selects list 1, and any other value selects list 0.
    case 10017: SetFullScreenList(A(0) == 0 ? 1 : 0); return true;
    case 10018: Answer(d ? d->GetFullScreenInit() : 0); return true;
    case 10019:
      // On and off are stored as the factors 2.0 and 1.0, which is why 10020 reports anything
      // above 1.0 as on.
      if (d) d->RequestAntialias(A(0) != 0 ? 2.0f : 1.0f);
      return true;
    case 10020: Answer(d && d->GetAntialias() > 1.0f ? 1 : 0); return true;
    case 10021:
      if (d) d->RequestVsync(A(0) != 0 ? 1 : 0);
      return true;
    case 10022: Answer(d ? d->GetVsync() : 0); return true;
    case 10025:
      if (d) d->TryMode(nList, A(0));
      return true;
    case 11025:
      // Here the index is the first argument and the list the second, the reverse of the order
      // TryMode takes.
      if (d) d->TryMode(A(1) != 0 ? 1 : 0, A(0));
      return true;
    case 10026: Answer(d ? d->GetCurrentModeIndex(nList) : 0); return true;
    case 11026: Answer(d ? d->GetCurrentModeIndex(A(0) != 0 ? 1 : 0) : 0); return true;
    case 10027:
      if (d) d->RequestAspect(A(0));
      return true;
    case 10029:
    case 10031:
      // Steam returns null interfaces when its API isn't running; the message then does nothing
      // but still counts as handled.
      if (ISteamFriends* pFriends = SteamFriends())
        if (ISteamUtils* pUtils = SteamUtils()) pFriends->ActivateGameOverlayToStore(pUtils->GetAppID(), 0);
      return true;
    case 10032:
      if (ISteamFriends* pFriends = SteamFriends()) pFriends->ActivateGameOverlay("Stats");
      return true;
    case 10058:
      if (d) d->CommitSizes();
      return true;
    case 10059: Answer(d ? d->GetStartupModeIndex() : 0); return true;
    case 11015: Answer(d ? d->GetModeCount(A(0) > 0 ? 1 : 0) : 0); return true;
    default: return false;
  }
}

// Screens, controllers, texts and menu results of the UI manager.
//
// A screen whose movie data is loaded plays it: the movie reports its result with message 90
// (Vexil.SendMsgVI("M00090", result)) and posts a menu result with message 91
// (Vexil.SendMsgVI2("M00091", kind, value)).
//
// What a movie reports can also be scripted for headless runs: ORV_UI_SCRIPT holds
// comma-separated entries, taken strictly in order, each by the next load of its movie:
//   ID=R     movie ID reports result R as soon as it is loaded
//   ID/K=R   loading movie ID posts the menu result R of kind K
//   ID!M     loading movie ID sends movie message M to the controllers; ID!M:A:B... gives it
//            the integer arguments A, B, ... (at most 4)
// Entries joined by '+' instead of ',' are taken by the same load (of the same movie), in order;
// a joined entry written "~ID..." waits until no save-load job runs or waits (a screen's movie
// polls for the job it posted), taken by a later frame while the movie is still loaded.
// Without the variable the script is "100000=0" for a start-up screen without movie data: it
// reports at once, and every other screen waits, as a screen with no player behind it does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "engine/system/QxTextUtf.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/input/Orv7Input.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/VexilData.h"
#include "ui/VexilListener.h"
#include "ui/VexilTextManager.h"
#include "ui/TextDataList.h"
#include "ui/UITexture.h"
#include "win32/misc.h"


namespace {

// The value of nMenuKind picks the path in ApplyScriptEntry. "2000=1" parses to kind 0 and value
// 1, "2000/3=1" to kind 3 and value 1, and "2000!55:7" to kind -1, value 55 and the one argument
// 7.
struct ScriptEntry {
  int32_t nMovieId;
  int32_t nMenuKind;  // 0: the movie's own result; -1: a movie message
  int32_t nValue;
  int32_t nArgs = 0;  // the message's integer arguments
  int32_t anArgs[4] = {};
  bool bJoined = false;  // taken by the load that took the entry before it
  bool bWaitSaves = false;  // taken once the save-load manager is idle
  std::string step;      // "@TEXT": taken while the movie is loaded, once a step holding TEXT was noted
};
// Also the size of ScriptEntry::anArgs and of the argument array in ApplyScriptEntry, so the three
// have to change together.
constexpr int32_t kMostScriptArgs = 4;

std::vector<ScriptEntry> g_script;
// Index of the next entry to take. It moves forward through the script until ParseScript resets
// it, and equals g_script.size() once the script is used up.
size_t g_nScriptPos = 0;
bool g_bScriptRead = false;
// The script is the default one (no ORV_UI_SCRIPT): it stands in only for screens with no movie.
bool g_bDefaultScript = false;
// The movie whose joined entries wait for the save-load manager (0 when none waits).
uint32_t g_uWaitingMovie = 0;
// The steps noted since the last entry was taken (bounded: the oldest go first).
std::vector<std::string> g_steps;
// NoteScriptStep drops the oldest step at this count, so a script that waits for a long time does
// not grow the list without limit.
constexpr size_t kMostSteps = 64;

constexpr int32_t kResultMessage = 90;
constexpr int32_t kMenuResultMessage = 91;

constexpr int32_t kStartupMovieId = 100000;

// Malformed entries are skipped with a message; numbers must fit 32 bits.
void ParseScript(const char* pszScript) {
  // A new script starts from its first entry with no step noted and no movie waiting. Menu results
  // already queued in g_menuResults are not touched here.
  g_script.clear();
  g_steps.clear();
  g_nScriptPos = 0;
  g_uWaitingMovie = 0;
  g_bScriptRead = true;
  g_bDefaultScript = pszScript == nullptr;
  // Only a null pointer selects the default entry. A text that holds no entries leaves g_script
  // empty, and then no load takes anything.
  if (pszScript == nullptr) {
    g_script.push_back({kStartupMovieId, 0, 0});
    return;
  }
  std::string text(pszScript);
  size_t at = 0;
  bool bJoined = false;
  // The loop also runs with at == size, which happens after a trailing separator and yields one
  // empty entry. It ends because at is set to end + 1: for a text of 6 characters without
  // separator, end is 6 and at becomes 7.
  while (at <= text.size()) {
    // The text is cut at separators before anything else is read, so a step text after '@' cannot
    // contain ',' or '+'.
    size_t end = text.find_first_of(",+", at);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    // bJoined describes the separator in front of the current entry. It is copied here because it
    // is overwritten below for the next entry before this one has been parsed.
    const bool bThisJoined = bJoined;
    // The '~' is stripped from joined entries only. On any other entry it stays in place, the
    // number formats fail on it, and the entry is rejected as malformed.
    const bool bWaitSaves = bThisJoined && !entry.empty() && entry[0] == '~';
    if (bWaitSaves) entry.erase(0, 1);
    std::string step;
    // "2000=1@ready" is split into the entry "2000=1" and the step "ready". The cut is at the
    // first '@', so a later one belongs to the step text.
    if (const size_t nAt = entry.find('@'); nAt != std::string::npos) {
      step = entry.substr(nAt + 1);
      entry.resize(nAt);
    }
    // Both values are set before any of the skips below: the loop must advance past a rejected
    // entry, and the entry after a '+' must still be known as joined.
    bJoined = end < text.size() && text[end] == '+';
    at = end + 1;
    if (entry.empty()) continue;
    long nId = 0, nKind = 0, nValue = 0;
    int nUsed = 0;
    ScriptEntry e{};
    bool bBad = false;
    // %n gives the number of characters read, and comparing it with the entry length rejects
    // trailing text such as "2000/3=1x". sscanf does not count %n in its result, hence 3. Kinds
    // run from 1 to 99, as 0 and -1 mark the other two forms, which are tried next with nKind and
    // nUsed reset.
    if (std::sscanf(entry.c_str(), "%ld/%ld=%ld%n", &nId, &nKind, &nValue, &nUsed) == 3 &&
        nUsed == static_cast<int>(entry.size()) && nKind > 0 && nKind < 100) {
    } else if (nKind = 0, nUsed = 0, std::sscanf(entry.c_str(), "%ld=%ld%n", &nId, &nValue, &nUsed) == 2 &&
                                         nUsed == static_cast<int>(entry.size())) {
    } else if (nKind = -1, nUsed = 0, std::sscanf(entry.c_str(), "%ld!%ld%n", &nId, &nValue, &nUsed) == 2) {
      // Arguments ":A" follow the message number.
      while (!bBad && nUsed < static_cast<int>(entry.size())) {
        // Each round reads one ":A" group. For "2000!55:7:8" nUsed starts at 7, goes to 9 and then
        // 11, which is the entry length and ends the loop.
        long nArg = 0;
        int nMore = 0;
        // The count is tested first, so a fifth argument marks the entry bad before anything is
        // written past anArgs. When sscanf fails, nMore stays 0 and bBad is what ends the loop.
        bBad = e.nArgs == kMostScriptArgs || std::sscanf(entry.c_str() + nUsed, ":%ld%n", &nArg, &nMore) != 1 ||
               nArg < -0x7FFFFFFF || nArg > 0x7FFFFFFF;
        if (!bBad) e.anArgs[e.nArgs++] = static_cast<int32_t>(nArg);
        nUsed += nMore;
      }
    } else {
      bBad = true;
    }
    // A joined entry names the movie of the entry it joins and waits for no step.
    if (!bBad && !step.empty() && (bThisJoined || step.size() > 200)) bBad = true;
    // TakeScriptEntries hands joined entries to the movie it was called with and does not compare
    // ids again, so a joined entry for another movie has to be refused here.
    if (!bBad && bThisJoined && (g_script.empty() || g_script.back().nMovieId != nId)) bBad = true;
    if (bBad) {
      OutputDebugStringA(("COrv7UIManager: ignoring UI script entry \"" + entry + "\"\n").c_str());
      continue;
    }
    // A long can be wider than 32 bits, so the range is checked before the casts below. Negative
    // movie ids are dropped, and the lowest value accepted is -2147483647.
    if (nId < 0 || nId > 0x7FFFFFFF || nValue < -0x7FFFFFFF || nValue > 0x7FFFFFFF) continue;
    e.nMovieId = static_cast<int32_t>(nId);
    e.nMenuKind = static_cast<int32_t>(nKind);
    e.nValue = static_cast<int32_t>(nValue);
    e.bJoined = bThisJoined;
    e.bWaitSaves = bWaitSaves;
    e.step = step;
    g_script.push_back(e);
  }
}

// A movie's message: the screens' own results first, then every live controller through its
// listener slot.
void DeliverMovieMessage(void* pUser, COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                         int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  // pUser is the controller manager that Initialize registers together with this handler. The
  // movie's record is found through that manager's owner, so without an owner pRecord stays null
  // and the message is only broadcast.
  auto* pCtrls = static_cast<COrv7UICtrlManager*>(pUser);
  COrv7UIManager* pOwner = pCtrls->GetOwner();
  COrv7UIMovie* pRecord = pOwner && pMovie ? pOwner->FindMovieRecord(pMovie) : nullptr;
  // A movie the UI does not know reports nothing.
  if (pRecord && nMessageId == kResultMessage && !pRecord->bResultReported) {
    // Only the first result of a movie is stored. A second message 90 fails the test above and
    // goes straight to the broadcast, so nResult keeps its first value.
    pRecord->bResultReported = 1;
    pRecord->nResult = SUIMovieValue::From(pArgs[0]).AsInt();
    char line[80];
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d reports %d\n", pRecord->nMovieId, pRecord->nResult);
    OutputDebugStringA(line);
  } else if (pRecord && nMessageId == kMenuResultMessage) {
    const int32_t nKind = SUIMovieValue::From(pArgs[0]).AsInt();
    const int32_t nValue = SUIMovieValue::From(pArgs[1]).AsInt();
    // Unlike the movie's own result, a menu result has no once-only mark: every message 91 from a
    // known movie posts another entry for TakeMenuResult.
    PostMenuResult(nKind, nValue);
    char line[96];
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d gives menu result %d of kind %d\n", pRecord->nMovieId,
                  nValue, nKind);
    OutputDebugStringA(line);
  }
  // Reached for every message, including the two handled above and those of movies without a
  // record, so controllers can react to results as well. pAnswer is passed through for them.
  pCtrls->BroadcastMessage(pMovie, nMessageId, pAnswer, nGroups, pArgs);
}

struct MenuResult {
  int32_t nKind;
  int32_t nValue;
};
// Queue between PostMenuResult, which appends, and TakeMenuResult, which removes the oldest entry
// of one kind. It is file-wide, not part of a manager instance.
std::vector<MenuResult> g_menuResults;

}  // namespace

// A given text wins over the environment. Null falls back to ORV_UI_SCRIPT, and if that is unset
// too, ParseScript receives null and installs the default script. The script restarts in each
// case.
void COrv7UIManager::SetScript(const char* pszScript) {
  if (pszScript == nullptr) pszScript = std::getenv("ORV_UI_SCRIPT");
  ParseScript(pszScript);
}

// Called by a load once the record has its handle. Only the entry at the current position is
// looked at: if it names another movie, this load takes nothing and the entry keeps waiting, which
// is what keeps the script in strict order.
void COrv7UIManager::ApplyScript(COrv7UIMovie& movie) {
  // The environment is read at the first load, unless SetScript has already installed a script.
  if (!g_bScriptRead) ParseScript(std::getenv("ORV_UI_SCRIPT"));
  if (g_nScriptPos >= g_script.size() || g_script[g_nScriptPos].nMovieId != movie.nMovieId) return;
  // A positive nVexilId means a player movie is behind the record. It reports for itself, so the
  // default entry is left untaken.
  if (g_bDefaultScript && movie.nVexilId > 0) return;
  // An entry with a step is not taken by the load itself. ApplyWaitingScript takes it from
  // StepMovies once a matching step has been noted.
  if (!g_script[g_nScriptPos].step.empty()) return;
  TakeScriptEntries(movie);
}

// Applies the entry at the current position and the joined ones after it. The body reads the entry
// before the loop condition is tested, so callers must make sure that g_nScriptPos is inside the
// script.
void COrv7UIManager::TakeScriptEntries(COrv7UIMovie& movie) {
  g_uWaitingMovie = 0;
  // Steps noted up to now are used up, so the next "@TEXT" entry needs a step noted after this
  // point.
  g_steps.clear();
  do {
    // The position stays on the waiting entry and the movie is remembered by handle. ResumeScript
    // continues from exactly here once the save-load manager is idle.
    if (g_script[g_nScriptPos].bWaitSaves && !GetSaveLoadManager().IsIdle()) {
      g_uWaitingMovie = movie.uHandle;
      return;
    }
    // The entry is copied and the position advanced before it is applied. Applying can run
    // controller code, and if that loads a movie, ApplyScript is entered again and must see the
    // following entry, not this one.
    const ScriptEntry e = g_script[g_nScriptPos++];
    ApplyScriptEntry(movie, e.nMenuKind, e.nValue, e.nArgs, e.anArgs);
  } while (g_nScriptPos < g_script.size() && g_script[g_nScriptPos].bJoined);
}

void COrv7UIManager::ResumeScript() {
  if (g_uWaitingMovie == 0 || !GetSaveLoadManager().IsIdle()) return;
  COrv7UIMovie* pMovie = FindMovie(g_uWaitingMovie);
  // Cleared before the lookup result is used, so a movie that has gone is not searched for again.
  // If the next entry has to wait once more, TakeScriptEntries sets the handle anew.
  g_uWaitingMovie = 0;
  if (!pMovie) {
    // The movie went: the rest of its load's entries go with it.
    while (g_nScriptPos < g_script.size() && g_script[g_nScriptPos].bJoined) ++g_nScriptPos;
    return;
  }
  TakeScriptEntries(*pMovie);
}

// Plays one entry for a loaded movie. A negative kind sends a message to the controllers, 0 stores
// the movie's own result, and a positive kind queues a menu result.
void COrv7UIManager::ApplyScriptEntry(COrv7UIMovie& movie, int32_t nMenuKind, int32_t nValue, int32_t nArgs,
                                      const int32_t* pnArgs) {
  char line[160];
  if (nMenuKind < 0) {
    std::string text = "COrv7UIManager: movie " + std::to_string(movie.nMovieId) + " sends message " + std::to_string(nValue);
    SUIMovieValue args[kMostScriptArgs];
    for (int32_t i = 0; i < nArgs && i < kMostScriptArgs; ++i) {
      args[i] = SUIMovieValue::Int(pnArgs[i]);
      text += (i == 0 ? " with " : ", ") + std::to_string(pnArgs[i]);
    }
    std::snprintf(line, sizeof(line), "%s\n", text.c_str());
    OutputDebugStringA(line);
    SUIMovieValue answer;
    // This goes to the controllers without passing through DeliverMovieMessage. A script line
    // "ID!90" or "ID!91" therefore stores no result here; the '=' forms do that.
    DispatchMovieMessage(movie.uHandle, nValue, &answer, nArgs, nArgs > 0 ? args : nullptr);
    return;
  }
  if (nMenuKind == 0) {
    // Sets the same two fields as message 90 from a real movie, but without the once-only test and
    // without a broadcast to the controllers.
    movie.bResultReported = 1;
    movie.nResult = nValue;
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d reports %d\n", movie.nMovieId, nValue);
  } else {
    PostMenuResult(nMenuKind, nValue);
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d gives menu result %d of kind %d\n", movie.nMovieId,
                  nValue, nMenuKind);
  }
  OutputDebugStringA(line);
}

int32_t COrv7UIManager::Initialize(int32_t nPlayers) {
  // A repeated call changes nothing and also returns 0, so the result does not tell a first call
  // from a later one.
  if (m_bInitialized) return 0;
  m_nPlayers = nPlayers;
  // The UI heap holds the controllers, data items and render objects. A heap someone else
  // reserved (tests) is used and left to them.
  if (!COrv7UIMemory::IsReserved()) {
    COrv7UIMemory::Initialize(kHeapBytes);
    m_bOwnsUIHeap = COrv7UIMemory::IsReserved() ? 1 : 0;
  }
  m_render.Initialize();
  // The manager passes itself as the opaque movie list, which is the first argument of the draw
  // callback.
  m_render.SetMovieList(this, &COrv7UIManager::DrawMovies);
  m_render.SetRenderObjList(&m_objList);
  m_render.SetHudHook(&COrv7UIManager::DrawHudHook, this);
  m_render.SetMovieSubmitHook(&COrv7UIManager::SubmitMoviesHook, this);
  m_render.SetRenderTargetPass(0);
  m_hudRenderer.Initialize();
  m_hudRenderer.SetTextSources(&m_fonts, &m_styles);
  // m_data gets its owner, render manager and text registries here, ahead of LoadCommonUIData at
  // the end of this function, which loads packages through it.
  m_data.SetOwner(this);
  m_data.SetRenderManager(&m_render);
  m_data.SetTextRegistries(&m_fonts, &m_styles);
  m_ctrls.Initialize(this);
  m_movieList.SetMemory(GetUIMemoryBinding());
  m_movieList.SetMessageHandler(&DeliverMovieMessage, &m_ctrls);
  // The menu map's repeat: 0.4 s, then every 0.1 s, accelerating on the directions.
  ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
  zylib::CZyUserInput& menu = input.m_aMap[ORV::COrv7Input::kMenu];
  menu.m_fRepeatDelay = 0.4f;
  menu.m_fRepeatInterval = 0.1f;
  menu.m_fAccelRate = 0.0625f;
  menu.m_fAccelCap = 6.0f;
  menu.SetAccelerate(true, {0, 1, 2, 3, 8, 9, 10, 11});
  // The mission's UI (no players of its own) still reads the first pad: its menus take the pad.
  input.SetupMenuMap(nPlayers > 0 ? nPlayers : 1);
  // The caption language of the settings, for the texts and the HUD.
  char acCaption[3] = {};
  GetSaveRecord().GetSetting().GetCaptionLanguage(acCaption);
  // The caption language is taken only when both letters are present and the first byte is not
  // 0xFF. Otherwise m_acLanguage keeps its current value, which the text manager still receives
  // below.
  if (static_cast<unsigned char>(acCaption[0]) != 0xFF && acCaption[0] && acCaption[1]) {
    m_acLanguage[0] = acCaption[0];
    m_acLanguage[1] = acCaption[1];
    m_hudRenderer.SetLanguage(m_acLanguage);
  }
  COrv7VexilTextManager& texts = COrv7VexilTextManager::GetInstance();
  texts.SetLanguage(m_acLanguage);
  texts.SetSources(&COrv7TextDataList::GetGlobal(), &m_fonts, &m_styles);
  m_nFrames = 0;
  m_nKeepActive = 0;
  SetModalInputFlag(false);
  m_bReleasePending = 0;
  m_nReleaseCountdown = 0;
  m_bInitialized = 1;
  LoadCommonUIData();
  return 0;
}

void COrv7UIManager::Finalize() {
  if (!m_bInitialized) return;
  // Teardown runs from users to resources: controllers first, then player movies while their list
  // still has its memory binding, then data, renderers and render objects.
  m_ctrls.Finalize();
  m_movieList.DestroyAll();
  m_movieList.SetMemory(nullptr);
  m_data.Finalize();
  UnbindHudEvent();
  m_drawContext.Clear();
  m_hudRenderer.Finalize();
  m_hudRenderer.SetTextSources(nullptr, nullptr);
  m_render.Finalize();
  m_objList.Clear();
  UnloadAllMovies();
  m_tempParams.Clear();
  COrv7VexilTextManager::GetInstance().Clear();
  COrv7VexilTextManager::GetInstance().SetSources(nullptr, nullptr, nullptr);
  // Released after the controllers, data items and render objects that live in this heap, and only
  // if Initialize reserved it. A heap reserved elsewhere stays with its owner.
  if (m_bOwnsUIHeap) COrv7UIMemory::Release();
  m_bOwnsUIHeap = 0;
  m_bReleasePending = 0;
  m_bInitialized = 0;
  // Without the UI's steps the menu map steps every frame again.
  zylib::CZyUserInput& menu = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu];
  // The input object is a singleton that outlives this manager, so the values the UI left in its
  // menu map have to be reset by hand.
  menu.m_bSuspended = false;
  menu.m_fStepSeconds = 0.0f;
}

void COrv7UIManager::DrawHudText(uint32_t uTextId, uint32_t uColour) {
  m_hudRenderer.DrawLabelText(uTextId, COrv7HudRenderer::Vec2{0.0f, 0.0f}, uColour, 0x100001, nullptr, 0, -1.0f, true,
                              true);
}

void COrv7UIManager::DrawHudTextRgba(uint32_t uTextId, uint32_t uColour) {
  // Rotates the colour right by 8 bits, moving the lowest byte to the top: 0x11223344 becomes
  // 0x44112233, which turns RGBA into the ARGB order that DrawHudText takes.
  DrawHudText(uTextId, (uColour >> 8) | (uColour << 24));
}

// The two colours have different byte orders: uColour0 is RGBA and is rotated, while uColour1 is
// passed on unchanged.
void COrv7UIManager::DrawHudTextPair(uint32_t uTextId0, uint32_t uTextId1, uint32_t uColour0, uint32_t uColour1) {
  DrawHudTextRgba(uTextId0, uColour0);
  DrawHudText(uTextId1, uColour1);
}

// Starts a release that TryRelease finishes. The render events are unbound at once, while movies,
// controllers and data stay until TryRelease is called.
void COrv7UIManager::RequestRelease() {
  if (!m_bInitialized) return;
  m_bReleasePending = 1;
  m_nReleaseCountdown = 2;
  m_render.UnbindEvents();
}

// Meant to be called repeatedly until it returns 1. After RequestRelease the countdown is 2, so
// the first call lowers it to 1 and returns 0; the second is the earliest that can succeed.
int32_t COrv7UIManager::TryRelease() {
  if (m_nReleaseCountdown > 0) --m_nReleaseCountdown;
  // Movies and controllers are both told to go on every call, before the countdown is tested, so
  // the waiting calls already do that work.
  const int32_t nMovies = UnloadAllMovies();
  const int32_t nCtrls = m_ctrls.ReleaseAll(0);
  if (!nCtrls || m_nReleaseCountdown > 0 || !nMovies) return 0;
  // Render objects, UI data and texture ids are dropped only after ReleaseAll has reported success
  // for the controllers, which may still be using them until then.
  m_objList.Clear();
  m_data.ReleaseAll();
  COrv7UITextureIDManager::Get().Reset();
  return 1;
}

// The new count replaces the previous one and is not added to it. The modal input flag is raised
// even when nFrames is 0.
int32_t COrv7UIManager::KeepActive(int32_t nFrames) {
  m_nKeepActive = nFrames;
  SetModalInputFlag(true);
  return nFrames;
}

void COrv7UIManager::DetachRenderEvents() {
  if (!m_bInitialized) return;
  m_render.UnbindEvents();
  m_anRenderState[0] = 1;
  m_anRenderState[1] = 2;
}

void COrv7UIManager::LoadCommonUIData() {
  // Gives the package only if the resource is registered, is of the DPL kind, is loaded and its
  // package has begun; otherwise null, and that package is skipped. The kind is tested before the
  // static_cast, which is valid for that kind only.
  auto Loaded = [](uint32_t uId) -> const CDplPackage* {
    ORV::COrv7Resource* r = ORV::COrv7ResourceManager::FindGlobalResource(ORV::MakeDplResourceKey(uId));
    if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
    const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
    return p->IsBegun() ? p : nullptr;
  };
  // From the kept package only the first item is loaded, and only when it is itself a package. The
  // other package is loaded whole; both go into group 0.
  if (const CDplPackage* p = Loaded(kCommonUIDataKeptId); p && p->GetItemCount() > 0 && p->IsSubPackage(0))
    m_data.LoadPackage(p->GetSubPackage(0), 0, -1);
  if (const CDplPackage* p = Loaded(kCommonUIDataKey)) m_data.LoadPackage(p, 0, -1);
}

// Returns 1 whenever the label has a text, even with a null buffer, so it can serve as an
// existence test. A text that is too long is cut and still returns 1.
int32_t COrv7UIManager::GetText(const char* pszLabel, char16_t* pBuffer, uint32_t uBytes) {
  if (!pszLabel) return 0;
  const char16_t* psz = COrv7TextDataList::GetGlobal().FindTextById(nullptr, CalcCrc32N(pszLabel, 64), m_acLanguage);
  // The buffer is not written when the label has no text. Callers that need an empty string in
  // that case have to clear it beforehand, as TextUtf8 does with its scratch.
  if (!psz) return 0;
  // uBytes counts bytes, not characters: 128 bytes make 64 units, which hold 63 units of text and
  // the terminator.
  const size_t nCapacity = uBytes / sizeof(char16_t);
  if (pBuffer && nCapacity > 0) {
    size_t n = 0;
    while (n + 1 < nCapacity && psz[n]) {
      pBuffer[n] = psz[n];
      ++n;
    }
    pBuffer[n] = 0;
  }
  return 1;
}

void COrv7UIManager::GetWnLabelText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes) {
  char szLabel[32];
  // The number is padded to three digits but not limited to them: 7 gives "WN00600_007" and 1234
  // gives "WN00600_1234".
  std::snprintf(szLabel, sizeof(szLabel), "WN00600_%03d", nNumber);
  GetText(szLabel, pBuffer, uBytes);
}

void COrv7UIManager::GetAircraftText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes) {
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "AN00600_%03d", nNumber);
  GetText(szLabel, pBuffer, uBytes);
}

namespace {
// Whole UTF-8 characters of the text that fit in uBytes - 1 bytes, NUL-terminated.
void CopyUtf8(char* pOut, uint32_t uBytes, const char* pszIn) {
  // n stays on a character boundary: it grows by whole characters only, so the copy below cannot
  // end inside one.
  size_t n = 0;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(pszIn[n]);
    if (!c) break;
    // The lead byte gives the length of the character: below 0x80 it is 1 byte, from 0xF0 up 4,
    // from 0xE0 up 3, otherwise 2.
    const size_t nLength = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    size_t k = 1;
    while (k < nLength && pszIn[n + k]) ++k;
    // Stops at a character the input ends inside of, or one that no longer fits along with the
    // terminator. With 8 bytes and 3-byte characters, two fit (6 + 1 = 7) and the third would need
    // 10.
    if (k < nLength || n + nLength + 1 > uBytes) break;
    n += nLength;
  }
  std::memcpy(pOut, pszIn, n);
  // Written even when nothing was copied, so uBytes must be at least 1. Both callers return early
  // on 0.
  pOut[n] = 0;
}
}  // namespace

// bKeepWhenAbsent decides what a missing label does: true leaves the caller's buffer as it was,
// false turns it into an empty string. The result is false in both cases.
bool COrv7UIManager::TextUtf8(const char* pszLabel, char* pBuffer, uint32_t uBytes, bool bKeepWhenAbsent) {
  if (!pBuffer || uBytes == 0) return false;
  // A character is at most 3 UTF-8 bytes: the scratch holds the worst case of uBytes characters.
  std::vector<char16_t> wide(uBytes + 1, 0);
  // Three bytes per UTF-16 unit are enough for surrogate pairs too, since a pair takes two units
  // and only 4 bytes.
  std::vector<char> utf8(size_t{uBytes} * 3 + 1, 0);
  const int32_t nFound = GetText(pszLabel, wide.data(), uBytes * sizeof(char16_t));
  if (!nFound && bKeepWhenAbsent) return false;
  // Counts the units up to the terminator. For a missing label the scratch is still zero, the
  // count is 0 and the output becomes empty.
  size_t nUnits = 0;
  while (nUnits < uBytes && wide[nUnits]) ++nUnits;
  QxTextUtf16ToUtf8(utf8.data(), utf8.size(), wide.data(), nUnits * sizeof(char16_t));
  // The byte limit is applied after the conversion, because the number of UTF-8 bytes is not known
  // from the number of units.
  CopyUtf8(pBuffer, uBytes, utf8.data());
  return nFound != 0;
}

void COrv7UIManager::GetWnLabelTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes) {
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "WN00600_%03d", nNumber);
  TextUtf8(szLabel, pBuffer, uBytes, false);
}

void COrv7UIManager::GetAircraftTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes) {
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "AN00600_%03d", nNumber);
  TextUtf8(szLabel, pBuffer, uBytes, false);
}

void COrv7UIManager::GetNumberedTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes, int32_t nIndex,
                                         int32_t nTight) {
  if (!pBuffer || uBytes == 0) return;
  std::vector<char16_t> wide(uBytes + 1, 0);
  std::vector<char> utf8(size_t{uBytes} * 3 + 1, 0);
  // The result is not checked: on failure GetNumberedText leaves the zeroed scratch alone, and the
  // caller gets an empty string.
  GetNumberedText(nNumber, wide.data(), uBytes * sizeof(char16_t), nIndex, nTight);
  size_t nUnits = 0;
  while (nUnits < uBytes && wide[nUnits]) ++nUnits;
  QxTextUtf16ToUtf8(utf8.data(), utf8.size(), wide.data(), nUnits * sizeof(char16_t));
  CopyUtf8(pBuffer, uBytes, utf8.data());
}

void COrv7UIManager::GetPresenceText(int32_t nNumber, char* pBuffer, uint32_t uBytes) {
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "PresenceStr%d", nNumber);
  // Passes true, so a number without a presence text leaves the caller's previous text in place.
  TextUtf8(szLabel, pBuffer, uBytes, true);
}

int32_t COrv7UIManager::HasAircraftText(int32_t nNumber) {
  char szText[128];
  GetAircraftTextUtf8(nNumber, szText, sizeof(szText));
  // Tests the text and not the label: a label that exists with an empty text counts as absent
  // here, while GetText would return 1 for it.
  return szText[0] != 0 ? 1 : 0;
}

// Builds the label's text followed by a one-based number, all in a local buffer. The caller's
// buffer is written only on success and is unchanged whenever 0 is returned.
int32_t COrv7UIManager::GetNumberedText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes, int32_t nIndex,
                                        int32_t nTight) {
  if (pBuffer == nullptr || uBytes < sizeof(char16_t)) return 0;
  // Room for "C04400_" and any 32-bit number.
  char szLabel[24];
  std::snprintf(szLabel, sizeof(szLabel), "C04400_%d", nNumber);
  char16_t aText[64] = {};
  if (GetText(szLabel, aText, sizeof(aText) - sizeof(char16_t)) == 0) return 0;
  const size_t nCapacity = uBytes / sizeof(char16_t);
  // Large enough for the longest result: at most 62 units of text, one space and 10 digits make
  // 73.
  char16_t aOut[96];
  size_t n = 0;
  for (size_t i = 0; i < 63 && aText[i] != 0; ++i) aOut[n++] = aText[i];
  // A negative index asks for the text alone, without a number.
  if (nIndex >= 0) {
    const int32_t nShown = nIndex + 1;
    // nTight drops the space from two digits on. With nTight set, index 8 appends " 9" and index 9
    // appends "10".
    if (!(nTight != 0 && nShown >= 10)) aOut[n++] = u' ';
    char szDigits[16];
    const int nDigits = std::snprintf(szDigits, sizeof(szDigits), "%d", nShown);
    for (int i = 0; i < nDigits; ++i) aOut[n++] = static_cast<char16_t>(szDigits[i]);
  }
  // A result that does not fit with its terminator is refused, not cut, so a number cannot lose
  // digits unnoticed.
  if (n + 1 > nCapacity) return 0;
  std::memcpy(pBuffer, aOut, n * sizeof(char16_t));
  pBuffer[n] = 0;
  return 1;
}

int32_t COrv7UIManager::LoadUIData(const CDplPackage* pPackage, int32_t nGroup) {
  if (!pPackage || !m_bInitialized) return 0;
  return m_data.LoadPackage(pPackage, nGroup, -1);
}
void COrv7UIManager::UnloadUIData(int32_t nGroup) { m_data.ReleaseGroup(false, nGroup); }

// Screen kinds count from 1: kind 1 gives 100000, the start-up movie, and kind 3 gives 2000. A
// kind outside 1 to 19 gives 0.
int32_t COrv7UIManager::GetMovieId(int32_t nScreenKind) const {
  static constexpr int32_t kIds[19] = {100000, 101000, 2000, 3000, 7000, 7200, 2610, 2100, 4200, 4100,
                                       4300,   2180,   6000, 6100, 4210, 8100, 100401, 100410, 100411};
  return nScreenKind >= 1 && nScreenKind <= 19 ? kIds[nScreenKind - 1] : 0;
}

// Moves the pending variables to the applied ones and marks pending as empty. With nothing
// pending, szApplied keeps the last text that was applied.
void COrv7UIMovie::ApplyVariables() {
  if (szPending[0] == 0) return;
  std::memcpy(szApplied, szPending, sizeof(szApplied));
  szPending[0] = 0;
}

const COrv7UIMovie::SCall* COrv7UIMovie::GetCall(uint32_t n) const {
  if (n >= GetCallCount()) return nullptr;
  // The log is a ring, and n = 0 is the oldest call still kept. With a log of 8 slots and 10 calls
  // made, slots 0 and 1 have been reused, so uFirst is 2 and counting starts at the third call.
  const uint32_t uFirst = uCalls < kCallLog ? 0 : uCalls % kCallLog;
  return &aCalls[(uFirst + n) % kCallLog];
}

bool COrv7UIManager::HasMovieData(int32_t nDataId) const {
  const auto* pData = static_cast<const COrv7VexilData*>(m_data.FindItem(COrv7VexilData::kType, nDataId));
  return pData && pData->GetMovieBytes();
}

uint32_t COrv7UIManager::LoadMovie(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent, int32_t nAdvance) {
  return LoadMovieWithStart(nDataId, nRenderTarget, pParent, nAdvance, nullptr, nullptr);
}

// Takes the first free slot and returns the new handle, or 0 when the player refuses the movie or
// no slot is free.
uint32_t COrv7UIManager::LoadMovieWithStart(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent,
                                            int32_t nAdvance, const char* pszLabel, const char* pszParameter) {
  for (COrv7UIMovie& m : m_aMovies) {
    // A handle of 0 marks a free slot, so a record counts as loaded from the moment uHandle is set
    // below.
    if (m.uHandle != 0) continue;
    m = COrv7UIMovie{};
    m.nMovieId = nDataId;
    m.nRenderTarget = nRenderTarget;
    // The parent is kept as a handle, not as a pointer to its slot, since a slot can be given to
    // another movie later.
    m.uParent = pParent ? pParent->uHandle : 0;
    if (pszLabel || pszParameter)
      std::snprintf(m.szStart, sizeof(m.szStart), "g_cmnCtrlStartLabel=%s&g_cmnCtrlStartParam=%s",
                    pszLabel ? pszLabel : "", pszParameter ? pszParameter : "");
    // The player movie of the data item, when the item exists; its id is the handle. A record
    // without one (no such item: the script stands in) takes the next id of the same counter,
    // so handles never collide.
    auto* pData = static_cast<COrv7VexilData*>(m_data.FindItem(COrv7VexilData::kType, nDataId));
    if (pData && pData->GetMovieBytes()) {
      m.nVexilId = m_movieList.Create(pData, nDataId, nRenderTarget, GetPlayerMovie(pParent));
      // A movie the player refuses is a failed load: no record, no handle, no advance.
      if (m.nVexilId <= 0) {
        char line[112];
        std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d refused by the UI player (%u bytes of movie data)\n",
                      nDataId, pData->GetMovieSize());
        OutputDebugStringA(line);
        m = COrv7UIMovie{};
        return 0;
      }
    }
    if (m.nVexilId > 0) {
      m.uHandle = static_cast<uint32_t>(m.nVexilId);
    } else {
      m.uHandle = static_cast<uint32_t>(COrv7VexilMovie::GetNextId());
      // Moves the shared counter past the id just taken, so the next player movie gets a different
      // one.
      COrv7VexilMovie::SetNextId(static_cast<int32_t>(m.uHandle) + 1);
    }
    COrv7VexilMovie* pPlayer = GetPlayerMovie(&m);
    if (pPlayer) pPlayer->SetStartParameters(pszLabel, pszParameter);
    char line[64];
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d loaded\n", nDataId);
    OutputDebugStringA(line);
    // Runs once the handle is set, because scripted messages find the record through it, and
    // before the optional first step, so results are in place when the movie advances.
    ApplyScript(m);
    // Only the value 1 advances the movie during the load. Otherwise its first step comes with
    // StepMovies.
    if (nAdvance == 1) {
      m.ApplyVariables();
      ++m.nSteps;
      if (pPlayer) pPlayer->Step();
    }
    return m.uHandle;
  }
  return 0;
}

// Null for a null record and for one without a player movie, where the script stands in, so
// callers have to test the result.
COrv7VexilMovie* COrv7UIManager::GetPlayerMovie(const COrv7UIMovie* pMovie) const {
  return pMovie && pMovie->nVexilId > 0 ? m_movieList.FindById(pMovie->nVexilId) : nullptr;
}

// A movie that is already loaded is only given the new target and parent. It is not restarted,
// nAdvance is ignored and no script entry is taken.
uint32_t COrv7UIManager::LoadOrUpdateMovie(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent,
                                           int32_t nAdvance) {
  if (COrv7UIMovie* p = FindMovieByDataId(nDataId)) {
    p->nRenderTarget = nRenderTarget;
    p->uParent = pParent ? pParent->uHandle : 0;
    if (COrv7VexilMovie* pPlayer = GetPlayerMovie(p)) pPlayer->SetParent(GetPlayerMovie(pParent), nRenderTarget);
    return p->uHandle;
  }
  return LoadMovie(nDataId, nRenderTarget, pParent, nAdvance);
}

void COrv7UIManager::UnloadMovie(uint32_t uHandle) {
  if (COrv7UIMovie* p = FindMovie(uHandle)) {
    // The player movie is closed while the record still holds its id. Records that name this movie
    // as parent stay loaded.
    if (p->nVexilId > 0) m_movieList.Close(p->nVexilId);
    *p = COrv7UIMovie{};
  }
}

int32_t COrv7UIManager::UnloadAllMovies() {
  for (COrv7UIMovie& m : m_aMovies) {
    if (m.nVexilId > 0) m_movieList.Close(m.nVexilId);
    m = COrv7UIMovie{};
  }
  return 1;
}

COrv7UIMovie* COrv7UIManager::FindMovie(uint32_t uHandle) {
  // Free slots have handle 0, so without this test a search for 0 would return an empty record.
  if (uHandle == 0) return nullptr;
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle == uHandle) return &m;
  return nullptr;
}

// Returns the first match in slot order when the same movie is loaded more than once.
COrv7UIMovie* COrv7UIManager::FindMovieByDataId(int32_t nDataId) {
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle != 0 && m.nMovieId == nDataId) return &m;
  return nullptr;
}

uint32_t COrv7UIManager::GetMovieCount() const {
  uint32_t n = 0;
  for (const COrv7UIMovie& m : m_aMovies) n += m.uHandle != 0;
  return n;
}

// -1 selects every loaded movie. Any other handle selects that movie and its direct children, but
// not the children of those.
void COrv7UIManager::ShowMovies(int32_t nHandle) {
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle && (nHandle == -1 || m.uHandle == uint32_t(nHandle) || m.uParent == uint32_t(nHandle))) m.bVisible = 1;
}

void COrv7UIManager::HideMovies(int32_t nHandle) {
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle && (nHandle == -1 || m.uHandle == uint32_t(nHandle) || m.uParent == uint32_t(nHandle))) m.bVisible = 0;
}

// Asks each loaded movie to close through its script function, with the code passed as text. The
// records stay until the movies are unloaded.
void COrv7UIManager::ForceCloseMovies(int32_t nCode) {
  char szCode[16];
  std::snprintf(szCode, sizeof(szCode), "%d", nCode);
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle) CallMovieFunction(m.uHandle, "ctrl_cmnForceClose", szCode, nullptr, 0);
}

void COrv7UIManager::CallMovieFunction(uint32_t uHandle, const char* pszFunction, const char* pszArgs, char* pResult,
                                       uint32_t uResultBytes) {
  COrv7UIMovie* p = FindMovie(uHandle);
  if (!p || !pszFunction) return;
  // The call is logged before the player is looked up, so movies without one record their calls
  // too. The oldest slot is overwritten once the log is full.
  COrv7UIMovie::SCall& call = p->aCalls[p->uCalls % COrv7UIMovie::kCallLog];
  std::snprintf(call.szFunction, sizeof(call.szFunction), "%s", pszFunction);
  std::snprintf(call.szArgs, sizeof(call.szArgs), "%s", pszArgs ? pszArgs : "");
  ++p->uCalls;
  // Emptied first, so a movie without a player returns an empty string. For an unknown handle the
  // function has already returned and the caller's buffer is untouched.
  if (pResult && uResultBytes) pResult[0] = 0;
  COrv7VexilMovie* pPlayer = GetPlayerMovie(p);
  if (!pPlayer) return;
  char szResult[COrv7VexilMovie::kMaxVariables + 1] = {};
  pPlayer->CallFunction(pszFunction, pszArgs ? pszArgs : "", szResult, sizeof(szResult));
  if (pResult && uResultBytes) std::snprintf(pResult, uResultBytes, "%s", szResult);
}

void COrv7UIManager::SetMovieVariables(uint32_t uHandle, const char* pszVariables) {
  COrv7UIMovie* p = FindMovie(uHandle);
  if (!p || !pszVariables) return;
  // Replaces variables that are still pending. The player is given this copy, already cut to the
  // buffer size, so the record and the player hold the same text.
  std::snprintf(p->szPending, sizeof(p->szPending), "%s", pszVariables);
  if (COrv7VexilMovie* pPlayer = GetPlayerMovie(p))
    pPlayer->SetVariables(p->szPending, static_cast<int32_t>(std::strlen(p->szPending)));
}

// The way back from a player movie to its record, matched by id. Null for a movie that was not
// loaded through this manager.
COrv7UIMovie* COrv7UIManager::FindMovieRecord(const COrv7VexilMovie* pMovie) {
  if (!pMovie) return nullptr;
  for (uint32_t i = 0; i < kMaxMovies; ++i)
    if (COrv7UIMovie* m = GetMovieSlot(i); m && m->nVexilId == pMovie->GetId()) return m;
  return nullptr;
}

void COrv7UIManager::DispatchMovieMessage(uint32_t uHandle, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                          const SUIMovieValue* pArgs) {
  COrv7UIMovie* p = FindMovie(uHandle);
  if (!p || !m_bInitialized) return;
  // The count is brought into 0 to 10, and null arguments count as none whatever nArgs says.
  if (nArgs < 0) nArgs = 0;
  if (nArgs > 10) nArgs = 10;
  if (!pArgs) nArgs = 0;
  m_ctrls.BroadcastMessage(p, nMessageId, pAnswer, nArgs, pArgs);
}

void COrv7UIManager::NoteScriptStep(const char* pszStep) {
  // Once the script is used up, nothing can wait for a step any more, so none is kept.
  if (pszStep == nullptr || g_nScriptPos >= g_script.size()) return;
  if (g_steps.size() == kMostSteps) g_steps.erase(g_steps.begin());
  g_steps.emplace_back(pszStep);
}

// Looks only at the entry in front, and only if it waits for a step. If the step has been noted
// but the movie is not loaded, the steps are kept and the next frame tries again.
void COrv7UIManager::ApplyWaitingScript() {
  if (g_nScriptPos >= g_script.size()) return;
  const ScriptEntry& e = g_script[g_nScriptPos];
  if (e.step.empty()) return;
  bool bNoted = false;
  // Matches part of a step: "menu" is found in a noted step "open menu 2".
  for (const std::string& s : g_steps) bNoted = bNoted || s.find(e.step) != std::string::npos;
  if (!bNoted) return;
  for (COrv7UIMovie& m : m_aMovies) {
    if (m.uHandle && m.nMovieId == e.nMovieId) {
      TakeScriptEntries(m);
      return;
    }
  }
}

void COrv7UIManager::StepMovies() {
  COrv7VexilTextManager::GetInstance().ClearButtonMessages();
  // Runs before the movies step, so what the script sends has reached the controllers before this
  // frame's step.
  ApplyWaitingScript();
  m_movieList.StepAll();
  for (COrv7UIMovie& m : m_aMovies) {
    if (!m.uHandle) continue;
    // A reply handed to the movie (a handler's larg0=...&larg1=...) reaches its script now, so the
    // script reads it from its next frame on.
    if (m.szPending[0] != 0)
      if (COrv7VexilMovie* pPlayer = GetPlayerMovie(&m)) pPlayer->ApplyVariables();
    // Has to follow the player's own ApplyVariables, because it empties szPending, which the test
    // above depends on.
    m.ApplyVariables();
    ++m.nSteps;
  }
}

COrv7UICtrl* COrv7UIManager::FindCtrl(int32_t nId) { return m_bInitialized ? m_ctrls.FindCtrl(nId) : nullptr; }

COrv7UICtrl* COrv7UIManager::CreateCtrl(int32_t nId) { return m_bInitialized ? m_ctrls.CreateCtrl(nId) : nullptr; }

int32_t COrv7UIManager::ReleaseCtrl(int32_t nId) { return m_ctrls.Release(nId); }

// Creates controller 3 when it does not exist yet, unlike GetDlgCtrl, which only looks for
// controller 2 and can return null while the UI is running.
COrv7UICtrlLoading* COrv7UIManager::GetLoadingCtrl() {
  if (!m_bInitialized) return nullptr;
  COrv7UICtrl* p = m_ctrls.FindCtrl(3);
  if (!p) p = m_ctrls.CreateCtrl(3);
  return static_cast<COrv7UICtrlLoading*>(p);
}

COrv7UICtrlDlg* COrv7UIManager::GetDlgCtrl() {
  return m_bInitialized ? static_cast<COrv7UICtrlDlg*>(m_ctrls.FindCtrl(2)) : nullptr;
}

// Key and kind together identify an entry, so setting the same pair again overwrites its value,
// even in a full list. Only a new pair can fail for lack of room.
bool COrv7VexilTempParamList::Set(int32_t nKey, int32_t nKind, int32_t nValue) {
  for (uint32_t i = 0; i < m_uCount; ++i) {
    if (m_aEntry[i].nKey != nKey || m_aEntry[i].nKind != nKind) continue;
    m_aEntry[i].nValue = nValue;
    return true;
  }
  if (m_uCount >= kCapacity) return false;
  m_aEntry[m_uCount++] = Entry{nKey, nKind, nValue};
  return true;
}

int32_t COrv7VexilTempParamList::Take(int32_t nKey, int32_t nKind, int32_t nDefault) {
  for (uint32_t i = 0; i < m_uCount; ++i) {
    if (m_aEntry[i].nKey != nKey || m_aEntry[i].nKind != nKind) continue;
    const int32_t n = m_aEntry[i].nValue;
    // The last entry fills the gap, so the order is not kept. Taking the first of three moves the
    // third to the front and leaves a count of 2.
    m_aEntry[i] = m_aEntry[--m_uCount];
    return n;
  }
  return nDefault;
}

// Takes the oldest result of the kind and leaves the other kinds queued. A result can be taken
// once; after that the default is returned.
int32_t TakeMenuResult(int32_t nKind, int32_t nDefault) {
  for (auto it = g_menuResults.begin(); it != g_menuResults.end(); ++it) {
    if (it->nKind != nKind) continue;
    const int32_t v = it->nValue;
    // erase invalidates the iterator, so the value is copied first and the loop is left at once.
    g_menuResults.erase(it);
    return v;
  }
  return nDefault;
}

void PostMenuResult(int32_t nKind, int32_t nValue) {
  // With 16 results waiting, a new one is dropped and the older ones are kept.
  if (g_menuResults.size() < 16) g_menuResults.push_back({nKind, nValue});
}

void ClearMenuResults() { g_menuResults.clear(); }

// The save record's two jobs over the remote storage (its read at start-up and its write after
// progress), the dialog and storage-wait steps every job shares, and the time stamps.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/ProgramHeap.h"
#include "file/FileManager.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveData.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "save/platform/SaveLoadManagerSteam.h"
#include "save/progression/SavePropertyStats.h"
#include "win32/misc.h"

using ORV::FileResult;

namespace {
// Runs the load and the save of the record as state machines that Update calls once per frame
// until they report an end. Each sends a request through m_files, lets StorageWait hold it for a
// least showing time, then reads the status and picks the next state or dialog. The serialised
// record in m_pRecord is shared by both jobs and has to outlive the write that reads it. Declining
// to go on with storage clears m_bSaveEnabled, which stops later saves. The remaining routines
// build the save title and the date and time texts.
constexpr double kLoadSeconds = 1.0;
constexpr double kWriteSeconds = 3.0;
constexpr int32_t kStatusIcon = 0;
constexpr int32_t kPlaySecondKind = 10001;
// Passed as the value of a Save request, which keeps but does not use it, so these modes do not
// change how the file is written.
constexpr uint32_t kWriteFirst = 0, kWriteRetry = 1, kWriteCreate = 2;

// Copies a wide text into a narrow one two characters long for the language tests.
// The line a storage outcome leaves in the debug output.
void Report(const char* pszWhat, FileResult r) {
  char szLine[96];
  if (r == 0) std::snprintf(szLine, sizeof(szLine), "save data: %s\n", pszWhat);
  else std::snprintf(szLine, sizeof(szLine), "save data: not %s (0x%016llX)\n", pszWhat, static_cast<unsigned long long>(r));
  OutputDebugStringA(szLine);
}

// The record's progression as it stands now.
CSaveLoadManagerSteam::Progression CurrentProgression() {
  const COrv7SavePropertyStats& st = GetSaveRecord().GetStats();
  // The values are matched by position, so this order has to follow the fields of Progression.
  return {st.GetExperience(), st.GetPoints(), st.GetStat(2001), st.GetStat(2002), st.GetLevel()};
}

// The progression a read brought or a write stored.
void ReportProgression(const CSaveLoadManagerSteam::Progression& p) {
  char szLine[160];
  std::snprintf(szLine, sizeof(szLine),
                "save data: progression experience %d points %d air kills %d ground kills %d level %d\n",
                p.nExperience, p.nPoints, p.nAirKills, p.nGroundKills, p.nLevel);
  OutputDebugStringA(szLine);
}

// Whether the container took a request: one it did not take (its earlier request still runs, or
// the file manager's queue is full or stopping) leaves the earlier request's status in place.
bool Taken(FileResult r) { return r != ORV::kFileBusy && r != ORV::FileCode(ORV::COrv7FileManager::kNotQueued); }

// Compares a language code packed with its first letter in the high byte: "JP" is 0x4A50.
bool IsCode(uint16_t uCode, const char* psz) { return uCode == ((psz[0] << 8) | psz[1]); }

// The date order of the language: 0 year/month/day, 1 month/day/year, 2 day/month/year with
// slashes, 3 day.month.year.
int32_t DateOrder(uint16_t uCode) {
  if (IsCode(uCode, "JP")) return 0;
  if (IsCode(uCode, "US") || IsCode(uCode, "UK") || IsCode(uCode, "RU")) return 1;
  if (IsCode(uCode, "FR") || IsCode(uCode, "IT") || IsCode(uCode, "SP")) return 2;
  return 3;
}

// Returns the length of the text as snprintf counts it, which FormatTimeStamp uses as the place to
// append the time. That length can exceed the buffer when the text is cut, so a caller that
// appends needs room for the whole date.
int FormatDateText(char* psz, size_t n, int32_t nOrder, int y, int mo, int d) {
  switch (nOrder) {
    case 0: return std::snprintf(psz, n, "%04d/%02d/%02d", y, mo, d);
    case 1: return std::snprintf(psz, n, "%02d/%02d/%04d", mo, d, y);
    case 2: return std::snprintf(psz, n, "%02d/%02d/%04d", d, mo, y);
    default: return std::snprintf(psz, n, "%02d.%02d.%04d", d, mo, y);
  }
}

void Widen(char16_t* pszOut, uint32_t uChars, const char* psz) {
  if (uChars == 0) return;
  uint32_t n = 0;
  // The step through unsigned char prevents sign extension where char is signed: byte 0xE9 becomes
  // 0x00E9 and not 0xFFE9.
  for (; psz[n] && n + 1 < uChars; ++n) pszOut[n] = static_cast<char16_t>(static_cast<unsigned char>(psz[n]));
  pszOut[n] = 0;
}

// A voice or caption language the property object's lists lack becomes "US" in both settings
// lists (lists not yet filled are not consulted).
void EnsureValidLanguages() {
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  // Two letters and a NUL; the caption check below reuses the buffer once the voice check is done
  // with it.
  char sz[3];
  setting.GetVoiceLanguage(sz);
  if (property.m_language.CountVoiceLanguages() > 0 && !property.m_language.HasVoiceLanguage(sz)) {
    setting.SetVoiceLanguage("US", false);
    setting.SetVoiceLanguage("US", true);
  }
  setting.GetCaptionLanguage(sz);
  if (property.m_language.CountTextLanguages() > 0 && !property.m_language.HasTextLanguage(sz)) {
    setting.SetCaptionLanguage("US", false);
    setting.SetCaptionLanguage("US", true);
  }
}
}  // namespace

CSaveLoadManagerSteam::CSaveLoadManagerSteam() = default;

CSaveLoadManagerSteam::~CSaveLoadManagerSteam() {
  FreeRecord();
  FreeList();
}

// The job states go back to their defaults, so each job starts over. A record buffer that a
// pending request may still read outlives this call, because FreeRecord leaves it alone.
void CSaveLoadManagerSteam::Reset() {
  COrv7SaveLoadManager::Reset();
  for (JobState& job : m_aJob) job = JobState{};
  FreeRecord();
  FreeList();
  m_uWriteMode = 0;
}

// Requests are made asynchronous only while the file manager is running.
bool CSaveLoadManagerSteam::Async() { return ORV::GetFileManager().IsRunning(); }

// Returns 1 so that a job can end with "return EndJob(...)" and Update sees it as finished. The
// state is reset as well, so the next job of this kind starts from its first step; nothing may be
// read from job afterwards.
int32_t CSaveLoadManagerSteam::EndJob(JobState& job, int32_t nResult) {
  m_nResult = nResult;
  job = JobState{};
  return 1;
}

bool CSaveLoadManagerSteam::TakeCancel(JobState& job, std::initializer_list<int32_t> protectedStates,
                                       int32_t nCancelState) {
  // The test for the cancel state lets the job leave it: without that, every pass would take the
  // cancel again and the closing steps would never run.
  if (!IsCancelled() || job.nState == nCancelState) return false;
  // In a protected state the cancel is only put off. The jobs call this on every pass, so it can
  // be taken as soon as they reach a state that is not listed.
  for (int32_t n : protectedStates)
    if (job.nState == n) return false;
  // The open question has to go with the state that asked it, since no later state would read its
  // answer.
  Remove(job.nMessage);
  job.nState = nCancelState;
  return true;
}

// Meant to be called every frame with the same message: the first call opens the dialog, later
// ones find it queued and only read its result. 0 means no answer yet, and also covers a negative
// result or no dialog control, so the job simply stays where it is. The jobs compare a positive
// answer with 1.
int32_t CSaveLoadManagerSteam::Ask(int32_t nMessage, int32_t nType) {
  const SUi& ui = GetUi();
  if (!ui.pfnHasDlgCtrl || !ui.pfnHasDlgCtrl()) return 0;
  if (ui.pfnIsDlgQueued && !ui.pfnIsDlgQueued(nMessage) && ui.pfnOpenDlg) ui.pfnOpenDlg(nMessage, nType, kPriority, 0);
  const int32_t r = ui.pfnGetDlgResult ? ui.pfnGetDlgResult(nMessage) : 0;
  return r > 0 ? r : 0;
}

void CSaveLoadManagerSteam::Remove(int32_t nMessage) {
  const SUi& ui = GetUi();
  // Message 0 stands for "no dialog", so a job that has not asked anything yet can be cancelled
  // through the same path.
  if (nMessage != 0 && ui.pfnHasDlgCtrl && ui.pfnHasDlgCtrl() && ui.pfnRemoveDlg) ui.pfnRemoveDlg(nMessage);
}

void CSaveLoadManagerSteam::CloseWorking(int32_t nMessage) {
  const SUi& ui = GetUi();
  if (ui.pfnHasDlgCtrl && ui.pfnHasDlgCtrl() && ui.pfnIsDlgQueued && ui.pfnIsDlgQueued(nMessage) &&
      ui.pfnCloseWorkingDlg)
    ui.pfnCloseWorkingDlg(nMessage);
}

namespace {
constexpr int32_t kDefaultStorageHoldMs = 30000;
// Relaxed access is enough, as the number stands alone and no other data is published with it.
std::atomic<int32_t> g_nStorageHoldMs{kDefaultStorageHoldMs};
}  // namespace

void CSaveLoadManagerSteam::SetStorageHold(int32_t nMilliseconds) {
  // Zero or a negative value brings back the default of 30000 ms.
  g_nStorageHoldMs.store(nMilliseconds > 0 ? nMilliseconds : kDefaultStorageHoldMs, std::memory_order_relaxed);
}

// Returns 1 once the request has ended and its status may be read, else 0. The caller must have
// set dRequestTime when the request was taken. For a write taken at 10.0 and finished at 10.2,
// calls return 0 until the clock reaches 13.0; that call finds nothing pending, closes the icon
// and returns 1.
int32_t CSaveLoadManagerSteam::StorageWait(JobState& job, double dSeconds) {
  const SUi& ui = GetUi();
  const bool bDlg = ui.pfnHasDlgCtrl && ui.pfnHasDlgCtrl();
  if (bDlg && ui.pfnIsIconShown && ui.pfnShowIcon && !ui.pfnIsIconShown(kStatusIcon)) ui.pfnShowIcon(kStatusIcon);
  if (!HasElapsed(job.dRequestTime, dSeconds)) return 0;
  // Past its least showing time the job waits for its request, so it ends in the frame that
  // time ends in, however long the device and the worker took: the game held meanwhile
  // resumes at the same step of play on every run. A request that outlasts the hold (a device
  // that does not answer) no longer holds the window: the frames go on, the icon up, until it
  // ends.
  if (job.bHoldOver) {
    if (m_files.IsPending()) return 0;
  } else if (!m_files.WaitWhilePendingFor(g_nStorageHoldMs.load(std::memory_order_relaxed))) {
    // From here on the job polls with IsPending and does not block a frame again. The flag stays
    // with the job state until that is reset.
    job.bHoldOver = true;
    char szLine[128];
    std::snprintf(szLine, sizeof(szLine),
                  "save data: the storage request still runs after the %d ms hold; the game goes on while it runs\n",
                  static_cast<int>(g_nStorageHoldMs.load(std::memory_order_relaxed)));
    OutputDebugStringA(szLine);
    return 0;
  }
  if (bDlg && ui.pfnCloseIcon) ui.pfnCloseIcon(kStatusIcon);
  return 1;
}

// Takes a snapshot of the record into a buffer owned by this object, so play can change the live
// record while the worker writes the copy. The members are set only after everything succeeded; a
// non-null m_pRecord is therefore a complete record. An empty record, a failed allocation or a
// failed write gives false.
bool CSaveLoadManagerSteam::SerialiseRecord() {
  FreeRecord();
  COrv7Property& property = COrv7Property::GetInstance();
  const uint32_t uSize = property.GetSaveDataSize();
  void* p = uSize ? GetProgramHeap().Alloc(uSize) : nullptr;
  if (!p) return false;
  if (!property.WriteSaveData(p)) {
    GetProgramHeap().Free(p);
    return false;
  }
  m_pRecord = p;
  m_uRecordSize = uSize;
  // Taken together with the bytes, so that the report after the write matches what was stored.
  m_recordProgression = CurrentProgression();
  return true;
}

// Does nothing while a request is pending, so the jobs call it after StorageWait has returned 1 or
// in states without a request of their own.
void CSaveLoadManagerSteam::FreeRecord() {
  // Never while the worker may still read it.
  if (!m_pRecord || m_files.IsPending()) return;
  GetProgramHeap().Free(m_pRecord);
  m_pRecord = nullptr;
  m_uRecordSize = 0;
}

// Joins text slot 1, a space, text slot 2 and the play time, cut to uChars - 1 units. 3725 seconds
// become " 01:02:05"; a negative count is shown as zero.
void CSaveLoadManagerSteam::MakeSaveTitle(char16_t* pszOut, uint32_t uChars) {
  if (!pszOut || uChars == 0) return;
  const int32_t nSeconds = GetStatsRecord().GetStat(kPlaySecondKind);
  const int32_t n = nSeconds > 0 ? nSeconds : 0;
  char szTime[32];
  // The remainder by 10000 limits the hours to four digits, so the text has a known greatest
  // length.
  std::snprintf(szTime, sizeof(szTime), " %02d:%02d:%02d", (n / 3600) % 10000, n / 60 % 60, n % 60);
  uint32_t at = 0;
  auto Put = [&](const char16_t* p) {
    // The position is shared with the loop for the time below, so each part continues where the
    // last one stopped; a null slot adds nothing.
    for (; p && *p && at + 1 < uChars; ++p) pszOut[at++] = *p;
  };
  Put(GetSaveFileText(1));
  Put(u" ");
  Put(GetSaveFileText(2));
  for (const char* p = szTime; *p && at + 1 < uChars; ++p) pszOut[at++] = static_cast<char16_t>(*p);
  pszOut[at] = 0;
}

// ---- time stamps ----

void CSaveLoadManagerSteam::FormatTimeStamp(char16_t* pszOut, uint32_t uBytes, int32_t nStyle) {
  // The size comes in bytes, while the text is counted in two-byte units; an odd last byte is
  // ignored.
  const uint32_t uChars = uBytes / 2;
  if (!pszOut || uChars == 0) return;
  const std::tm tm = LocalTime();
  const int y = tm.tm_year + 1900, mo = tm.tm_mon + 1, d = tm.tm_mday;
  char sz[64];
  if (nStyle == 2) {
    // A compact stamp of 13 digits without separators: 5 March 2024, 14:07:09 gives
    // "0240305140709". The fixed widths, largest unit first, make stamps sort by time as long as
    // the year's last three digits do not wrap.
    std::snprintf(sz, sizeof(sz), "%03d%02d%02d%02d%02d%02d", y % 1000, mo, d, tm.tm_hour, tm.tm_min, tm.tm_sec);
  } else {
    const int n = FormatDateText(sz, sizeof(sz), DateOrder(COrv7Property::GetInstance().m_language.m_uTextCode), y, mo, d);
    // Appends right after the date: for the dotted order n is 10, giving "05.03.2024 14:07:09".
    std::snprintf(sz + n, sizeof(sz) - static_cast<size_t>(n), " %02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  }
  Widen(pszOut, uChars, sz);
}

void CSaveLoadManagerSteam::FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) {
  if (pszOut && uBytes)
    FormatDateText(pszOut, uBytes, DateOrder(COrv7Property::GetInstance().m_language.m_uTextCode), info.year,
                   info.month, info.day);
}

// Takes the date order from the language passed in, where the override above uses the current text
// language.
void COrv7SaveLoadManager::FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info,
                                      const char* pszLanguage) {
  if (!pszOut || uBytes == 0) return;
  const uint16_t uCode = COrv7PropertyLanguage::CodeOf(pszLanguage);
  FormatDateText(pszOut, uBytes, DateOrder(uCode), info.year, info.month, info.day);
}

void CSaveLoadManagerSteam::FormatClock(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) {
  if (pszOut && uBytes) std::snprintf(pszOut, uBytes, "%02d:%02d:%02d", info.hour, info.minute, info.second);
}

void CSaveLoadManagerSteam::FormatMinutesSeconds(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) {
  // The length is in seconds: 754 gives 12'34". Minutes do not roll over into hours, so 6000 gives
  // 100'00".
  if (pszOut && uBytes) std::snprintf(pszOut, uBytes, "%02d'%02d\"", info.length / 60, info.length % 60);
}

// The base versions write nothing, not even a terminator, so a buffer passed to them keeps what it
// held.
void COrv7SaveLoadManager::FormatTimeStamp(char16_t*, uint32_t, int32_t) {}
void COrv7SaveLoadManager::FormatDate(char*, uint32_t, const ReplayFileInfo&) {}
void COrv7SaveLoadManager::FormatClock(char*, uint32_t, const ReplayFileInfo&) {}
void COrv7SaveLoadManager::FormatMinutesSeconds(char*, uint32_t, const ReplayFileInfo&) {}

// ---- job 1: the save record's read at start-up ----

int32_t CSaveLoadManagerSteam::RunLoadAtStart() {
  JobState& job = m_aJob[kJobLoadAtStart];
  CProfileManagerSteam& profile = GetProfileManager();
  COrv7Property& property = COrv7Property::GetInstance();
  // Within this loop "continue" takes the next state in the same frame, while "return 0" gives the
  // frame back and enters the same state again in the next Update. The usual path is 0, 1, 5, 9,
  // 10 and 0x218.
  for (;;) {
    const int32_t s = job.nState;
    // States 1, 3, 10 and 14 wait for work that has been started and has to finish first; 17 and
    // 18 are already ending the job.
    if (TakeCancel(job, {1, 3, 10, 14, 17, 18}, 0x118)) continue;
    switch (s) {
      case 0:
        // Also runs again after a sign-in, because states 2 and 3 lead back here; the load always
        // follows a fresh reset.
        property.Reset();
        if (profile.HasSignedInProfile()) {
          profile.RequestSettingsApply();
          job.nState = 1;
        } else {
          job.nState = 2;
        }
        continue;
      case 1:
        if (!profile.IsSettingsApplyDone()) return 0;
        profile.AllowInterrupt(7);
        job.nState = 5;
        continue;
      case 2: {
        job.nMessage = kMsgSignIn;
        if (profile.HasSignedInProfile()) {
          Remove(kMsgSignIn);
          job.nState = 0;
          return 0;
        }
        const int32_t a = Ask(kMsgSignIn, kDlgSignIn);
        if (a == 0) return 0;
        // Any answer but 1 means no sign-in, and play goes on without saving.
        if (a != 1) {
          job.nState = 17;
          continue;
        }
        profile.StartSignIn();
        job.nState = 3;
        continue;
      }
      case 3:
        if (!profile.IsSignInIdle()) return 0;
        // State 0 looks for the profile again, so a sign-in that brought none ends up at the
        // question once more.
        job.nState = 0;
        return 0;
      case 5:
        if (profile.m_anPendingEvent[0] != 0) return 0;
        job.nState = m_bImportAllowed && ORV::HasLocalSaveFiles() ? 19 : 9;
        continue;
      case 19: {
        job.nMessage = kMsgImport;
        const int32_t a = Ask(kMsgImport, kDlgQuestion);
        if (a == 0) return 0;
        job.nState = a == 1 ? 20 : 9;
        continue;
      }
      case 20:
        if (m_bImportAllowed) {
          if (ORV::ImportLocalSave() != 0) {
            job.nState = 9;
            continue;
          }
          // This state is entered every frame while the notice is open. Clearing the flag keeps a
          // failed import from being tried again each time, and state 5 no longer offers it.
          m_bImportAllowed = false;
        }
        job.nMessage = kMsgDamaged;
        if (Ask(kMsgDamaged, kDlgNotice) == 0) return 0;
        job.nState = 9;
        continue;
      case 9:
        // If the request was not taken, GetStatus would still describe an earlier one, so the job
        // must not move on to state 10.
        if (!Taken(m_files.LoadSave(0, kStoragePriority, Async()))) return 0;  // asked again next frame
        job.dRequestTime = Now();
        job.nState = 10;
        continue;
      case 10: {
        if (!StorageWait(job, kLoadSeconds)) return 0;
        const FileResult r = m_files.GetStatus();
        Report("loaded", r);
        if (r == 0) {
          // Shares its ending with 18 and 0x118, but only this state reports the progression and
          // calls the loaded routine.
          job.nState = 0x218;  // the end of a read that succeeded
          continue;
        }
        // Only a file that is not there is offered to be made anew: damage, a missing device
        // and other failures keep whatever lies in storage and ask to retry or go on.
        if (r == ORV::kFileNotFound) {
          job.nState = 13;
          continue;
        }
        job.nMessage = r == ORV::kFileNotConnected ? kMsgNotConnected : kMsgDamaged;
        job.nState = 11;
        continue;
      }
      case 11:
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 12;
        continue;
      case 12: {
        job.nMessage = kMsgLoadRetry;
        const int32_t a = Ask(kMsgLoadRetry, kDlgQuestion);
        if (a == 0) return 0;
        // Answer 1 goes on without saving; any other goes back to 5, which may offer the import
        // again before the file is read anew.
        job.nState = a == 1 ? 17 : 5;
        continue;
      }
      case 13: {
        job.nMessage = kMsgCreate;
        const int32_t a = Ask(kMsgCreate, kDlgQuestion);
        if (a == 0) return 0;
        if (a != 1) {
          job.nState = 16;
          continue;
        }
        // Serialised before state 21, so that a request refused for several frames is repeated
        // with the same bytes and title.
        if (!SerialiseRecord()) {
          job.nMessage = kMsgWriteFailed;
          job.nState = 15;
          continue;
        }
        MakeSaveTitle(m_szSaveTitle, 64);
        job.nState = 21;
        continue;
      }
      case 21:
        if (!m_pRecord && !SerialiseRecord()) {
          job.nMessage = kMsgWriteFailed;
          job.nState = 15;
          continue;
        }
        if (!Taken(m_files.Save(0, m_szSaveTitle, m_pRecord, m_uRecordSize, kWriteCreate, kStoragePriority, Async())))
          return 0;  // asked again next frame
        job.dRequestTime = Now();
        job.nState = 14;
        continue;
      case 14: {
        if (!StorageWait(job, kWriteSeconds)) return 0;
        // StorageWait has returned 1, so the worker no longer reads the buffer and it can be
        // freed.
        FreeRecord();
        const FileResult r = m_files.GetStatus();
        Report("created", r);
        if (r == 0) {
          // A newly created file ends the job with result 0, but without the loaded routine, as
          // nothing was read.
          job.nState = 18;
          continue;
        }
        job.nMessage = r == ORV::kFileNoSpace        ? kMsgNoSpace
                       : r == ORV::kFileNotConnected ? kMsgNotConnected
                                                     : kMsgWriteFailed;
        job.nState = 15;
        continue;
      }
      case 15:
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 16;
        continue;
      case 16: {
        job.nMessage = kMsgCreateRetry;
        const int32_t a = Ask(kMsgCreateRetry, kDlgQuestion);
        if (a == 0) return 0;
        // Answer 1 goes on without saving. Otherwise the job starts again from the read, and if
        // the file is still missing that leads back to the offer to create it.
        job.nState = a == 1 ? 17 : 5;
        continue;
      }
      case 17:  // play without saving
        profile.AllowInterrupt(7);
        // With this cleared, Update refuses later save jobs with -1 until the flag is set again.
        property.m_console.m_bSaveEnabled = 0;
        FreeRecord();
        return EndJob(job, -1);
      case 18:
      case 0x118:
      case 0x218:
        // Has to come before the options are applied, so that a language missing from the lists is
        // replaced first.
        EnsureValidLanguages();
        GetSaveRecord().GetSetting().ApplyAllOptions();
        FreeRecord();
        if (s == 0x218) {
          ReportProgression(CurrentProgression());
          if (void (*pfn)() = GetSaveDataLoadedRoutine()) pfn();
        }
        // A cancelled read has loaded nothing: the settings in memory stay, the caller reads a
        // failure.
        return EndJob(job, s == 0x118 ? -1 : 0);
      default:
        return EndJob(job, -1);
    }
  }
}

// ---- job 2: the save record's write ----

int32_t CSaveLoadManagerSteam::RunSave() {
  // The usual path is 0, 1, 5, 14. A failed write goes through the notice in 6 to the question in
  // 7; a missing file goes to 8, which offers to create it.
  JobState& job = m_aJob[kJobSave];
  COrv7Property& property = COrv7Property::GetInstance();
  for (;;) {
    const int32_t s = job.nState;
    // State 5 is protected because the worker may be reading the record; 13 and 14 already end the
    // job. OnSessionReset runs once for a cancel, since TakeCancel returns false in state 0x114.
    if (TakeCancel(job, {5, 13, 14}, 0x114)) {
      OnSessionReset();
      continue;
    }
    switch (s) {
      case 0:
        m_uWriteMode = kWriteFirst;
        if (!property.m_console.m_bSaveEnabled) {
          job.nState = 0x114;
          continue;
        }
        if (!SerialiseRecord()) {
          job.nMessage = kMsgWriteFailed;
          job.nState = 6;
          continue;
        }
        MakeSaveTitle(m_szSaveTitle, 64);
        job.nState = 1;
        continue;
      case 1:
        // A retry finds the record still held from the failed write and sends the same bytes
        // again. Only when the serialising itself had failed is it tried anew here.
        if (!m_pRecord && !SerialiseRecord()) {
          job.nMessage = kMsgWriteFailed;
          job.nState = 6;
          continue;
        }
        if (!Taken(m_files.Save(0, m_szSaveTitle, m_pRecord, m_uRecordSize, m_uWriteMode, kStoragePriority, Async())))
          return 0;  // asked again next frame
        job.dRequestTime = Now();
        job.nState = 5;
        continue;
      case 5: {
        if (!StorageWait(job, kWriteSeconds)) return 0;
        const FileResult r = m_files.GetStatus();
        Report("written", r);
        if (r == 0) {
          // What was written: the record as it was serialised, not as play has changed it since.
          ReportProgression(m_recordProgression);
          job.nState = 14;
          continue;
        }
        if (r == ORV::kFileNotFound) {
          job.nState = 8;
          continue;
        }
        job.nMessage = r == ORV::kFileNoSpace        ? kMsgNoSpace
                       : r == ORV::kFileCorrupt      ? kMsgDamaged
                       : r == ORV::kFileNotConnected ? kMsgNotConnected
                                                     : kMsgWriteFailed;
        job.nState = 6;
        continue;
      }
      case 6:
        // Kept up through the notice and the questions, and cleared by the states that end the
        // job.
        m_bSaveErrorShown = 1;
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 7;
        continue;
      case 7: {
        m_bSaveErrorShown = 1;
        job.nMessage = kMsgSaveRetry;
        const int32_t a = Ask(kMsgSaveRetry, kDlgQuestion);
        if (a == 0) return 0;
        // Answer 1 gives up saving and leads to 13; any other sends the write again.
        if (a == 1) {
          job.nState = 13;
        } else {
          m_uWriteMode = kWriteRetry;
          job.nState = 1;
        }
        continue;
      }
      case 8: {
        m_bSaveErrorShown = 1;
        job.nMessage = kMsgCreate;
        const int32_t a = Ask(kMsgCreate, kDlgQuestion);
        if (a == 0) return 0;
        if (a == 1) {
          m_uWriteMode = kWriteCreate;
          job.nState = 1;
        } else {
          // Declining to create the file is not final: the question in state 7 decides between
          // giving up and another try.
          job.nState = 7;
        }
        continue;
      }
      case 13:  // give up: play goes on without saving
        property.m_console.m_bSaveEnabled = 0;
        FreeRecord();
        m_bSaveErrorShown = 0;
        return EndJob(job, -1);
      case 14:
      case 0x114:
        FreeRecord();
        // Nothing written (saving off, or cancelled) is no success.
        m_bSaveErrorShown = 0;
        // s is the state this pass began with: 14 follows a completed write and gives 0, while
        // 0x114 gives -1.
        return EndJob(job, s == 14 ? 0 : -1);
      default:
        return EndJob(job, -1);
    }
  }
}

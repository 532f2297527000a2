// Replay file names and the replay jobs: load, save, delete and list over the remote storage.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ProgramHeap.h"
#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveData.h"
#include "save/platform/SaveLoadManagerSteam.h"
#include "win32/misc.h"

using ORV::FileResult;

namespace {
constexpr double kReadSeconds = 1.0;
constexpr double kWriteSeconds = 3.0;
constexpr double kListSeconds = 3.0;
// Low half of the aircraft id used in the availability check; the number from the file name goes
// in the upper half.
constexpr uint32_t kReplayAircraftVariant = 1;
constexpr uint32_t kWriteCreate = 2;
// How much of a name counts: the parser looks no further for its 'R', and the list sort compares
// no further.
constexpr size_t kCompared = 42;
constexpr int32_t kMaxReplayMission = 999;
// Matches the 0xFF mask that MakeReplayFileName puts on the aircraft number.
constexpr int32_t kMaxReplayAircraft = 255;

// Reads up to uCount characters at uAt of the name (fewer where the name ends), stopping at the
// first character that is not a digit of the base.
int32_t ReadNumber(const char* psz, size_t uLength, size_t uAt, size_t uCount, int32_t nBase) {
  // Stays 0 when no digit stands at uAt, so a cut-off name gives zeros, which the caller's month,
  // day, mission and aircraft checks refuse. Callers ask for at most 7 decimal or 4 hex digits,
  // which keeps the value far inside int32_t.
  int32_t v = 0;
  for (size_t i = uAt; i < uAt + uCount && i < uLength; ++i) {
    const char c = psz[i];
    int32_t d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (nBase == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (nBase == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    v = v * nBase + d;
  }
  return v;
}
}  // namespace

// Fields are found by their distance from the 'R': date at 1, time at 8, length at 14, mission and
// aircraft at 18. "R0240315142530012C0105" reads as 2024-03-15 14:25:30, length 0x012C = 300
// seconds, mission 1, aircraft 5.
int32_t COrv7SaveLoadManager::ParseReplayFileName(ReplayFileInfo* pOut, const char* pszName) {
  if (!pOut || !pszName) return 0;
  const size_t uLength = strnlen(pszName, kCompared);
  if (uLength == 0) return 0;
  // Searches from the end, so text before the stamp may itself hold an 'R'. Hex digits hold none,
  // but an 'r' after the numbers and within the 42 bytes would be taken as the start.
  size_t r = uLength;
  while (r > 0 && pszName[r - 1] != 'R' && pszName[r - 1] != 'r') --r;
  if (r == 0) return 0;
  const char* p = pszName + (r - 1);
  const size_t n = uLength - (r - 1);
  const int32_t nDate = ReadNumber(p, n, 1, 7, 10);
  const int32_t nTime = ReadNumber(p, n, 8, 6, 10);
  // The older form has three decimal length digits and a '_' where the newer one has its fourth
  // hex digit, so the numbers at 18 start at the same place in both.
  const bool bOld = n > 17 && p[17] == '_';
  const int32_t nLength = bOld ? ReadNumber(p, n, 14, 3, 10) : ReadNumber(p, n, 14, 4, 16);
  // The mission and aircraft numbers: two digits each, or three each when either needs three (a
  // mission above 99 or an aircraft number above 99); only six digits in a row read as the wide form.
  size_t uDigits = 0;
  while (18 + uDigits < n && uDigits < 7 && p[18 + uDigits] >= '0' && p[18 + uDigits] <= '9') ++uDigits;
  // The count above runs on to 7 so that a longer run of digits is not mistaken for six; it is
  // then read as the narrow form, from its first four digits.
  const bool bWide = uDigits == 6;
  const int32_t nLast = bWide ? ReadNumber(p, n, 18, 6, 10) : ReadNumber(p, n, 18, 4, 10);
  const int32_t nYear = nDate / 10000, nMonth = nDate % 10000 / 100, nDay = nDate % 100;
  const int32_t nHour = nTime / 10000, nMinute = nTime % 10000 / 100, nSecond = nTime % 100;
  // Narrow "0105" is 105, split by 100 into mission 1 and aircraft 5; wide "120007" splits by 1000
  // into mission 120 and aircraft 7.
  const int32_t nSplit = bWide ? 1000 : 100;
  const int32_t nMission = nLast / nSplit, nAircraft = nLast % nSplit;
  if (nYear > 999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) return 0;
  if (nHour > 24 || nMinute > 59 || nSecond > 59) return 0;
  if (nLength > (bOld ? 999 : 65535)) return 0;
  // Every mission id (1 to 999) and aircraft number (1 to 255) the names are made with reads back.
  if (nMission < 1 || nMission > kMaxReplayMission || nAircraft < 1 || nAircraft > kMaxReplayAircraft) return 0;
  *pOut = ReplayFileInfo{nYear + 2000, nMonth, nDay, nHour, nMinute, nSecond, nMission, nAircraft, nLength};
  return 1;
}

// The result must keep the layout ParseReplayFileName expects, which rests on the stamp being
// exactly 13 digits. The longest name is 24 characters plus the end; a smaller buffer gets a cut
// name.
void COrv7SaveLoadManager::MakeReplayFileName(char* pszOut, uint32_t uBytes, uint32_t uLengthSeconds) {
  if (!pszOut || uBytes == 0) return;
  char16_t szStamp[32] = {};
  FormatTimeStamp(szStamp, sizeof(szStamp), 2);
  char szStampNarrow[32] = {};
  // A character outside ASCII becomes '0' instead of being dropped, so the later fields keep their
  // positions. The loop stops one short of the array, leaving the zero that ends the string.
  for (size_t i = 0; i + 1 < sizeof(szStampNarrow) && szStamp[i]; ++i)
    szStampNarrow[i] = szStamp[i] < 0x80 ? static_cast<char>(szStamp[i]) : '0';
  const int32_t nMission = COrv7Property::GetInstance().GetCurrentPlay().nMissionId;
  // The aircraft number sits in bits 16 to 23 of the id: 0x00070001 gives 7.
  const int32_t nAircraft = (COrv7Property::GetPlayerAircraftId() >> 16) & 0xFF;
  // Two digits each while both fit in two, so such names stay as they always were; three each
  // otherwise, which the reading tells apart by the count of digits.
  const bool bWide = nMission > 99 || nAircraft > 99;
  // The length is capped at FFFF because a fifth hex digit would shift the mission and aircraft
  // numbers. Mission 5 with aircraft 12 ends in "0512", mission 120 with aircraft 7 in "120007".
  std::snprintf(pszOut, uBytes, bWide ? "R%s%04X%03d%03d" : "R%s%04X%02d%02d", szStampNarrow,
                std::min(uLengthSeconds, 0xFFFFu), nMission, nAircraft);
}

void COrv7SaveLoadManager::MakeReplayTitle(char16_t* pszOut, uint32_t uBytes) {
  const uint32_t uChars = uBytes / 2;
  if (!pszOut || uChars == 0) return;
  char16_t szStamp[64] = {};
  FormatTimeStamp(szStamp, sizeof(szStamp), 1);
  char16_t szName[16] = {};
  char szLabel[24];
  std::snprintf(szLabel, sizeof(szLabel), "AN00600_%03d", (COrv7Property::GetPlayerAircraftId() >> 16) & 0xFF);
  // Without a UI or a matching text the name is left empty, and the title simply ends after the
  // stamp and a space.
  if (!GetUi().pfnGetText || GetUi().pfnGetText(szLabel, szName, sizeof(szName)) <= 0) szName[0] = 0;
  szName[15] = 0;
  uint32_t n = 0;
  // Stops one character short of the buffer, so the end written after the last part always fits; a
  // null text adds nothing.
  auto Put = [&](const char16_t* p) {
    for (; p && *p && n + 1 < uChars; ++p) pszOut[n++] = *p;
  };
  Put(GetSaveFileText(3));
  Put(u" ");
  Put(szStamp);
  Put(u" ");
  Put(szName);
  pszOut[n] = 0;
}

// Called on every pass of a waiting state; the queue check keeps it from opening the same dialog
// again each frame.
void CSaveLoadManagerSteam::ShowWorking(int32_t nMessage) {
  const SUi& ui = GetUi();
  if (ui.pfnHasDlgCtrl && ui.pfnHasDlgCtrl() && ui.pfnIsDlgQueued && !ui.pfnIsDlgQueued(nMessage) && ui.pfnOpenDlg)
    ui.pfnOpenDlg(nMessage, kDlgWorking, kPriority, 0);
}

// ---- job 3: load the named replay ----

int32_t CSaveLoadManagerSteam::RunReplayLoad() {
  // The state lives in the manager, so the job resumes where it stopped. "continue" enters the
  // next state within the same call, while "return 0" hands the frame back and comes here again on
  // the next one. A good load goes 0, 1, 5; a failed one 0, 1, 3, 4.
  JobState& job = m_aJob[kJobReplayLoad];
  for (;;) {
    const int32_t s = job.nState;
    if (TakeCancel(job, {1, 4, 5}, 0x105)) continue;
    switch (s) {
      case 0: {
        // A replay whose aircraft this game cannot fly is refused before the storage is read; a
        // name that does not parse is loaded all the same.
        ReplayFileInfo info;
        const SReplayAircraft& aircraft = GetReplayAircraft();
        // The parse comes first because info is filled only when it succeeds. Aircraft number 7 is
        // asked for as 0x00070001.
        if (ParseReplayFileName(&info, m_szReplayName) && aircraft.pfnAvailable &&
            !aircraft.pfnAvailable((static_cast<uint32_t>(info.aircraftNumber) << 16) | kReplayAircraftVariant)) {
          job.nMessage = kMsgReplayAircraft;
          // State 2 leads into state 3, so the player sees the aircraft notice and then the
          // general read failure, with no storage request made.
          job.nState = 2;
          continue;
        }
        // Dropped before the request, so that the image test in state 1 speaks for this load and
        // not for an earlier one.
        GetReplayViewerInfo().ReleaseImage();
        m_files.LoadReplay(0, m_szReplayName, kStoragePriority, Async());
        job.dRequestTime = Now();
        job.nState = 1;
        continue;
      }
      case 1:
        ShowWorking(kMsgReplayReading);
        if (!StorageWait(job, kReadSeconds)) return 0;
        CloseWorking(kMsgReplayReading);
        // A zero status is not enough: a read that leaves no image also counts as failed.
        job.nState = m_files.GetStatus() == 0 && GetReplayViewerInfo().GetImage() ? 5 : 3;
        continue;
      case 2:
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 3;
        continue;
      case 3:
        job.nMessage = kMsgReplayReadFailed;
        if (Ask(kMsgReplayReadFailed, kDlgNotice) == 0) return 0;
        job.nState = 4;
        continue;
      case 4:
        // Only a failed load forgets the selection and the name; a success or a cancel leaves both
        // as they were.
        m_nSelectedReplay = -1;
        std::memset(m_szReplayName, 0, sizeof(m_szReplayName));
        return EndJob(job, -1);
      case 5:
      case 0x105:
        // Only state 5 is a success; 0x105, the state handed to TakeCancel above, shares this exit
        // and ends with -1.
        return EndJob(job, s == 5 ? 0 : -1);
      default:
        return EndJob(job, -1);
    }
  }
}

// ---- job 4: store the current recording ----

int32_t CSaveLoadManagerSteam::RunReplaySave() {
  // A good save goes 0, 1, 5, 10. A failure in state 0 or 5 picks its message and goes through 6,
  // 7 and 9.
  JobState& job = m_aJob[kJobReplaySave];
  for (;;) {
    const int32_t s = job.nState;
    if (TakeCancel(job, {5, 9, 10}, 0x10A)) continue;
    switch (s) {
      case 0: {
        const SReplaySource& src = GetReplaySource();
        m_nChunks = 0;
        // pfnClose comes last, so a partly installed source never has its recording ended; it must
        // still run before the chunks are counted.
        bool bOk = src.pfnClose && src.pfnChunkCount && src.pfnChunk && src.pfnLength && src.pfnClose();
        const int32_t nChunks = bOk ? src.pfnChunkCount() : 0;
        // An empty recording is refused, and so is one with more chunks than kMostChunks, which
        // bounds the index into m_aChunks below.
        bOk = bOk && nChunks > 0 && nChunks <= kMostChunks;
        for (int32_t i = 0; bOk && i < nChunks; ++i) {
          // Each piece takes a size and a pointer, not a copy of the bytes, so the recording must
          // stay in place after this state.
          m_aChunks[i] = ORV::SReplayPiece{0, 0, nullptr};
          bOk = src.pfnChunk(i, &m_aChunks[i].uSize, &m_aChunks[i].pData);
        }
        if (!bOk) {
          job.nMessage = kMsgWriteFailed;
          job.nState = 6;
          continue;
        }
        // Set only once every chunk was delivered; after a failure above it stays 0.
        m_nChunks = nChunks;
        const float fLength = src.pfnLength();
        // Converting a float that does not fit is undefined in C++, so the range is tested first;
        // 4294967040 is the largest float below 2^32. Zero, negative and NaN lengths become 0, and
        // 12.9 becomes 12.
        const uint32_t uLength = fLength > 0.0f && fLength < 4294967040.0f ? static_cast<uint32_t>(fLength) : 0u;
        MakeReplayFileName(m_szReplayFile, sizeof(m_szReplayFile), uLength);
        MakeReplayTitle(m_szReplayTitle, sizeof(m_szReplayTitle));
        m_uWriteMode = kWriteCreate;
        job.nState = 1;
        continue;
      }
      case 1:
        m_files.SaveReplay(0, m_szReplayFile, m_szReplayTitle, static_cast<uint32_t>(m_nChunks), m_aChunks,
                           kMostReplays, m_uWriteMode, kStoragePriority, Async());
        job.dRequestTime = Now();
        job.nState = 5;
        continue;
      case 5: {
        ShowWorking(kMsgReplayWriting);
        if (!StorageWait(job, kWriteSeconds)) return 0;
        CloseWorking(kMsgReplayWriting);
        const FileResult r = m_files.GetStatus();
        if (r == 0) {
          // The container names the file after the user.
          if (!ORV::CFileSaveData::MakeStoredReplayName(m_szSavedReplay, sizeof(m_szSavedReplay), m_szReplayFile))
            m_szSavedReplay[0] = 0;
          job.nState = 10;
          continue;
        }
        // Errors without a message of their own end in the general write failure.
        job.nMessage = r == ORV::kFileCorrupt         ? kMsgReplayDamaged
                       : r == ORV::kFileNotConnected  ? kMsgNotConnected
                       : r == ORV::kFileTooManyFiles  ? kMsgTooManyReplays
                                                      : kMsgWriteFailed;
        job.nState = 6;
        continue;
      }
      case 6:
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 7;
        continue;
      case 7:
        // A second notice follows the specific one from state 6, whatever the cause was.
        job.nMessage = kMsgReplayWriteFailed;
        if (Ask(kMsgReplayWriteFailed, kDlgNotice) == 0) return 0;
        job.nState = 9;
        continue;
      case 9:
      case 10:
      case 0x10A:
        return EndJob(job, s == 10 ? 0 : -1);
      default:
        return EndJob(job, -1);
    }
  }
}

// ---- job 5: delete the named replay ----

int32_t CSaveLoadManagerSteam::RunReplayDelete() {
  JobState& job = m_aJob[kJobReplayDelete];
  for (;;) {
    const int32_t s = job.nState;
    if (TakeCancel(job, {2, 5, 6}, 0x106)) continue;
    switch (s) {
      case 0:
        job.nState = 1;
        continue;
      case 1: {
        job.nMessage = kMsgReplayDelete;
        const int32_t a = Ask(kMsgReplayDelete, kDlgQuestion);
        if (a == 0) return 0;
        // Only answer 1 deletes. Any other answer goes to state 5 and ends with -1 before storage
        // is touched.
        if (a != 1) {
          job.nState = 5;
          continue;
        }
        m_files.Delete(0, m_szReplayName, kStoragePriority, Async());
        job.dRequestTime = Now();
        job.nState = 2;
        continue;
      }
      case 2:
        ShowWorking(kMsgWorking);
        if (!StorageWait(job, kReadSeconds)) return 0;
        CloseWorking(kMsgWorking);
        job.nState = m_files.GetStatus() == 0 ? 6 : 4;
        continue;
      case 4:
        job.nMessage = kMsgReplayDeleteFailed;
        if (Ask(kMsgReplayDeleteFailed, kDlgNotice) == 0) return 0;
        job.nState = 5;
        continue;
      case 5:
        // Reached after a refused question or a failed delete; a successful delete leaves the name
        // in place.
        std::memset(m_szReplayName, 0, sizeof(m_szReplayName));
        return EndJob(job, -1);
      case 6:
      case 0x106:
        // A cancelled delete has deleted nothing.
        return EndJob(job, s == 6 ? 0 : -1);
      default:
        return EndJob(job, -1);
    }
  }
}

// ---- job 6: list the replay files, newest first ----

int32_t CSaveLoadManagerSteam::RunReplayList() {
  JobState& job = m_aJob[kJobReplayList];
  for (;;) {
    const int32_t s = job.nState;
    if (TakeCancel(job, {4, 7, 9}, 0x109)) continue;
    switch (s) {
      case 0:
        job.nState = 1;
        continue;
      case 1: {
        // The worker lists into a buffer of the job's own: the caller's may go with its screen
        // while the listing runs.
        FreeList();
        m_uListCount = 0;
        // Without a caller's buffer the capacity is 0 and the listing is still requested, with no
        // room for names.
        const uint32_t uCapacity =
            m_pReplayNames && m_nReplayNameCapacity > 0
                ? std::min(static_cast<uint32_t>(m_nReplayNameCapacity), kMostReplays)
                : 0u;
        if (uCapacity) {
          m_pList = static_cast<ORV::SReplayNameRecord*>(GetProgramHeap().Alloc(uCapacity * sizeof(ORV::SReplayNameRecord)));
          // A failed allocation also becomes capacity 0, so the request never claims room that is
          // not there.
          m_uListCapacity = m_pList ? uCapacity : 0u;
        }
        m_files.ListReplays(0, m_pList, m_uListCapacity, &m_uListCount, kMostReplays, kStoragePriority, Async());
        job.dRequestTime = Now();
        job.nState = 4;
        continue;
      }
      case 4: {
        ShowWorking(kMsgWorking);
        if (!StorageWait(job, kListSeconds)) return 0;
        CloseWorking(kMsgWorking);
        const FileResult r = m_files.GetStatus();
        if (r == 0) {
          job.nState = 9;
          continue;
        }
        job.nMessage = r == ORV::kFileNotConnected ? kMsgNotConnected : kMsgWriteFailed;
        job.nState = 5;
        continue;
      }
      case 5:
        if (Ask(job.nMessage, kDlgNotice) == 0) return 0;
        job.nState = 7;
        continue;
      case 7:
      case 0x109:
        FreeList();
        return EndJob(job, -1);
      case 9: {
        // The reported count is limited to the room in the list, so the copy below cannot read
        // past its end.
        const uint32_t uCount = std::min(m_uListCount, m_uListCapacity);
        // Checked again because the caller's buffer may have been withdrawn or changed while the
        // listing ran.
        const bool bCaller = m_pReplayNames && m_nReplayNameCapacity > 0;
        m_nReplayCount = bCaller ? static_cast<int32_t>(std::min(uCount, static_cast<uint32_t>(m_nReplayNameCapacity))) : 0;
        // Slots are copied whole, so each slot of the caller's buffer must be as large as an
        // SReplayNameRecord.
        if (m_nReplayCount > 0) std::memcpy(m_pReplayNames, m_pList, static_cast<size_t>(m_nReplayCount) * sizeof(ORV::SReplayNameRecord));
        FreeList();
        if (m_pReplayNames && m_nReplayCount > 1) {
          // Newest stamp first: a name comes first when its first 42 characters compare greater.
          auto* pFirst = reinterpret_cast<ORV::SReplayNameRecord*>(m_pReplayNames);
          std::stable_sort(pFirst, pFirst + m_nReplayCount,
                           [](const ORV::SReplayNameRecord& a, const ORV::SReplayNameRecord& b) {
                             // The stamp's digits have fixed widths, so text order is time order:
                             // "R0240316" comes before "R0240315". Names equal over the compared
                             // part keep the order storage gave them.
                             return std::strncmp(a.szName, b.szName, kCompared) > 0;
                           });
        }
        char szLine[48];
        std::snprintf(szLine, sizeof(szLine), "save-load: %d replays listed\n", m_nReplayCount);
        OutputDebugStringA(szLine);
        // Finding no replays is a success with a count of 0.
        return EndJob(job, 0);
      }
      default:
        return EndJob(job, -1);
    }
  }
}

// Does nothing on a null list. While a request is pending the list is kept, so a caller cannot
// assume it is gone afterwards.
void CSaveLoadManagerSteam::FreeList() {
  // Never while the worker may still write into it.
  if (!m_pList || m_files.IsPending()) return;
  GetProgramHeap().Free(m_pList);
  m_pList = nullptr;
  // Cleared with the pointer, so a stale capacity never describes a list that was freed.
  m_uListCapacity = 0;
}

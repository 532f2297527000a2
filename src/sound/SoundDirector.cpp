/*
 * Looks up a music name and key in a table of fixed-size entries and applies the entry to seven
 * track positions: first the names to start, then the names to buffer for a later change. Numbered
 * events skip the table and act on music track 0 directly, with a cue number, a playlist edit or a
 * fade. Both paths share m_nState, which stops an event from being applied twice in a row, and the
 * track records, whose name and state decide whether a request is ignored, starts a buffered voice
 * or loads a new one. The volume object creates and destroys the director. Hooks have to be set
 * before that, because Init reads the languages and volume settings through them.
 */
#include "sound/SoundDirector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audiokit/audiokit.h"
#include "core/NameHash.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "sound/Sound.h"
#include "sound/SoundParams.h"

namespace {
SSoundDirectorHooks g_hooks;
COrv7SoundDirector* g_pDirector = nullptr;
COrv7SoundVolume* g_pVolume = nullptr;

constexpr int32_t kSettingAbsent = 0x7FFFFFFF;
constexpr uint32_t kMusicItem = 13;
constexpr const char* kMusicBank = "sim:target/DATA10.PAC";
constexpr const char* kVoiceSheets = "sim:target/DATA11.PAC";
constexpr const char* kVoiceWaves = "sim:target/DATA12.PAC";
// The position in this list is the voice language index. LoadVoiceBanks computes package item
// numbers from it, so the order has to match the packages.
constexpr const char* kLanguages[7] = {"US", "JP", "FR", "IT", "GE", "SP", "RU"};
constexpr int32_t kMusicFlagMs = 1000;

// Packs two letters with the first in the high byte: "US" gives 0x5553.
uint16_t Code(const char* psz) { return static_cast<uint16_t>(static_cast<uint8_t>(psz[0]) << 8 | static_cast<uint8_t>(psz[1])); }
// A null on either side never matches, not even another null.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Reads little-endian byte by byte, so p needs no alignment: 78 56 34 12 gives 0x12345678.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

COrv7Sound* S() { return GetSoundManager(); }

// Seamless playlists of stream slot 0.
struct SSeamless {
  const char* pszName;
  const int32_t* pCues;
  // nState is the value m_nState takes once the list is queued; later requests compare against it
  // to see that their list is already current.
  int32_t nCount, nFirst, nLoop, nState;
};
constexpr int32_t kMs01Dd[10] = {64, 67, 68, 69, 70, 71, 72, 73, 75, 76};
constexpr int32_t kMs01On[10] = {103, 67, 68, 69, 70, 71, 72, 73, 75, 76};
constexpr int32_t kMs10_2[2] = {114, 115};
constexpr int32_t kMs10_3[3] = {117, 118, 140};
constexpr int32_t kMs10_4[2] = {118, 140};
constexpr int32_t kMs10Online[6] = {114, 115, 116, 117, 118, 140};
// SeamlessMs01 shares the cues of SeamlessMs01_DD but begins at position 3 and has state 8 instead
// of 6. Names are compared whole, so the shorter one does not catch the longer ones.
constexpr SSeamless kSeamless[] = {
    {"SeamlessMs01_DD", kMs01Dd, 10, 0, 3, 6}, {"SeamlessMs01_ON", kMs01On, 10, 0, 3, 6},
    {"SeamlessMs01", kMs01Dd, 10, 3, 3, 8},    {"SeamlessMs10_2", kMs10_2, 2, 0, 1, 2},
    {"SeamlessMs10_3", kMs10_3, 3, 0, 2, 3},   {"SeamlessMs10_4", kMs10_4, 2, 0, 1, 4},
    {"BGM_ms10_Online", kMs10Online, 6, 0, 5, 5},
};
const SSeamless* FindSeamless(const char* psz) {
  for (const SSeamless& s : kSeamless)
    if (Is(psz, s.pszName)) return &s;
  return nullptr;
}
// Music event 0's rows, by the delayed playlist's now-playing index - 3.
constexpr int32_t kEvent0Rows[7][3] = {{78, 104, 77}, {79, 104, 77}, {80, 104, 77}, {81, 104, 77},
                                       {82, 104, 77}, {83, 104, 77}, {84, 104, 77}};
constexpr int32_t kEvent1[1] = {85};
constexpr int32_t kEvent3[2] = {116, 117};
constexpr int32_t kEvent4[2] = {118, 140};

// Online-battle names without an entry of their own.
constexpr const char* kFallbacks[][2] = {
    {"on_cap50", "on_cap08"}, {"on_dom50", "on_dom08"}, {"on_bat50", "on_bat11"},
    {"on_cap51", "on_cap06"}, {"on_dom51", "on_dom06"}, {"on_bat51", "on_bat09"},
    {"on_cap52", "on_cap07"}, {"on_dom52", "on_dom07"}, {"on_bat52", "on_bat10"},
};

// Without a hook the setting reads as absent, which SetVolume rejects as out of range, so the
// volumes keep their defaults.
int32_t Setting(int32_t nKey) { return g_hooks.pfnGetSetting ? g_hooks.pfnGetSetting(nKey) : kSettingAbsent; }

// On failure the result is null and the size 0, which Bind turns into an empty table.
const void* FindMusicItem(size_t* pSize) {
  *pSize = 0;
  ORV::COrv7Resource* r = ORV::COrv7ResourceManager::FindDplListEntry9Resource();
  // The kind has to be checked before the static_cast below, which does no check of its own.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || kMusicItem >= p->GetItemCount()) return nullptr;
  const void* pData = p->GetItemData(kMusicItem);
  if (pData) *pSize = p->GetItemSize(kMusicItem);
  return pData;
}
}  // namespace

void SetSoundDirectorHooks(const SSoundDirectorHooks& hooks) { g_hooks = hooks; }
const SSoundDirectorHooks& GetSoundDirectorHooks() { return g_hooks; }

// Music table.

bool COrv7MusicTable::Bind(const void* pData, size_t uSize) {
  // Clearing first means that a failed bind leaves an empty table, not the former one.
  Clear();
  if (!pData || uSize < kHeaderSize) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  const uint32_t uCount = static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[3]) << 8;
  // Ten entries need 10 * 296 + 4 = 2964 bytes. A larger item is accepted, a smaller one refused.
  if (static_cast<uint64_t>(uCount) * kEntrySize + kHeaderSize > uSize) return false;
  // Only the pointer is kept, so the data has to stay in memory for as long as the table is used.
  m_p = p;
  m_uCount = uCount;
  return true;
}

bool COrv7MusicTable::GetEntry(uint32_t i, Entry* pOut) const {
  if (!m_p || i >= m_uCount || !pOut) return false;
  const uint8_t* e = m_p + kHeaderSize + static_cast<size_t>(i) * kEntrySize;
  pOut->uHash = Get32(e);
  pOut->nKey = static_cast<int32_t>(Get32(e + 4));
  pOut->nValue = static_cast<int32_t>(Get32(e + 8));
  pOut->nKind = e[12];
  // The play names start at byte 16 and the prepare names at 156 (16 + 7 * 20), which fills the
  // entry to its end at 296. A name of 20 characters has no terminator in the data, hence the zero
  // written after the copy.
  for (int32_t t = 0; t < kTracks; ++t) {
    std::memcpy(pOut->aszPlay[t], e + 16 + t * kNameBytes, kNameBytes);
    std::memcpy(pOut->aszPrepare[t], e + 156 + t * kNameBytes, kNameBytes);
    pOut->aszPlay[t][kNameBytes] = 0;
    pOut->aszPrepare[t][kNameBytes] = 0;
  }
  return true;
}

int32_t COrv7MusicTable::Find(const char* pszName, int32_t nKey, bool bExact) const {
  if (!m_p || !pszName) return -1;
  // Entries hold no name of their own, only its hash, so a match is a match of hashes.
  const uint32_t uHash = CalcCrc32N(pszName, kNameBytes);
  int32_t nAny = -1;
  for (uint32_t i = 0; i < m_uCount; ++i) {
    const uint8_t* e = m_p + kHeaderSize + static_cast<size_t>(i) * kEntrySize;
    if (Get32(e) != uHash) continue;
    const int32_t nEntryKey = static_cast<int32_t>(Get32(e + 4));
    if (bExact) {
      if (nEntryKey == nKey) return static_cast<int32_t>(i);
      // The search goes on after a -1 entry, because one with the exact key may still follow.
      if (nEntryKey == -1) nAny = static_cast<int32_t>(i);
    } else if (nKey >= 0 && nKey < 32 && (static_cast<uint32_t>(nEntryKey) >> nKey & 1u)) {
      return static_cast<int32_t>(i);
    }
  }
  return bExact ? nAny : -1;
}

void COrv7SoundTrack::SetName(const char* psz) {
  if (!psz) {
    szName[0] = 0;
    return;
  }
  // strncpy writes no terminator when the name has 20 characters or more, so the next line adds
  // it.
  std::strncpy(szName, psz, COrv7MusicTable::kNameBytes);
  szName[COrv7MusicTable::kNameBytes] = 0;
}

// Director.

const char* const COrv7SoundDirector::kBuiltIn[kBuiltInNames] = {
    "stop",           "fadeout",        "continue",       "SeamlessMs01_DD", "SeamlessMs01",
    "SeamlessMs01_2", "SeamlessMs01_3", "SeamlessMs01_ON", "SeamlessMs10_2", "SeamlessMs10_3",
    "SeamlessMs10_4", "BGM_ms10_Online", "force_continue"};

// A second call returns the existing director and does not run Init again.
COrv7SoundDirector* COrv7SoundDirector::Create() {
  if (g_pDirector) return g_pDirector;
  g_pDirector = new COrv7SoundDirector();
  g_pDirector->Init();
  return g_pDirector;
}

void COrv7SoundDirector::Destroy() {
  delete g_pDirector;
  g_pDirector = nullptr;
}

COrv7SoundDirector* COrv7SoundDirector::Get() { return g_pDirector; }

// Always gives an object, so callers need no null check; Get tells whether the director exists.
// Changes made to the static object are not carried over to a director created later.
COrv7SoundDirector& COrv7SoundDirector::GetInstance() {
  static COrv7SoundDirector s_inert;
  return g_pDirector ? *g_pDirector : s_inert;
}

void COrv7SoundDirector::BindTable(const void* pData, size_t uSize) {
  // A table whose entries do not fit its item sets up no music.
  m_table.Bind(pData, uSize);
  // m_last was copied from the former table, so GetLastEntry gives null until a lookup succeeds in
  // the new one.
  m_bHasLast = false;
}

// Turns the two-letter code into an index of kLanguages, or nNoMatch when no code fits. Init
// passes 1 for that case and RefreshVoiceLanguage 0.
int32_t COrv7SoundDirector::VoiceLanguageIndex(int32_t nNoMatch) const {
  const int32_t nCode = g_hooks.pfnGetVoiceLanguage ? g_hooks.pfnGetVoiceLanguage() : -1;
  int32_t n = nNoMatch;
  for (int32_t i = 0; i < 7; ++i)
    if (nCode == Code(kLanguages[i])) n = i;
  const int32_t nProgram = g_hooks.pfnGetLanguageIndex ? g_hooks.pfnGetLanguageIndex() : 0;
  // Index 0 becomes 6 for these two program languages, also when the 0 came from nNoMatch.
  if ((nProgram == 1 || nProgram == 2) && n == 0) n = 6;
  return n;
}

void COrv7SoundDirector::LoadVoiceBanks() {
  COrv7Sound* s = S();
  if (!s) return;
  const uint32_t i = static_cast<uint32_t>(m_nVoiceLanguage);
  // Each language has two items in the sheet package and one in the wave package: index 4 loads
  // sheet items 8 and 9 and wave item 4.
  s->LoadStreamBank(1, kVoiceSheets, 2 * i, 2 * i + 1);
  s->LoadStreamBank(2, kVoiceWaves, i, 0xFFFF);
}

void COrv7SoundDirector::Init() {
  size_t uSize = 0;
  const void* pTable = FindMusicItem(&uSize);
  BindTable(pTable, uSize);
  for (COrv7SoundTrack& t : m_aMusic) t = COrv7SoundTrack();
  for (COrv7SoundTrack& t : m_aAmbient) t = COrv7SoundTrack();
  // Without pfnIsLanguageEnabled each language is reported as not selectable.
  for (int32_t i = 0; i < 7; ++i)
    if (g_hooks.pfnSetVoiceLanguageSelectable)
      g_hooks.pfnSetVoiceLanguageSelectable(Code(kLanguages[i]),
                                            g_hooks.pfnIsLanguageEnabled && g_hooks.pfnIsLanguageEnabled(i));
  COrv7Sound* s = S();
  if (s) s->LoadStreamBank(0, kMusicBank, 0, 1);
  // Has to be set before LoadVoiceBanks, which takes the item numbers from m_nVoiceLanguage.
  m_nVoiceLanguage = VoiceLanguageIndex(1);
  LoadVoiceBanks();
  if (s) s->SetMuteCategories(14, 21);
  COrv7SoundVolume::ApplySettings();
}

void COrv7SoundDirector::RefreshVoiceLanguage() {
  const int32_t n = VoiceLanguageIndex(0);
  // The banks are reloaded only on a real change, since PrepareMusic comes through here on each
  // call.
  if (n == m_nVoiceLanguage) return;
  m_nVoiceLanguage = n;
  LoadVoiceBanks();
}

// The result points to m_last, which the next successful lookup overwrites, so a caller that goes
// on working with it takes a copy. A failed lookup leaves m_last as it was.
const COrv7MusicTable::Entry* COrv7SoundDirector::FindEntry(const char* pszName, int32_t nKey, int32_t bExact) {
  const int32_t i = m_table.Find(pszName, nKey, bExact != 0);
  if (i < 0 || !m_table.GetEntry(static_cast<uint32_t>(i), &m_last)) return nullptr;
  m_bHasLast = true;
  return &m_last;
}

int32_t COrv7SoundDirector::GetEntryValue(const char* pszName, int32_t nKey, int32_t bExact) {
  const COrv7MusicTable::Entry* e = FindEntry(pszName, nKey, bExact);
  return e ? e->nValue : 0;
}

COrv7SoundDirector::STrackRef COrv7SoundDirector::Ref(int32_t p) {
  // Positions 0..3 the music tracks on stream voices 0..3 of slot 0; 4, 5, 6 the ambient tracks
  // 4, 5 and 3 on the mono voices of the same numbers, slot 1.
  if (p < 4) return STrackRef{&m_aMusic[p], static_cast<uint32_t>(p), 0, false, p == 0};
  const int32_t a = p == 6 ? 3 : p;
  return STrackRef{&m_aAmbient[a], static_cast<uint32_t>(a), 1, true, false};
}

// Cuts the voice without a fade but leaves the name and state of the track alone; the callers set
// both right afterwards.
void COrv7SoundDirector::StopTrackNow(COrv7SoundTrack& t) {
  if (COrv7SoundPlayer* p = t.handle.GetVoice()) {
    p->StopNow();
    p->Clear();
  }
  t.handle.Release();
}

namespace {
// Stop has to come before Release, which gives up the handle that reaches the voice. m_nState is
// not touched, even for the main track.
void StopAndClear(COrv7SoundTrack& t) {
  t.handle.Stop(0);
  t.handle.Release();
  t.ClearName();
  t.nState = 0;
}
// A paused voice counts as playing, so that it is stopped along with the sounding ones.
bool VoicePlaying(const COrv7SoundTrack& t) {
  const COrv7SoundPlayer* p = t.handle.GetVoice();
  return p && (p->m_nState == kVoicePlaying || p->m_nState == kVoicePaused);
}
}  // namespace

// Returns 1 when an entry was found, even one of kind 5, which changes nothing, and 0 otherwise.
int32_t COrv7SoundDirector::PlayMusic(const char* pszName, int32_t nKey, int32_t bExact) {
  const COrv7MusicTable::Entry* e = FindEntry(pszName, nKey, bExact);
  if (!e) {
    const char* pszOther = nullptr;
    // Tried only when the name itself has no entry: "on_cap51" becomes "on_cap06", while another
    // name containing "on_", such as "on_xyz", becomes "on_bat11".
    for (const auto& f : kFallbacks)
      if (Is(pszName, f[0])) pszOther = f[1];
    if (!pszOther && pszName && std::strstr(pszName, "on_")) pszOther = "on_bat11";
    if (!pszOther) return 0;
    e = FindEntry(pszOther, nKey, bExact);
    if (!e) return 0;
  }
  // A copy, because m_last is shared and a lookup made while the tracks are being changed would
  // replace it.
  const COrv7MusicTable::Entry entry = *e;
  if (entry.nKind == 5) return 1;
  COrv7Sound* s = S();
  if (nKey == 0) {
    // Mono voices 0 to 2 belong to none of the seven positions, so they are stopped by number; 3
    // to 5 are handled through their tracks below.
    if (s)
      for (uint32_t v = 0; v < 3; ++v) s->StopMonoStreamVoice(v);
    // Position 0 is left out: TrackPlay decides whether the main track goes on, is moved or is
    // replaced.
    for (int32_t p = 1; p < COrv7MusicTable::kTracks; ++p) {
      const STrackRef t = Ref(p);
      const char* pszNew = entry.aszPlay[p];
      bool bStop;
      // An exact request spares position 1, tracks that already hold the new name and, on stream
      // voices only, the two continue names. A mask request stops positions 1 to 6 regardless.
      if (bExact) {
        if (p == 1) continue;
        bStop = !Is(pszNew, t.pTrack->szName) && (t.bMono || (!Is(pszNew, "continue") && !Is(pszNew, "force_continue")));
      } else {
        bStop = true;
      }
      if (bStop) StopAndClear(*t.pTrack);
    }
  }
  // Starting comes before preparing, so that a voice buffered by an earlier call is used before
  // TrackPrepare can cut it to load another name.
  for (int32_t p = 0; p < COrv7MusicTable::kTracks; ++p) TrackPlay(entry.aszPlay[p], Ref(p), nKey, entry);
  for (int32_t p = 0; p < COrv7MusicTable::kTracks; ++p) TrackPrepare(entry.aszPrepare[p], Ref(p), nKey, entry);
  // Cleared only now, because TrackPlay reads both flags for entries of kind 6 and 7.
  m_bLayersStopped = 0;
  m_bResumeAtOffset = 0;
  return 1;
}

void COrv7SoundDirector::PlayMenuMusic() {
  PlayMusic("Menu", 0, 1);
  // Set after PlayMusic, which can change m_nState itself.
  m_nState = -2;
}

int32_t COrv7SoundDirector::PrepareMusic(const char* pszName, int32_t nKey, int32_t bExact) {
  RefreshVoiceLanguage();
  const COrv7MusicTable::Entry* e = FindEntry(pszName, nKey, bExact);
  if (!e) return 0;
  const COrv7MusicTable::Entry entry = *e;
  if (COrv7Sound* s = S())
    for (uint32_t v = 0; v < 4; ++v) s->StopMonoStreamVoice(v);
  // Position 0 is not stopped here; TrackPrepare stops the main track itself when it has to load
  // there.
  for (int32_t p = 1; p < COrv7MusicTable::kTracks; ++p) {
    const STrackRef t = Ref(p);
    if (!bExact || !Is(t.pTrack->szName, entry.aszPlay[p])) StopAndClear(*t.pTrack);
  }
  // Buffers the play names, not the prepare names, so that a later PlayMusic with the same entry
  // finds its tracks in state 1 and only has to start them.
  for (int32_t p = 0; p < COrv7MusicTable::kTracks; ++p) TrackPrepare(entry.aszPlay[p], Ref(p), nKey, entry);
  return 1;
}

void COrv7SoundDirector::PrepareMusic(const SOrv7CinemaInfo*, int32_t, int32_t) { ++m_nPrepares; }

bool COrv7SoundDirector::StartSeamless(const char* pszName, const STrackRef& t, bool bPrepare) {
  const SSeamless* q = FindSeamless(pszName);
  COrv7Sound* s = S();
  if (!q || !s) return false;
  if (bPrepare)
    s->QueueStreamPlaylistPrepared(&t.pTrack->handle, t.uVoice, 0, q->pCues, q->nCount, q->nFirst, q->nLoop, 0.0f);
  else
    s->QueueStreamPlaylist(&t.pTrack->handle, t.uVoice, 0, q->pCues, q->nCount, q->nFirst, q->nLoop, 0.0f);
  // Set for a prepared list too. TrackPlay then recognizes the list as current and does not queue
  // it a second time.
  m_nState = q->nState;
  return true;
}

// The order of the checks matters: control words first, then a buffered voice, then music already
// playing, then playlists, and only at the end a fresh start by cue name.
void COrv7SoundDirector::TrackPlay(const char* pszName, const STrackRef& t, int32_t nKey,
                                   const COrv7MusicTable::Entry& e) {
  COrv7SoundTrack& k = *t.pTrack;
  COrv7Sound* s = S();
  // Taken before the branches below change anything, so the record holds the name and time the
  // track had on entry.
  if (t.bMain) RecordMusic();
  if (!pszName[0]) {
    // A prepared track (state 1) is neither playing nor paused, so an empty name leaves its buffer
    // in place.
    if (k.nState == 2 || VoicePlaying(k)) StopAndClear(k);
    return;
  }
  if (Is(pszName, "stop")) {
    // In an entry of kind 4 the value is the fade time: 2000 fades over two seconds. Other kinds
    // stop without a fade.
    k.handle.Stop(e.nKind == 4 ? e.nValue : 0);
    k.handle.Release();
    k.ClearName();
    k.nState = 0;
    // With the state back at -1, the event that was last applied is accepted again.
    if (t.bMain) m_nState = -1;
    return;
  }
  if (Is(pszName, "continue")) return;
  if (Is(pszName, "force_continue")) {
    // The voice plays on and only the name changes. StopAll looks for this name and spares the
    // voice.
    k.SetName(pszName);
    return;
  }
  // Leaves before the name and state change, so the track does not claim music that never started.
  if (!s) return;
  if (t.bMain && m_bResumeAtOffset && e.nKind == 7) {
    s->BindStreamByName(&k.handle, 0, 0, pszName, 0);
    k.handle.SetStartTime(e.nValue);
    k.handle.Start(0);
    k.SetName(pszName);
    k.nState = 2;
    return;
  }
  const COrv7SoundPlayer* v = k.handle.GetVoice();
  // A voice that is not ready yet falls through and is handled by the branches below.
  if (k.nState == 1 && Is(k.szName, pszName) && v && v->IsReady()) {
    k.handle.Start(0);
    k.nState = 2;
    return;
  }
  if (k.nState == 2 && Is(k.szName, pszName) && k.handle.IsValid()) {
    // The same music already plays and is left alone. Only the main track with key 0 can be moved
    // to another time.
    if (!t.bMain || nKey != 0) return;
    if (e.nKind == 3) {
      int64_t nTime = 0;
      k.handle.GetTime(&nTime);
      // Differences of up to 200 ms are tolerated to avoid an audible jump: for value 60000 a
      // track at 60150 plays on, while one at 60300 restarts at 60000.
      if (std::llabs(nTime - e.nValue) <= 200) return;
    } else if (!(e.nKind == 6 && m_bLayersStopped)) {
      return;
    }
    s->BindStreamByName(&k.handle, t.uVoice, t.uSlot, pszName, 0);
    k.handle.SetStartTime(e.nValue);
    k.handle.Start(0);
    return;
  }
  // This name and the next are not in kSeamless. They edit the entries of the running playlist
  // through events 0 and 1 instead of starting a list.
  if (Is(pszName, "SeamlessMs01_2")) {
    OnMusicEvent(0);
    return;
  }
  if (Is(pszName, "SeamlessMs01_3")) {
    OnMusicEvent(1);
    return;
  }
  if (const SSeamless* q = FindSeamless(pszName); q && !t.bMono) {
    if (Is(pszName, "SeamlessMs01_DD") || Is(pszName, "SeamlessMs01_ON") || Is(pszName, "BGM_ms10_Online"))
      StopTrackNow(k);
    // SeamlessMs10_3 also counts as current while state 2 runs: only the name changes and m_nState
    // stays 2, so event 3 can still edit the playlist later.
    const bool bOwn = m_nState == q->nState || (Is(pszName, "SeamlessMs10_3") && m_nState == 2);
    const bool bMs10 = Is(pszName, "SeamlessMs10_2") || Is(pszName, "SeamlessMs10_3") || Is(pszName, "SeamlessMs10_4");
    if (bMs10 && bOwn) {
      if (k.nState == 1) k.handle.Start(0);
    } else if (Is(pszName, "SeamlessMs01")) {
      int64_t nTime = 0;
      // Positions 0 to 2 come before the part this name stands for, which begins at position 3, so
      // a list still in them is cut.
      if (k.handle.IsPlaying() && k.handle.GetTime(&nTime) && s->GetPlaylistPlayingIndex() < 3) StopTrackNow(k);
      // Above 1, nothing is queued and only the number changes: SeamlessMs01_DD (state 6) at
      // position 3 or later plays on as state 8. From -1, 0 or 1 the list is queued anew.
      if (m_nState > 1) m_nState = 8;
      else StartSeamless(pszName, t, false);
    } else {
      StartSeamless(pszName, t, false);
    }
    k.SetName(pszName);
    k.nState = 2;
    return;
  }
  if (t.bMono) {
    k.handle = s->PlayMonoStreamByName(t.uVoice, t.uSlot, pszName);
  } else if (t.bMain && nKey == 0 && e.nKind == 3) {
    // The offset has to be set between binding and starting, so PlayStreamByName, which takes none
    // here, does not serve.
    s->BindStreamByName(&k.handle, t.uVoice, t.uSlot, pszName, 0);
    k.handle.SetStartTime(e.nValue);
    k.handle.Start(0);
  } else {
    k.handle = s->PlayStreamByName(t.uVoice, t.uSlot, pszName, 0);
  }
  k.SetName(pszName);
  k.nState = 2;
}

void COrv7SoundDirector::TrackPrepare(const char* pszName, const STrackRef& t, int32_t,
                                      const COrv7MusicTable::Entry& e) {
  if (!pszName[0] || Is(pszName, "stop") || Is(pszName, "continue") || Is(pszName, "force_continue")) return;
  COrv7SoundTrack& k = *t.pTrack;
  COrv7Sound* s = S();
  if (!s) return;
  if (!Is(k.szName, pszName)) {
    // The new name goes to the same voice number, so whatever is there is cut at once.
    if (k.nState != 0) StopTrackNow(k);
  } else {
    const COrv7SoundPlayer* v = k.handle.GetVoice();
    if (v && !v->IsPlaying()) return;  // prepared already
    // The same name is already playing; it is stopped so that it can be buffered again from its
    // start.
    k.handle.Stop(0);
  }
  if (t.bMono) {
    k.handle = s->PrepareMonoStreamByName(t.uVoice, t.uSlot, pszName);
  } else if (Is(pszName, "SeamlessMs01_DD") || Is(pszName, "SeamlessMs01_ON")) {
    StartSeamless(pszName, t, true);
  } else if (const SSeamless* q = FindSeamless(pszName); q && !Is(pszName, "SeamlessMs01")) {
    // A list whose number m_nState already holds is not queued again, unlike the two names above,
    // which always are.
    if (m_nState != q->nState) StartSeamless(pszName, t, true);
  } else {
    // The start offset of a kind 3 entry has to be given now, because TrackPlay merely starts the
    // finished buffer.
    k.handle = s->PrepareStreamByName(t.uVoice, t.uSlot, pszName, t.bMain && e.nKind == 3 ? e.nValue : 0);
  }
  k.SetName(pszName);
  k.nState = 1;
}

void COrv7SoundDirector::PlayMainCue(int32_t nCue, const char* pszName, int32_t nStartMs, bool bRecord) {
  COrv7SoundTrack& k = m_aMusic[0];
  COrv7Sound* s = S();
  if (!s) return;
  if (nStartMs != 0) {
    s->BindStream(&k.handle, 0, 0, nCue, 0);
    k.handle.SetStartTime(nStartMs);
    k.handle.Start(0);
  } else {
    k.handle = s->PlayStream(0, 0, nCue, 0);
  }
  k.SetName(pszName);
  k.nState = 2;
  // Recorded after SetName, so the record names the new cue.
  if (bRecord) RecordMusic();
}

// The handle is given up right after the fade is requested and the track becomes idle. The record
// comes from the arguments, because the name is already gone.
void COrv7SoundDirector::FadeMain(int32_t nFadeMs, int32_t nRecordA, int32_t nRecordB) {
  COrv7SoundTrack& k = m_aMusic[0];
  k.handle.Stop(nFadeMs);
  k.handle.Release();
  k.ClearName();
  k.nState = 0;
  RecordEvent(nRecordA, nRecordB);
}

// Asks the voice for its cue number, so the answer does not depend on the name under which the
// music was started.
bool COrv7SoundDirector::MainPlaysCue(int32_t nCue) const {
  const COrv7SoundPlayer* p = m_aMusic[0].handle.GetVoice();
  return p && p->IsPlaying() && p->m_nCue == nCue;
}

void COrv7SoundDirector::OnMusicEvent(int32_t nEvent) {
  // Playlist states share the number range with events: while SeamlessMs10_2 has set state 2,
  // event 2 is ignored as well.
  if (nEvent == m_nState) return;
  COrv7Sound* s = S();
  COrv7SoundTrack& k = m_aMusic[0];
  int32_t nFade = -1;
  switch (nEvent) {
    case 0:
      if (s) {
        // Maps playlist positions 3 to 9 to rows 0 to 6 and clamps the rest: position 5 picks row
        // 2 (80, 104, 77), position 1 picks row 0.
        int32_t r = s->GetPlaylistPlayingIndex() - 3;
        r = r < 0 ? 0 : (r > 6 ? 6 : r);
        s->SetPlaylistEntries(kEvent0Rows[r], 3, 2);
      }
      k.SetName("SeamlessMs01_2");
      RecordMusic();  // a replay switches where the mission did
      break;
    case 1:
      if (s) s->SetPlaylistEntries(kEvent1, 1, -1);
      k.SetName("SeamlessMs01_3");
      RecordMusic();
      break;
    case 2:
      // Event 2 queues a list of its own, while events 3 and 4 edit the list already running.
      if (s) s->QueueStreamPlaylist(&k.handle, 0, 0, kMs10_2, 2, 0, 1, 0.0f);
      k.SetName("SeamlessMs10_2");
      k.nState = 2;
      break;
    case 3:
      if (s) s->SetPlaylistEntries(kEvent3, 2, 1);
      k.SetName("SeamlessMs10_3");
      break;
    case 4:
      // UpdateObjectiveFlag writes the flag only in state 3, so leaving that state has to reset it
      // here or its last value would remain.
      if (g_hooks.pfnSetMissionFlag) g_hooks.pfnSetMissionFlag("00_flag_objc06_BGM", 0);
      if (s) s->SetPlaylistEntries(kEvent4, 2, 1);
      k.SetName("SeamlessMs10_4");
      break;
    case 7: {
      const COrv7SoundPlayer* v = k.handle.GetVoice();
      // Uses the buffer when it is ready; otherwise the cue is loaded and started from the
      // beginning.
      if (k.nState == 1 && Is(k.szName, "BGM_ms03") && v && v->IsReady()) {
        k.handle.Start(0);
        k.nState = 2;
      } else {
        PlayMainCue(5, "BGM_ms03", 0, true);
      }
      break;
    }
    case 8: case 15: case 36: case 51: nFade = 5000; break;
    case 9: case 25: case 35: case 49: nFade = 500; break;
    case 11: PlayMainCue(2, "BGM_ms14_b", 0, true); break;
    case 13: PlayMainCue(3, "BGM_ms14_c", 0, true); break;
    case 14: PlayMainCue(4, "BGM_ms14_d", 0, true); break;
    case 12: case 39: nFade = 4000; break;
    case 20:
      k.handle.Stop(0);
      k.handle.Release();
      k.ClearName();
      k.nState = 0;
      // 1000 is the record number of "stop", the first built-in name.
      RecordEvent(1000, 0);
      m_nState = -1;
      return;
    // A cue that already plays, for instance because a table entry started it, is not restarted.
    case 21: if (!MainPlaysCue(62)) PlayMainCue(62, "BGM_ms12_02", 0, true); break;
    case 22: if (!MainPlaysCue(63)) PlayMainCue(63, "BGM_ms12_03_1", 0, true); break;
    case 24: if (!MainPlaysCue(65)) PlayMainCue(65, "BGM_ms12_03_2", 0, true); break;
    case 23: case 42: nFade = 100; break;
    case 26: case 38: case 48: nFade = 7000; break;
    case 30: PlayMainCue(41, "BGM_ms05a", 0, true); break;
    case 32: PlayMainCue(111, "BGM_ms05b", 0, true); break;
    case 34: PlayMainCue(56, "BGM_ms05c", 0, true); break;
    case 37: PlayMainCue(97, "BGM_ms10_07", 0, true); break;
    case 31: nFade = 3000; break;
    case 40: nFade = 1000; break;
    case 45: nFade = 2000; break;
    case 53: nFade = 8000; break;
    // Starts about 1 minute 44 seconds into the cue.
    case 43: PlayMainCue(90, "BGM_ms11b", 103639, true); break;
    case 46:
      if (s) {
        s->BindStream(&k.handle, 0, 0, 89, 0);
        k.handle.Start(0);
        k.SetName("BGM_ms08");
        k.nState = 2;
        RecordMusic();
      }
      break;
    case 50:
      // Only the volume of the current voice changes; its name and track state stay and nothing is
      // recorded.
      if (COrv7SoundPlayer* p = k.handle.GetVoice()) {
        audiokit::SetVolume(p->m_pPlayer, 0.65f);
        audiokit::UpdatePlayback(p->m_pPlayer, p->m_nPlayback);
      }
      break;
    case 52: PlayMainCue(134, "BGM_ms08x", 0, true); break;
    case 54: PlayMainCue(109, "BGM_ms09", 0, true); break;
    case 55: PlayMainCue(136, "BGM_ms13", 0, true); break;
    default: break;
  }
  if (nFade >= 0) {
    // 1001 is the record number of "fadeout", and the fade length takes the place of the time. The
    // state ends at -1 instead of the event number, so the same fade can be requested again.
    FadeMain(nFade, 1001, nFade);
    m_nState = -1;
    return;
  }
  m_nState = nEvent;
}

void COrv7SoundDirector::OnFocusEvent(int32_t nPhase, uint32_t uId, int32_t nKind) {
  if (nPhase == 0) {
    m_uFocusId = uId;
    m_nLastFocusKind = nKind;
    if (nKind == 8) OnMusicEvent(45);
    else if (nKind == 11 && uId == CalcCrc32N("ms10_06", 7)) OnMusicEvent(4);
    else if (nKind == 15) OnMusicEvent(23);
    else if (nKind == 17) OnMusicEvent(24);
    return;
  }
  // Phases 1 and 2 go by the kind remembered from phase 0 and ignore nKind. After a phase 0 of
  // kind 13, either one raises event 40, a fade of 1000 ms.
  if (nPhase != 1 && nPhase != 2) return;
  if (m_nLastFocusKind == 13) OnMusicEvent(40);
  else if (uId == CalcCrc32N("ms12_06", 7) && m_nState != 22 && m_nLastFocusKind == 16) OnMusicEvent(22);
  else if (nPhase == 1 && m_nLastFocusKind == 20 && uId == CalcCrc32N("ms14_04", 7)) OnMusicEvent(13);
}

void COrv7SoundDirector::OnFlagChanged(uint32_t uNameHash, int32_t nValue) {
  if (nValue > 0 && uNameHash == CalcCrc32N("03_flag_kill_en_fighter", 23)) OnMusicEvent(20);
}

void COrv7SoundDirector::OnCueCheck() {
  // The fade clears the track name, so repeated calls trigger it only once.
  if (Is(m_aMusic[0].szName, "BGM_cd11")) OnMusicEvent(49);
}

void COrv7SoundDirector::UpdateObjectiveFlag() {
  if (m_nState != 3) return;
  COrv7Sound* s = S();
  if (!s) return;
  int64_t t = 0;
  m_aMusic[0].handle.GetTime(&t);
  const int32_t a = s->GetStreamCueLength(0, 116), b = s->GetStreamCueLength(0, 117);
  if (a < 0 || b <= 0 || t < a) return;  // a cue of no length gives no period
  // Treats the time as cue 116 once, then cue 117 repeating, and sets the flag for the first 1000
  // ms of each repeat. With lengths 8000 and 20000, time 48500 gives 40500 % 20000 = 500 and flag
  // 1; time 50000 gives 2000 and flag 0.
  if (g_hooks.pfnSetMissionFlag) g_hooks.pfnSetMissionFlag("00_flag_objc06_BGM", (t - a) % b < kMusicFlagMs ? 1 : 0);
}

// Takes the numbers GetCurrentMusic produces: below 1000 a cue of slot 0, from 1000 on an index
// into kBuiltIn, so 1005 is "SeamlessMs01_2".
void COrv7SoundDirector::PlayCueOnMainTrack(int32_t nCueId, int32_t nStartMs) {
  COrv7SoundTrack& k = m_aMusic[0];
  COrv7Sound* s = S();
  const char* pszName = nullptr;
  if (nCueId >= 1000) {
    const int32_t n = nCueId - 1000;
    if (n >= kBuiltInNames) return;
    // A stop with nothing sounding is ignored, which keeps a prepared track.
    if (n == 0 && !VoicePlaying(k)) return;
    pszName = kBuiltIn[n];
  } else {
    pszName = s ? s->GetStreamCueName(0, nCueId) : nullptr;
    if (!pszName) return;
  }
  if (k.nState == 2 && Is(k.szName, pszName)) return;
  // State 0 makes TrackPlay skip its shortcuts for prepared and already playing music.
  k.nState = 0;
  COrv7MusicTable::Entry e;
  // Kind 3 together with key 0 makes TrackPlay start a plain cue at nValue.
  e.nKind = 3;
  e.nValue = nStartMs;
  TrackPlay(pszName, Ref(0), 0, e);
}

void COrv7SoundDirector::GetCurrentMusic(int32_t* pId, int32_t* pTime) const {
  const COrv7SoundTrack& k = m_aMusic[0];
  int64_t t = 0;
  k.handle.GetTime(&t);
  // A track without a name reports 1000, the number of "stop", with time 0.
  int32_t nId = 1000;
  if (!k.HasName()) {
    if (pTime) *pTime = 0;
    if (pId) *pId = nId;
    return;
  }
  nId = -1;
  // Built-in names are tried first and the bank is asked only for the rest. The number stays -1
  // when there is no sound manager.
  for (int32_t n = 0; n < kBuiltInNames; ++n)
    if (Is(k.szName, kBuiltIn[n])) nId = 1000 + n;
  if (nId < 0) nId = S() ? S()->GetStreamCueId(0, k.szName) : -1;
  if (pId) *pId = nId;
  if (pTime) *pTime = static_cast<int32_t>(t < 0 ? 0 : t);
}

void COrv7SoundDirector::RecordMusic() {
  if (m_bRecordingOff || !g_hooks.pfnRecordBgm) return;
  int32_t nId = 0, nTime = 0;
  GetCurrentMusic(&nId, &nTime);
  g_hooks.pfnRecordBgm(nId, nTime);
}

void COrv7SoundDirector::RecordEvent(int32_t nA, int32_t nB) {
  if (m_bRecordingOff || !g_hooks.pfnRecordBgm) return;
  g_hooks.pfnRecordBgm(nA, nB);
}

int32_t COrv7SoundDirector::IsAllPrepared() const {
  auto Buffered = [](const COrv7SoundTrack& t) {
    const COrv7SoundPlayer* p = t.handle.GetVoice();
    // A track without a voice counts as ready, so idle tracks do not hold up the answer.
    return !p || p->IsReady();
  };
  for (const COrv7SoundTrack& t : m_aMusic)
    if (!Buffered(t)) return 0;
  for (const COrv7SoundTrack& t : m_aAmbient)
    if (!Buffered(t)) return 0;
  return 1;
}

void COrv7SoundDirector::StopAll() {
  auto Stop = [](COrv7SoundTrack& t, bool bMusic) {
    // The name is cleared below even for the spared voice, so the exemption lasts for one call; a
    // second StopAll stops it.
    if (!(bMusic && Is(t.szName, "force_continue")) && (t.nState == 2 || VoicePlaying(t) || t.handle.IsPlaying()))
      t.handle.Stop(0);
    t.ClearName();
    t.nState = 0;
  };
  for (COrv7SoundTrack& t : m_aMusic) Stop(t, true);
  for (COrv7SoundTrack& t : m_aAmbient) Stop(t, false);
  m_nState = -1;
  m_uFocusId = 0;
  m_nLastFocusKind = -1;
  m_bResumeAtOffset = 0;
}

// Unlike StopAll it spares no track, stops without fades and also resets m_bLayersStopped.
void COrv7SoundDirector::StopAllNow() {
  for (COrv7SoundTrack* a : {m_aMusic, m_aAmbient}) {
    const int32_t n = a == m_aMusic ? kMusicTracks : kAmbientTracks;
    for (int32_t i = 0; i < n; ++i) {
      if (COrv7SoundPlayer* p = a[i].handle.GetVoice()) p->StopNow();
      a[i] = COrv7SoundTrack();
    }
  }
  m_nState = -1;
  m_uFocusId = 0;
  m_nLastFocusKind = -1;
  m_bResumeAtOffset = 0;
  m_bLayersStopped = 0;
  // Reaches voices that no track holds any more, such as one whose handle FadeMain has released.
  if (COrv7Sound* s = S()) {
    s->StopAllStreamVoices();
    s->StopAllMonoStreamVoices();
  }
}

// Stops positions 1 to 6 while the main track plays on. Tracks that are only prepared keep their
// buffers.
void COrv7SoundDirector::StopLayers() {
  m_bLayersStopped = 1;
  for (int32_t i = 1; i <= 3; ++i)
    if (m_aMusic[i].nState == 2 || VoicePlaying(m_aMusic[i])) StopAndClear(m_aMusic[i]);
  for (int32_t i = 3; i <= 5; ++i)
    if (m_aAmbient[i].nState == 2 || VoicePlaying(m_aAmbient[i])) StopAndClear(m_aAmbient[i]);
}

void COrv7SoundDirector::SetMainTrackAisac(float fValue) { m_aMusic[0].handle.SetAisac(6, fValue); }

// Volumes.

namespace {
// The three arrays run in parallel by option index: index 1 is key 403, category 2 and scale 0.9.
constexpr int32_t kVolumeKeys[3] = {402, 403, 405};
constexpr int32_t kVolumeCategories[3] = {0, 2, 1};
constexpr float kVolumeScales[3] = {0.75f, 0.9f, 0.75f};
}  // namespace

COrv7SoundVolume::COrv7SoundVolume() {
  // Published before the director is created, because its Init applies the settings and SetVolume
  // stores the factors only when g_pVolume is set.
  g_pVolume = this;
  COrv7SoundDirector::Create();
  LoadSoundParams();
  if (COrv7Sound* s = S()) s->Set3DControlId(18);
}

COrv7SoundVolume::~COrv7SoundVolume() {
  if (COrv7Sound* s = S()) s->ReleaseStreamBanks();
  COrv7SoundDirector::Destroy();
  FreeSoundParams();
  if (g_pVolume == this) g_pVolume = nullptr;
}

void COrv7SoundVolume::Create() {
  // The constructor stores the object in g_pVolume, so the result of new needs no keeping here.
  if (!g_pVolume) new COrv7SoundVolume();
}
void COrv7SoundVolume::Destroy() { delete g_pVolume; }
COrv7SoundVolume* COrv7SoundVolume::Get() { return g_pVolume; }

void COrv7SoundVolume::SetVolume(int32_t nIndex, int32_t nValue) {
  // A value outside the option's 0..20 (an absent key reads as 2147483647) changes nothing.
  if (nIndex < 0 || nIndex > 2 || nValue < 0 || nValue > 20) return;
  // Option 20 at index 0 gives 20 * 0.05 * 0.75 = 0.75, and option 10 at index 1 gives 0.45, so
  // the scale is the loudest a category gets.
  const float f = static_cast<float>(nValue) * 0.05f * kVolumeScales[nIndex];
  if (g_pVolume) g_pVolume->m_afVolume[nIndex] = f;
  if (COrv7Sound* s = S()) s->SetCategoryVolume(kVolumeCategories[nIndex], f);
}

float COrv7SoundVolume::GetVolume(int32_t nIndex) {
  if (nIndex < 0 || nIndex > 2) return 0.0f;
  return g_pVolume ? g_pVolume->m_afVolume[nIndex] : 1.0f;
}

void COrv7SoundVolume::ApplySettings() {
  for (int32_t i = 0; i < 3; ++i) SetVolume(i, Setting(kVolumeKeys[i]));
}

// The mission music director: the three stream banks in the voice language, named music entries of
// the music table driving four music and three ambient tracks, prepared and seamless changes,
// numbered music events, and the replay records of each change. The volume object turns the
// settings into category volumes and owns the director.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/SoundPlayer.h"

struct SOrv7CinemaInfo;

// What the director reads of the game above the sound library; the game installs them at start.
// Missing hooks read as absent (settings, languages, flags) or do nothing.
struct SSoundDirectorHooks {
  int32_t (*pfnGetSetting)(int32_t nKey) = nullptr;  // 2147483647 when absent
  int32_t (*pfnGetVoiceLanguage)() = nullptr;        // code of key 600 (first letter high), -1 absent
  bool (*pfnIsLanguageEnabled)(int32_t nIndex) = nullptr;
  void (*pfnSetVoiceLanguageSelectable)(uint16_t uCode, bool bSelectable) = nullptr;
  int32_t (*pfnGetLanguageIndex)() = nullptr;
  int32_t (*pfnGetMissionFlag)(const char* pszName) = nullptr;
  void (*pfnSetMissionFlag)(const char* pszName, int32_t nValue) = nullptr;
  // The replay store's music record (false: there is no replay store).
  bool (*pfnRecordBgm)(int32_t nA, int32_t nB) = nullptr;
};
void SetSoundDirectorHooks(const SSoundDirectorHooks& hooks);
const SSoundDirectorHooks& GetSoundDirectorHooks();

// The music table: u16 unread, u16 entry count, then 296-byte entries. Bound only when the entries
// fit the item; names are read within their 20 bytes.
class COrv7MusicTable {
public:
  static constexpr size_t kEntrySize = 296;
  static constexpr size_t kHeaderSize = 4;
  static constexpr int32_t kTracks = 7;
  static constexpr size_t kNameBytes = 20;
  struct Entry {
    uint32_t uHash = 0;
    int32_t nKey = 0;
    int32_t nValue = 0;
    uint8_t nKind = 0;
    char aszPlay[kTracks][kNameBytes + 1] = {};
    char aszPrepare[kTracks][kNameBytes + 1] = {};
  };
  bool Bind(const void* pData, size_t uSize);
  void Clear() { m_p = nullptr, m_uCount = 0; }
  uint32_t GetCount() const { return m_uCount; }
  bool GetEntry(uint32_t i, Entry* pOut) const;
  // Exact: the first entry of the name with the key, else the last with key -1; mask: the first
  // whose key has bit nKey. -1 when none.
  int32_t Find(const char* pszName, int32_t nKey, bool bExact) const;

private:
  const uint8_t* m_p = nullptr;
  uint32_t m_uCount = 0;
};

// One streamed track: its voice, the cue name it holds and its state (0 idle, 1 prepared, 2 playing).
struct COrv7SoundTrack {
  COrv7SoundHandle handle;
  char szName[COrv7MusicTable::kNameBytes + 1] = {};
  uint8_t nState = 0;
  bool HasName() const { return szName[0] != 0; }
  void SetName(const char* psz);
  void ClearName() { szName[0] = 0; }
};

class COrv7SoundDirector {
public:
  static constexpr int32_t kMusicTracks = 5;
  static constexpr int32_t kAmbientTracks = 6;
  static constexpr int32_t kBuiltInNames = 13;
  static const char* const kBuiltIn[kBuiltInNames];

  // State -1, last focus kind -1, voice language 1; publishes the director and runs Init.
  static COrv7SoundDirector* Create();
  static void Destroy();
  // The published director; before Create an inert one (no table, nothing plays).
  static COrv7SoundDirector& GetInstance();
  static COrv7SoundDirector* Get();

  void Init();
  // The music table from the game data (data item 13 of DPL list entry 9), or a given one (tests).
  void BindTable(const void* pData, size_t uSize);
  void RefreshVoiceLanguage();

  const COrv7MusicTable::Entry* FindEntry(const char* pszName, int32_t nKey, int32_t bExact);
  int32_t GetEntryValue(const char* pszName, int32_t nKey, int32_t bExact);
  int32_t PlayMusic(const char* pszName, int32_t nKey, int32_t bExact);
  void PlayMenuMusic();
  int32_t PrepareMusic(const char* pszName, int32_t nKey, int32_t bExact);
  // A cinema entry's music (the cinematics owner names the entry's music; counted here).
  void PrepareMusic(const SOrv7CinemaInfo* pEntry, int32_t nKey, int32_t bExact);
  void OnMusicEvent(int32_t nEvent);
  void OnFocusEvent(int32_t nPhase, uint32_t uId, int32_t nKind);
  void OnFlagChanged(uint32_t uNameHash, int32_t nValue);
  void OnCueCheck();
  void UpdateObjectiveFlag();
  void PlayCueOnMainTrack(int32_t nCueId, int32_t nStartMs);
  void GetCurrentMusic(int32_t* pId, int32_t* pTime) const;
  void RecordMusic();
  void RecordEvent(int32_t nA, int32_t nB);
  int32_t IsAllPrepared() const;
  void StopAll();
  void StopAllNow();
  void StopLayers();
  void SetMainTrackAisac(float fValue);
  // The title modes' resume and fade requests (counted).
  void ResumeMusic() { ++m_nResumes; }
  void FadeMusic() { ++m_nFades; }

  // The music state: the last music event or seamless name applied (-1 none, -2 after the menu music).
  int32_t GetCurrentMusic() const { return m_nState; }
  int32_t GetState() const { return m_nState; }
  int32_t GetVoiceLanguage() const { return m_nVoiceLanguage; }
  const COrv7SoundTrack& GetMusicTrack(int32_t i) const { return m_aMusic[i]; }
  const COrv7SoundTrack& GetAmbientTrack(int32_t i) const { return m_aAmbient[i]; }
  const COrv7MusicTable& GetTable() const { return m_table; }
  const COrv7MusicTable::Entry* GetLastEntry() const { return m_bHasLast ? &m_last : nullptr; }

  COrv7MusicTable m_table;
  COrv7MusicTable::Entry m_last;
  bool m_bHasLast = false;
  COrv7SoundTrack m_aMusic[kMusicTracks];
  COrv7SoundTrack m_aAmbient[kAmbientTracks];
  int32_t m_nVoiceLanguage = 1;
  int32_t m_nState = -1;
  uint32_t m_uFocusId = 0;
  int32_t m_nLastFocusKind = -1;
  uint8_t m_bLayersStopped = 0;
  uint8_t m_bRecordingOff = 0;
  uint8_t m_bResumeAtOffset = 0;
  int32_t m_nResumes = 0;
  int32_t m_nFades = 0;
  int32_t m_nPrepares = 0;

private:
  struct STrackRef {
    COrv7SoundTrack* pTrack;
    uint32_t uVoice;
    uint32_t uSlot;
    bool bMono;
    bool bMain;  // music track 0
  };
  STrackRef Ref(int32_t nPosition);
  int32_t VoiceLanguageIndex(int32_t nNoMatch) const;
  void LoadVoiceBanks();
  void TrackPlay(const char* pszName, const STrackRef& t, int32_t nKey, const COrv7MusicTable::Entry& e);
  void TrackPrepare(const char* pszName, const STrackRef& t, int32_t nKey, const COrv7MusicTable::Entry& e);
  bool StartSeamless(const char* pszName, const STrackRef& t, bool bPrepare);
  void PlayMainCue(int32_t nCue, const char* pszName, int32_t nStartMs, bool bRecord);
  void FadeMain(int32_t nFadeMs, int32_t nRecordA, int32_t nRecordB);
  bool MainPlaysCue(int32_t nCue) const;
  void StopTrackNow(COrv7SoundTrack& t);
};

// The three user volumes as kit category volumes.
class COrv7SoundVolume {
public:
  static void Create();
  static void Destroy();
  static COrv7SoundVolume* Get();
  // Keys 402, 403 and 405 (0..20) into categories 0, 2 and 1.
  static void ApplySettings();
  // Option index 0..2 (keys 402, 403, 405) with a value 0..20.
  static void SetVolume(int32_t nIndex, int32_t nValue);
  static float GetVolume(int32_t nIndex);

  float m_afVolume[3] = {1.0f, 1.0f, 1.0f};  // categories 0, 2, 1

private:
  COrv7SoundVolume();
  ~COrv7SoundVolume();
};

// The UI player library: one instance per host, its registry of loaded movies by name, and the
// players that run them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class ActionPlayer;
class DisplayObject;
class InterpreterContext;
class MemoryAllocator;
class MemoryContext;
class MovieStream;
class MovieStreamOwner;
class Renderer;
class Sprite;
class System;
struct InternedName;
struct MemoryFunctions;
struct MovieData;
struct PlayerState;
struct ScriptContext;

class KeyInput {
public:
  virtual ~KeyInput() = default;
  virtual bool KeyWentDown() = 0;
  virtual bool IsKeyDown(uint16_t nKeyCode) = 0;
  virtual bool IsKeyToggled(uint16_t nKeyCode) = 0;
  virtual bool KeyWentUp() = 0;
  virtual int16_t GetLastCharCode() = 0;
  virtual int16_t GetLastKeyCode() = 0;
};

class PointerInput {
public:
  virtual ~PointerInput() = default;
  virtual bool PointerMoved() = 0;
  virtual bool ButtonWentDown() = 0;
  virtual bool ButtonWentUp() = 0;
  // Stage units.
  virtual float GetPointerX() = 0;
  virtual float GetPointerY() = 0;
  // Shows or hides the pointer; the byte the host answers.
  virtual uint8_t ShowPointer() { return 0; }
  virtual uint8_t HidePointer() { return 0; }
};

class Player;

class SoundHandler {
public:
  virtual ~SoundHandler() = default;
  // The player whose sounds the following calls are.
  virtual void SelectPlayer(Player* pPlayer) = 0;
  virtual void StartSound(uint32_t nSoundId, uint16_t nLoops) = 0;
  virtual void StopSound(uint32_t nSoundId) = 0;
  virtual void StopAllSounds() {}
};

class TraceOutput {
public:
  virtual ~TraceOutput() = default;
  virtual void Trace(const char* pText) = 0;
};

// The clock and calendar texts of the Date built-in; times are seconds since 1970 UTC.
class TimeZoneSource {
public:
  virtual ~TimeZoneSource() = default;
  // Minutes to add to universal time for local time at the time.
  virtual int32_t GetLocalOffset(int64_t nTime) = 0;
  virtual void OnLocalDate(int32_t nYear, int32_t nMonth, int32_t nDay, int32_t nHours, int32_t nMinutes,
                           int32_t nSeconds) = 0;
  virtual int64_t Now() = 0;
  // The text form of the time, NUL-terminated within nSize bytes.
  virtual void Format(int64_t nTime, char* pText, size_t nSize) = 0;
};

class Movie {
public:
  struct Text {
    uint32_t nLength;
    const char* pText;
  };

  void AddRef() { ++m_nUseCount; }
  // At zero or below the movie is freed.
  void Release();
  int32_t GetUseCount() const { return m_nUseCount; }
  bool IsLoaded() const;
  // True when the data is loaded (the movie is then prepared again); false while pending or
  // after a failed load, whose data is freed.
  bool PollLoad();
  MovieData* GetMovieData() const { return m_pData; }
  const char* GetName() const { return m_pName; }
  uint32_t GetUserValue() const { return m_nUserValue; }
  // The frame rate of the properties record, limited to 0 .. kMaxFrameRate (NaN and negative
  // rates are 0); 0 without movie data.
  float GetFrameRate() const;
  static constexpr float kMaxFrameRate = 1000.0f;
  // The title string; empty without movie data.
  Text GetTitle() const;
  uint32_t GetStringCount() const;
  Text GetString(uint32_t i) const;
  const InternedName* GetInternedString(uint32_t i) const;
  // Records of the fixed tables, null past the end or without movie data.
  uint32_t GetImageCount() const;
  const uint8_t* GetImage(uint32_t i) const;
  uint32_t GetSoundCount() const;
  const uint8_t* GetSound(uint32_t i) const;
  const uint8_t* FindSound(const InternedName* pName) const;
  uint32_t GetTextStringCount() const;
  const uint8_t* GetTextString(uint32_t i) const;
  uint32_t GetFontCount() const;
  const uint8_t* GetFont(uint32_t i) const;

  System* m_pLibrary = nullptr;
  char* m_pName = nullptr;
  MemoryContext* m_pMemory = nullptr;
  uint32_t m_nUserValue = 0;
  MovieData* m_pData = nullptr;
  int32_t m_nUseCount = 0;
  Movie* m_pNextByName = nullptr;  // the registry, in name order
  bool m_bRegistered = false;
};

class Player {
public:
  // One step: events, the action queue, and as many movie frames as the accumulated frame rate
  // pays for.
  void Advance();
  // Updates the transforms and draws the tree; nothing without a root or a renderer.
  void Render();
  Sprite* GetRootObject() const;
  // Rebuilds the display tree from the movie's first frame.
  void Restart();
  // True when the movie data is loaded; the first such call prepares the movie and makes the
  // root sprite.
  bool PollLoad();
  void SetFrameBase(float f);
  float GetFrameBase() const;
  void SetBoundsTracking(bool b);
  bool GetBoundsTracking() const;
  ActionPlayer& GetActionQueue() const;
  MovieData* GetMovieData() const;
  void SetUserValue(uint32_t n) { m_nUserValue = n; }
  uint32_t GetUserValue() const { return m_nUserValue; }
  const PlayerState& State() const { return *m_pState; }
  // The objects its scripts meet the host through; setting copies every entry (retained).
  const ScriptContext& GetScriptContext() const;
  void SetScriptContext(const ScriptContext& s);

  System* m_pLibrary = nullptr;
  Movie* m_pMovie = nullptr;
  uint32_t m_nUserValue = 0;
  Renderer* m_pRenderer = nullptr;
  SoundHandler* m_pSoundHandler = nullptr;
  KeyInput* m_pKeyInput = nullptr;
  PointerInput* m_pPointerInput = nullptr;
  PlayerState* m_pState = nullptr;
  Player* m_pPrev = nullptr;
  Player* m_pNext = nullptr;
  bool m_bListed = false;
};

class System {
public:
  // Null when the name is registered, the image is rejected or memory ran out.
  Movie* LoadMovie(const char* pName, const uint8_t* pBytes, size_t nSize, uint32_t nUserValue);
  // The registered movie of the name, else a new one loading from the stream owner's stream;
  // null without a stream owner or when the load cannot start.
  Movie* LoadMovieFromStream(const char* pName, uint32_t nUserValue);
  Movie* FindMovie(const char* pName) const;
  // True when the movie was registered and no player used it; it is then freed.
  bool UnloadMovie(const char* pName);
  // Advances pending loads; true when every registered movie that has data is loaded.
  bool PollLoads();
  Player* CreatePlayer(Movie* pMovie, uint32_t nUserValue);
  Player* CreatePlayerByName(const char* pName, uint32_t nUserValue);
  bool DestroyPlayer(Player* pPlayer);
  // Appends the player unless it is listed; its position in the list.
  size_t AddPlayer(Player* pPlayer);
  void RemovePlayer(Player* pPlayer);
  void AdvanceAll();
  void RenderAll();
  void RestartAll();
  size_t CollectGarbage();
  const InternedName* InternName(const char* pText);
  // Tears down every player and movie and rebuilds the name table and the built-in classes;
  // allocator, memory and host interfaces stay.
  void Reset();

  // Players outside the list; their movies count them like any player.
  Player* CreateStandalonePlayer(Movie* pMovie, uint32_t nUserValue);
  // An unregistered movie named "__nourl:" and eight hex digits, living as long as the player.
  Player* CreateStandalonePlayerFromBytes(const uint8_t* pBytes, size_t nSize, uint32_t nUserValue);
  Player* CreateStandalonePlayerFromStream(MovieStream* pStream, uint32_t nUserValue);
  // For a movie the caller just made (use count 1): the caller's hold passes to the player.
  Player* CreateStandalonePlayerFromMovie(Movie* pMovie, uint32_t nUserValue);
  bool DestroyStandalonePlayer(Player* pPlayer);

  MemoryAllocator* m_pAllocator = nullptr;
  MemoryContext* m_pMemory = nullptr;
  MovieStreamOwner* m_pStreamOwner = nullptr;
  Renderer* m_pRenderer = nullptr;
  SoundHandler* m_pSoundHandler = nullptr;
  PointerInput* m_pPointerInput = nullptr;
  KeyInput* m_pKeyInput = nullptr;
  TimeZoneSource* m_pTimeZone = nullptr;
  TraceOutput* m_pTrace = nullptr;
  void* m_apReserved[2] = {};
  Movie* m_pMovies = nullptr;  // ordered by name, unsigned bytes
  Player* m_pFirstPlayer = nullptr;
  Player* m_pLastPlayer = nullptr;
  InterpreterContext* m_pInterpreter = nullptr;
  bool m_bOwnsAllocator = false;
  uint32_t m_nNextMovieSerial = 0;  // names of unnamed movies
};

System* CreateSystem(MemoryAllocator* pAllocator);
System* CreateSystemWithFunctions(const MemoryFunctions& functions);
bool DestroySystem(System* pSystem);

}  // namespace vexil

// The UI player library: one instance per host, its registry of loaded movies by name, and the
// players that run them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class InterpreterContext;
class MemoryAllocator;
class MemoryContext;
class MovieStreamOwner;
class Renderer;
class SoundHandler;
class PointerInput;
class TimeZoneSource;
class TraceOutput;
struct MemoryFunctions;
struct MovieData;
struct InternedName;
class System;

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

class Movie {
public:
  void AddRef() { ++m_nUseCount; }
  void Release();
  int32_t GetUseCount() const { return m_nUseCount; }
  bool IsLoaded() const;
  MovieData* GetMovieData() const { return m_pData; }
  const char* GetName() const { return m_pName; }
  uint32_t GetUserValue() const { return m_nUserValue; }
  // The frame rate of the properties record; 0 without movie data.
  float GetFrameRate() const;

  System* m_pLibrary = nullptr;
  char* m_pName = nullptr;
  MemoryContext* m_pMemory = nullptr;
  uint32_t m_nUserValue = 0;
  MovieData* m_pData = nullptr;
  int32_t m_nUseCount = 0;
  Movie* m_pNextByName = nullptr;  // the registry, in name order
  bool m_bRegistered = false;
};

struct PlayerState {
  Movie* pMovie = nullptr;
  System* pLibrary = nullptr;
  float fFrameBase = 60.0f;
  float fFrameAccumulator = 60.0f;
  uint32_t nFramesRun = 0;  // frames advanced since creation
  uint8_t bBoundsTracking = 1;
};

class Player {
public:
  // One step: as many movie frames as the accumulated frame rate pays for.
  void Advance();
  void SetFrameBase(float f);
  float GetFrameBase() const { return m_pState->fFrameBase; }
  void SetBoundsTracking(bool b) { m_pState->bBoundsTracking = b ? 1 : 0; }
  bool GetBoundsTracking() const { return m_pState->bBoundsTracking != 0; }
  MovieData* GetMovieData() const;
  void SetUserValue(uint32_t n) { m_nUserValue = n; }
  uint32_t GetUserValue() const { return m_nUserValue; }
  const PlayerState& State() const { return *m_pState; }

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
  Movie* FindMovie(const char* pName) const;
  // True when the movie was registered and no player used it; it is then freed.
  bool UnloadMovie(const char* pName);
  Player* CreatePlayer(Movie* pMovie, uint32_t nUserValue);
  Player* CreatePlayerByName(const char* pName, uint32_t nUserValue);
  bool DestroyPlayer(Player* pPlayer);
  void AdvanceAll();
  size_t CollectGarbage();
  const InternedName* InternName(const char* pText);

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
};

System* CreateSystem(MemoryAllocator* pAllocator);
System* CreateSystemWithFunctions(const MemoryFunctions& functions);
bool DestroySystem(System* pSystem);

}  // namespace vexil

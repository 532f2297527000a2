// A pending load of a movie into a sprite: the game reads the URL and reports progress, the
// delivered movie or a failure; the sprite's Advance passes them on to the load listener.
#pragma once
#include <cstdint>

namespace vexil {

class Movie;
class Object;
class Player;
class Sprite;
struct InternedName;

class LoadEvent {
public:
  virtual ~LoadEvent() = default;
  virtual const char* GetURL() const = 0;
  virtual Player* GetPlayer() const = 0;
  // The loaded movie's record (null until delivered), the bytes loaded and the total.
  virtual void SetProgress(Movie* pMovie, int32_t nLoaded, int32_t nTotal) = 0;
  virtual void Fail() = 0;
};

class LoadEventImpl : public LoadEvent {
public:
  LoadEventImpl(Player* pPlayer, Sprite* pTarget) : m_pPlayer(pPlayer), m_pTarget(pTarget) {}
  ~LoadEventImpl() override;
  const char* GetURL() const override;
  Player* GetPlayer() const override { return m_pPlayer; }
  void SetProgress(Movie* pMovie, int32_t nLoaded, int32_t nTotal) override;
  void Fail() override { m_bFailed = true; }

  // Takes a reference to the listener (the previous one released); null releases.
  void SetListener(Object* pListener);
  // The movie record as the sprite holds it: a delivered movie is counted once.
  void SetMovie(Movie* pMovie);

  uint32_t m_nReserved = 0;
  Player* m_pPlayer;
  Sprite* m_pTarget;
  int32_t m_nLoaded = 0;
  int32_t m_nTotal = 0;
  Movie* m_pMovie = nullptr;  // counted
  bool m_bFailed = false;
  const InternedName* m_pURL = nullptr;
  Object* m_pListener = nullptr;  // strong
};

}  // namespace vexil

// The game's cinema object: the sequencer's object interface, bound to its cinema manager. The
// binding of instances and the frame records are handled by the kinds built on it; this base
// answers every step done and applies nothing.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "engine/cinematics/Sequencer.h"

class COrv7CinemaManager;

class IOrv7CinemaObject : public QX::FW::IngameCinematics::IObject {
 public:
  using Context = QX::FW::IngameCinematics::IObject::Context;

  IOrv7CinemaObject() = default;
  ~IOrv7CinemaObject() override = default;

  void SetCinemaManager(COrv7CinemaManager* pManager) { m_pManager = pManager; }
  COrv7CinemaManager* GetCinemaManager() const { return m_pManager; }

  void BindInstance(Context*, uint32_t, uint32_t, uint16_t, uint16_t, const void*, uint32_t) override {}
  void BindParameter(Context*, uint32_t, uint32_t, uint16_t, const void*, uint32_t) override {}
  bool CanChangeMode(Context*, int32_t) override { return true; }
  bool ChangeMode(Context*, int32_t) override { return true; }
  bool OnInit(Context*) override { return true; }
  bool OnLocate(Context*, uint32_t, uint32_t) override { return true; }
  bool OnSpeed(Context*, float) override { return true; }
  void OnRecord(Context*, uint32_t, uint32_t, uint32_t, float, uint16_t, const void*, uint32_t) override {}
  // Applies an instance's state of the frame; the answer is the kind's.
  virtual int32_t ApplyInstance(uint32_t uSegmentID, uint32_t uTrackIndex, uint32_t uCutID, uint32_t uInstanceID,
                                void* pState);

 protected:
  COrv7CinemaManager* m_pManager = nullptr;
};

// The hangar scene, null while none exists.
inline IOrv7CinemaObject* g_pHangarScene = nullptr;
// Where the scene reads its direction from; null while nothing reads it.
inline zylib::Vector4* g_pSceneDirection = nullptr;

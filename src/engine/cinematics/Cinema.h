// The sequencer's Impl and the common cinema base with its run states.
#pragma once
#include <cstdint>

#include "engine/cinematics/Sequencer.h"

namespace QX::FW::IngameCinematics {

class StateController;

// Serves as the context for both the resource and the object interface, so one pointer converts to
// either base. It holds plain pointers and frees none of them.
class Context : public IResource::Context, public IObject::Context {
 public:
  Sequencer::Config* m_pConfig = nullptr;
  IResource* m_pResource = nullptr;
  IObject* m_pObject = nullptr;
};

// The values kept in Cinema::m_nRunState.
enum CinemaRunState : int32_t {
  kRunNew = 0,
  kRunInitializing = 1,
  kRunResetting = 2,
  kRunInitialized = 3,
  kRunLocating = 4,
  kRunLoading = 5,
  kRunLoaded = 6,
  kRunChangingSpeed = 7,
  kRunSettingDirection = 8,
  kRunSpeedSet = 9,
  kRunPlaying = 10,
};

// Cinema and controller start out null, while the first three pointers have no initialiser and
// depend on the constructor.
class Sequencer::Impl : public Base {
 public:
  class Cinema;
  Impl(Config* pConfig, IResource* pResource, IObject* pObject);
  ~Impl();
  bool SetSpeed(float fSpeed);
  int32_t Update();

  Config* m_pConfig;
  IResource* m_pResource;
  IObject* m_pObject;
  Cinema* m_pCinema = nullptr;
  StateController* m_pController = nullptr;
  float m_fSpeed = 0.0f;
  int32_t m_nRewind = 1;
};

// Keeps the run state, step and frame position, and leaves the actual work to the pure virtual
// methods of a derived class. Being a Context, it can itself be passed to the object's callbacks.
class Sequencer::Impl::Cinema : public Context, public Base {
 public:
  class Scene;
  ~Cinema() override = default;

  virtual void Prefetch() = 0;
  virtual uint32_t GetStartFrame() const = 0;
  virtual uint32_t GetEndFrame() const = 0;
  virtual uint32_t GetCutID(uint32_t uTrackNumber) const = 0;
  virtual bool Reset(int32_t* pStep, bool bRewind) = 0;
  virtual bool ContainsFrame(float fFrame) const = 0;
  virtual bool HasCutName(const char* pName) const = 0;
  virtual bool HasCut(uint32_t uCutID) const = 0;
  virtual bool HasSegment(uint32_t uSegmentID) const = 0;
  virtual bool Locate(int32_t* pStep, uint32_t uSegmentID, uint32_t uFrame) = 0;
  virtual bool SetDirection(int32_t* pStep, float fSpeed) = 0;
  virtual bool Apply(int32_t* pStep, float fFrame, float fFrameStep) = 0;
  virtual uint32_t GetSegmentID() const = 0;
  virtual uint32_t FindSegmentOfCut(uint32_t uCutID) const = 0;
  virtual uint32_t FindSegmentOfCutName(const char* pName) const = 0;
  virtual bool Advance() = 0;

  bool Init(bool bRewind);
  bool Load();
  bool SetMode(int32_t nMode);
  bool ApplySpeed(float fSpeed);
  bool Play();
  bool LocateFrame(float fFrame);

  int32_t m_nMode = 0;
  // Change it through Begin so that m_nStep restarts with it.
  int32_t m_nRunState = kRunNew;
  int32_t m_nStep = 0;
  // Starts at 1; CutData uses frame number 0 to mean that a record carries none.
  float m_fFrame = 1.0f;
  float m_fSubFrame = 0.0f;
  uint32_t m_uTargetSegment = 0;
  float m_fFrameStep = 0.0f;

 protected:
  // Sets state and step together, so a step reached in one state cannot carry over into the next.
  void Begin(int32_t nRunState) {
    m_nRunState = nRunState;
    m_nStep = 0;
  }
};

}  // namespace QX::FW::IngameCinematics

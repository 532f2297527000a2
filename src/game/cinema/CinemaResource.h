// The game's cinema resource: the sequencer asks it for each segment's data and each cut's
// bytes. A segment's package is located through the cinema's segment files, loaded, and its
// contents handed to the cinema manager (banks, cut files, resource entries); a state machine
// spreads that over the sequencer's updates. The gunner scene's resource takes its data from the
// mission's loaded gunner-scene package in one call.
#pragma once
#include <cstdint>

#include "engine/cinematics/Sequencer.h"
#include "game/object/CinemaResource.h"

class CDplPackage;
class COrv7CinemaManager;

class IOrv7CinemaResource : public QX::FW::IngameCinematics::IResource, public ORV::IOrv7CinemaResource {
 public:
  using Context = QX::FW::IngameCinematics::IResource::Context;
  enum : int32_t { kStateInitial = 0, kStateStart = 1, kStateWait = 2, kStateRequest = 3, kStateWaitPackage = 4 };

  IOrv7CinemaResource();
  ~IOrv7CinemaResource() override = default;

  void SetCinemaManager(COrv7CinemaManager* pManager) { m_pManager = pManager; }
  COrv7CinemaManager* GetCinemaManager() const { return m_pManager; }

  bool LoadSegment(Context* pContext, uint32_t uSegmentID) override;
  void ReleaseSegment(Context*, uint32_t) override {}
  bool GetCutData(Context* pContext, const void** ppData, uint64_t* puSize, uint32_t uSegmentID,
                  uint32_t uCutID) override;

  // What the object factory reads of the cinema's packages; no model-set table is read yet.
  CDplPackage* GetModelResource(int32_t, int32_t) override { return nullptr; }
  CDplPackage* GetTextureResource(int32_t, int32_t) override { return nullptr; }
  bool IsSingleSet() const override { return false; }
  int32_t GetGroupNumber(int32_t, int32_t) const override { return 0; }

  // Registering state k sets bit k; the first into an empty mask becomes current and next.
  void RegisterState(int32_t nState);
  // Sets next to a registered state; others are ignored.
  void RequestState(int32_t nState);
  uint32_t GetRegisteredStates() const { return m_uRegistered; }
  int32_t GetState() const { return m_nCurrent; }
  int32_t GetNextState() const { return m_nNext; }
  int32_t GetWaitCounter() const { return m_nWait; }

  // Hands a segment's content list to the manager: items 0 and 1 to data items 3 and 1, one
  // item per cut entry of the segment, the rest as resource entries; then the cuts are pre-read.
  // False (error flag set) when the segment is outside 1 to 6.
  bool TakeContentList(int32_t nSlot, uint32_t uSegment, CDplPackage* pContents);

 protected:
  bool WaitForPackage(uint32_t uSegment);

  COrv7CinemaManager* m_pManager = nullptr;
  uint32_t m_uRegistered = 0;
  int32_t m_nCurrent = 0;
  int32_t m_nNext = 1;
  int32_t m_nPrevious = 0;
  int32_t m_nWait = 0;
  int32_t m_nSlot = -1;  // the slot the requested segment takes
};

class COrv7CinemaResource_GunnerScene : public IOrv7CinemaResource {
 public:
  bool LoadSegment(Context* pContext, uint32_t uSegmentID) override;
  // The mission's gunner-scene package (the loaded game resource's); tests give their own.
  void SetScenePackage(CDplPackage* pPackage) { m_pScenePackage = pPackage; }

 private:
  CDplPackage* m_pScenePackage = nullptr;
};

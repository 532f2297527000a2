// The game's cinema object: the sequencer's object interface, bound to its cinema manager. The
// binding of instances and the frame records are handled by the kinds built on it; this base
// answers every step done and applies nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/cinematics/Sequencer.h"
#include "game/cinema/CinemaFrame.h"

class COrv7CinemaManager;

class IOrv7CinemaObject : public QX::FW::IngameCinematics::IObject {
 public:
  using Context = QX::FW::IngameCinematics::IObject::Context;

  IOrv7CinemaObject() = default;
  // Gives back composite slot 2 when it still holds this object's composite.
  ~IOrv7CinemaObject() override;

  void SetCinemaManager(COrv7CinemaManager* pManager) { m_pManager = pManager; }
  COrv7CinemaManager* GetCinemaManager() const { return m_pManager; }

  void BindInstance(Context* pContext, uint32_t uSegmentID, uint32_t uCutID, uint16_t uInstanceID, uint16_t uKindID,
                    const void* pData, uint32_t uSize) override;
  void BindParameter(Context* pContext, uint32_t uSegmentID, uint32_t uCutID, uint16_t uParameterID,
                     const void* pData, uint32_t uSize) override;
  bool CanChangeMode(Context*, int32_t) override { return true; }
  bool ChangeMode(Context*, int32_t) override { return true; }
  bool OnInit(Context*) override { return true; }
  bool OnLocate(Context*, uint32_t, uint32_t) override { return true; }
  bool OnSpeed(Context*, float) override { return true; }
  void OnRecord(Context* pContext, uint32_t uSegmentID, uint32_t uTrackID, uint32_t uCutID, float fFrame,
                uint16_t uCode, const void* pData, uint32_t uSize) override;
  // Applies an instance's state of the frame; the answer is the kind's.
  virtual int32_t ApplyInstance(uint32_t uSegmentID, uint32_t uTrackIndex, uint32_t uCutID, uint32_t uInstanceID,
                                void* pState);
  // A DD cinema at its end frame that needs the game's resources and was not skipped.
  bool IsLastFrameWaitingForGame() const;
  // Starts, restarts, moves or stops the effect of an effect instance's state.
  void UpdateEffect(void* pState, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation, bool bComposite);

  // The free look and the branch view the camera records drive.
  struct SFreeLook {
    int32_t nActive, nReturn, nDeriveLimits;
    float fYaw, fPitch, fRoll;
    float fUp, fDown, fSide;
    uint32_t uCutId;
    float fReturnBlend;
  };
  struct SBranchView {
    int32_t nRequested;
    uint32_t uCutId;
    uint32_t uInstanceId;
    float fBlendIn, fBlendOut, fBlendTime;
    int32_t nActive;
  };
  const SFreeLook& GetFreeLook() const { return m_look; }
  const SBranchView& GetBranchView() const { return m_branch; }
  // The camera views of the last looked-at frame and of the branch.
  const CinemaCameraView& GetLookView() const { return m_lookView; }
  const CinemaCameraView& GetBranchCameraView() const { return m_branchView; }

  // The draws of the random jump: a source of non-negative integers (tests install their own;
  // null restores the default).
  using RandomSource = uint32_t (*)();
  static void SetRandomSource(RandomSource pfn);
  // The 8-tap Gaussian kernel of the blur record: tap k = exp(-k^2 / (2 s^2)) / sqrt(2 pi s^2) * w.
  static void GaussianKernel(float fSigma, float fWeight, float afOut[8]);
  // Bind results and skipped records (tests and diagnostics).
  uint32_t m_uBound = 0;
  uint32_t m_uSkipped = 0;

 protected:
  void ResetCut(uint32_t uSegmentID, uint32_t uCutID, bool bReverse);
  void FrameEnd(uint32_t uSegmentID, uint32_t uTrack, uint32_t uCutID, const uint8_t* r, uint32_t n);
  void Skip(const char* pszWhat, uint16_t uCode);
  // The records of the active post-processing scene.
  void PostProcessRecord(uint32_t uCutID, uint16_t uCode, const uint8_t* p, uint32_t n);

  COrv7CinemaManager* m_pManager = nullptr;
  SFreeLook m_look = {};
  SBranchView m_branch = {};
  CinemaCameraView m_lookView;
  CinemaCameraView m_branchView;
  // The camera work of a camera instance: free look, its return blend and the branch view.
  void ApplyCameraWork(uint32_t uCutId, float fFrame, CinemaCameraView* pView);
  // A composite effect record's composite, loaded into slot 2 from this copy (the library
  // writes its definition indices into the block it holds).
  void LoadComposite(uint32_t uCutID, uint16_t uInstance, uint16_t uCode);
  std::vector<uint8_t> m_composite;
};

// The hangar scene, null while none exists.
inline IOrv7CinemaObject* g_pHangarScene = nullptr;

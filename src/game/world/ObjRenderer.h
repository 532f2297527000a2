// The object renderer: draws the actors of the current object manager's objects. One static
// object whose passes the frameworks install as rendering events in slots of the render pass:
// the prepare step (level of detail, fading, the sorted draw list), the opaque, faded and
// translucent passes, the shadow-depth pass, the shadow casters of the shadow map, the scene
// and map shader constants and the restore of the actor translation.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7RenderPass;
class IDirect3DDevice9;
namespace QX::Draw {
class IRequestBase;
}

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;

// Sees every actor the list passes draw (tests).
class IObjRendererObserver {
public:
  virtual ~IObjRendererObserver() = default;
  // nKind: the entry kind (0 normal, 1 and 2 the two passes of draw type 5).
  virtual void OnDrawActor(COrv7Actor* pActor, int32_t nKind) = 0;
  virtual void OnDrawShadow(COrv7Actor* pActor) = 0;
};

class COrv7Obj_Renderer {
public:
  static constexpr int32_t kDrawListSize = 2048;
  static constexpr uint32_t kMaterialTexture = 0x4010113;
  // Render-pass slots.
  enum : uint32_t {
    kSlotShadowDepth = 0,
    kSlotPrepare = 1,
    kSlotTranslucent = 3,
    kSlotShadowFocus = 16,
    kSlotOpaque = 25,
    kSlotFaded = 33,
    kSlotRestore = 81,
  };
  struct SEntry {
    COrv7ObjBase* pObj;
    int32_t nKey;
    int32_t nKind;
  };
  using Filter = bool (*)(const COrv7Obj_Renderer&, const COrv7Actor&);

  virtual ~COrv7Obj_Renderer() = default;
  static COrv7Obj_Renderer& GetInstance();

  void Install(COrv7RenderPass* pPass);
  void Uninstall(COrv7RenderPass* pPass);
  // The game framework's slot 16 (form 1): SetupShadowFocus.
  void InstallShadowFocus(COrv7RenderPass* pPass);

  // The rendering events (argument: the render pass's argument, unused).
  void Prepare(void* pArg = nullptr);
  void DrawShadowDepth(void* pArg = nullptr);
  void DrawOpaqueScene(void* pArg = nullptr);
  void DrawFadedScene(void* pArg = nullptr);
  void DrawTranslucentScene(void* pArg = nullptr);
  void RestoreTranslation(void* pArg = nullptr);

  void SortDrawList(bool bManager1);
  void DrawList(bool bPlayer, bool bOthers, uint32_t uTexture, Filter pfnFilter);
  void DrawActor(COrv7Actor& actor, uint32_t uTexture, uint32_t uFlags, int32_t nKind);
  void BindMaterial(COrv7Actor& actor, uint32_t uTexture);
  // The translucent set's material hooks: the actor's blend mode without a texture, and blend
  // mode 6 with the light's material texture.
  void BindTranslucentMaterial(COrv7Actor& actor);
  void BindDefaultMaterial();
  // 2 or 4 in the hangar scene, 0 for draw type 1 or model data flag 0x4000, else 6.
  int32_t GetBlendMode(const COrv7Actor& actor) const;
  // The render core's translucent-draw callback while the translucent pass runs: the two
  // requests and the depth go to the translucent set.
  static void ForwardTranslucentRequests(QX::Draw::IRequestBase* pFirst, QX::Draw::IRequestBase* pSecond,
                                         float fDepth);
  // Lock-on outline entry flags (play type 5): 0x10000 on the player's side, 0x20000 else; 0
  // when lock-on is not possible and the object is not freshly dying.
  static uint32_t GetEntryFlags(COrv7ObjBase& obj, const COrv7ObjBase* pPlayer, float fThreshold);
  // The outline pulse, (cos(t) + 1) / 2 with t = (ms / 2) mod 360 degrees.
  static float OutlinePulse(uint32_t uMilliseconds);
  void ApplyShadowReceive(COrv7Actor& actor);
  COrv7ObjBase* GetFollowedObject() const;
  // Every activated object's actor drawn into the view in model render mode 1 (the player's
  // only while the camera director is neither in the cockpit nor in the HUD view); the number
  // of actors drawn. No pass uses them.
  int32_t DrawAllActors(const zylib::Matrix44& view);
  int32_t DrawAllActorsForCamera();

  // Filters of the list passes.
  static bool FilterNotType4(const COrv7Obj_Renderer&, const COrv7Actor& a);
  static bool FilterType4NotFading(const COrv7Obj_Renderer&, const COrv7Actor& a);
  static bool FilterType4Fading(const COrv7Obj_Renderer&, const COrv7Actor& a);
  static bool FilterType6(const COrv7Obj_Renderer&, const COrv7Actor& a);
  static bool FilterAll(const COrv7Obj_Renderer&, const COrv7Actor&) { return true; }

  // Fading at distance d for a class of far distance fFar and the margin before it: true when
  // the actor is culled (beyond far); else the alpha and whether it fades. A margin of 0 fades
  // at once.
  static bool ComputeFade(float d, float fFar, float fMargin, float* pAlpha, uint8_t* pFading);

  // Shadow casters of one split; the number of actors drawn.
  int32_t DrawShadowCasters(int32_t nSplit, float fNear, float fFar, const zylib::Vector4& centre, float fOffset,
                            int32_t nView, uint32_t uAccepted, int32_t nKind);
  int32_t DrawShadowCastersPlayer(int32_t nSplit, float fNear, float fFar, const zylib::Vector4& centre,
                                  float fOffset, int32_t nView, uint32_t uAccepted, int32_t nKind);
  int32_t DrawShadowCastersMatrix(int32_t nSplit, float fNear, float fFar, const zylib::Vector4& centre,
                                  float fOffset, const zylib::Matrix44& split, int32_t nView, uint32_t uAccepted,
                                  int32_t nKind);
  // Whether the actor's class flags match the accepted flags (0x1, 0x2, 0x4).
  static bool MatchesShadowClass(const COrv7Actor& actor, uint32_t uAccepted);

  // Slot 16 (form 1): the shadow map's focus from the player and the camera of the view index.
  void SetupShadowFocus(void* pArg = nullptr);
  // The look-at view the camera set builds from a position, a backward-pointing look direction
  // and an up vector: columns right, up, forward (the negated direction) and the translation
  // row; the identity when the direction, right or up is shorter than 0.01.
  static zylib::Matrix44 DirectionMatrix(const zylib::Vector4& direction, const zylib::Vector4& position,
                                         const zylib::Vector4& up);

  void SetSceneConstants(uint32_t uTexture);
  void SetMapConstants();
  // The player's two weapon-carrying slots (missile and special) draw their weapon model at each
  // ready launcher: nKind 1 with companions, 2 translucent, else plainly. The number drawn.
  int32_t DrawEquipment(COrv7ObjBase& obj, int32_t nKind);

  // Device callbacks queued into the draw orders (user value as given).
  static void SetAlphaTest(IDirect3DDevice9* pDevice, void* pOn);
  static void SetAlphaRef(IDirect3DDevice9* pDevice, void* pValue);
  static void BindMapTexture(IDirect3DDevice9* pDevice, void* pTextureId);
  // Texture 0x87000001 on sampler 11 (linear, border addressing) and camera 4's view-projection
  // in vertex constants 91 to 94.
  static void BindProjectedTexture(IDirect3DDevice9* pDevice, void* pUnused);
  // The block's 16 vectors into pixel constants 180 on, then its vectors 4 to 11 from 184.
  static void SetPixelConstantBlock(IDirect3DDevice9* pDevice, void* pBlock);
  // With a reflection record: its two matrices as global constants 4 and 5 when both reflection
  // textures exist, else override mask bit 0x2000.
  static void SetReflections(COrv7Actor& actor);

  int32_t GetDrawListCount() const { return m_nDrawListCount; }
  const SEntry& GetEntry(int32_t i) const { return s_aDrawList[i]; }

  int32_t m_nDrawListCount = 0;
  float m_fLodScale = 1.0f;
  int32_t m_nViewIndex = 0;
  uint8_t m_bCinema = 0;
  const void* m_pLastMaterialKey = nullptr;
  int32_t m_nListValid = 1;
  zylib::Vector4 m_vCameraOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  IObjRendererObserver* m_pObserver = nullptr;
  // Set while the hangar scene renders.
  uint8_t m_bHangarScene = 0;
  // How long a dying object keeps its outline, in seconds of its death timer.
  float m_fOutlineDeathTime = 0.0f;
  // Distance scale at which a culled actor is tested again for casting anyway.
  static constexpr float kCastRetestScale = 12.0f;

private:
  enum ECasterVariant { kPlain, kPlayerOnly, kMatrix };
  int32_t DrawCasters(ECasterVariant eVariant, float fNear, float fFar, const zylib::Vector4& centre, float fOffset,
                      const zylib::Matrix44* pSplit, uint32_t uAccepted, int32_t nKind);
  void AddEntry(COrv7ObjBase* pObj, int32_t nKey, int32_t nKind);
  void DrawOne(COrv7Actor& actor, int32_t nKind);
  void DrawPlayerScene(COrv7ObjBase& player, uint32_t uTexture);
  void RetestCastAnyway(COrv7Actor& actor, const zylib::Vector4* pOffset, int32_t nFrustum, float fScale);

  static SEntry s_aDrawList[kDrawListSize];
};

}  // namespace ORV

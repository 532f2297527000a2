// The node of a playing movie's display tree: transform, colour, bounds and hit parallelogram,
// the script-visible properties, and the removal and disposal protocol.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "vexil/Value.h"

namespace vexil {

class DisplayList;
class Player;
class Renderer;
class System;
struct InternedName;
struct MovieData;

enum DisplayObjectType : int { kDisplayShape = 0, kDisplayStaticText = 1, kDisplayDynamicText = 2, kDisplaySprite = 3,
                               kDisplayButton = 4 };

// Depths of timeline-placed objects are the record depth minus this; -16383 is also "no mask".
constexpr int32_t kTimelineDepthBias = 16383;
constexpr int32_t kNoClipDepth = -16383;
constexpr int kBlendModeCount = 15;

// Multipliers red, green, blue, alpha (256 is 1.0), then the offsets.
struct ColorTransform {
  int16_t mul[4];
  int16_t add[4];
};

class DisplayObject {
public:
  DisplayObject(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
                int32_t nDepth);
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  virtual int GetType() const = 0;
  virtual void Advance() = 0;
  virtual void UpdateTransform() = 0;
  virtual void Render(Renderer* pRenderer) = 0;
  virtual void OnMouseDown() {}
  virtual void OnMouseMove() {}
  virtual void OnMouseUp() {}
  virtual void OnKeyDown() {}
  virtual void OnKeyUp() {}
  virtual void OnRollOver() {}
  virtual void OnRollOut() {}
  virtual void OnDragOver() {}
  virtual void OnDragOut() {}
  virtual void OnPress() {}
  virtual void OnRelease() {}
  virtual void OnReleaseOutside() {}
  // Whether the key press was consumed.
  virtual bool OnKeyPress() { return false; }
  // Marks the object removed and moves it from the live list to the front of the removed list.
  virtual void Remove();
  virtual bool HitTestPoint(float x, float y);
  virtual DisplayObject* FindMouseTarget(float x, float y);
  // Runs the destructor in place and gives the block back through its header.
  virtual void Destroy();
  // Breaks the script object's references, then Destroy.
  virtual void Dispose();

  // Script properties.
  float GetX() const { return m_afLocal[4]; }
  float GetY() const { return m_afLocal[5]; }
  void SetX(float s);
  void SetY(float s);
  float GetZ() const { return m_fZ; }
  void SetZ(float s) { m_fZ = s; }
  float GetXScale() const;
  float GetYScale() const;
  void SetXScale(float s);
  void SetYScale(float s);
  float GetRotation() const;
  void SetRotation(float s);
  float GetWidth() const { return m_afBounds[2] - m_afBounds[0]; }
  float GetHeight() const { return m_afBounds[3] - m_afBounds[1]; }
  void SetWidth(float s);
  void SetHeight(float s);
  float GetAlpha() const;
  void SetAlpha(float s);
  bool GetVisible() const { return m_bVisible; }
  void SetVisible(bool b) { m_bVisible = b; }
  bool GetEnabled() const { return m_bEnabled; }
  void SetEnabled(bool b) { m_bEnabled = b; }
  bool GetLockRoot() const { return m_bLockRoot; }
  void SetLockRoot(bool b) {
    m_bLockRoot = b;
    m_pRootCache = nullptr;
  }
  // "" for index 0.
  const char* GetBlendModeName() const;
  uint16_t GetBlendMode() const { return m_nBlendMode; }
  // By exact name; false (nothing changes) for a name not in the table.
  bool SetBlendModeByName(const char* pName);
  // By index 0-14; false for others.
  bool SetBlendMode(int32_t nIndex);
  const InternedName* GetInstanceName() const { return m_pInstanceName; }
  // Renames in the parent's name table; only an object that has a name takes a new (other) one.
  void SetInstanceName(DisplayList* pParentList, const InternedName* pName);
  // The transform object's matrix (six floats) and colour transform (eight values).
  void SetTransformMatrix(const float* pMatrix);
  void SetTransformColor(const int16_t* pValues);
  // The pointer's stage position less the world translation; 0 without pointer input.
  float GetXMouse() const;
  float GetYMouse() const;
  DisplayObject* GetRoot();
  const Value& GetScriptObject() const { return m_scriptObject; }
  void SetScriptObject(const Value& v);

  // Pushes the object at the front of the player's live list.
  void LinkLive();
  void MarkMatrixDirty() { m_bMatrixDirty = true; }
  // Ends timeline control of the transform, caching the rotation first.
  void TakeTransformControl() { TakeControl(); }
  void MarkColorDirty() { m_bColorDirty = true; }

  System* m_pLibrary;
  Player* m_pPlayer;
  MovieData* m_pMovie;
  DisplayObject* m_pRootCache = nullptr;
  DisplayObject* m_pParent;
  const InternedName* m_pClassName = nullptr;
  const InternedName* m_pInstanceName = nullptr;
  DisplayObject* m_pPrev = nullptr;
  DisplayObject* m_pNext = nullptr;
  float m_afLocal[6] = {1, 0, 0, 1, 0, 0};
  float m_afWorld[6] = {1, 0, 0, 1, 0, 0};
  ColorTransform m_localColor = {{256, 256, 256, 256}, {0, 0, 0, 0}};
  ColorTransform m_worldColor = {{256, 256, 256, 256}, {0, 0, 0, 0}};
  float m_afBounds[4] = {};
  float m_fRotation = 0.0f;
  float m_fZ = 0.0f;
  float m_fWorldZ = 0.0f;
  float m_afHitOrigin[2] = {};
  float m_afHitEdge1[2] = {};
  float m_afHitEdge2[2] = {};
  Value m_scriptObject;
  int32_t m_nDepth;
  int32_t m_nClipDepth = kNoClipDepth;
  int32_t m_nCharacterId;
  int32_t m_nPlacementId;
  // The number of its default instance name ("mc_%08x"); 0 until a path asks for one.
  uint32_t m_nDefaultName = 0;
  uint16_t m_nBlendMode = 0;
  bool m_bLockRoot = false;
  bool m_bRemoved = false;
  bool m_bVisible = true;
  bool m_bTimelineControlled = true;
  bool m_bMatrixDirty = true;
  bool m_bColorDirty = true;
  bool m_bEnabled = true;

protected:
  // The steps of the transform update each class follows: world matrix with bounds from the
  // local rectangle (null: bounds untouched), world colour, world z (when bOwnZ), the merge into
  // a sprite parent, and the dirty flags cleared.
  void UpdateTransformFrom(const float* pLocalRect, bool bOwnZ);
  // Bounds and hit parallelogram from a local rectangle through the world matrix.
  void ComputeBounds(const float* pLocalRect);
  // The same from four local corners: the origin, the ends of edge 1 and of the diagonal, the end
  // of edge 2.
  void ComputeBoundsFromCorners(const float* pXs, const float* pYs);
  void MergeBoundsIntoParent();
  bool BoundsTracking() const;
  void TakeControl();
};

// Builds a display object in a block of the library's memory (size rule); null when memory ran
// out.
void* AllocateDisplayObject(System* pLibrary, size_t nSize);
template <class T, class... A>
T* NewDisplayObject(System* pLibrary, A&&... args) {
  void* p = AllocateDisplayObject(pLibrary, sizeof(T));
  return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
}

// The fifteen blend-mode names by index ("" for 0).
extern const char* const kBlendModeNames[kBlendModeCount];

// Composes a world colour transform from the parent's world transform and a local one.
void ComposeColorTransform(ColorTransform* pOut, const ColorTransform& parentWorld, const ColorTransform& local);

}  // namespace vexil

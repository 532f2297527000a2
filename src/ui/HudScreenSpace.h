// Screen-space operations of the HUD: the virtual 1280 x 720 layout fitted to the back buffer at
// any aspect, centre tests, small 2-D operations, projection of world points with marker placement
// on the screen border, line clipping and world-anchored drawing through the screen draw sink.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace zylib {
struct Matrix44;
}

namespace ORV::Hud {

using Vec2 = zylib::Vector2;

// ---- Display aspect: the graphics setting's choice 1 16:9, 2 1.6, 3 4:3, 4 2.35, else W / H.
void SetAspectChoice(int32_t nChoice);
int32_t GetAspectChoice();
float GetDisplayAspect();

// ---- Layout scaling (virtual units in, pixels out).
float LayoutScaleX(float x);
float LayoutScaleY(float y);
float LayoutScaleLength(float v);
float LayoutStretch();
float LayoutAspect();
float LayoutToScreenX(float x);
float LayoutToScreenY(float y);
Vec2 LayoutScalePoint(const Vec2& p);
Vec2 LayoutToScreenPoint(const Vec2& p);

// ---- Screen tests around the screen centre.
bool IsInCentreRect(const Vec2& p, float a, float b);
// Inside the centred ellipse of half axes a (x) and b (y); the foci lie on the longer axis.
bool IsInCentreEllipse(const Vec2& p, float a, float b);
bool IsZero2D(const Vec2& p);

// ---- 2-D operations.
void Add2D(Vec2* pOut, const Vec2& a, const Vec2& b);
void Sub2D(Vec2* pOut, const Vec2& a, const Vec2& b);
void Scale2D(Vec2* p, float s);
void Scale2D(Vec2* pOut, const Vec2& v, float s);
void Copy2D(Vec2* pOut, const Vec2& v);
void Clear2D(Vec2* p);
// Divides by the length; a zero vector stays zero.
void Normalize2D(Vec2* p);
void Rotate2D(Vec2* pOut, const Vec2& v, float fAngle);
void Rotate2D(Vec2* pOut, const Vec2& v, float fCos, float fSin, bool bFloor);
void Floor2D(Vec2* p);
// v x m (row vectors).
zylib::Vector4 TransformPoint44(const zylib::Matrix44& m, const zylib::Vector4& v);

int32_t MapMarkerKind(int32_t nKind);

// ---- Projection: the world point times the current camera's world-to-screen matrix.
struct SScreenProjection {
  Vec2 position;  // pixels
  float fAngle;   // direction from the screen centre
  bool bInFront;
};
SScreenProjection ProjectToScreen(const zylib::Vector4& point, const zylib::Matrix44& viewProjection);
SScreenProjection ProjectToScreen(const zylib::Vector4& point);
// The current camera's world-to-screen matrix and world position.
void GetCameraViewProjection(zylib::Matrix44* pOut);
zylib::Vector4 GetCameraPosition();

enum : int32_t { kMarkerRect = 0, kMarkerEllipse = 1, kMarkerPlain = 2 };
// 0 at the screen position, 1 on the border, -1 behind the camera in plain mode (or an unknown
// mode). a and b of 0 mean half the screen.
int32_t PlaceMarker(Vec2* pOut, float* pfAngle, const zylib::Vector4& point, float a, float b, int32_t nMode);
// As the rectangle mode for the rectangle between two corners.
int32_t PlaceMarkerInRect(Vec2* pOut, float* pfAngle, const zylib::Vector4& point, const Vec2& corner1,
                          const Vec2& corner2);

// ---- Clipping onto [0, W] x [0, H].
void ClipSegmentEnd(const Vec2& p, Vec2* pQ);
// False (and unchanged) when the segment lies wholly to one side of the screen.
bool ClipSegment(Vec2* pP, Vec2* pQ);

// ---- World drawing, through the screen draw sink.
class COrv7HudScreenDraw {
public:
  virtual ~COrv7HudScreenDraw() = default;
  // The installed sink, else the one that records into the HUD renderer (never null).
  static COrv7HudScreenDraw& Get();
  static void SetInstance(COrv7HudScreenDraw* pSink);

  // nStyle 0, 1 or 2: the three line styles.
  virtual void DrawLine(int32_t nStyle, const Vec2& a, const Vec2& b, uint32_t uColour, uint32_t uFlags);
  virtual void DrawEllipse(const Vec2& centre, float fRadiusX, float fRadiusY, uint32_t uColour, uint32_t uFlags);
  virtual void DrawArrow(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags);
};

void DrawWorldLine(const zylib::Vector4& a, const zylib::Vector4& b, int32_t nMode, uint32_t uColour,
                   uint32_t uFlags);
void DrawWorldPolygon(const zylib::Vector4* pPoints, int32_t nCount, int32_t nMode, uint32_t uColour,
                      uint32_t uFlags);
void DrawWorldCircle(const zylib::Vector4& centre, float fRadius, uint32_t uColour, uint32_t uFlags);
// rect: two corners (x0, y0, x1, y1).
void DrawScreenArrow(const float* pRect, float fLength, uint32_t uColour);

}  // namespace ORV::Hud

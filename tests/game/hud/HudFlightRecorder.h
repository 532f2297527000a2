// A flight HUD draw sink that records every call, and a player aircraft for the flight parts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/ScreenSize.h"
#include "game/hud/HudFlightDraw.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "render/RenderTexturePool.h"

namespace hudtest {

// One flat record serves each kind of call. A field that a call has no argument for keeps its
// default, and some fields change meaning with the kind, so check kind before reading the rest.
struct DrawCall {
  // kText comes from two methods: Text fills text, while TextParams fills params and leaves text
  // empty.
  enum Kind { kObject, kNumber, kLines, kGauge, kSprite, kText, kTextId, kRing, kSegments, kArrow, kArc, kCircle, kPolygon, kGround, kLabel, kString, kBar } kind = kObject;
  uint32_t uObject = 0;  // object, style or text id
  zylib::Vector2 at = {0.0f, 0.0f};
  uint32_t uColour = 0;
  int32_t nLayer = 0;
  int32_t nValue = 0;  // number value, sprite item, point count
  int32_t nWidth = 0;
  int32_t nPad = 0;
  // Also the radius of rings, arcs, circles and ground circles, and the fraction of an arrow.
  float fValue = 0.0f;  // gauge ratio, scale
  // For an arrow this holds the wing argument, not a rotation.
  float fAngle = 0.0f;
  bool bDashed = false;
  bool bVirtual = false;
  // A copy of the caller's points, in the order passed.
  std::vector<zylib::Vector2> points;
  std::u16string text;
  float fBand = 0.0f;      // arc band width
  float fEnd = 0.0f;       // arc end angle (fAngle is its start)
  float fFraction = 0.0f;  // arc fraction
  bool bScaled = false;    // circle radius in virtual units
  // Set by GroundCircle, whose position is in the world; its at stays zero.
  zylib::Vector4 world = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector2 scale = {1.0f, 1.0f};
  // Three entries after TextParams, but between none and two after LabelText.
  std::vector<std::u16string> params;
};

// Draw sink that stores calls instead of drawing. It installs itself as the shared instance, so
// parts reach it without being handed a pointer. Keep one alive at a time: the destructor sets the
// instance to null and does not bring back an earlier one.
class DrawRecorder : public COrv7HudFlightDraw {
public:
  DrawRecorder() { SetInstance(this); }
  ~DrawRecorder() override { SetInstance(nullptr); }
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  void Object(uint32_t uObject, const Vec2& p, uint32_t uColour, int32_t nLayer, float fScale, float fAngle,
              bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kObject;
    c.uObject = uObject, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.fValue = fScale, c.fAngle = fAngle;
    c.bVirtual = bVirtual;
    // A uniform scale is written to both axes, so tests can read scale whichever object method was
    // called.
    c.scale = {fScale, fScale};
    calls.push_back(c);
  }
  void ObjectScaled(uint32_t uObject, const Vec2& p, const Vec2& scale, uint32_t uColour, int32_t nLayer, float fAngle,
                    bool bVirtual) override {
    // Records through Object, which pushes a call with scale.x on both axes, then corrects the
    // scale of that newest entry. The result is a plain kObject, so Of and Has find it like any
    // other; fValue keeps scale.x.
    Object(uObject, p, uColour, nLayer, scale.x, fAngle, bVirtual);
    calls.back().scale = scale;
  }
  void TextParams(uint32_t uObject, const char16_t* pszA, const char16_t* pszB, const char16_t* pszC, const Vec2& offset,
                  uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kText;
    // The method has no such argument; the recorder marks these calls as virtual itself.
    c.uObject = uObject, c.at = offset, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = true;
    // A null becomes an empty string, because a string cannot be built from null. Positions are
    // kept: (A, null, C) gives three entries with the middle one empty.
    for (const char16_t* p : {pszA, pszB, pszC}) c.params.emplace_back(p ? p : u"");
    calls.push_back(c);
  }
  void Number(int32_t nValue, int32_t nWidth, int32_t nPad, uint32_t uStyle, const Vec2& p, uint32_t uColour,
              int32_t nLayer, bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kNumber;
    c.uObject = uStyle, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.nValue = nValue, c.nWidth = nWidth;
    c.nPad = nPad, c.bVirtual = bVirtual;
    calls.push_back(c);
  }
  void Lines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer, bool bDashed,
             bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kLines;
    c.uColour = uColour, c.nLayer = nLayer, c.nValue = nCount, c.bDashed = bDashed, c.bVirtual = bVirtual;
    // Copied, since the caller's array may be gone by the time a test looks at the record.
    c.points.assign(pPoints, pPoints + nCount);
    calls.push_back(c);
  }
  void Gauge(uint32_t uObject, uint32_t uItem, float fRatio, const Vec2& p, uint32_t uColour, int32_t nLayer,
             bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kGauge;
    // The item index goes into nValue, so a search by object number returns the gauges of that
    // object whatever their item.
    c.uObject = uObject, c.nValue = static_cast<int32_t>(uItem), c.fValue = fRatio, c.at = p, c.uColour = uColour;
    c.nLayer = nLayer, c.bVirtual = bVirtual;
    calls.push_back(c);
  }
  void SpriteItem(uint32_t uObject, uint32_t uItem, const Vec2& p, uint32_t uColour, int32_t nLayer,
                  bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kSprite;
    c.uObject = uObject, c.nValue = static_cast<int32_t>(uItem), c.at = p, c.uColour = uColour, c.nLayer = nLayer;
    c.bVirtual = bVirtual;
    calls.push_back(c);
  }
  void Text(const char16_t* psz, uint32_t uStyle, const Vec2& p, uint32_t uColour, int32_t nLayer,
            bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kText;
    c.uObject = uStyle, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = bVirtual;
    // Null and an empty text are recorded alike.
    c.text = psz ? psz : u"";
    calls.push_back(c);
  }
  void TextId(uint32_t uTextId, const Vec2& p, uint32_t uColour, int32_t nLayer, bool bVirtual) override {
    DrawCall c;
    c.kind = DrawCall::kTextId;
    c.uObject = uTextId, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = bVirtual;
    calls.push_back(c);
  }

  void Ring(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kRing;
    c.at = centre, c.fValue = fRadius, c.uColour = uColour, c.nLayer = nLayer;
    calls.push_back(c);
  }
  void Segments(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    // Stored like Lines but under its own kind, so Of(kLines) does not return segments.
    c.kind = DrawCall::kSegments;
    c.uColour = uColour, c.nLayer = nLayer, c.nValue = nCount;
    c.points.assign(pPoints, pPoints + nCount);
    calls.push_back(c);
  }
  void ArrowLines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer, float fFraction,
                  float fWing) override {
    DrawCall c;
    c.kind = DrawCall::kArrow;
    // The fraction goes to fValue and the wing to fAngle; fFraction is left at zero and is filled
    // by Arc.
    c.uColour = uColour, c.nLayer = nLayer, c.nValue = nCount, c.fValue = fFraction, c.fAngle = fWing;
    c.points.assign(pPoints, pPoints + nCount);
    calls.push_back(c);
  }

  void Arc(const Vec2& centre, float fRadius, float fBand, float fStart, float fEnd, float fFraction,
           uint32_t uColour, int32_t nLayer, bool bDashed) override {
    DrawCall c;
    c.kind = DrawCall::kArc;
    // Radius, band and both angles have fields of their own here; fAngle is the start.
    c.at = centre, c.fValue = fRadius, c.fBand = fBand, c.fAngle = fStart, c.fEnd = fEnd, c.fFraction = fFraction;
    c.uColour = uColour, c.nLayer = nLayer, c.bDashed = bDashed;
    calls.push_back(c);
  }
  void Circle(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer, bool bDashed,
              bool bScaleRadius) override {
    DrawCall c;
    c.kind = DrawCall::kCircle;
    c.at = centre, c.fValue = fRadius, c.uColour = uColour, c.nLayer = nLayer, c.bDashed = bDashed;
    c.bScaled = bScaleRadius;
    calls.push_back(c);
  }
  void Polygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kPolygon;
    // The sub-kind takes the place of the object number, so Of(kPolygon, n) selects by it.
    c.uObject = uSubKind, c.uColour = uColour, c.nLayer = nLayer, c.nValue = nCount;
    c.points.assign(pPoints, pPoints + nCount);
    calls.push_back(c);
  }
  void GroundCircle(const zylib::Vector4& position, float fRadius, uint32_t uColour) override {
    DrawCall c;
    c.kind = DrawCall::kGround;
    // The layer is not an argument; 2 is filled in by the recorder.
    c.world = position, c.fValue = fRadius, c.uColour = uColour, c.nLayer = 2;
    calls.push_back(c);
  }

  void LabelText(uint32_t uTextId, const char16_t* pszA, const char16_t* pszB, const Vec2& p, uint32_t uColour,
                 int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kLabel;
    c.uObject = uTextId, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = true;
    if (pszA) c.params.emplace_back(pszA);
    // The second parameter counts only if the first is there, so (null, B) records nothing and (A,
    // null) one entry. Unlike TextParams, no blank is kept.
    if (pszA && pszB) c.params.emplace_back(pszB);
    calls.push_back(c);
  }
  void String(const char16_t* psz, uint32_t uStyle, const Vec2& p, uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kString;
    c.uObject = uStyle, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = true;
    c.text = psz ? psz : u"";
    calls.push_back(c);
  }
  void BarH(uint32_t uObject, float fRatio, const Vec2& p, uint32_t uColour, int32_t nLayer) override {
    DrawCall c;
    c.kind = DrawCall::kBar;
    c.uObject = uObject, c.fValue = fRatio, c.at = p, c.uColour = uColour, c.nLayer = nLayer, c.bVirtual = true;
    calls.push_back(c);
  }
  // Every text measures as this box (before margins).
  void MeasureLabel(uint32_t, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX, float fMarginY) override {
    *pTopLeft = {measured[0].x - fMarginX, measured[0].y - fMarginY};
    *pBottomRight = {measured[1].x + fMarginX, measured[1].y + fMarginY};
  }
  // Top left and bottom right corner returned by MeasureLabel, for a test to set. The margins push
  // them outwards: corners (100, 50) and (200, 70) with margins 4 and 2 give (96, 48) and (204,
  // 72). With the default the box is just the margins.
  Vec2 measured[2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
  // Texts recorded with a literal (String) holding that text.
  std::vector<DrawCall> Strings(const std::u16string& text) const {
    // Looks at kString records; the same words drawn through Text do not match.
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.kind == DrawCall::kString && c.text == text) out.push_back(c);
    return out;
  }

  // Returns copies in the order drawn, so the result stays usable after calls is cleared.
  std::vector<DrawCall> Of(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // Calls of a kind with that object (or style) number.
  std::vector<DrawCall> Of(DrawCall::Kind kind, uint32_t uObject) const {
    // Kind and number must both match, as objects, styles and text ids share one field and their
    // numbers may coincide.
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.kind == kind && c.uObject == uObject) out.push_back(c);
    return out;
  }
  bool Has(DrawCall::Kind kind, uint32_t uObject) const { return !Of(kind, uObject).empty(); }

  // Grows until a test clears it. Tests that loop over cases clear it before each draw, or the
  // counts would include earlier cases.
  std::vector<DrawCall> calls;
};

// Player aircraft whose control and engine overrides do nothing, so a test sets position, velocity
// and HUD state straight into the fields and nothing here changes them.
class Pilot : public ORV::COrv7ObjPlayer {
public:
  Pilot() {
    // Identity rotation makes the aircraft level and facing +z until a test turns it.
    m_current.m_mtxRotation.SetIdentity();
    m_nKind = ORV::kObjKindPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
    // Added with an or, so state bits set by the base class stay.
    m_uState |= kActivated;
  }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  // Leaves the caller's vector as it was, as does GetForwardAxis.
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  // The aim is the aircraft's own position and rotation, whichever indices are passed.
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t, int32_t) override { *pOut = m_current; }
  // Both getters hand out the same member, so a value set in dfm is seen through either.
  ORV::COrv7Obj_DfmPlayer* GetDfmPlayer() override { return &dfm; }
  ORV::COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  ORV::COrv7Obj_DfmPlayer dfm;
};

// Installs an object manager holding the pilot as the player while it lives; Add lists further
// objects until then (they must outlive it).
class Flying {
public:
  explicit Flying(ORV::COrv7ObjBase* pPlayer) {
    // The manager has to be current first, because the calls below go through CurrentObjManager.
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    ORV::CurrentObjManager()->SetPlayer(pPlayer);
    ORV::CurrentObjManager()->AddObj(pPlayer);
    // The player goes on the list too, so the destructor unregisters it with the others.
    m_added.push_back(pPlayer);
  }
  ~Flying() {
    // Unregisters while the manager is still current and the objects still exist; each is found by
    // the id it holds now. Clearing the current manager must come last.
    for (ORV::COrv7ObjBase* p : m_added) ORV::CurrentObjManager()->UnregisterObj(p, p->m_nObjId);
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  // Declare the object before the Flying in the test: locals are destroyed in reverse, so it is
  // then still alive when it is unregistered.
  void Add(ORV::COrv7ObjBase* pObj) {
    ORV::CurrentObjManager()->AddObj(pObj);
    m_added.push_back(pObj);
  }
  Flying(const Flying&) = delete;
  Flying& operator=(const Flying&) = delete;

private:
  // Pointers to objects owned by the test; nothing is deleted here.
  std::vector<ORV::COrv7ObjBase*> m_added;
};

// The back-buffer size for a test, put back afterwards.
class Screen {
public:
  // The initialisers read the old size before the body replaces it.
  Screen(float w, float h) : m_fWidth(zylib::GetScreenWidth()), m_fHeight(zylib::GetScreenHeight()) {
    zylib::SetScreenSize(w, h);
  }
  ~Screen() { zylib::SetScreenSize(m_fWidth, m_fHeight); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

private:
  float m_fWidth, m_fHeight;
};

// The render camera set's world-to-screen matrix is the identity while it lives: a point (x, y, z)
// with z > 0 lies at (W (x / z + 1) / 2, H (1 - y / z) / 2).
class IdentityCamera {
public:
  IdentityCamera() {
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    // Both the matrix and the pointer are saved, because both are replaced.
    m_saved = set.m_mtxTransform;
    m_pSavedVp = set.m_pViewProjection;
    m_identity.SetIdentity();
    set.m_mtxTransform = m_identity;
    // Points into this object, which is why copying is disabled and why the destructor has to put
    // the old pointer back before the matrix goes away.
    set.m_pViewProjection = &m_identity;
  }
  ~IdentityCamera() {
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    set.m_mtxTransform = m_saved;
    set.m_pViewProjection = m_pSavedVp;
  }
  IdentityCamera(const IdentityCamera&) = delete;
  IdentityCamera& operator=(const IdentityCamera&) = delete;

private:
  zylib::Matrix44 m_identity;
  zylib::Matrix44 m_saved;
  const zylib::Matrix44* m_pSavedVp = nullptr;
};

}  // namespace hudtest

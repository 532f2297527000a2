// What the radar's drawing files share: colours, object field reads and small angle helpers.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7Obj;
class COrv7ObjBase;
}  // namespace ORV

namespace ORV::HudRaderShared {

inline constexpr uint32_t kBackground = 0xB4323232u;
inline constexpr uint32_t kShadeScope = 0x3C1E1E1Eu;
inline constexpr uint32_t kShadeMap = 0xA01E1E1Eu;
inline constexpr uint32_t kRed = 0xFFFF282Du;
inline constexpr uint32_t kRedFaint = 0x64FF282Du;
inline constexpr uint32_t kGreen = 0xFF00FF00u;
inline constexpr uint32_t kGreenFaint = 0x6400FF00u;
inline constexpr uint32_t kFriendA = 0x6400FFFFu;
inline constexpr uint32_t kFriendB = 0x640080FFu;
inline constexpr uint32_t kPath = 0xFF53C377u;
inline constexpr uint32_t kPath80 = 0xFFFF7571u;
inline constexpr uint32_t kPath40 = 0xFF66A4FCu;
inline constexpr uint32_t kFrame = 0xA5CBF3D8u;
inline constexpr uint32_t kGrid = 0x46CBF3D8u;
inline constexpr uint32_t kGridLabel = 0x78CBF3D8u;
inline constexpr uint32_t kRing = 0xFFCBF3D8u;
inline constexpr uint32_t kNeutralSide = 0x80000000u;
inline constexpr float kDegrees = 57.2957763671875f;
inline constexpr float kTiny = 1.0f / 65536.0f;
inline constexpr int32_t kObjectWalk = 2048;
inline constexpr int32_t kUnitWalk = 310;
inline constexpr int32_t kScopeCones = 60;
// Unit flag words: hidden from the radar, highlighted.
inline constexpr uint32_t kUnitHidden = 0x10000u;
inline constexpr uint32_t kUnitHighlight = 0x60000u;
// Marker letters of the first four units of a kind.
inline constexpr const char16_t* kLetters[4] = {u"A", u"B", u"C", u"D"};

// atan2 of the object's forward row (x, z); 0 when both are below 2^-16.
float ForwardAngle(const COrv7Obj* pObj);
// The player's heading from its first engine locator's forward row; 0 when degenerate or
// without one.
float EngineHeading(COrv7ObjBase* pPlayer);
// The current mission's play type, 0 without a mission.
int32_t CurrentPlayType();
// Active: state bit 0x2.
bool IsActive(const COrv7ObjBase* pObj);
uint32_t DisplayFlags(const COrv7ObjBase* pObj);
// Bit 3 of the second display-flags word.
bool IsFlagged(const COrv7ObjBase* pObj);
// Movement bit 0 air, bit 1 surface.
uint32_t MovementFlags(const COrv7ObjBase* pObj);
uint32_t SideCode(const COrv7ObjBase* pObj);
// The player's view of another side's object: detection factor, capped by stealth.
float MarkerAlpha(ORV::COrv7ObjBase* pPlayer, ORV::COrv7ObjBase* pObj);
float Distance3(const zylib::Vector4& a, const zylib::Vector4& b);

}  // namespace ORV::HudRaderShared

/*
 * Turns a camera number into a ready view object. The number indexes a constant table whose row
 * names the class to build, its constructor arguments, a label for the camera and at most one mark
 * for extra setup. Create looks up the row, lets Build allocate the object, then applies the label
 * and the mark and finally hands the view and its number to COrv7CameraPassDataReflect. The
 * table's order is the numbering itself, so a row inserted in the middle would renumber those
 * after it.
 */
#include "game/camera/CameraImplFactory.h"

#include "game/camera/CameraModifier.h"

#include <cstring>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplAsm.h"
#include "game/camera/CameraImplCockpit.h"
#include "game/camera/CameraImplCockpitHeli.h"
#include "game/camera/CameraImplDfm.h"
#include "game/camera/CameraImplGunner.h"
#include "game/camera/CameraImplHud.h"
#include "game/camera/CameraImplRound.h"
#include "game/camera/CameraImplWeapon.h"
#include "game/camera/CameraImplThirdPerson.h"
#include "game/camera/CameraImplThirdPersonHeli.h"
#include "game/camera/CameraImplOneshotAnimation.h"
#include "game/camera/CameraImplBomber.h"
#include "game/camera/CameraImplCockpitEvent.h"
#include "game/camera/CameraImplSpecial.h"
#include "game/camera/CameraPassDataReflect.h"

using ViewClass = COrv7CameraImplFactory::ViewClass;

namespace {

// Short names for the class's marks, so the table rows stay readable. A row holds a single mark,
// and Create compares it by equality, so marks cannot be combined.
constexpr COrv7CameraImplFactory::Mark kMarkNone = COrv7CameraImplFactory::kMarkNone;
// Carried by row 41 alone, which is also the only row with a non-zero lead-out, 0.5.
constexpr COrv7CameraImplFactory::Mark kMarkHoldOrientation = COrv7CameraImplFactory::kMarkHoldOrientation;
// Carried by rows 43 to 47, the one-shot views that take the event context's target as their
// followed object.
constexpr COrv7CameraImplFactory::Mark kMarkFollowTarget = COrv7CameraImplFactory::kMarkFollowTarget;
// Carried by rows 57 and 63. It acts before the view is built, whereas the other two marks act on
// the finished view.
constexpr COrv7CameraImplFactory::Mark kMarkStopGameOver = COrv7CameraImplFactory::kMarkStopGameOver;

// Labels are stored byte for byte, question marks included.
constexpr COrv7CameraImplFactory::Row kRows[COrv7CameraImplFactory::kCameraCount] = {
    {ViewClass::kThirdPerson, 0, 0, 0.0f, 0, kMarkNone, "3\?\?"},  // 0
    {ViewClass::kCockpit, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?"},  // 1
    {ViewClass::kHud, 0, 0, 0.0f, 0, kMarkNone, "HUD"},  // 2
    {ViewClass::kDfmThirdPerson, 0, 0, 0.0f, 0, kMarkNone, "DFM 3\?\?"},  // 3
    {ViewClass::kDfmCockpit, 0, 0, 0.0f, 0, kMarkNone, "DFM \?\?\?\?\?"},  // 4
    {ViewClass::kDfmHud, 0, 0, 0.0f, 0, kMarkNone, "DFM HUD"},  // 5
    {ViewClass::kDfmEntry, 0, 0, 0.0f, 0, kMarkNone, "DFM \?\?"},  // 6
    {ViewClass::kDfmCockpitEntry, 0, 0, 0.0f, 0, kMarkNone, "DFM \?\?\?\?\?\? \?\?"},  // 7
    {ViewClass::kDfmHudEntry, 0, 0, 0.0f, 0, kMarkNone, "DFM HUD \?\?"},  // 8
    {ViewClass::kThirdPerson, 0, 0, 0.0f, 0, kMarkNone, "DFM \?\?"},  // 9
    {ViewClass::kCockpit, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?"},  // 10
    {ViewClass::kHud, 0, 0, 0.0f, 0, kMarkNone, "HUD"},  // 11
    {ViewClass::kAsmThirdPerson, 0, 0, 0.0f, 0, kMarkNone, "ASM 3\?\?"},  // 12
    {ViewClass::kCockpit, 0, 0, 0.0f, 0, kMarkNone, "ASM \?\?\?\?\?"},  // 13
    {ViewClass::kHud, 0, 0, 0.0f, 0, kMarkNone, "ASM HUD"},  // 14
    {ViewClass::kDfmEntry, 0, 0, 0.0f, 0, kMarkNone, "ASM \?\?"},  // 15
    {ViewClass::kDfmCockpitEntry, 0, 0, 0.0f, 0, kMarkNone, "ASM \?\?\?\?\?\? \?\?"},  // 16
    {ViewClass::kDfmHudEntry, 0, 0, 0.0f, 0, kMarkNone, "ASM HUD \?\?"},  // 17
    {ViewClass::kDfmEntry, 0, 0, 0.0f, 0, kMarkNone, "ASM \?\?\? \?\?"},  // 18
    {ViewClass::kBomber, 0, 0, 0.0f, 0, kMarkNone, "ASM \?\?\? \?\?\?\?\?\?"},  // 19
    {ViewClass::kGun, 0, 0, 0.0f, 0, kMarkNone, "DFM 3\?\? \?\?"},  // 20
    {ViewClass::kGun, 0, 0, 0.0f, 0, kMarkNone, "ASM 3\?\? \?\?"},  // 21
    {ViewClass::kMissileChase, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?"},  // 22
    {ViewClass::kMissileImpact, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?\?\?"},  // 23
    {ViewClass::kMissileImpact, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?"},  // 24
    {ViewClass::kOneshotAnimation, 0, 1, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?"},  // 25
    {ViewClass::kMissileChase, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?"},  // 26
    {ViewClass::kOneshotAnimation, 0, 1, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?"},  // 27
    {ViewClass::kCockpitOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? \?\?\?\?\?\?"},  // 28
    {ViewClass::kHudOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? HUD"},  // 29
    {ViewClass::kCockpitHeliOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? \?\? \?\?\?\?\?\?"},  // 30
    {ViewClass::kHudHeliOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? \?\? HUD"},  // 31
    {ViewClass::kMissileImpact, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?\?\?"},  // 32
    {ViewClass::kMissileImpact, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?"},  // 33
    {ViewClass::kCockpitImpact, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?\?\?\?\?"},  // 34
    {ViewClass::kHudImpact, 0, 0, 0.0f, 0, kMarkNone, "HUD\?\?\?\?\?"},  // 35
    {ViewClass::kThirdPersonYRound, 0, 0, 0.0f, 0, kMarkNone, "Y\?\?\?\?\? \?\?\?\?\?\?"},  // 36
    {ViewClass::kCockpitYRound, 0, 0, 0.0f, 0, kMarkNone, "Y\?\?\?\?\? \?\?\?\?\?\? \?\?\?\?\?\?"},  // 37
    {ViewClass::kHudYRound, 0, 0, 0.0f, 0, kMarkNone, "Y\?\?\?\?\? \?\?\?\?\?\? HUD"},  // 38
    {ViewClass::kGazeEvent, 0, 0, 0.0f, 0, kMarkNone, "Y\?\?\?\?\?"},  // 39
    {ViewClass::kOneshotAnimation, 0, 1, 0.0f, 0, kMarkNone, "\?\?\?\?"},  // 40
    {ViewClass::kOneshotAnimation, 0, 0, 0.5f, 0, kMarkHoldOrientation, "\?\?\?\?\?\?\?\?\?\?"},  // 41
    {ViewClass::kGun, 2, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?\?"},  // 42
    {ViewClass::kCockpitOneshotAnimation, 1, 0, 0.0f, 0, kMarkFollowTarget, "\?\?\?\?\?\?\?\? \?\?\?\?\?\?\?\?"},  // 43
    {ViewClass::kHudOneshotAnimation, 2, 0, 0.0f, 0, kMarkFollowTarget, "HUD\?\? \?\?\?\?\?\?\?\?"},  // 44
    {ViewClass::kOneshotAnimation, 0, 0, 0.0f, 1, kMarkFollowTarget, "\?\?\?\?\?\?\?\?\?\?(\?\?)"},  // 45
    {ViewClass::kCockpitOneshotAnimation, 2, 0, 0.0f, 0, kMarkFollowTarget, "\?\?\?\?\?\?\?\? \?\?\?\?\?\?\?\?\?\?(\?\?)"},  // 46
    {ViewClass::kHudOneshotAnimation, 1, 0, 0.0f, 0, kMarkFollowTarget, "HUD\?\? \?\?\?\?\?\?\?\?\?\?(\?\?)"},  // 47
    {ViewClass::kBailOut, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? 3\?\?"},  // 48
    {ViewClass::kBailOut, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? \?\?\?\?\?"},  // 49
    {ViewClass::kBailOut, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\? HUD"},  // 50
    {ViewClass::kThirdPerson, 0, 0, 0.0f, 0, kMarkNone, "3\?\?"},  // 51
    {ViewClass::kCockpit, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?"},  // 52
    {ViewClass::kHud, 0, 0, 0.0f, 0, kMarkNone, "HUD"},  // 53
    {ViewClass::kGun, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?"},  // 54
    {ViewClass::kDfmCockpit, 0, 0, 0.0f, 0, kMarkNone, "DFM \?\?\?\?\?"},  // 55
    {ViewClass::kDfmHud, 0, 0, 0.0f, 0, kMarkNone, "DFM HUD"},  // 56
    {ViewClass::kOneshotAnimation, 0, 0, 0.0f, 0, kMarkStopGameOver, "\?\?\?\?\? \?\?"},  // 57
    {ViewClass::kOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?"},  // 58
    {ViewClass::kPause, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?"},  // 59
    {ViewClass::kOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?"},  // 60
    {ViewClass::kMissileChase, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?\?\?\?\?\?\?"},  // 61
    {ViewClass::kOneshotAnimation, 0, 0, 0.0f, 0, kMarkNone, "OneShotAnimation"},  // 62
    {ViewClass::kChangeAircraft, 0, 0, 0.0f, 0, kMarkStopGameOver, "\?\?\?\?\?\?\?\?\?"},  // 63
    {ViewClass::kSeamless, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\?"},  // 64
    {ViewClass::kThirdPersonHeli, 0, 0, 0.0f, 0, kMarkNone, "\?\? 3\?\?"},  // 65
    {ViewClass::kCockpitHeli, 0, 0, 0.0f, 0, kMarkNone, "\?\? \?\?\?\?\?\?"},  // 66
    {ViewClass::kHudHeli, 0, 0, 0.0f, 0, kMarkNone, "\?\? HUD"},  // 67
    {ViewClass::kHeriAvoidance, 0, 0, 0.0f, 0, kMarkNone, "\?\? 3\?\? \?\?\?\?"},  // 68
    {ViewClass::kGunner, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?"},  // 69
    {ViewClass::kDemo, 0, 0, 0.0f, 0, kMarkNone, "\?\?"},  // 70
    {ViewClass::kGunShip, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\? 3\?\?"},  // 71
    {ViewClass::kGunShipGunnerVision, 0, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\? 25mm"},  // 72
    {ViewClass::kGunShipGunnerVision, 1, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\? 40mm"},  // 73
    {ViewClass::kGunShipGunnerVision, 2, 0, 0.0f, 0, kMarkNone, "\?\?\?\?\? 120mm"},  // 74
};

}  // namespace

// Returns a pointer into the constant table, so the row stays valid for the whole run and must not
// be freed. Null means the number has no row.
const COrv7CameraImplFactory::Row* COrv7CameraImplFactory::GetRow(int32_t nCameraNumber) {
  // The cast to unsigned folds both range checks into one: -1 becomes 4294967295 and fails the
  // comparison just as 75 does, while 0 to 74 pass.
  return static_cast<uint32_t>(nCameraNumber) < static_cast<uint32_t>(kCameraCount) ? &kRows[nCameraNumber]
                                                                                      : nullptr;
}

// Allocates the view with new and keeps no pointer to it, so ownership passes through Create to
// whoever called it. The camera and director are handed on as they are, even when null. The camera
// number is not known here: rows with the same class and arguments, such as 6 and 15, give
// identical objects at this point and are told apart only later in Create.
COrv7CameraImpl* COrv7CameraImplFactory::Build(const Row& row) {
  switch (row.eClass) {
    // Shared by numbers 1, 10, 13 and 52, so a change to this class reaches the plain, ASM and
    // other cockpit views alike.
    case ViewClass::kCockpit: return new COrv7CameraImpl_Cockpit(m_pCamera, m_pDirector);
    case ViewClass::kThirdPerson: return new COrv7CameraImpl_ThirdPerson(m_pCamera, m_pDirector);
    case ViewClass::kCockpitHeli: return new COrv7CameraImpl_CockpitHeli(m_pCamera, m_pDirector);
    case ViewClass::kThirdPersonHeli: return new COrv7CameraImpl_ThirdPersonHeli(m_pCamera, m_pDirector);
    // The most widely shared class, with nine rows from 25 to 62. It is the only one that receives
    // the hold flag, the lead-out time and the subject setting; those columns have no effect in
    // rows of other classes.
    case ViewClass::kOneshotAnimation:
      return new COrv7CameraImpl_OneshotAnimation(m_pCamera, m_pDirector, row.bHold != 0, row.fLeadOut,
                                                  row.nKeepSubject);
    case ViewClass::kHud: return new COrv7CameraImpl_Hud(m_pCamera, m_pDirector);
    case ViewClass::kHudHeli: return new COrv7CameraImpl_HudHeli(m_pCamera, m_pDirector);
    case ViewClass::kHudImpact: return new COrv7CameraImpl_HudImpact(m_pCamera, m_pDirector);
    // Numbers 20, 21 and 54 pass variant 0 and number 42 passes 2. The variant column counts only
    // for classes whose case hands it on, so setting it in another row changes nothing.
    case ViewClass::kGun: return new COrv7CameraImpl_Gun(m_pCamera, m_pDirector, row.nVariant);
    case ViewClass::kMissileChase: return new COrv7CameraImpl_MissileChase(m_pCamera, m_pDirector);
    // Serves four numbers, 23, 24, 32 and 33, whose rows differ in nothing but their labels.
    case ViewClass::kMissileImpact: return new COrv7CameraImpl_MissileImpact(m_pCamera, m_pDirector);
    case ViewClass::kCockpitYRound: return new COrv7CameraImpl_CockpitYRound(m_pCamera, m_pDirector);
    case ViewClass::kHudYRound: return new COrv7CameraImpl_HudYRound(m_pCamera, m_pDirector);
    case ViewClass::kThirdPersonYRound: return new COrv7CameraImpl_ThirdPersonYRound(m_pCamera, m_pDirector);
    case ViewClass::kDfmThirdPerson: return new COrv7CameraImpl_DfmThirdPerson(m_pCamera, m_pDirector);
    case ViewClass::kDfmCockpit: return new COrv7CameraImpl_DfmCockpit(m_pCamera, m_pDirector);
    case ViewClass::kDfmHud: return new COrv7CameraImpl_DfmHud(m_pCamera, m_pDirector);
    // Numbers 6, 15 and 18 all end here, so the ASM entry shots run the same code as the DFM one.
    // The cockpit and HUD entry shots are shared likewise, by 7 and 16 and by 8 and 17.
    case ViewClass::kDfmEntry: return new COrv7CameraImpl_DfmEntry(m_pCamera, m_pDirector);
    case ViewClass::kDfmCockpitEntry: return new COrv7CameraImpl_DfmCockpitEntry(m_pCamera, m_pDirector);
    case ViewClass::kDfmHudEntry: return new COrv7CameraImpl_DfmHudEntry(m_pCamera, m_pDirector);
    case ViewClass::kAsmThirdPerson: return new COrv7CameraImpl_AsmThirdPerson(m_pCamera, m_pDirector);
    case ViewClass::kGunner: return new COrv7CameraImpl_Gunner(m_pCamera, m_pDirector);
    case ViewClass::kGunShip: return new COrv7CameraImpl_GunShip(m_pCamera, m_pDirector);
    // Numbers 72, 73 and 74 pass variants 0, 1 and 2, matching the 25mm, 40mm and 120mm labels in
    // that order.
    case ViewClass::kGunShipGunnerVision:
      return new COrv7CameraImpl_GunShipGunnerVision(m_pCamera, m_pDirector, row.nVariant);
    // The variants do not run parallel to the cockpit class below: here 44 passes 2 and 47 passes
    // 1, while there 43 passes 1 and 46 passes 2. A value cannot be copied from one class's row to
    // the other's.
    case ViewClass::kHudOneshotAnimation:
      return new COrv7CameraImpl_HudOneshotAnimation(m_pCamera, m_pDirector, row.nVariant);
    case ViewClass::kHudHeliOneshotAnimation: return new COrv7CameraImpl_HudHeliOneshotAnimation(m_pCamera, m_pDirector);
    case ViewClass::kCockpitOneshotAnimation:
      return new COrv7CameraImpl_CockpitOneshotAnimation(m_pCamera, m_pDirector, row.nVariant);
    case ViewClass::kCockpitHeliOneshotAnimation:
      return new COrv7CameraImpl_CockpitHeliOneshotAnimation(m_pCamera, m_pDirector);
    case ViewClass::kCockpitImpact: return new COrv7CameraImpl_CockpitImpact(m_pCamera, m_pDirector);
    case ViewClass::kGazeEvent: return new COrv7CameraImpl_GazeEvent(m_pCamera, m_pDirector);
    case ViewClass::kHeriAvoidance: return new COrv7CameraImpl_HeriAvoidance(m_pCamera, m_pDirector);
    case ViewClass::kPause: return new COrv7CameraImpl_Pause(m_pCamera, m_pDirector);
    case ViewClass::kDemo: return new COrv7CameraImpl_Demo(m_pCamera, m_pDirector);
    case ViewClass::kSeamless: return new COrv7CameraImpl_Seamless(m_pCamera, m_pDirector);
    case ViewClass::kBomber: return new COrv7CameraImpl_Bomber(m_pCamera, m_pDirector);
    // One class covers numbers 48, 49 and 50, the three bail-out rows; nothing in the arguments
    // tells it which of them it is.
    case ViewClass::kBailOut: return new COrv7CameraImpl_BailOut(m_pCamera, m_pDirector);
    case ViewClass::kChangeAircraft: return new COrv7CameraImpl_ChangeAircraft(m_pCamera, m_pDirector);
    // A class value without a case yields null, which Create passes on. A new class therefore
    // needs both a table row and a case here.
    default:
      return nullptr;
  }
}

// Runs in a fixed order: find the row, fade out the game-over modifier if marked, build, label the
// camera, apply the view's marks, then reflect the pass data. The caller owns the result and must
// expect null.
COrv7CameraImpl* COrv7CameraImplFactory::Create(int32_t nCameraNumber) {
  const Row* pRow = GetRow(nCameraNumber);
  // An unknown number leaves here before anything is touched, so the camera keeps its name and the
  // modifier goes on running.
  if (!pRow) return nullptr;
  // Numbers 57 and 63 stop the director's game-over modifier first.
  if (pRow->eMark == kMarkStopGameOver && m_pDirector)
    if (COrv7CameraModifier* pGameOver = m_pDirector->GetModifier(3)) pGameOver->FadeOut(0.0f);
  COrv7CameraImpl* pView = Build(*pRow);
  // Checked before the label is written, so a failed build does not rename the camera for a view
  // that does not exist.
  if (!pView) return nullptr;
  // The camera is optional; without one the view is still built and only the label is dropped.
  if (m_pCamera) {
    // Clearing the whole field first removes the rest of a longer earlier name and supplies the
    // terminator that the copy below does not write.
    std::memset(m_pCamera->m_szName, 0, sizeof(m_pCamera->m_szName));
    // The length is capped at one byte less than the field, so a longer label is cut and the final
    // zero survives. With a field of 16 bytes, at most 15 would be copied.
    std::memcpy(m_pCamera->m_szName, pRow->pszLabel, strnlen(pRow->pszLabel, sizeof(m_pCamera->m_szName) - 1));
  }
  if (pRow->eMark == kMarkHoldOrientation) pView->SetHoldOrientation(true);
  // The target is read from the event context at the moment of creation, so the context has to be
  // filled before Create is called. Without a director the followed object is not set here.
  if (pRow->eMark == kMarkFollowTarget && m_pDirector) pView->SetFollowedObject(m_pDirector->m_eventContext.target.Get());
  COrv7CameraPassDataReflect reflect;
  // This is where the number itself reaches the view's setup. It is what separates views built
  // from equal rows, such as 3 and 4's neighbours that share a class with later numbers, so the
  // number passed must be the one used for the lookup.
  reflect.Apply(pView, nCameraNumber, m_pDirector);
  return pView;
}

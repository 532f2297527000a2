// The menu basis controller's input-binding messages: binding lists of the three schemes for
// the default devices and for named joysticks, the labels of actions, keys and buttons, and
// the attached devices.
#include <climits>
#include <cstdio>
#include <cstring>

#include "dinput/dinput.h"
#include "engine/input/QxInput.h"
#include "game/input/ControllerManager.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "save/SettingParamList.h"
#include "ui/UIBindingText.h"
#include "ui/UICtrlBasis.h"

namespace {

// Answers the menu movies' control messages by moving binding sets between the controller manager
// and text. To read, a case copies a scheme's set out of the manager and formats it into the
// answer; to change, it parses the movie's list, hands the set to the manager and requests a save.
// Schemes are numbered 0 plane, 1 helicopter and 2 gunner, and the edited mode, capture flag and
// current device name stay in the manager between messages.
constexpr int32_t kSaveSystemData = 2;
// Passed as the skip value when the sets in force are listed by 10044 to 10046; the other lists
// pass -1.
constexpr int32_t kHiddenAction = 0x10000;
// Indexed by the manager's edited mode. Message 10043 stores that mode unchecked, so a reader must
// test for 0 to 2 before using it here.
constexpr int32_t kSchemeKeys[3] = {140, 150, 160};

// An unknown code or a null entry gives an empty string, so the result can be sent without a test.
const char* Label(const CControllerManagerX360::NameMap& map, int32_t nCode) {
  auto it = map.find(nCode);
  return it != map.end() && it->second ? it->second : "";
}

// Any scheme other than 0 and 1 lands on the gunner set, so callers must pass 0 to 2. CopyDevice
// follows the same rule.
void CopyInForce(CControllerManagerX360& m, int32_t nScheme, BindingSet& out) {
  if (nScheme == 0) m.CopyPlaneKeys(out);
  else if (nScheme == 1) m.CopyHeliKeys(out);
  else m.CopyGunnerKeys(out);
}

void CopyDevice(CControllerManagerX360& m, int32_t nScheme, const char* pszName, BindingSet& out) {
  if (nScheme == 0) m.GetPlaneDeviceBindings(out, pszName);
  else if (nScheme == 1) m.GetHeliDeviceBindings(out, pszName);
  else m.GetGunnerDeviceBindings(out, pszName);
}

}  // namespace

bool COrv7UICtrlBasis::OnInput(int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                               const SUIMovieValue* pArgs) {
  // A missing argument reads as 0, so a message sent without its scheme or slot acts on the plane
  // scheme or on slot 0.
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Arg = [&](int32_t n) -> const SUIMovieValue* { return n < nArgs ? &pArgs[n] : nullptr; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  auto Text = [&](const char* psz) {
    if (pAnswer) pAnswer->SetText(psz);
  };
  CControllerManagerX360& m = CControllerManagerX360::GetInstance();
  char szText[kTextBytes];
  szText[0] = 0;
  auto SendSet = [&](const BindingSet& set, int32_t nSkip) {
    FormatBindingList(set, nSkip, szText, sizeof(szText));
    Text(szText);
  };
  BindingSet set;
  switch (nMessageId) {
    case 7009: GetSaveLoadManager().Request(kSaveSystemData); return true;
    // The supported controller's product identifier is not known here: no slot holds it.
    case 10000: Answer(8); return true;
    case 10001: {
      DIDEVICEINSTANCEA info;
      // Zeroed first, so a slot outside 0 to 7 answers with an empty name.
      std::memset(&info, 0, sizeof(info));
      const int32_t nSlot = A(0);
      if (nSlot >= 0 && nSlot < 8) QxInputGetDeviceInfo(&info, nSlot);
      // The name is measured within its array and the length passed as the precision, so a name
      // that fills the array without a terminator is not read past its end.
      const size_t n = strnlen(info.tszProductName, sizeof(info.tszProductName));
      std::snprintf(szText, sizeof(szText), "%.*s", static_cast<int>(n), info.tszProductName);
      Text(szText);
      return true;
    }
    case 10002: Answer(QxInputGetJoystickCount()); return true;
    case 10003: Text("Game Controller"); return true;
    case 10004:
    case 10011:
    case 10012: {
      const int32_t nScheme = nMessageId == 10004 ? 0 : nMessageId == 10011 ? 1 : 2;
      if (nScheme == 0) m.ResetPlaneBindings();
      else if (nScheme == 1) m.ResetHeliBindings();
      else m.ResetGunnerBindings();
      // Read back after the reset, so the movie receives the bindings now in force.
      CopyInForce(m, nScheme, set);
      SendSet(set, -1);
      return true;
    }
    case 10005:
    case 10037: {
      const COrv7Profile* pProfile = CProfileManagerSteam::GetCurrentProfile();
      if (!pProfile || !pProfile->IsSignedIn()) {
        Answer(-2);
        return true;
      }
      const int32_t nKind = m.m_nEditedMode;
      const int32_t nValue =
          nKind >= 0 && nKind < 3 ? GetCurrentSettingParamList().GetValue(kSchemeKeys[nKind]) : INT_MAX;
      // INT_MAX stands for no value, here also for an edited mode outside 0 to 2, and becomes 0.
      // Otherwise the low 16 bits are kept with their sign: a stored 65535 answers -1.
      Answer(nValue == INT_MAX ? 0 : static_cast<int16_t>(nValue));
      return true;
    }
    case 10006:
    case 10007: Text(Label(m.m_keyNames, A(0))); return true;
    case 10008:
    case 10053:
    case 10054:
      // Keyboard and joystick labels are looked up in the same three maps, so each lookup must be
      // preceded by the build for its own device kind.
      m.BuildKeyboardActionIds();
      Text(Label(nMessageId == 10008 ? m.m_planeActionIds : nMessageId == 10053 ? m.m_heliActionIds
                                                                                : m.m_gunnerActionIds,
                 A(0)));
      return true;
    case 10040:
    case 10055:
    case 10056:
      m.BuildJoystickActionIds();
      Text(Label(nMessageId == 10040 ? m.m_planeActionIds : nMessageId == 10055 ? m.m_heliActionIds
                                                                                : m.m_gunnerActionIds,
                 A(0)));
      return true;
    case 10033:
    case 10035: {
      const SUIMovieValue* pList = Arg(1);
      const SUIMovieValue* pName = nMessageId == 10035 ? Arg(2) : nullptr;
      // A list or name cut at the argument limit, or a name the binding files cannot hold,
      // changes nothing and writes nothing.
      if (!pList || pList->nKind != SUIMovieValue::kString || pList->bCut) return true;
      // Only 10035 carries a device name. Passing this test guarantees that pName is not null in
      // the device branch below.
      if (nMessageId == 10035 && (!pName || pName->nKind != SUIMovieValue::kString || pName->bCut ||
                                  !IsBindingDeviceName(pName->szText, sizeof(pName->szText))))
        return true;
      ParseBindingList(pList->szText, sizeof(pList->szText), nMessageId == 10033, set);
      const int32_t nScheme = A(0);
      if (nMessageId == 10033) {
        if (nScheme == 0) m.SetPlaneKeys(set);
        else if (nScheme == 1) m.SetHeliKeys(set);
        else if (nScheme == 2) m.SetGunnerKeys(set);
      } else {
        if (nScheme == 0) m.SetPlaneDeviceSet(pName->szText, set);
        else if (nScheme == 1) m.SetHeliDeviceSet(pName->szText, set);
        else if (nScheme == 2) m.SetGunnerDeviceSet(pName->szText, set);
      }
      GetSaveLoadManager().Request(kSaveSystemData);
      return true;
    }
    case 10034: m.m_bCaptureFlag = A(0) != 0 ? 1 : 0; return true;
    case 10036:
    case 10041:
    case 10042: {
      const char* pszName = Arg(1) ? Arg(1)->AsText() : "";
      const int32_t nScheme = nMessageId == 10036 ? 0 : nMessageId == 10041 ? 1 : 2;
      // Cleared first and then copied, so the answer shows what the device is left with. No save
      // is requested in this case, unlike 10033 and 10035.
      if (nScheme == 0) m.ClearDevicePlaneBindings(pszName);
      else if (nScheme == 1) m.ClearDeviceHeliBindings(pszName);
      else m.ClearDeviceGunnerBindings(pszName);
      CopyDevice(m, nScheme, pszName, set);
      SendSet(set, -1);
      return true;
    }
    case 10038:
    case 10039: Text(Label(m.m_joystickNames, A(0))); return true;
    case 10043: m.m_nEditedMode = A(0); return true;
    case 10044:
    case 10045:
    case 10046:
      // The ids run in scheme order, so the difference is the scheme: 10045 gives 1, helicopter.
      // 10047 to 10049 rely on the same order.
      CopyInForce(m, nMessageId - 10044, set);
      SendSet(set, kHiddenAction);
      return true;
    case 10047:
    case 10048:
    case 10049:
      CopyDevice(m, nMessageId - 10047, Arg(1) ? Arg(1)->AsText() : "", set);
      SendSet(set, -1);
      return true;
    case 10051:
      std::snprintf(szText, sizeof(szText), "%s", m.m_szCurrentDeviceName);
      Text(szText);
      return true;
    case 10052: {
      const SUIMovieValue* pName = Arg(0);
      // The same name test as for 10035; a name that fails leaves the current one in place.
      if (!pName || pName->nKind != SUIMovieValue::kString || pName->bCut ||
          !IsBindingDeviceName(pName->szText, sizeof(pName->szText)))
        return true;
      std::snprintf(m.m_szCurrentDeviceName, sizeof(m.m_szCurrentDeviceName), "%s", pName->szText);
      return true;
    }
    case 10057: Answer(m.m_nDeviceKind == 0 ? 1 : 0); return true;
    // False means the id is not handled here. Cases that ignore bad arguments still return true.
    default: return false;
  }
}

/*
 * Runs the aircraft-select screen: it answers the movie's numbered messages from the aircraft,
 * weapon, category and colour lists, and steps the 3D hangar behind them. Messages change m_select
 * and leave requests in the pending and view fields; Update picks these up frame by frame.
 * StepHangar builds and ends the scene, StepSlot loads and swaps each player's aircraft, and
 * StepView chooses the camera. Slots start once the scene is running, and on closing they must
 * empty before the scene is torn down. Sounds and the scene are reached through file-wide hooks
 * set from outside.
 */
#include "ui/UICtrlACSelect.h"

#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "file/resource/ResourceManager.h"
#include "game/object/info/AircraftInformation.h"
#include "save/OnScreenKeyboard.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "save/SavePropertyOnline.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

using ORV::COrv7AircraftInformation;
using ORV::COrv7MissionInformation;

SUIACSelectSounds g_sounds;

constexpr uint32_t kVariableBytes = 1024;

int32_t CategoryOf(int32_t nAircraftId) {
  const COrv7AircraftInformation* p = COrv7AircraftInformation::GetInstance();
  return p ? p->GetParam(static_cast<uint32_t>(nAircraftId), 0) : 0;
}

// Categories 3 and 4 share 'h', and a value outside 0 to 6 falls back to 'f'.
char CategoryLetter(int32_t nCategory) {
  static const char kLetters[] = {'f', 'm', 'a', 'h', 'h', 'b', 'g'};
  return nCategory >= 0 && nCategory <= 6 ? kLetters[nCategory] : 'f';
}

int32_t BaseOf(int32_t nAircraftId) {
  return static_cast<int32_t>(COrv7AircraftInformation::GetBaseNumber(static_cast<uint32_t>(nAircraftId)));
}

// Offset 4 is nCustomNumber in SColorBlock, not the scheme id at offset 0. Zero marks a preset,
// anything else a custom scheme. memcpy is used because the byte block need not be aligned for an
// int32_t.
int32_t SchemeOf(const uint8_t* pBlock) {
  int32_t n;
  std::memcpy(&n, pBlock + 4, 4);
  return n;
}

// The name of a colour block: a custom scheme's own, else "%03d" of the text number.
void BlockName(const uint8_t* pBlock, int32_t nAircraftId, char* psz, uint32_t uBytes) {
  if (SchemeOf(pBlock) != 0) {
    const char* pszName = reinterpret_cast<const char*>(pBlock + 8);
    // The name field may fill its 21 bytes without a terminator, so its length is bounded before
    // printing.
    std::snprintf(psz, uBytes, "%.*s", static_cast<int>(strnlen(pszName, 21)), pszName);
    return;
  }
  const COrv7AircraftInformation* p = COrv7AircraftInformation::GetInstance();
  const int32_t n = p ? p->GetNameTextNumber(static_cast<uint32_t>(nAircraftId)) : 0;
  // The double remainder keeps the result within 0 to 999 for negative numbers too: 1234 prints
  // "234" and -1 prints "999".
  std::snprintf(psz, uBytes, "%03d", ((n % 1000) + 1000) % 1000);
}

}  // namespace

void COrv7UICtrlACSelect::SetSounds(const SUIACSelectSounds& sounds) { g_sounds = sounds; }

COrv7UICtrlACSelect::COrv7UICtrlACSelect() : COrv7UICtrl(4) {
  for (COrv7SavePropertySelectAircraft& s : m_select) s.Reset();
}

namespace {
// Defined further down beside g_hangar; the unnamed namespaces of one source file are the same
// namespace, so the destructor can call it from here.
void DestroyHangar(void* pFramework);
}

COrv7UICtrlACSelect::~COrv7UICtrlACSelect() {
  // A forced release while the hangar runs still ends the hangar's framework.
  if (m_hangarObjects) DestroyHangar(m_hangarObjects);
  m_hangarObjects = nullptr;
  if (g_sounds.pfnStop) {
    g_sounds.pfnStop(0, 0);
    g_sounds.pfnStop(1, 0);
  }
}

// A release with nForce 1 also asks for the close, so a refusal still starts the hangar winding
// down. In hangar mode the answer turns to 1 when StepHangar is back in state 0; otherwise the
// close request is enough.
int32_t COrv7UICtrlACSelect::IsReleasable(int32_t nForce) {
  if (nForce == 1) RequestClose();
  if (!m_closeRequested) return 0;
  return IsHangarMode() && m_hangarState != 0 ? 0 : 1;
}

void COrv7UICtrlACSelect::LoadSelection() {
  // Mode 7 works on the online record's selection and fills player 0 alone; CommitSelection writes
  // it back to that record as well as to the play selection.
  if (m_selectMode == 7) {
    m_select[0] = GetSaveRecord().GetOnline().GetSelection();
    return;
  }
  COrv7Property& property = COrv7Property::GetInstance();
  m_select[0] = property.GetPlaySelection(0);
  if (HasSecondPlayer()) m_select[1] = property.GetPlaySelection(1);
}

int32_t COrv7UICtrlACSelect::CommitSelection() {
  COrv7Property& property = COrv7Property::GetInstance();
  property.GetPlaySelection(0) = m_select[0];
  if (HasSecondPlayer()) {
    property.GetPlaySelection(1) = m_select[1];
  } else {
    const int32_t nMission = property.GetPlayRecord().m_nMissionId;
    // Without a second player here, the second selection is cleared so that an old one does not
    // linger. It is kept in sequence mode 2 when the mission has flag 0.
    const bool bKeep = property.m_nSequenceMode == 2 && COrv7MissionInformation::GetInstance().IsFlag(nMission, 0);
    if (!bKeep) property.GetPlaySelection(1).Reset();
  }
  if (m_selectMode == 7) GetSaveRecord().GetOnline().GetSelection() = m_select[0];
  // Online sorties (modes 3 to 6) are not built: their flag has no owner here.
  return m_selectMode;
}

int32_t COrv7UICtrlACSelect::CurrentMission() const {
  return COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
}

void COrv7UICtrlACSelect::RequestHangarAircraft(int32_t nPlayer, int32_t nAircraftId) {
  const int32_t p = nPlayer != 0 ? 1 : 0;
  // The id stays stored after StepSlot has taken the request, since only the flag is cleared
  // there. Asking for the same aircraft again therefore starts nothing, and a newer id replaces
  // one still waiting.
  if (m_pendingAircraftId[p] == nAircraftId) return;
  m_pendingAircraftId[p] = nAircraftId;
  m_pendingAircraft[p] = 1;
}

void COrv7UICtrlACSelect::RequestHangarWeapon(int32_t nPlayer, int32_t nWeapon) {
  const int32_t p = nPlayer != 0 ? 1 : 0;
  if (m_pendingWeaponId[p] == nWeapon) return;
  m_pendingWeaponId[p] = nWeapon;
  m_pendingWeapon[p] = 1;
}

// Kinds 1 and 3 are the aircraft lists of players 0 and 1, 2 and 4 their weapon lists, 5 comes
// with message 3030 and 6 is colour editing. Choosing a kind also ends the alternative view of
// message 3100.
void COrv7UICtrlACSelect::SetViewKind(int32_t nKind) {
  if (nKind == m_viewKind && !m_viewAlt) return;
  m_viewKind = nKind;
  m_viewAlt = 0;
  // While the view is busy the camera stays in its waiting mode; StepView raises the flag itself
  // when the busy state ends.
  if (m_viewBusy != 1) m_viewChanged = 1;
}

// Called repeatedly by message 3200: the first call opens a dialog, later calls poll it. The
// answer is 0 while waiting, 1 to go on and 2 to go back. nRestart 1 begins again even when a
// dialog number is still stored.
int32_t COrv7UICtrlACSelect::RunSelectionDialogs(int32_t nRestart) {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  const SAircraftListItem* pItem = m_aircraftList.GetItem(m_aircraftList.m_nCursor);
  if (nRestart == 1 || m_nSelectDialog == 0) {
    // An item with a free scheme id needs no question and is accepted at once.
    if (pItem && pItem->nFreeSchemeId > 0) return 1;
    const bool bCustom = pItem && pItem->nVariantCursor >= 0 && pItem->nVariantCursor < pItem->nVariantCount &&
                         SchemeOf(pItem->aVariant[pItem->nVariantCursor].abBlock) != 0;
    // The list sets the item's confirmation word when it builds the item.
    m_nSelectDialog = !pItem || pItem->nSchemesAllowed == 0 ? 308 : bCustom ? 301 : 300;
    if (pDlg) pDlg->OpenDlg(m_nSelectDialog, m_nSelectDialog == 301 ? 1 : 0, 3, 0);
    return 0;
  }
  // A missing dialog controller reads as -1, which becomes answer 2, so the movie is not left
  // waiting.
  const int32_t nResult = pDlg ? pDlg->GetDlgResult(m_nSelectDialog) : -1;
  if (nResult == 0) return 0;
  int32_t nAnswer;
  // Only dialog 301 can be accepted: result 1 gives 1, and 2 or -1 gives 2. Dialogs 300 and 308
  // give 2 on any finished result.
  if (m_nSelectDialog == 301) nAnswer = nResult == 1 ? 1 : (nResult == 2 || nResult == -1) ? 2 : 0;
  else nAnswer = 2;
  if (nAnswer != 0) m_nSelectDialog = 0;
  return nAnswer;
}

// Stores the edited block as the player's selection and asks for a save. A block with a custom
// number also goes into the aircraft record under that number, so a caller that wants a new number
// must set nCustomNumber first.
void COrv7UICtrlACSelect::SaveScheme() {
  COrv7SavePropertySelectAircraft& record = Select(m_nAircraftPlayer);
  record.m_nAircraftId = m_colorInfo.m_block.nSchemeId;
  std::memcpy(record.m_abCustomize, &m_colorInfo.m_block, sizeof(record.m_abCustomize));
  if (m_colorInfo.m_block.nCustomNumber != 0) {
    COrv7SavePropertyAircraft::Setup setup;
    std::memcpy(&setup, &m_colorInfo.m_block, sizeof(setup));
    GetSaveRecord().GetAircraft().StoreSetup(setup);
  }
  GetSaveLoadManager().Request(2);
}

// Polled like RunSelectionDialogs, but one dialog can lead to another. Take custom number 5 with
// new number 8: dialog 307 opens, yes leads to 304, and yes there saves as 8. No at 304 opens 303,
// where yes saves as 5 and no leaves without saving. Cancel gives 2 at each step.
int32_t COrv7UICtrlACSelect::RunSchemeDialogs(int32_t nRestart) {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  COrv7UIColorCustomizeInfo& info = m_colorInfo;
  // Clearing the dialog number makes the next call start afresh. Answer 1 also puts the hangar
  // music back, undoing the sound change made when message 3200 was accepted.
  auto Done = [&](int32_t nAnswer) {
    m_nSchemeDialog = 0;
    if (nAnswer == 1) {
      if (g_sounds.pfnStop) g_sounds.pfnStop(1, 3000);
      if (g_sounds.pfnStart) g_sounds.pfnStart(0, m_nMusicCue);
    }
    return nAnswer;
  };
  auto Queue = [&](int32_t nDialog, int32_t nType) {
    m_nSchemeDialog = nDialog;
    if (pDlg) pDlg->OpenDlg(nDialog, nType, 3, 0);
    return 0;
  };
  if (nRestart == 1 || m_nSchemeDialog == 0) {
    // An untouched scheme has nothing to ask about and finishes at once.
    if (info.m_nChanged == 0) return Done(1);
    // A preset can only be saved under the new number, so it gets 302. A custom scheme gets 301
    // when no new number is left, and 307 when there is a choice.
    return Queue(info.m_block.nCustomNumber == 0 ? 302 : info.m_nNewCustomNumber <= 0 ? 301 : 307, 9);
  }
  const int32_t nResult = pDlg ? pDlg->GetDlgResult(m_nSchemeDialog) : -1;
  if (nResult == 0) return 0;
  if (nResult == -1) return Done(2);
  const bool bYes = nResult == 1, bNo = nResult == 2, bCancel = nResult == 3;
  if (!bYes && !bNo && !bCancel) return 0;
  switch (m_nSchemeDialog) {
    case 301:
    case 303:
      if (bCancel) return Done(2);
      if (bYes) SaveScheme();
      return Done(1);
    case 302:
      if (bCancel) return Done(2);
      if (bNo) return Done(1);
      info.m_block.nCustomNumber = info.m_nNewCustomNumber;
      SaveScheme();
      return Done(1);
    case 304:
      if (bCancel) return Done(2);
      if (bNo) return Queue(303, 9);
      info.m_block.nCustomNumber = info.m_nNewCustomNumber;
      SaveScheme();
      return Done(1);
    case 307:
      if (bCancel) return Done(2);
      if (bNo) return Done(1);
      return Queue(304, 6);
    default: return Done(2);
  }
}

void COrv7UICtrlACSelect::OnMovieMessage(void* pMovieIn, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                         const SUIMovieValue* pArgs) {
  if (nArgs < 0 || !pArgs) nArgs = 0;
  // An argument that was not given reads as 0, so short messages need no check in the cases.
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  auto* pMovie = static_cast<COrv7UIMovie*>(pMovieIn);
  char szVars[kVariableBytes];
  // Text results reach the movie as variables in one "larg0=..&larg1=.." string, apart from the
  // single integer that Answer returns to the script.
  auto Reply = [&]() {
    if (pMovie) ui.SetMovieVariables(pMovie->uHandle, szVars);
  };
  const COrv7MissionInformation& missions = COrv7MissionInformation::GetInstance();
  COrv7UISelectListAircraft& list = m_aircraftList;
  // Looked up before the switch. A case that moves the cursor or rebuilds the list must fetch the
  // item again, as 3010 does.
  const SAircraftListItem* pSelected = list.GetItem(list.m_nCursor);
  auto SelectedVariant = [&]() -> const SAircraftVariant* {
    if (!pSelected || pSelected->nVariantCursor < 0 || pSelected->nVariantCursor >= pSelected->nVariantCount)
      return nullptr;
    return &pSelected->aVariant[pSelected->nVariantCursor];
  };
  switch (nMessageId) {
    case 3000: Answer(m_selectMode == 2 ? 1 : 0); break;
    case 3001: Answer(HasSecondPlayer() ? 1 : 0); break;
    case 3002: Answer(m_selectMode == 5 || m_selectMode == 6 ? 2 : m_selectMode == 3 || m_selectMode == 4 ? 1 : 0); break;
    case 3005: LoadSelection(); break;
    case 3006: Answer(CommitSelection()); break;
    case 3007: {
      const COrv7SavePropertySelectAircraft& r = Select(A(0));
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d", r.m_nAircraftId, r.m_nArmsId);
      Reply();
      break;
    }
    case 3008: {
      // Categories 4 to 6 answer 0 here and in 3224, and 3030 gives them weapon number 0, so these
      // tests belong together.
      const int32_t c = CategoryOf(Select(A(0)).m_nAircraftId);
      Answer(c == 4 || c == 5 || c == 6 ? 0 : 1);
      break;
    }
    case 3010: {
      m_nAircraftPlayer = A(0) != 0 ? 1 : 0;
      // Mode 7 builds the list in mode 3 whatever the sequence mode says.
      const int32_t nMode = m_selectMode == 7 ? 3 : COrv7Property::GetInstance().m_nSequenceMode;
      list.Setup(&Select(m_nAircraftPlayer), nMode, m_nAircraftPlayer, m_selectMode == 2 ? 1 : 0, m_selectedCategory);
      if (const SAircraftListItem* p = list.GetItem(list.m_nCursor)) {
        // The graph takes six values but an aircraft has five ratings, so the last is filled with
        // 0.
        float af[6] = {p->afRating[0], p->afRating[1], p->afRating[2], p->afRating[3], p->afRating[4], 0.0f};
        m_statsGraph.SetValues(af);
      }
      if (IsHangarMode()) {
        RequestHangarAircraft(m_nAircraftPlayer, Select(m_nAircraftPlayer).m_nAircraftId);
        SetViewKind(m_nAircraftPlayer ? 3 : 1);
      }
      break;
    }
    case 3011: {
      const int32_t n = list.RowIndex(A(0));
      const SAircraftListItem* p = list.GetItem(n);
      const SAircraftVariant* v = p && p->nVariantCursor >= 0 && p->nVariantCursor < p->nVariantCount
                                      ? &p->aVariant[p->nVariantCursor]
                                      : nullptr;
      const int32_t nId = v ? v->nAircraftId : 0;
      // The base number is the upper half of the id: 0x00120003 gives 18.
      const int32_t nBase = nId >> 16 & 0xFFFF;
      char szName[32] = {};
      // The flags add up: 1 a later variant exists, 2 an earlier one, 8 the cursor is on this row,
      // 16 a preset, 32 state above 1, 64 something new. A preset between two others on the cursor
      // row gives 1 + 2 + 8 + 16 = 27.
      int32_t nFlags = 0, nText = 0;
      if (v) {
        BlockName(v->abBlock, nId, szName, sizeof(szName));
        if (list.HasNewVariant(n)) nFlags |= 64;
        if (v->nState > 1) nFlags |= 32;
        if (p->nVariantCursor < p->nVariantCount - 1) nFlags |= 1;
        if (p->nVariantCursor > 0) nFlags |= 2;
        if (SchemeOf(v->abBlock) == 0) nFlags |= 16;
        if (n == list.m_nCursor) nFlags |= 8;
        const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
        const uint32_t e = pInfo ? static_cast<uint32_t>(pInfo->GetNameTextNumber(static_cast<uint32_t>(nId))) : 0;
        // The short preset name keeps three digits, so number 1003 shows as "003". Such numbers
        // are also sent whole in larg5, provided the text table has an entry for the label; aText
        // only serves to test that.
        if (e >= 1000) {
          char szLabel[40];
          std::snprintf(szLabel, sizeof(szLabel), "AM03000_%03d_%d", ui.HasAircraftText(nBase) ? nBase : 0,
                        static_cast<int32_t>(e));
          char16_t aText[8];
          if (ui.GetText(szLabel, aText, sizeof(aText)) > 0) nText = static_cast<int32_t>(e);
        }
      }
      std::snprintf(szVars, sizeof(szVars), "larg0=%03d&larg1=%d&larg2=%c&larg3=%s&larg4=%d&larg5=%d",
                    v && ui.HasAircraftText(nBase) ? nBase : 0, nBase, v ? CategoryLetter(CategoryOf(nId)) : 'f',
                    szName, nFlags, nText);
      Reply();
      break;
    }
    case 3012: {
      list.MoveCursor(A(0));
      // The selection is stored first because the hangar request below reads the aircraft back
      // from it. The request is made only when the move changed the selection.
      list.StoreSelection(&Select(m_nAircraftPlayer));
      if (IsHangarMode() && list.m_nSelectionChanged)
        RequestHangarAircraft(m_nAircraftPlayer, Select(m_nAircraftPlayer).m_nAircraftId);
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d", list.m_nPrevRow, list.m_nNewRow);
      Reply();
      break;
    }
    // Moving the cursor leaves the graph alone; this message brings it up to date, as 3023 does
    // for weapons.
    case 3013:
      if (pSelected) {
        const float af[6] = {pSelected->afRating[0], pSelected->afRating[1], pSelected->afRating[2],
                             pSelected->afRating[3], pSelected->afRating[4], 0.0f};
        m_statsGraph.SetValues(af);
      }
      break;
    case 3015:
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", list.m_nCursor, list.m_nTop, list.m_nCount);
      Reply();
      break;
    case 3016: {
      const SAircraftVariant* v = SelectedVariant();
      std::snprintf(szVars, sizeof(szVars), "larg0=%d", v ? CategoryOf(v->nAircraftId) : 0);
      Reply();
      break;
    }
    case 3017: {
      const SAircraftVariant* v = SelectedVariant();
      Answer(v && SchemeOf(v->abBlock) != 0 ? 1 : 0);
      break;
    }
    case 3018:
      // Rebuilds the list from the stored selection with the mode and link it already had.
      list.Setup(&Select(m_nAircraftPlayer), list.m_nMode, list.m_nLinked, m_selectMode == 2 ? 1 : 0, m_selectedCategory);
      if (IsHangarMode()) RequestHangarAircraft(m_nAircraftPlayer, Select(m_nAircraftPlayer).m_nAircraftId);
      break;
    case 3020: {
      m_nWeaponPlayer = A(0) != 0 ? 1 : 0;
      m_weaponList.Setup(&Select(m_nWeaponPlayer), COrv7Property::GetInstance().m_nSequenceMode, m_nWeaponPlayer);
      const SWeaponListItem* w = m_weaponList.GetItem(m_weaponList.m_nCursor);
      float af[6] = {};
      if (w) std::memcpy(af, w->afRating, sizeof(af));
      m_statsGraph.SetValues(af);
      if (IsHangarMode()) {
        RequestHangarWeapon(m_nWeaponPlayer, Select(m_nWeaponPlayer).m_nArmsId);
        SetViewKind(m_nWeaponPlayer ? 4 : 2);
      }
      break;
    }
    case 3021: {
      const int32_t n = m_weaponList.RowIndex(A(0));
      const SWeaponListItem* w = m_weaponList.GetItem(n);
      const int32_t nFlags = (w && !w->bEnabled ? 2 : 0) | (w && n == m_weaponList.m_nCursor ? 1 : 0);
      // Codes count from 0 but are shown from 1, so code 0 prints "001" and "000" is left for a
      // row without a weapon.
      std::snprintf(szVars, sizeof(szVars), "larg0=%03d&larg1=%d&larg2=%d&larg3=%c", w ? w->nCode + 1 : 0,
                    w ? w->nQuantity : 0, nFlags, CategoryLetter(CategoryOf(m_weaponList.m_nAircraftId)));
      Reply();
      break;
    }
    case 3022:
      m_weaponList.MoveCursor(A(0));
      m_weaponList.StoreSelection(&Select(m_nWeaponPlayer));
      if (IsHangarMode()) RequestHangarWeapon(m_nWeaponPlayer, Select(m_nWeaponPlayer).m_nArmsId);
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d", m_weaponList.m_nPrevRow, m_weaponList.m_nNewRow);
      Reply();
      break;
    case 3023: {
      const SWeaponListItem* w = m_weaponList.GetItem(m_weaponList.m_nCursor);
      float af[6] = {};
      if (w) std::memcpy(af, w->afRating, sizeof(af));
      m_statsGraph.SetValues(af);
      break;
    }
    case 3024: {
      const SWeaponListItem* w = m_weaponList.GetItem(m_weaponList.m_nCursor);
      Answer(w && !w->bEnabled ? 1 : 0);
      break;
    }
    case 3030: {
      const COrv7SavePropertySelectAircraft& r = Select(A(0));
      const int32_t nMission = CurrentMission();
      // The second player's aircraft shows as 000 when the mission has no linked mission.
      const int32_t nBase = A(0) != 0 && missions.GetLinkedMission(nMission) == 0 ? 0 : BaseOf(r.m_nAircraftId);
      const int32_t c = CategoryOf(r.m_nAircraftId);
      char szName[32] = {};
      BlockName(r.m_abCustomize, r.m_nAircraftId, szName, sizeof(szName));
      std::snprintf(szVars, sizeof(szVars), "larg0=%03d&larg1=%02d&larg2=%03d&larg3=%s&larg4=%d", nBase, 0,
                    c >= 4 && c <= 6 ? 0 : r.m_nArmsId + 1, szName, SchemeOf(r.m_abCustomize) == 0 ? 1 : 0);
      Reply();
      SetViewKind(5);
      break;
    }
    case 3040: {
      const float af[6] = {static_cast<float>(A(0)), static_cast<float>(A(1)), static_cast<float>(A(2)),
                           static_cast<float>(A(3)), static_cast<float>(A(4)), static_cast<float>(A(5))};
      m_statsGraph.SetValues(af);
      break;
    }
    case 3041:
      // Arguments 0 to 2 are the lower three bytes from high to low and argument 3 is the top
      // byte: 255, 128, 0, 255 packs to 0xFFFF8000. Each is masked to 8 bits, so 256 wraps to 0.
      m_statsGraph.m_uColour = (static_cast<uint32_t>(A(3) & 0xFF) << 24) | (static_cast<uint32_t>(A(0) & 0xFF) << 16) |
                               (static_cast<uint32_t>(A(1) & 0xFF) << 8) | static_cast<uint32_t>(A(2) & 0xFF);
      break;
    case 3042: m_statsGraph.m_nVisible = A(0) != 0 ? 1 : 0; break;
    case 3050: {
      // -1 means that no category has been picked yet; the first player's aircraft then decides
      // where the list starts.
      const int32_t nCode = m_selectedCategory != -1 ? m_selectedCategory : CategoryOf(m_select[0].m_nAircraftId);
      m_categoryList.Refresh(nCode);
      int32_t n;
      if (m_categoryList.GetSelectedCategory(&n)) m_selectedCategory = n;
      break;
    }
    case 3051: {
      const int32_t n = m_categoryList.RowIndex(A(0));
      const bool bIn = m_categoryList.IsIndex(n);
      std::snprintf(szVars, sizeof(szVars), "larg0=%c&larg1=%d", bIn ? CategoryLetter(m_categoryList.m_anCode[n]) : '0',
                    bIn && n == m_categoryList.m_nCursor ? 1 : 0);
      Reply();
      break;
    }
    case 3052: {
      m_categoryList.MoveCursor(A(0));
      int32_t n;
      if (m_categoryList.GetSelectedCategory(&n)) m_selectedCategory = n;
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d", m_categoryList.m_nPrevRow, m_categoryList.m_nNewRow);
      Reply();
      break;
    }
    case 3060: Answer(m_hangarChanging ? 1 : 0); break;
    case 3061: {
      const SAircraftVariant* v = SelectedVariant();
      const COrv7Property& property = COrv7Property::GetInstance();
      const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
      // Besides an existing aircraft, this needs a cleared campaign or sequence mode 2.
      const bool bAvailable = v && pInfo && pInfo->Exists(static_cast<uint32_t>(v->nAircraftId));
      Answer(bAvailable && (GetSaveRecord().GetCampaign().m_nClearCount != 0 || property.m_nSequenceMode == 2) ? 1 : 0);
      break;
    }
    // Given in percent and not limited here; StepHangar clamps it before use.
    case 3062: m_overlayAlpha = static_cast<float>(A(0)) / 100.0f; break;
    case 3100:
      // Only the first request changes the view; repeats just answer. SetViewKind switches the
      // alternative view off again.
      if (m_viewAlt != 1) m_viewChanged = 1;
      m_viewAlt = 1;
      Answer(1000);  // the hangar camera's progress is not reached from here
      break;
    case 3101: Answer(m_viewKind == 6 || m_selectMode == 2 ? 1 : 0); break;
    case 3200: {
      const int32_t n = RunSelectionDialogs(A(0));
      if (n == 1) {
        // Going on swaps the hangar music for the confirmation cue; a refusal or a pending dialog
        // leaves the sound as it is.
        if (g_sounds.pfnStop) g_sounds.pfnStop(0, 3000);
        if (g_sounds.pfnStart) g_sounds.pfnStart(1, kConfirmCue);
      }
      Answer(n);
      break;
    }
    case 3201: Answer(RunSchemeDialogs(A(0))); break;
    case 3202: {
      char16_t aName[21];
      m_colorInfo.GetNameUnits(aName);
      char16_t aTitle[256] = {};
      ui.GetText("D03200_000", aTitle, sizeof(aTitle));
      ui.KeepActive(3);
      COrv7OnScreenKeyboard::GetInstance().Open(10, aTitle, aName, 0, 0x60001);
      break;
    }
    case 3203: {
      COrv7OnScreenKeyboard& keyboard = COrv7OnScreenKeyboard::GetInstance();
      const int32_t nResult = keyboard.GetResult();
      Answer(nResult);
      if (nResult <= 0) break;
      const char16_t* pText = keyboard.GetText();
      uint32_t n = 0;
      bool bBlank = true;
      while (n < 21 && n < COrv7OnScreenKeyboard::kTextUnits && pText[n]) bBlank = bBlank && pText[n++] == u' ';
      if (n > 0 && !bBlank) m_colorInfo.StoreEnteredName(pText, n);
      break;
    }
    case 3209:
      if (pAnswer) {
        char sz[32];
        m_colorInfo.GetName(sz, sizeof(sz));
        pAnswer->SetText(sz);
      }
      break;
    case 3210:
      // From view 6 on, PlaceSlot draws the edited block instead of the stored one, so the block
      // is loaded first. Message 3223 returns to view 6 without loading, which keeps the edits.
      if (pSelected) m_colorInfo.Load(*pSelected);
      SetViewKind(6);
      break;
    case 3211: {
      const COrv7UIColorCustomizeInfo& c = m_colorInfo;
      const int32_t nPreset = c.m_nPage >= 0 && c.m_nPage < c.m_nPresetCount ? c.m_anPreset[c.m_nPage] : 0;
      // With three presets, page 0 gives 1, page 1 gives 1 + 2 = 3 and page 2 gives 2. Bits 4 and
      // 8 report the last move to the right or left.
      const int32_t nFlags = (c.m_nPage + 1 < c.m_nPresetCount ? 1 : 0) | (c.m_nPage > 0 ? 2 : 0) |
                             (c.m_nMovedRight ? 4 : 0) | (c.m_nMovedLeft ? 8 : 0);
      std::snprintf(szVars, sizeof(szVars), "larg0=CP03200_%03d&larg1=%d",
                    static_cast<int32_t>(COrv7AircraftInformation::GetVariant(static_cast<uint32_t>(nPreset))), nFlags);
      Reply();
      break;
    }
    case 3212: m_colorInfo.MovePage(A(0)); break;
    case 3215: {
      const int32_t u = m_colorInfo.CountUsedSlots(), q = m_colorInfo.CurrentSlotPosition();
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", u, q, (q < u - 1 ? 1 : 0) | (q > 0 ? 2 : 0));
      Reply();
      break;
    }
    case 3216: m_colorInfo.MoveSlot(A(0)); break;
    case 3217: m_colorInfo.StartEdit(A(0), A(1)); break;
    case 3218: {
      const COrv7UIColorCustomizeInfo& c = m_colorInfo;
      const int32_t w = c.m_nGridWidth;
      // The cursor is one index into the grid: at width 72, cursor 150 is column 6 of row 2. The
      // width is 0 until an edit sets it, hence the tests before dividing.
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", w > 0 ? c.m_nCursor % w : 0,
                    w > 0 ? c.m_nCursor / w : 0, c.GetMissileListEntry(c.m_nCursor));
      Reply();
      break;
    }
    case 3219: m_colorInfo.MoveGridCursor(A(0)); break;
    case 3220: m_colorInfo.CommitCursor(); break;
    case 3221: Answer(m_colorInfo.GetMissileListEntry(m_colorInfo.m_nMissilePosition)); break;
    case 3222: m_colorInfo.EndEdit(); break;
    case 3223: SetViewKind(6); break;
    case 3224: {
      const SAircraftVariant* v = SelectedVariant();
      const int32_t c = v ? CategoryOf(v->nAircraftId) : 0;
      Answer(c == 4 || c == 5 || c == 6 ? 0 : 1);
      break;
    }
    default: break;
  }
}

// The hangar behind the screen.

namespace {

SUIHangarHooks g_hangar;

// Each player's aircraft loads into a group of its own, so StepSlot can clear one without touching
// the other.
ORV::COrv7ResourceManager* HangarGroup(int32_t nPlayer) {
  const char* pszName = nPlayer ? "HangarPlayer2" : "HangarPlayer1";
  ORV::COrv7ResourceManager* pParent = ORV::COrv7ResourceManager::GetUserInterfaceResourceGroup();
  if (!pParent) pParent = &ORV::COrv7ResourceManager::GetRoot();
  const ORV::ResourceKey k = pParent->MakeGroup(pszName);
  return k ? ORV::COrv7ResourceManager::FindGroupByKey(k) : nullptr;
}

constexpr float kFrameDelta = 1.0f / 60.0f;

float FrameDelta() {
  const float f = ORV::CGlobalTimer::GetInstance().GetFrameDelta();
  // A zero or negative frame time is replaced by a sixtieth of a second, so the framework keeps
  // advancing.
  return f > 0.0f ? f : kFrameDelta;
}

void DestroyHangar(void* pFramework) {
  if (g_hangar.pfnDestroyFramework) g_hangar.pfnDestroyFramework(pFramework);
}

}  // namespace

void COrv7UICtrlACSelect::SetHangarHooks(const SUIHangarHooks& hooks) { g_hangar = hooks; }

bool COrv7UICtrlACSelect::SlotsIdle() const { return m_slot[0].nState == 0 && m_slot[1].nState == 0; }

void COrv7UICtrlACSelect::Update() {
  if (!g_hangar.pfnRequestResources) return;  // no hangar in this game
  const bool bHangar = IsHangarMode();
  if (bHangar) {
    m_slot[0].nPlayer = 0;
    m_slot[1].nPlayer = 1;
    // Slots step before the scene, so they react to a scene state one frame after it was reached.
    // They go on stepping during a close, because StepHangar waits for them to empty.
    StepSlot(m_slot[0]);
    if (HasSecondPlayer()) StepSlot(m_slot[1]);
    StepView();
  }
  StepHangar();
}

// State 0 is empty, 1 showing, 2 and 3 remove the old aircraft, 4 requests the new one, 5 loads it
// and 6 cancels a load. A swap runs 1, 2, 3, 4, 5, 1; a close leaves from 3 to 0.
void COrv7UICtrlACSelect::StepSlot(SHangarSlot& slot) {
  const int32_t p = slot.nPlayer;
  switch (slot.nState) {
    case 0:
      if (m_closeRequested || !IsHangarMode() || m_hangarState != 2) return;
      // The reset wipes the player number too, so it is put back. Entering at state 2 removes
      // anything left in the slot before the first load.
      slot = SHangarSlot();
      slot.nPlayer = p;
      slot.nWantedAircraft = m_pendingAircraft[p] ? m_pendingAircraftId[p] : m_select[p].m_nAircraftId;
      slot.nShownWeapon = m_pendingWeapon[p] ? m_pendingWeaponId[p] : m_select[p].m_nArmsId;
      m_pendingAircraft[p] = m_pendingWeapon[p] = 0;
      slot.nState = 2;
      return;
    case 1: {
      // Each new request restarts the delay, so scrolling quickly through the list loads just the
      // aircraft it stops on. Counting starts in the same frame: 5 becomes 4 at once and reaches 0
      // on the fifth frame.
      if (m_pendingAircraft[p]) {
        slot.nWantedAircraft = m_pendingAircraftId[p];
        m_pendingAircraft[p] = 0;
        slot.nDelay = 5;
      }
      bool bReached = false;
      if (slot.nDelay >= 0) bReached = --slot.nDelay == 0;
      // A close does not wait for the delay. If the cursor came back to the aircraft already
      // shown, reaching 0 starts no reload.
      if (m_closeRequested || (bReached && slot.nWantedAircraft != slot.nShownAircraft)) {
        slot.nShownAircraft = 0;
        slot.nState = 2;
        return;
      }
      // A weapon change waits while an aircraft change is counting down.
      if (slot.nDelay < 0 && m_pendingWeapon[p]) {
        slot.nShownWeapon = m_pendingWeaponId[p];
        m_pendingWeapon[p] = 0;
      }
      if (slot.nShownAircraft) PlaceSlot(slot);
      return;
    }
    case 2:
      // A deactivated aircraft gets one more frame: the fall-through lowers 2 to 1 and returns,
      // and the next frame removes it. With nothing to deactivate, 0 drops to -1 and the removal
      // happens at once.
      slot.nCountdown = g_hangar.pfnDeactivate && g_hangar.pfnDeactivate(p) ? 2 : 0;
      slot.nState = 3;
      [[fallthrough]];
    case 3: {
      if (--slot.nCountdown > 0) return;
      // The aircraft is removed before its resource group is cleared, so it is not left using
      // released data.
      if (g_hangar.pfnRemove) g_hangar.pfnRemove(p);
      if (ORV::COrv7ResourceManager* g = HangarGroup(p)) g->ClearGroup(false);
      slot.nState = m_closeRequested ? 0 : 4;
      return;
    }
    case 4: {
      if (ORV::COrv7ResourceManager* g = HangarGroup(p)) {
        const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
        // An aircraft has up to four resource packages; a zero hash marks an unused place.
        for (int32_t k = 0; pInfo && k < 4; ++k)
          if (const uint32_t uHash = pInfo->GetResourceHash(static_cast<uint32_t>(slot.nWantedAircraft), k))
            g->RequestDpl(uHash);
        g->BeginLoad();
      }
      slot.nState = 5;
      return;
    }
    case 5: {
      // The request flag stays set here, so state 1 finds the newer aircraft after the load has
      // been cancelled.
      if (m_closeRequested || m_pendingAircraft[p]) {
        slot.nState = 6;
        return;
      }
      ORV::COrv7ResourceManager* g = HangarGroup(p);
      // 0 means still loading and a negative result a failure. A missing group counts as loaded.
      const int32_t nLoad = g ? g->UpdateLoad() : 1;
      if (nLoad == 0) return;
      if (nLoad < 0) {
        if (g_hangar.pfnReportLoadError) g_hangar.pfnReportLoadError(6);
        slot.nState = 6;
        return;
      }
      if (g_hangar.pfnCreate) {
        // The weapon starts at -1 unless one was requested meanwhile. Placing the aircraft in the
        // same frame gives it its colours straight away.
        slot.nShownAircraft = slot.nWantedAircraft;
        slot.nShownWeapon = -1;
        if (m_pendingWeapon[p]) {
          slot.nShownWeapon = m_pendingWeaponId[p];
          m_pendingWeapon[p] = 0;
        }
        g_hangar.pfnCreate(p, slot.nShownAircraft, slot.nShownWeapon, m_selectMode != 2);
        PlaceSlot(slot);
      }
      slot.nState = 1;
      return;
    }
    case 6: {
      ORV::COrv7ResourceManager* g = HangarGroup(p);
      if (g && g->CancelLoads() == 0) return;
      // When closing, the slot goes through removal and then to 0; otherwise state 1 shows nothing
      // until another aircraft is requested.
      slot.nState = m_closeRequested ? 2 : 1;
      return;
    }
    default: slot.nState = 0; return;
  }
}

void COrv7UICtrlACSelect::PlaceSlot(SHangarSlot& slot) {
  const int32_t p = slot.nPlayer;
  // While one player's colours are being edited, the other player's aircraft is hidden.
  const bool bHide = (g_hangar.pfnGetSceneState && g_hangar.pfnGetSceneState() != 7) ||
                     (m_viewKind == 6 && m_nAircraftPlayer != p);
  const bool bEditing = m_viewKind == 6 && m_nAircraftPlayer == p;
  const COrv7SavePropertySelectAircraft& record = m_select[p];
  const uint8_t* pBlock = record.m_abCustomize;
  // The stored colours belong to the selected aircraft. Until that one is shown, or while a change
  // counts down, the slot keeps the block it last used, so the old aircraft does not take on the
  // new one's colours.
  if (slot.nShownAircraft != record.m_nAircraftId || slot.nDelay > 0) pBlock = slot.abBlock;
  if (bEditing) pBlock = reinterpret_cast<const uint8_t*>(&m_colorInfo.m_block);
  int32_t nPreview = -1;
  uint32_t uPreview = 0;
  // The colour under the grid cursor is passed as a preview for the current body slot, leaving the
  // edited block untouched. A palette entry of 0 gives no preview.
  if (bEditing && m_colorInfo.m_nEditMode == 0 && m_colorInfo.m_pBodyPalette && m_colorInfo.m_nCursor >= 0 &&
      m_colorInfo.m_nCursor < m_colorInfo.m_nBodyPaletteSize && m_colorInfo.m_pBodyPalette[m_colorInfo.m_nCursor] != 0) {
    nPreview = m_colorInfo.m_nSlot;
    uPreview = m_colorInfo.m_pBodyPalette[m_colorInfo.m_nCursor];
  }
  const bool bHighlight = (m_viewKind == 2 && p == 0) || (m_viewKind == 4 && p == 1);
  if (g_hangar.pfnPlace && !bHide) g_hangar.pfnPlace(p, pBlock, false, bHighlight ? slot.nShownWeapon : -1, nPreview, uPreview);
  else if (g_hangar.pfnPlace) g_hangar.pfnPlace(p, pBlock, true, -1, -1, 0);
  // The block is remembered for the next change of aircraft. The test avoids copying it onto
  // itself, which memcpy does not allow.
  if (pBlock != slot.abBlock) std::memcpy(slot.abBlock, pBlock, sizeof(slot.abBlock));
}

void COrv7UICtrlACSelect::StepView() {
  int32_t nBusy = 0, nChanging = 0;
  for (int32_t p = 0; p < (HasSecondPlayer() ? 2 : 1); ++p) {
    const bool bHas = g_hangar.pfnHasAircraft && g_hangar.pfnHasAircraft(p);
    const bool bShown = g_hangar.pfnIsShown && g_hangar.pfnIsShown(p);
    // In colour editing a hidden aircraft does not count as busy, because PlaceSlot hides the
    // other player's on purpose.
    if (!bHas || (!bShown && m_viewKind != 6)) nBusy = 1;
    // A slot counts as settled when it is showing and no delay runs; message 3060 reports the
    // result to the movie.
    if (!(m_slot[p].nState == 1 && m_slot[p].nDelay < 0)) nChanging = 1;
  }
  if (nBusy != m_viewBusy) {
    m_viewBusy = nBusy;
    m_viewChanged = 1;
  }
  m_hangarChanging = nChanging;
  if (!m_viewChanged) return;
  int32_t c;
  const int32_t k = m_viewKind;
  if (m_viewBusy) {
    c = 10;
  } else if (m_viewAlt) {
    // The alternative camera is shared by a player's aircraft and weapon views: kinds 1 and 2 give
    // 3, kinds 3 and 4 give 6. Kind 3 without it uses camera 4 from the table below.
    c = k == 1 || k == 2 ? 3 : k == 3 || k == 4 ? 6 : k == 6 ? 9 : 0;
  } else {
    static const int32_t kModes[] = {0, 1, 2, 4, 5, 7, 8};
    c = k >= 0 && k <= 6 ? kModes[k] : 0;
    if (g_hangar.pfnSetPresence) {
      if (k == 6) g_hangar.pfnSetPresence(4);
      else if (k >= 1 && k <= 5) g_hangar.pfnSetPresence(m_selectMode == 2 ? 64 : 3);
    }
  }
  if (g_hangar.pfnSetCameraMode) g_hangar.pfnSetCameraMode(m_hangarObjects, c);
  // The camera is set once per change rather than each frame.
  m_viewChanged = 0;
}

// State 0 has no scene, 1 builds it, 2 runs it, 3 waits for the slots to empty and 4 tears it
// down. Closing passes through 3 and 4 back to 0, where IsReleasable agrees.
void COrv7UICtrlACSelect::StepHangar() {
  void* const pFramework = m_hangarObjects;
  auto Step = [&]() {
    if (pFramework && g_hangar.pfnStepFramework) g_hangar.pfnStepFramework(pFramework, FrameDelta());
  };
  switch (m_hangarState) {
    case 0: {
      if (m_closeRequested || !IsHangarMode()) return;
      if (g_hangar.pfnStopAllSound) g_hangar.pfnStopAllSound();
      const int32_t nMission = CurrentMission();
      // The cue is kept so that RunSchemeDialogs can start the same music again.
      m_nMusicCue = m_selectMode == 2 || COrv7MissionInformation::GetInstance().GetHangarKind(nMission) < 2 ? 110 : 138;
      if (g_sounds.pfnStart) g_sounds.pfnStart(0, m_nMusicCue);
      g_hangar.pfnRequestResources();
      m_hangarState = 1;
      return;
    }
    case 1:
      // A close request is not looked at while building; the scene is completed first and state 2
      // then turns to closing.
      if (!m_hangarObjects) {
        if (g_hangar.pfnResourcesPending && g_hangar.pfnResourcesPending()) return;
        m_hangarObjects = g_hangar.pfnCreateFramework ? g_hangar.pfnCreateFramework() : nullptr;
      } else {
        Step();  // the framework's build goes on
      }
      // The hangar's scene builds over as many frames as its packages take; the aircraft and the
      // fade wait for it.
      if (m_hangarObjects && g_hangar.pfnIsFrameworkBuilding && g_hangar.pfnIsFrameworkBuilding(m_hangarObjects))
        return;
      // The overlay starts opaque and the fade begins on the first running frame, after which
      // m_overlayAlpha takes over.
      m_bFadeRequest = 1;
      m_overlayAlpha = 1.0f;
      m_hangarState = 2;
      return;
    case 2:
      if (m_closeRequested) {
        m_hangarState = 3;
        return;
      }
      Step();
      if (m_bFadeRequest) {
        m_bFadeRequest = 0;
        if (g_hangar.pfnStartScreenFade) g_hangar.pfnStartScreenFade(0, 1.0f, 0.4f, 5.0f);
        m_overlayAlpha = 0.4f;
      } else if (g_hangar.pfnSetOverlayAlpha) {
        // Message 3062 can store any percentage, so the value is limited here: 150 percent becomes
        // 255, and 50 percent becomes 127 because the fraction is dropped.
        const float f = m_overlayAlpha < 0.0f ? 0.0f : m_overlayAlpha > 1.0f ? 1.0f : m_overlayAlpha;
        g_hangar.pfnSetOverlayAlpha(pFramework, static_cast<int32_t>(f * 255.0f));
      }
      return;
    case 3:
      Step();
      // The overlay is held fully opaque while the aircraft are removed.
      if (g_hangar.pfnSetOverlayAlpha) g_hangar.pfnSetOverlayAlpha(pFramework, 255);
      if (!SlotsIdle()) return;
      if (g_hangar.pfnEndScene) g_hangar.pfnEndScene();
      m_nHangarCountdown = 2;
      m_hangarState = 4;
      return;
    case 4: {
      if (pFramework && g_hangar.pfnIsFrameworkFinished && !g_hangar.pfnIsFrameworkFinished(pFramework)) {
        Step();
        return;
      }
      // Read before the count is lowered: from 2, two finished frames pass and the third destroys
      // the framework. Without a framework this wait is skipped.
      const bool bRanOut = m_nHangarCountdown <= 0;
      if (m_nHangarCountdown > 0) --m_nHangarCountdown;
      if (m_hangarObjects) {
        if (!bRanOut || !SlotsIdle()) return;
        if (g_hangar.pfnDestroyFramework) g_hangar.pfnDestroyFramework(m_hangarObjects);
        m_hangarObjects = nullptr;
      }
      // State 0 is held back until the release is reported done, since the controller itself may
      // be destroyed from then on.
      if (g_hangar.pfnIsReleaseDone && !g_hangar.pfnIsReleaseDone()) return;
      if (g_sounds.pfnStop) {
        g_sounds.pfnStop(0, 0);
        g_sounds.pfnStop(1, 0);
      }
      m_hangarState = 0;
      return;
    }
    default: m_hangarState = 0; return;
  }
}

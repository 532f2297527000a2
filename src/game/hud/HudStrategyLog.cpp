/*
 * Queues battle messages and shows them as up to three animated text rows. The public push
 * functions choose a type and its values and end in Push, which appends to m_aEntry. Update runs a
 * small state machine that brings entries in, ages them and removes the oldest from the front.
 * Draw turns each visible entry into text through kTypes, using the row states and the timer that
 * Update left. Entries refer to names by slot, so the text itself stays in m_aszName.
 */
#include "game/hud/HudStrategyLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/HudBattleRule.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudLabelText.h"
#include "ui/HudRenderer.h"
#include "game/mission/PlayMode.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "ui/UIManager.h"

namespace {

using Vec2 = zylib::Vector2;
namespace HL = ORV::HudLabel;

constexpr uint32_t kBlue = 0xFF0080FFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kCallSignChars = 32;

// Tells Draw how to word a type: nSlot finds the label, anKind says what fills its two possible
// parameters, and uColour supplies only the colour, since Draw replaces its alpha.
struct STypeInfo {
  int32_t nSlot;
  int32_t anKind[2];  // 1 member A, 2 member B, 3 stored name, 4 number, 0 none
  uint32_t uColour;
};

// Types 0..18.
constexpr STypeInfo kTypes[19] = {
    {0, {0, 0}, 0},          {28, {1, 2}, kBlue},  {28, {1, 2}, kRed},   {31, {1, 0}, kBlue},
    {32, {1, 0}, kBlue},     {28, {1, 2}, kBlue},  {34, {1, 0}, kBlue},  {35, {1, 0}, kBlue},
    {36, {4, 0}, kBlue},     {36, {4, 0}, kRed},   {37, {3, 0}, kWhite}, {38, {3, 0}, kWhite},
    {39, {4, 0}, kBlue},     {40, {4, 0}, kBlue},  {41, {4, 0}, kBlue},  {42, {4, 0}, kBlue},
    {43, {4, 0}, kBlue},     {44, {4, 0}, kBlue},  {45, {4, 0}, kBlue},
};

bool IsOnlineCoop() { return COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline(); }
bool IsOwnMember(int32_t n) { return n == COrv7NetGame::GetOwnPlayerNo(); }

bool LanguageIsRu() {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (r == nullptr) return false;
  char sz[3] = {};
  r->GetLanguage(sz);
  return sz[0] == 'R' && sz[1] == 'U';
}

// "<<call-sign>>" of a member's record; empty for a missing record or text.
void MemberCallSign(int32_t nMember, char16_t* pOut, size_t nOut) {
  // Terminated first, so each early return leaves an empty string.
  pOut[0] = 0;
  const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetPlayer(nMember);
  if (p == nullptr) return;
  char16_t aText[32] = {};
  // This size is in bytes, 64 here, while FramePlayerName below takes a length in characters, 32.
  if (COrv7UIManager::GetInstance().GetNumberedText(p->nCallSign, aText, sizeof(aText), p->nCallSignIndex, 0) == 0)
    return;
  HL::FramePlayerName(aText, 32, pOut, nOut);
}

}  // namespace

void COrv7HudStrategyLog::Clear() {
  m_nState = 0;
  m_fTimer = 0.0f;
  std::memset(m_aEntry, 0, sizeof(m_aEntry));
  std::memset(m_aszName, 0, sizeof(m_aszName));
  m_nPending = 0;
  m_nShown = 0;
  m_uNameCounter = 0;
}

void COrv7HudStrategyLog::Push(uint32_t uType, int32_t nA, int32_t nB, int32_t nNumber, int32_t nNameSlot,
                               bool bHighlight, bool bInCoop) {
  // A full queue drops the new message rather than an old one.
  if (m_nPending >= kEntries) return;
  // In online co-op only the messages pushed with bInCoop set get through.
  if (!bInCoop && IsOnlineCoop()) return;
  SEntry& e = m_aEntry[m_nPending++];
  e = SEntry{uType, 0.0f, 0, nA, nB, nNumber, nNameSlot, bHighlight ? 1 : 0};
}

void COrv7HudStrategyLog::PushShootDown(int32_t nA, int32_t nB) {
  const bool bHighlight = IsOwnMember(nA);
  // With the Russian language the members are stored swapped, so the label receives nB as its
  // first parameter. The highlight is decided before the swap and still follows nA.
  if (LanguageIsRu())
    Push(1, nB, nA, 0, 0, bHighlight, false);
  else
    Push(1, nA, nB, 0, 0, bHighlight, false);
}

void COrv7HudStrategyLog::PushTeamLoss(int32_t nA, int32_t nB) {
  // Here the highlight follows nB, not nA as in PushShootDown.
  const bool bHighlight = IsOwnMember(nB);
  if (LanguageIsRu())
    Push(2, nB, nA, 0, 0, bHighlight, false);
  else
    Push(2, nA, nB, 0, 0, bHighlight, false);
}

void COrv7HudStrategyLog::PushLost(int32_t nA) { Push(3, nA, 0, 0, 0, IsOwnMember(nA), true); }
void COrv7HudStrategyLog::PushSelfLost(int32_t nA) { Push(4, nA, 0, 0, 0, IsOwnMember(nA), false); }
void COrv7HudStrategyLog::PushTeamAssist(int32_t nA, int32_t nB) {
  Push(5, nA, nB, 0, 0, IsOwnMember(nA) || IsOwnMember(nB), false);
}
void COrv7HudStrategyLog::PushMemberLost(int32_t nA) { Push(6, nA, 0, 0, 0, IsOwnMember(nA), true); }
void COrv7HudStrategyLog::PushMemberEvent(int32_t nA) { Push(7, nA, 0, 0, 0, IsOwnMember(nA), false); }

void COrv7HudStrategyLog::PushCapitalDamage(int32_t nTeam, int32_t nPercent) {
  const SOrv7OnlinePlayerRecord* pOwn = COrv7OnlineGameInfo::GetInstance().GetPlayer(COrv7NetGame::GetOwnPlayerNo());
  const bool bOwnTeam = pOwn != nullptr && LocalTeamWord() == nTeam;
  // Types 8 and 9 share one label and differ in colour: red for the own team, blue otherwise,
  // including when the own record is missing.
  Push(bOwnTeam ? 9 : 8, 0, 0, nPercent, 0, false, false);
}

void COrv7HudStrategyLog::PushJoin(int32_t nMember) {
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  // Without a network the room is null, and PushRoomName then adds nothing.
  PushJoinFrom(pNet != nullptr ? pNet->GetRoom() : nullptr, nMember);
}

void COrv7HudStrategyLog::PushJoinFrom(const KELV::CKelvRoomParam* pRoom, int32_t nMember) {
  PushRoomName(11, pRoom, nMember);
}

void COrv7HudStrategyLog::PushMemberNotice(int32_t nMember) {
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  PushMemberNoticeFrom(pNet != nullptr ? pNet->GetRoom() : nullptr, nMember);
}

void COrv7HudStrategyLog::PushMemberNoticeFrom(const KELV::CKelvRoomParam* pRoom, int32_t nMember) {
  PushRoomName(10, pRoom, nMember);
}

void COrv7HudStrategyLog::PushRoomName(uint32_t uType, const KELV::CKelvRoomParam* pRoom, int32_t nMember) {
  // The full queue is tested here as well as in Push, because by then a name slot would already
  // have been overwritten for a message that is dropped.
  if (pRoom == nullptr || !pRoom->IsActive() || m_nPending >= kEntries) return;
  if (nMember < 0 || nMember >= KELV::kRoomSlots) return;
  const KELV::CKelvRoomMember* pMember = pRoom->GetMember(nMember);
  if (pMember == nullptr || pMember->m_nStatus == 0) return;
  const KELV::CKelvUserParam* pUser = pMember->GetUser();
  // Name slots are reused in turn: counters 0, 1, 2, 3 give slots 0, 1, 2, 0.
  const int32_t nSlot = static_cast<int32_t>(m_uNameCounter % kNameSlots);
  char16_t* pName = m_aszName[nSlot];
  pName[0] = 0;
  if (pUser != nullptr) {
    // The user record is the peer's: a bounded read, decoded, then cut to the slot.
    const int32_t nCapacity = pUser->GetNameCapacity();
    const char* pszName = const_cast<KELV::CKelvUserParam*>(pUser)->GetName();
    if (pszName != nullptr && nCapacity > 0) {
      char16_t aDecoded[129];
      // If decoding fails the name stays empty, but the entry is still pushed.
      if (HL::DecodeUtf8(pszName, static_cast<size_t>(nCapacity), aDecoded, 129)) {
        size_t n = 0;
        // Keeps at most 16 characters, leaving room for the terminator.
        for (; n + 1 < static_cast<size_t>(kNameLength) && aDecoded[n] != 0; ++n) pName[n] = aDecoded[n];
        pName[n] = 0;
      }
    }
  }
  ++m_uNameCounter;
  Push(uType, nMember, 0, 0, nSlot, false, true);
}

void COrv7HudStrategyLog::PushNotice(int32_t nType, int32_t nNumber) {
  if (nType < 12 || nType > 18) return;
  Push(static_cast<uint32_t>(nType), 0, 0, nNumber, 0, true, false);
}

void COrv7HudStrategyLog::RowStates(int32_t a, int32_t b, int32_t c) {
  m_aEntry[0].nRowState = a;
  m_aEntry[1].nRowState = b;
  m_aEntry[2].nRowState = c;
}

void COrv7HudStrategyLog::Update(float fDelta) {
  // During an animation the timer runs from 1 down to 0. Draw uses it directly as a fraction, so
  // it must not go negative.
  m_fTimer -= fDelta;
  if (m_fTimer < 0.0f) m_fTimer = 0.0f;
  // Only the first three entries age; one waiting further back stays at 0 until the queue moves
  // up. A highlight ends once the age passes 1.
  for (int32_t i = 0; i < kRows; ++i) {
    SEntry& e = m_aEntry[i];
    if (e.uType == 0) continue;
    e.fAge += fDelta;
    if (e.fAge > 1.0f) e.nHighlight = 0;
  }
  switch (m_nState) {
    case 0:
      if (m_nPending > m_nShown) {
        if (m_nPending <= kRows) {
          m_aEntry[m_nPending - 1].nRowState = 1;
          ++m_nShown;
          m_nState = 1;
        } else {
          // With more than three entries the oldest leaves, two move up and the fourth fades in.
          // Five pending with three shown takes two such scrolls, one after the other, before the
          // log rests.
          RowStates(2, 3, 3);
          m_aEntry[3].nRowState = 1;
          m_nShown = kRows;
          m_nState = 2;
        }
        m_fTimer = 1.0f;
      } else if (m_aEntry[0].fAge > 60.0f) {
        // The count drops when the row starts to leave, and Draw adds one back in state 3 so it
        // can still fade out. An empty entry never ages, so an empty log does not get here.
        --m_nShown;
        RowStates(2, 3, 3);
        m_fTimer = 1.0f;
        m_nState = 3;
      }
      break;
    case 1:
    case 2:
    case 3:
      if (m_fTimer <= 0.0f) {
        // Only states 2 and 3 mark the first row as leaving, so a plain fade-in removes nothing.
        if (m_aEntry[0].nRowState == 2) {
          for (int32_t i = 0; i + 1 < kEntries; ++i) m_aEntry[i] = m_aEntry[i + 1];
          m_aEntry[kEntries - 1] = SEntry{};
          --m_nPending;
        }
        // Must follow the shift: the entry that faded in at index 3 is now at index 2, where this
        // clears its state.
        RowStates(0, 0, 0);
        m_fTimer = 0.0f;
        m_nState = 0;
      }
      break;
    case 4:
      if (m_fTimer <= 0.0f) m_nState = 0;
      break;
    default:
      break;
  }
}

void COrv7HudStrategyLog::Draw() {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (r == nullptr) return;
  // During a scroll the leaving row is drawn in addition to the shown ones, which makes four at
  // most.
  int32_t nRows = m_nShown + ((m_nState == 2 || m_nState == 3) ? 1 : 0);
  if (nRows > kRows + 1) nRows = kRows + 1;
  for (int32_t i = 0; i < nRows; ++i) {
    const SEntry& e = m_aEntry[i];
    if (e.uType == 0 || e.uType > 18) continue;
    // Rows sit at 313, 330 and 347. Index 3 shares the last place, because it fades in where the
    // third row is moving away.
    float y = 313.0f + 17.0f * static_cast<float>(i < 2 ? i : 2);
    float fAlpha = 255.0f;
    if (e.nRowState == 1) fAlpha = 255.0f * (1.0f - m_fTimer);
    if (e.nRowState == 2) fAlpha = 255.0f * m_fTimer;
    // With the timer at 0.25 an appearing row has alpha 191, a leaving one 63, and moving rows
    // have risen 12 of their 17 units.
    if (e.nRowState == 2 || e.nRowState == 3) y -= std::floor((1.0f - m_fTimer) * 17.0f);
    if (e.nHighlight != 0 && ORV::HudFlight::IsBlinkOn(0.1f)) continue;

    const STypeInfo& info = kTypes[e.uType];
    const uint32_t uText = r->GetStringMap().GetId(info.nSlot);
    // Limited before the conversion, since a negative float has no valid unsigned value and one
    // above 255 would spill out of the alpha byte.
    const uint32_t uAlpha = static_cast<uint32_t>(fAlpha < 0.0f ? 0.0f : (fAlpha > 255.0f ? 255.0f : fAlpha));
    const uint32_t uColour = (uAlpha << 24) | (info.uColour & 0x00FFFFFFu);

    // aParam stores pointers into these buffers, so they have to live until DrawLabelText is
    // called.
    char16_t aaText[2][kCallSignChars + 1] = {};
    HudTextParam aParam[2];
    int32_t nParams = 0;
    for (int32_t k = 0; k < 2; ++k) {
      char16_t* pText = aaText[k];
      switch (info.anKind[k]) {
        case 1:
          MemberCallSign(e.nMemberA, pText, kCallSignChars + 1);
          break;
        case 2:
          MemberCallSign(e.nMemberB, pText, kCallSignChars + 1);
          break;
        case 3:
          if (e.nNameSlot >= 0 && e.nNameSlot < kNameSlots)
            std::memcpy(pText, m_aszName[e.nNameSlot], sizeof(m_aszName[0]));
          break;
        case 4: {
          char sz[8];
          const int n = std::snprintf(sz, sizeof(sz), "%d", e.nNumber);
          // snprintf returns the full length even when it cuts the text, so the copy also stops at
          // the 7 characters that fit.
          for (int j = 0; j < n && j < 7; ++j) pText[j] = static_cast<char16_t>(sz[j]);
          break;
        }
        default:
          // Continues the parameter loop, not just the switch, so an unused kind adds no
          // parameter.
          continue;
      }
      aParam[nParams++] = HudTextParam{pText, static_cast<uint32_t>(HL::BoundedLength(pText, kCallSignChars))};
    }
    r->DrawLabelText(uText, Vec2{96.0f, y}, uColour, 2, aParam, nParams, -1.0f, true, true);
  }
}

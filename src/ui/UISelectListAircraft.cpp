// The aircraft-selection screen's lists: aircraft rows with their variants and saved colour
// schemes, the mission's special weapons for the chosen aircraft, and the category tabs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/netgame/RoomSettings.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "save/SavePropertySelectAircraft.h"
#include "save/progression/SavePropertyStats.h"
#include "ui/UISelectList.h"

namespace {

using ORV::COrv7AircraftInformation;
using ORV::COrv7MissionInformation;

// FillAll and FillForMission put these codes in the loadout pairs. Rows of category 3 take the two
// kHeli codes in place of the plain ones.
constexpr int32_t kGunCode = 0, kHeliGunCode = 21, kMissileCode = 6, kHeliMissileCode = 22, kFlareCode = 71;

// The online room's game parameters (the room's settings); false without an active room.
bool RoomParams(SOrv7RoomSettings* pOut) {
  // On false the output is left as it was, uninitialised in these callers, so the result must be
  // tested before a setting is read. The parameters arrive as raw bytes, hence the copy into the
  // struct.
  const uint8_t* p = COrv7NetGame::GetRoomGameParam();
  if (p == nullptr) return false;
  std::memcpy(pOut, p, sizeof(*pOut));
  return true;
}
bool HasRoomParams() {
  SOrv7RoomSettings settings;
  return RoomParams(&settings);
}
// The room's game mode (its rule), 0 without a room.
int32_t RoomGameMode() {
  // Without a room the 0 makes the comparisons with mode 3 below fail, so those callers need no
  // separate room check.
  SOrv7RoomSettings settings;
  return RoomParams(&settings) ? settings.nRule : 0;
}
// Whether the room lets an aircraft of a category fly: permission 3 forbids the category, 2 and 1
// the aircraft of that restriction class (the aircraft table names no restriction class: every
// aircraft is of class 0). Category 4 never; category 5 only in a running online mission in its
// state 1, which the menus cannot see: never here.
bool RoomAllowsCategory(const SOrv7RoomSettings& room, int32_t nCategory) {
  // The range test must come first because the category indexes anClassLimit.
  if (nCategory < 0 || nCategory > 3) return false;
  // Only the low two bits are the permission: a limit of 7 reads 3 and refuses, a limit of 6 reads
  // 2. With restriction class 0 the values 0, 1 and 2 all pass, which agrees with the category
  // tabs, where 3 alone hides a tab.
  const int32_t nPermission = room.anClassLimit[nCategory] & 3;
  const int32_t nRestrictionClass = 0;
  if (nPermission == 3) return false;
  return nPermission == 0 || nPermission != nRestrictionClass;
}

// The instance can be null, so callers test it or fall back to a neutral value such as category 0,
// while the mission table is a reference and needs no test.
const COrv7AircraftInformation* Info() { return COrv7AircraftInformation::GetInstance(); }
const COrv7MissionInformation& Missions() { return COrv7MissionInformation::GetInstance(); }
COrv7SavePropertyAircraft& Saved() { return GetSaveRecord().GetAircraft(); }

int32_t Category(int32_t nAircraftId) {
  return Info() ? Info()->GetParam(static_cast<uint32_t>(nAircraftId), 0) : 0;
}
int32_t BaseOf(int32_t nAircraftId) {
  return static_cast<int32_t>(COrv7AircraftInformation::GetBaseNumber(static_cast<uint32_t>(nAircraftId)));
}
// Reads the block's second word, 0 for a stock variant. The block is a plain byte array, so the
// word is copied out rather than read through a cast pointer.
int32_t SchemeOf(const uint8_t* pBlock) {
  int32_t n;
  std::memcpy(&n, pBlock + 4, 4);
  return n;
}

// The quantity factor of the current play's level.
float QuantityFactor(int32_t nMissionId) {
  // Level 0 and levels 2 and 3 have their own factor per mission. Any other level, 1 included,
  // leaves the counts unscaled.
  switch (COrv7Property::GetInstance().GetMissionLevel()) {
    case 0: return Missions().GetFloat44(nMissionId);
    case 2:
    case 3: return Missions().GetFloat48(nMissionId);
    default: return 1.0f;
  }
}

// A count times the factor, truncated and capped; non-finite or negative products read 0.
int32_t Scaled(int32_t nCount, float fFactor, int32_t nCap) {
  // The negated comparison also catches NaN, which gives 0, while positive infinity takes the cap.
  // The cap is tested before the cast because converting a float too large for an int is
  // undefined. With a factor of 1.5 and a cap of 999, 7 gives 10.5 and so 10, and 800 gives 1200
  // and so 999.
  const float f = static_cast<float>(nCount) * fFactor;
  if (!(f > 0.0f)) return 0;
  return f >= static_cast<float>(nCap) ? nCap : static_cast<int32_t>(f);
}

// Mission entries: the aircraft list by entry index.
int32_t EntryBase(int32_t m, int32_t e) { return Missions().GetAircraftEntryKey(m, e); }
int32_t EntryCode(int32_t m, int32_t e, int32_t k) { return Missions().GetAircraftEntryPairKey(m, e, k); }
int32_t EntryQuantity(int32_t m, int32_t e, int32_t k) { return Missions().GetAircraftEntryPairValue(m, e, k); }
int32_t EntryGuns(int32_t m, int32_t e) { return Missions().GetAircraftEntry44(m, e); }
int32_t EntryMissiles(int32_t m, int32_t e) { return Missions().GetAircraftEntry48(m, e); }
int32_t EntryFlares(int32_t m, int32_t e) { return Missions().GetAircraftEntryFlags(m, e); }

// The zeroed variant count is what the fills test to recognise a row's first variant, so a slot
// must pass through here before it is reused. A free scheme id of -1 means none is available.
void InitItem(SAircraftListItem& item) {
  std::memset(&item, 0, sizeof(item));
  item.nFreeSchemeId = -1;
  item.nSchemesAllowed = 1;
}

// Stored ratings are hundredths, so 75 becomes 0.75. An aircraft without a record gets five zeros.
void FillRatings(SAircraftListItem& item, int32_t nAircraftId) {
  const ORV::SAircraftInfoRecord* r = Info() ? Info()->Find(static_cast<uint32_t>(nAircraftId)) : nullptr;
  for (int32_t i = 0; i < 5; ++i)
    item.afRating[i] = r ? static_cast<float>(static_cast<uint32_t>(r->anSecondParam[i])) * 0.01f : 0.0f;
}

// Writes loadout pairs in call order and drops whatever comes after the sixth. Finish must be
// called last, since it turns the unused pairs into empty ones; InitItem leaves them zero, and 0
// is a real code. It holds a reference to the row, so the row must stay in place meanwhile.
struct LoadoutWriter {
  SAircraftListItem& item;
  int32_t n = 0;
  void Add(int32_t nCode, int32_t nQuantity) {
    if (n >= 6) return;
    item.anLoadout[n][0] = nCode;
    item.anLoadout[n][1] = nQuantity;
    ++n;
  }
  void Finish() {
    while (n < 6) Add(-1, -1);
  }
};

// The six weapon ratings per code 0..27.
const float kWeaponRatings[28][6] = {
    {0, 0, 0, 0, 0, 0},          {0.5f, 0.5f, 0, 0, 0.25f, 0},     {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0},               {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},          {1, 0, 1, 0.25f, 0.25f, 0},       {1, 0, 0.75f, 0.5f, 0.5f, 0},
    {1, 0, 0.5f, 0.75f, 0.75f, 0}, {1, 0, 1, 0.25f, 1, 0},         {0.75f, 0, 0.75f, 0.25f, 0.5f, 0},
    {0, 1, 0.75f, 0.25f, 1, 0.25f}, {0, 1, 0.75f, 0.5f, 0.5f, 0},  {0, 1, 0.75f, 0.25f, 0.75f, 0.5f},
    {0, 1, 0, 0, 0, 0.75f},      {0, 1, 0, 0.75f, 0, 1},           {0, 1, 0.5f, 0.25f, 0, 0.5f},
    {0.25f, 0.75f, 0, 0, 0.25f, 0.25f}, {0.5f, 0.5f, 0, 0, 0.25f, 0}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},          {0.25f, 0.75f, 0, 0, 0.25f, 0.25f}, {0, 1, 0.75f, 0.5f, 0.5f, 0},
    {0, 1, 0.5f, 0.25f, 1, 1},   {1, 1, 0.75f, 1, 1, 0},           {0.75f, 0.5f, 0, 0, 1, 0},
    {0, 1, 0.75f, 0, 0.75f, 1},
};
// A shared row of zeros lets GetRatings return six readable floats for any code, so its callers
// can copy without a null test.
const float kNoRatings[6] = {};

}  // namespace

// ---- aircraft ----

COrv7UISelectListAircraft::COrv7UISelectListAircraft() {
  // The item array has no initialiser of its own, so its rows are set up here before anything
  // reads them.
  for (SAircraftListItem& item : m_aItems) InitItem(item);
}

// Reads m_nLinked, so Setup has to store that field before calling this.
int32_t COrv7UISelectListAircraft::CurrentMission() const {
  const int32_t nMission = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
  return m_nLinked == 1 ? Missions().GetLinkedMission(nMission) : nMission;
}

// Decides whether a list may show an aircraft, and can change the save while doing so: see the
// grant for unlock type 0. With nTableFlag 1 the mission, category and most room filters are
// skipped, so FillAll passes 0 for mission and entry.
bool COrv7UISelectListAircraft::CanOffer(int32_t nAircraftId, int32_t nMissionId, int32_t nEntry, int32_t nTableFlag) {
  if (!Info()) return false;
  const uint32_t u = static_cast<uint32_t>(nAircraftId);
  int32_t nUnlock = Info()->GetUnlockType(u);
  // The whole-table list needs at least one recorded count for the base number, type 10 excepted.
  // Testing this before the grant below keeps that list from unlocking aircraft without one.
  if (nTableFlag == 1 && nUnlock != 10 && GetStatsRecord().GetAircraftCount(BaseOf(nAircraftId)) < 1) return false;
  if (nUnlock < 11) {
    // Type 1 is refused until the campaign has been cleared once, then handled as type 0.
    if (nUnlock == 1) {
      if (GetSaveRecord().GetCampaign().m_nClearCount == 0) return false;
      nUnlock = 0;
    }
    if (nUnlock == 0) {
      if (!Saved().IsOwned(nAircraftId)) {
        // Building a list is what grants these aircraft: the first pass unlocks one and sets its
        // new mark, which the fill then reads as state 3. Later passes find it owned and leave the
        // mark alone.
        Saved().SetAircraftUnlock(nAircraftId, 1);
        Saved().SetAircraftNewMark(nAircraftId, 1);
      }
    } else if (nUnlock == 2) {
      if (!Saved().IsOwned(nAircraftId)) return false;
    } else if (nUnlock == 10) {
      // Type 10 depends on the installed content instead of ownership. In mode 3 the low seven
      // bits of the room's catalogue must also reach the aircraft's number: 0x85 reads as 5 and
      // admits numbers up to 5. Without a room it is refused.
      if (!COrv7Property::GetInstance().m_dlc.HasContent(1, nAircraftId)) return false;
      SOrv7RoomSettings room;
      if (m_nMode == 3 && (!RoomParams(&room) || (room.nCatalog & 0x7F) < Info()->GetFlagB8(u))) return false;
    }
  }
  if (nTableFlag != 0) return true;
  if (m_nMode == 1 && !Missions().IsAircraftEntryFlag(nMissionId, nEntry)) return false;
  if (m_nMode == 2 && nMissionId == 1 && COrv7AircraftInformation::GetVariant(u) != 1) return false;
  if (m_nMode != 3) return true;
  SOrv7RoomSettings room;
  if (!RoomParams(&room)) return false;
  // Rule 3 goes by the mission's own entry flags and ignores both the category tab and the room's
  // category limits.
  if (room.nRule == 3) return Missions().IsAircraftEntryFlag(nMissionId, nEntry);
  const int32_t nCategory = Category(nAircraftId);
  // A negative m_nCategory means no tab is chosen and every category goes on to the room's check.
  if (m_nCategory >= 0 && nCategory != m_nCategory) return false;
  return RoomAllowsCategory(room, nCategory);
}

bool COrv7UISelectListAircraft::AddVariant(SAircraftListItem& item, int32_t nAircraftId, const uint8_t* pBlock,
                                           int32_t nState) {
  // The count doubles as the next free index, so it is checked before the slot is claimed. A
  // refused variant leaves the row unchanged.
  if (item.nVariantCount < 0 || item.nVariantCount >= SAircraftListItem::kVariants) return false;
  SAircraftVariant& v = item.aVariant[item.nVariantCount++];
  v.nAircraftId = nAircraftId;
  // The block is copied, so later changes to the list do not reach the saved setup. A null block
  // asks for a freshly initialised selection for the aircraft.
  if (pBlock) std::memcpy(v.abBlock, pBlock, sizeof(v.abBlock));
  else InitAircraftSelection(v.abBlock, nAircraftId);
  v.nState = nState;
  return true;
}

// Groups the whole aircraft table into one row per base number. The first accepted record of a
// base creates the row and supplies its ratings and loadout; later ones only add a variant.
void COrv7UISelectListAircraft::FillAll() {
  const int32_t nRecords = Info() ? Info()->GetCount() : 0;
  for (int32_t i = 0; i < nRecords; ++i) {
    const ORV::SAircraftInfoRecord* r = Info()->GetRecordAt(i);
    if (!r) continue;
    const int32_t nId = r->nAircraftId;
    if (!CanOffer(nId, 0, 0, 1)) continue;
    const int32_t nBase = BaseOf(nId);
    int32_t n = FindByBaseNumber(nBase);
    if (n < 0) {
      // Skips the record rather than ending the loop, because later records may still join rows
      // that exist already.
      if (m_nCount >= kCapacity) continue;
      n = m_nCount++;
      InitItem(m_aItems[n]);
    }
    SAircraftListItem& item = m_aItems[n];
    // Must be read before AddVariant, which raises the count.
    const bool bFirst = item.nVariantCount == 0;
    if (!AddVariant(item, nId, nullptr, Saved().GetAircraftNewMark(nId) != 0 ? 3 : 0)) continue;
    if (!bFirst) continue;
    item.nBaseNumber = nBase;
    FillRatings(item, nId);
    const int32_t c = Category(nId);
    const bool bHeliKind = c == 4 || c == 5 || c == 6;
    LoadoutWriter w{item};
    // A negative parameter means the aircraft has no such weapon. Categories 4 to 6 get neither
    // gun nor missile here but still list their special weapons.
    if (Info()->GetParam(static_cast<uint32_t>(nId), 2) >= 0 && !bHeliKind) w.Add(c == 3 ? kHeliGunCode : kGunCode, -1);
    if (Info()->GetParam(static_cast<uint32_t>(nId), 3) >= 0 && !bHeliKind)
      w.Add(c == 3 ? kHeliMissileCode : kMissileCode, -1);
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t nWeapon = Info()->GetWeaponId(static_cast<uint32_t>(nId), k);
      if (nWeapon != -1) w.Add(nWeapon, -1);
    }
    // Category 5 keeps this entry although it has no gun or missile. As the last one added it is
    // also the one that finds no room: gun, missile and four weapons already fill the six pairs.
    if (c != 3 && c != 4 && c != 6) w.Add(kFlareCode, -1);
    w.Finish();
    item.nVariantCursor = 0;
  }
  AddSavedSchemes();
}

// Builds one row per mission entry, in entry order. Unlike FillAll it does not look for an
// existing row, so two entries with the same base number give two rows.
void COrv7UISelectListAircraft::FillForMission(int32_t nMissionId) {
  if (!Info()) return;
  // A co-operative room lists the aircraft of the mission its own leads to.
  if (m_nMode == 3 && RoomGameMode() == 3) {
    // The mission after the room's own is used, and when that one has flag 0 set, the mission
    // linked to it. Quantities and entries below all come from the resulting mission.
    nMissionId = Missions().GetNextMission(nMissionId);
    if (Missions().IsFlag0(nMissionId)) nMissionId = Missions().GetLinkedMission(nMissionId);
  }
  const int32_t nEntries = std::clamp(Missions().GetAircraftCount(nMissionId), 0, 1024);
  const float fFactor = QuantityFactor(nMissionId);
  const bool bMode2Mission1 = m_nMode == 2 && nMissionId == 1;
  for (int32_t e = 0; e < nEntries && m_nCount < kCapacity; ++e) {
    // The row is prepared in the next free slot but counted only once a variant is accepted. An
    // entry with no aircraft on offer therefore leaves no gap, and the next entry reuses the slot.
    SAircraftListItem& item = m_aItems[m_nCount];
    InitItem(item);
    const int32_t nEntryBase = EntryBase(nMissionId, e);
    for (int32_t i = 0; i < Info()->GetCount(); ++i) {
      const ORV::SAircraftInfoRecord* r = Info()->GetRecordAt(i);
      if (!r || BaseOf(r->nAircraftId) != nEntryBase || !CanOffer(r->nAircraftId, nMissionId, e, 0)) continue;
      const int32_t nId = r->nAircraftId;
      const bool bFirst = item.nVariantCount == 0;
      // A refusal means the row is full, so no later record could join it either.
      if (!AddVariant(item, nId, nullptr, Saved().GetAircraftNewMark(nId) != 0 ? 3 : 0)) break;
      if (!bFirst) continue;
      ++m_nCount;
      item.nBaseNumber = nEntryBase;
      FillRatings(item, nId);
      const int32_t c = Category(nId);
      const bool bHeliKind = c >= 4 && c <= 6;
      LoadoutWriter w{item};
      // The entry's gun count only switches the gun on; the number itself is not shown.
      if (EntryGuns(nMissionId, e) >= 1 && !bHeliKind) w.Add(c == 3 ? kHeliGunCode : kGunCode, -2);
      if (EntryMissiles(nMissionId, e) > 0 && !bHeliKind)
        w.Add(c == 3 ? kHeliMissileCode : kMissileCode, Scaled(EntryMissiles(nMissionId, e), fFactor, 999));
      // Three weapons are read here, so gun, missile, weapons and flares come to exactly six
      // pairs.
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t nCode = EntryCode(nMissionId, e, k);
        if (nCode == -1) continue;
        // The same restriction as in COrv7UISelectListWeapon::IsOffered. Change both together, or
        // a row would advertise weapons that the weapon list withholds.
        if (bMode2Mission1 && nCode != 8) continue;
        if (nCode == 17 && c == 5 && Missions().IsCategory2(nMissionId)) continue;
        // Codes 2 to 5 are shown as unlimited. The others are scaled by the mission level: 60 at a
        // factor of 1.5 shows 90.
        w.Add(nCode, nCode >= 2 && nCode <= 5 ? -2 : Scaled(EntryQuantity(nMissionId, e, k), fFactor, 999));
      }
      // The flare count is capped at 99 and, unlike the weapons, not scaled by the level.
      if (EntryFlares(nMissionId, e) > 0 && c != 3 && c != 4 && c != 6)
        w.Add(kFlareCode, std::min(EntryFlares(nMissionId, e), 99));
      w.Finish();
      item.nVariantCursor = 0;
    }
  }
  const COrv7Property& property = COrv7Property::GetInstance();
  // Saved schemes join a mission's list after one campaign clear or in sequence modes 2 and 3.
  // Otherwise the rows keep their InitItem values: no free scheme id, schemes allowed.
  if (GetSaveRecord().GetCampaign().m_nClearCount != 0 || property.m_nSequenceMode == 2 || property.m_nSequenceMode == 3)
    AddSavedSchemes();
}

void COrv7UISelectListAircraft::UpdateFreeScheme(SAircraftListItem& item, bool bAdded) {
  // The limit of 16 counts the schemes of the whole base number, not of one aircraft. At 15 the
  // row still gets a new id, at 16 it gets -1. If none of those 16 belongs to a variant in this
  // row, schemes are disallowed for it as well.
  const int32_t nSchemes = Saved().CountSetupsOfBase(item.nBaseNumber);
  item.nFreeSchemeId = nSchemes >= 16 ? -1 : Saved().NewCustomizeId(item.nBaseNumber);
  if (nSchemes == 16 && !bAdded) item.nSchemesAllowed = 0;
}

void COrv7UISelectListAircraft::AddSavedSchemes() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    SAircraftListItem& item = m_aItems[i];
    bool bAdded = false;
    // Fixed before the loop because AddVariant raises the count, and the loop must cover only the
    // stock variants. Schemes end up behind them: with two stock variants and three setups each,
    // the schemes take indexes 2 to 7.
    const int32_t nStock = item.nVariantCount;
    for (int32_t v = 0; v < nStock; ++v) {
      if (SchemeOf(item.aVariant[v].abBlock) != 0) continue;
      const int32_t nId = item.aVariant[v].nAircraftId;
      // Setups are read by index until the first null or until the row is full; those that do not
      // fit are left out of the list but stay in the save.
      for (int32_t k = 0; item.nVariantCount < SAircraftListItem::kVariants; ++k) {
        const COrv7SavePropertyAircraft::Setup* p = Saved().GetSetup(nId, k);
        if (!p) break;
        AddVariant(item, nId, reinterpret_cast<const uint8_t*>(p), 0);
        bAdded = true;
      }
    }
    UpdateFreeScheme(item, bAdded);
  }
}

int32_t COrv7UISelectListAircraft::FindByBaseNumber(int32_t nBase) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aItems[i].nBaseNumber == nBase) return i;
  return -1;
}

// A successful search also moves the found row's variant cursor, so it changes the list and is not
// a plain query. Scheme id 0 accepts any variant of the aircraft, and the fills put the stock one
// first.
int32_t COrv7UISelectListAircraft::FindAircraft(int32_t nAircraftId, int32_t nSchemeId) {
  for (int32_t i = 0; i < m_nCount; ++i) {
    SAircraftListItem& item = m_aItems[i];
    for (int32_t v = 0; v < item.nVariantCount; ++v) {
      if (item.aVariant[v].nAircraftId != nAircraftId) continue;
      if (nSchemeId != 0 && SchemeOf(item.aVariant[v].abBlock) != nSchemeId) continue;
      item.nVariantCursor = v;
      return i;
    }
  }
  return -1;
}

int32_t COrv7UISelectListAircraft::Setup(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nLinked,
                                         int32_t nWholeTable, int32_t nCategory) {
  // These three fields come first because the fills read them through CanOffer and CurrentMission.
  // The paging reset also precedes the fills, which append at m_nCount.
  m_nCategory = nCategory;
  m_nMode = nMode;
  m_nLinked = nLinked;
  ResetPaging(10, 320);
  // 0 means no fallback aircraft. Only mission lists in modes 1 and 2 have one.
  int32_t nDefault = 0;
  if (nWholeTable == 1) {
    FillAll();
  } else {
    const int32_t nMission = CurrentMission();
    if (nMode == 1 || nMode == 2)
      nDefault = static_cast<int32_t>(COrv7AircraftInformation::MakeAircraftId(
          static_cast<uint32_t>(Missions().GetDefaultAircraftNumber(nMission)), 1));
    FillForMission(nMission);
  }
  const COrv7AircraftInformation* pInfo = Info();
  // Must run before the search, since it changes the row indexes. Rows are ordered by the list
  // order of variant 1 of their base number, and equal keys keep the order of the fill.
  std::stable_sort(m_aItems, m_aItems + m_nCount, [&](const SAircraftListItem& a, const SAircraftListItem& b) {
    auto key = [&](const SAircraftListItem& x) {
      return pInfo ? pInfo->GetListOrder(COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(x.nBaseNumber), 1)) : 0;
    };
    return key(a) < key(b);
  });
  if (pRecord) {
    // Tries the remembered aircraft with its scheme, then the same aircraft with any variant, then
    // the mission's default. The second step covers a scheme that has since been deleted.
    int32_t n = FindAircraft(pRecord->m_nAircraftId, SchemeOf(pRecord->m_abCustomize));
    if (n < 0) n = FindAircraft(pRecord->m_nAircraftId, 0);
    if (n < 0 && nDefault != 0) n = FindAircraft(nDefault, 0);
    if (n >= 0) {
      // The cursor is set before KeepRow, which works out the top that puts this cursor on the
      // remembered screen row.
      m_nCursor = n;
      m_nTop = KeepRow(static_cast<int32_t>(pRecord->m_uTrailing));
    }
  }
  // Writes the selection back at once, so the record matches the list even when a fallback was
  // chosen. The result is 0 for a null record or an empty list.
  return StoreSelection(pRecord);
}

int32_t COrv7UISelectListAircraft::StoreSelection(COrv7SavePropertySelectAircraft* pRecord) {
  if (!pRecord || !IsIndex(m_nCursor)) return 0;
  SAircraftListItem& item = m_aItems[m_nCursor];
  const bool bVariant = item.nVariantCursor >= 0 && item.nVariantCursor < item.nVariantCount;
  // Without a valid variant the id becomes 0 and the record keeps its old selection block.
  pRecord->m_nAircraftId = bVariant ? item.aVariant[item.nVariantCursor].nAircraftId : 0;
  if (bVariant) std::memcpy(pRecord->m_abCustomize, item.aVariant[item.nVariantCursor].abBlock, sizeof(pRecord->m_abCustomize));
  // The screen row counted from 1, which Setup later hands to KeepRow: cursor 12 with top 8 is
  // stored as 5.
  pRecord->m_uTrailing = static_cast<uint32_t>(m_nCursor - m_nTop + 1);
  if (m_nMode == 1 || m_nMode == 2) {
    const int32_t nMission = CurrentMission();
    const int32_t nEntries = std::clamp(Missions().GetAircraftCount(nMission), 0, 1024);
    for (int32_t e = 0; e < nEntries; ++e)  // the last matching entry wins
      if (EntryBase(nMission, e) == item.nBaseNumber) pRecord->m_nArmsId = Missions().GetAircraftEntryValueAt(nMission, e);
  } else if (m_nMode == 3 && Category(pRecord->m_nAircraftId) == 5) {
    // In mode 3 only category 5 has its weapon set here; other aircraft keep the weapon already in
    // the record.
    pRecord->m_nArmsId = 16;
  }
  // The order matters. The variant selected before drops from 2 to 1 first, then a new one under
  // the cursor goes from 3 to 2, so at most one variant holds state 2. The saved marks are cleared
  // last, once the states are settled. A second call on the same variant takes it from 2 to 1.
  ReplaceVariantState(2, 1);
  if (bVariant && item.aVariant[item.nVariantCursor].nState > 2) item.aVariant[item.nVariantCursor].nState = 2;
  ClearSeenNewFlags();
  return 1;
}

void COrv7UISelectListAircraft::ReplaceVariantState(int32_t nOld, int32_t nNew) {
  for (int32_t i = 0; i < m_nCount; ++i)
    for (int32_t v = 0; v < m_aItems[i].nVariantCount; ++v)
      if (m_aItems[i].aVariant[v].nState == nOld) m_aItems[i].aVariant[v].nState = nNew;
}

void COrv7UISelectListAircraft::ClearSeenNewFlags() {
  for (int32_t i = 0; i < m_nCount; ++i)
    for (int32_t v = 0; v < m_aItems[i].nVariantCount; ++v) {
      const SAircraftVariant& variant = m_aItems[i].aVariant[v];
      // The mark is tested first so that one already clear is not written again. The list's states
      // stay as they are, so a variant at 2 still shows as new after its saved mark is gone.
      if (variant.nState <= 2 && Saved().GetAircraftNewMark(variant.nAircraftId) != 0)
        Saved().SetAircraftNewMark(variant.nAircraftId, 0);
    }
}

void COrv7UISelectListAircraft::MoveCursor(int32_t nDirection) {
  // Compares aircraft ids only, so a step between two schemes of one aircraft does not count as a
  // changed selection. No valid variant reads as 0.
  auto Selected = [&]() {
    if (!IsIndex(m_nCursor)) return 0;
    const SAircraftListItem& item = m_aItems[m_nCursor];
    return item.nVariantCursor >= 0 && item.nVariantCursor < item.nVariantCount
               ? item.aVariant[item.nVariantCursor].nAircraftId
               : 0;
  };
  const int32_t nBefore = Selected();
  MoveFull(nDirection);
  if (IsIndex(m_nCursor) && (nDirection == 2 || nDirection == 3)) {
    SAircraftListItem& item = m_aItems[m_nCursor];
    // Variant steps stop at both ends without wrapping, and the moved flag is set only for a real
    // step.
    if (nDirection == 2 && item.nVariantCursor > 0) {
      --item.nVariantCursor;
      m_nMovedLeft = 1;
    } else if (nDirection == 3 && item.nVariantCursor < item.nVariantCount - 1) {
      ++item.nVariantCursor;
      m_nMovedRight = 1;
    }
  }
  m_nSelectionChanged = nBefore == Selected() ? 0 : 1;
}

void COrv7UISelectListAircraft::DeleteSelectedScheme() {
  if (!IsIndex(m_nCursor)) return;
  SAircraftListItem& item = m_aItems[m_nCursor];
  const int32_t v = item.nVariantCursor;
  if (v < 0 || v >= item.nVariantCount) return;
  // The setup is removed from the save first, because the shift below overwrites the id and scheme
  // number it needs.
  Saved().RemoveSetup(item.aVariant[v].nAircraftId, SchemeOf(item.aVariant[v].abBlock));
  for (int32_t i = v; i + 1 < item.nVariantCount; ++i) item.aVariant[i] = item.aVariant[i + 1];
  --item.nVariantCount;
  // Steps the variant cursor left, which brings it back into range after the last variant is
  // deleted: with index 4 of 5 gone, four remain and the cursor goes from 4 to 3. At index 0 it
  // stays and shows the variant that moved in.
  MoveCursor(2);
  if (item.nVariantCount > 0) {
    const int32_t nBase = BaseOf(item.aVariant[0].nAircraftId);
    // The deletion may have made room, so the free id is worked out again: going from 16 schemes
    // to 15 replaces -1 with a usable id.
    const int32_t nSchemes = Saved().CountSetupsOfBase(nBase);
    item.nFreeSchemeId = nSchemes >= 16 ? -1 : Saved().NewCustomizeId(nBase);
  }
}

// Returns 1 when it wrote a three-digit number for a stock variant. The 0 stands for a scheme name
// and also for a bad row or buffer, in which case nothing is written.
int32_t COrv7UISelectListAircraft::GetSchemeName(int32_t nItem, char* pszOut, uint32_t uBytes) const {
  const SAircraftListItem* p = GetItem(nItem);
  if (!p || p->nVariantCursor < 0 || p->nVariantCursor >= p->nVariantCount) return 0;
  if (!pszOut || uBytes == 0) return 0;
  const SAircraftVariant& v = p->aVariant[p->nVariantCursor];
  if (SchemeOf(v.abBlock) != 0) {
    // The scheme's stored name: 21 bytes after the two words, not always terminated.
    const char* pszName = reinterpret_cast<const char*>(v.abBlock + 8);
    std::snprintf(pszOut, uBytes, "%.*s", static_cast<int>(strnlen(pszName, 21)), pszName);
    return 0;
  }
  const int32_t nText = Info() ? Info()->GetNameTextNumber(static_cast<uint32_t>(v.nAircraftId)) : 0;
  // The double remainder keeps the number within 0 to 999 even for a negative input: 1234 gives
  // 234, 7 gives 007 and -1 gives 999.
  std::snprintf(pszOut, uBytes, "%03d", ((nText % 1000) + 1000) % 1000);
  return 1;
}

// Looks at stock variants only. States 2 and 3 both count as new, so the row keeps its mark while
// the new variant is the selected one.
bool COrv7UISelectListAircraft::HasNewVariant(int32_t nItem) const {
  const SAircraftListItem* p = GetItem(nItem);
  for (int32_t v = 0; p && v < p->nVariantCount; ++v)
    if (SchemeOf(p->aVariant[v].abBlock) == 0 && p->aVariant[v].nState > 1) return true;
  return false;
}

bool COrv7UISelectListAircraft::IsSelectedVariantNew(int32_t nItem) const {
  const SAircraftListItem* p = GetItem(nItem);
  return p && p->nVariantCursor >= 0 && p->nVariantCursor < p->nVariantCount &&
         p->aVariant[p->nVariantCursor].nState > 1;
}

// ---- weapons ----

const float* COrv7UISelectListWeapon::GetRatings(int32_t nCode) {
  return nCode >= 0 && nCode < 28 ? kWeaponRatings[nCode] : kNoRatings;
}

bool COrv7UISelectListWeapon::IsOffered(int32_t nMode, int32_t nMissionId, int32_t nCode) {
  // Code -1 marks an empty pair in the mission entry.
  if (nCode == -1) return false;
  return !(nMode == 2 && nMissionId == 1 && nCode != 8);
}

// The record must already hold the chosen aircraft, because its id selects the mission entry. The
// counters are zeroed first since FillForMission appends at m_nCount.
void COrv7UISelectListWeapon::Setup(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nLinked) {
  m_nTop = m_nCount = m_nCursor = 0;
  m_nRows = 3;
  const int32_t nPlay = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
  const int32_t nMission = nLinked == 1 ? Missions().GetLinkedMission(nPlay) : nPlay;
  FillForMission(pRecord, nMode, nMission);
  // If the remembered weapon is not on offer the cursor is still 0, so the record takes the first
  // weapon listed. An empty list leaves the record alone.
  if (pRecord && IsIndex(m_nCursor)) pRecord->m_nArmsId = m_aItems[m_nCursor].nCode;
  m_nLinked = nLinked;
}

void COrv7UISelectListWeapon::FillForMission(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nMissionId) {
  if (!pRecord) return;
  m_nAircraftId = pRecord->m_nAircraftId;
  const int32_t nBase = BaseOf(m_nAircraftId);
  const int32_t c = Category(m_nAircraftId);
  const int32_t nEntries = std::clamp(Missions().GetAircraftCount(nMissionId), 0, 1024);
  // Stays 0 when no entry has the aircraft's base number, so the first entry's weapons are listed
  // then.
  int32_t e = 0;
  for (int32_t i = 0; i < nEntries; ++i) {
    if (EntryBase(nMissionId, i) != nBase) continue;
    e = i;
    break;
  }
  const float fFactor = QuantityFactor(nMissionId);
  for (int32_t k = 0; k < 4 && m_nCount < kCapacity; ++k) {
    const int32_t nCode = EntryCode(nMissionId, e, k);
    if (!IsOffered(nMode, nMissionId, nCode)) continue;
    // Matches the filter in the aircraft row's loadout, so both lists leave out the same weapon.
    if (nCode == 17 && c == 5 && Missions().IsCategory2(nMissionId)) continue;
    SWeaponListItem& item = m_aItems[m_nCount];
    item.nCode = nCode;
    item.nQuantity = Scaled(EntryQuantity(nMissionId, e, k), fFactor, 999);
    // The online special-weapon condition is not built: code 24 stays locked in category 2,
    // except in a room of game mode 3.
    item.bEnabled = nCode == 24 && Missions().IsCategory2(nMissionId) && RoomGameMode() != 3 ? 0 : 1;
    std::memcpy(item.afRating, GetRatings(nCode), sizeof(item.afRating));
    // Compares with the weapon remembered in the record; m_nCount is still this item's index here,
    // so the test has to precede the increment.
    if (nCode == pRecord->m_nArmsId) m_nCursor = m_nCount;
    ++m_nCount;
  }
}

void COrv7UISelectListWeapon::StoreSelection(COrv7SavePropertySelectAircraft* pRecord) const {
  if (pRecord && IsIndex(m_nCursor)) pRecord->m_nArmsId = m_aItems[m_nCursor].nCode;
}

// ---- categories ----

void COrv7UISelectListCategory::Refresh(int32_t nCode) {
  m_nRows = 10;
  m_nTop = m_nCount = m_nCursor = 0;
  // Without an online room's parameters the list stays empty; category 5 needs the running
  // online mission's state, which the menus cannot see.
  SOrv7RoomSettings room;
  // Codes from an earlier refresh may remain in the array, but the count of 0 keeps them out of
  // reach through IsIndex.
  if (!RoomParams(&room)) return;
  // Allowed categories are packed together, so a tab's index can differ from its category: limits
  // 0, 3, 1, 0 give the codes 0, 2, 3, and asking for category 2 puts the cursor on 1.
  for (int32_t nCategory = 0; nCategory < 4; ++nCategory)
    if ((room.anClassLimit[nCategory] & 3) != 3) m_anCode[m_nCount++] = nCategory;
  // A requested category that is not listed leaves the cursor on the first tab.
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_anCode[i] == nCode) m_nCursor = i;
}

bool COrv7UISelectListCategory::GetSelectedCategory(int32_t* pnCode) const {
  // On false the output is not written, so the caller must test the result before using the code.
  if (!IsIndex(m_nCursor) || !pnCode) return false;
  *pnCode = m_anCode[m_nCursor];
  return true;
}

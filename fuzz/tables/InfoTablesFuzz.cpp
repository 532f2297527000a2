// Input: one byte choosing the table (0 aircraft, 1 mission, 2 tips, 3 object information, 4
// 16-byte keyed, 5 text keyed), then the table's bytes. Every record a reader hands out is read
// whole; relocation is undone and must give the bytes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/object/info/AircraftInformation.h"

namespace {

// Volatile, so the reads summed into it count as used and the compiler can't drop them.
volatile uint32_t g_uSink;

// Adds up all n bytes, so a range that runs past its buffer is really read and shows under a
// memory checker.
void Touch(const void* p, size_t n) {
  uint32_t u = 0;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) u += b[i];
  g_uSink = g_uSink + u;
}

// nSize is the table's true length in bytes; words is longer, so the reader has to take its bounds
// from nSize and not from the vector.
void Aircraft(const std::vector<uint32_t>& words, size_t nSize) {
  const ORV::COrv7AircraftInformation info(words.data(), nSize);
  for (int32_t i = 0; i < info.GetCount(); ++i) {
    const ORV::SAircraftInfoRecord* r = info.GetRecordAt(i);
    if (!r) std::abort();
    Touch(r, sizeof *r);
    // The id comes from the record itself, so the lookups by id below ask for ids the table holds.
    const uint32_t uId = static_cast<uint32_t>(r->nAircraftId);
    g_uSink = g_uSink + static_cast<uint32_t>(info.GetWeaponCount(uId)) +
              static_cast<uint32_t>(info.GetParam(uId, 21)) + static_cast<uint32_t>(info.GetSpecRating(uId, 100)) +
              static_cast<uint32_t>(info.GetBaseValueK(uId >> 16));
  }
  // One past the last index must give null; for a table with no records that is index 0.
  if (info.GetRecordAt(info.GetCount()) != nullptr) std::abort();
}

void Mission(std::vector<uint8_t>& bytes) {
  // SetTable relocates inside bytes, so a copy is taken first to compare with after a refusal or a
  // release.
  const std::vector<uint8_t> loaded = bytes;
  ORV::COrv7MissionInformation info;
  if (info.SetTable(bytes.data(), bytes.size()) != ORV::kInfoTableOk) {
    if (bytes != loaded) std::abort();  // a refused table stays as loaded
    return;
  }
  for (int32_t i = 0; i < info.GetRecordCount(); ++i) {
    // The address is worked out here from the header and record sizes, so a record count too large
    // for the buffer makes Touch read past its end.
    const uint8_t* r = bytes.data() + ORV::COrv7MissionInformation::kHeaderSize +
                       static_cast<size_t>(i) * ORV::COrv7MissionInformation::kRecordSize;
    Touch(r, ORV::COrv7MissionInformation::kRecordSize);
    const int32_t nId = ORV::RelReadS32(r + 32);
    for (int32_t c = 0; c < 16; ++c) g_uSink = g_uSink + static_cast<uint32_t>(info.GetTableValue(nId, c));
    const int32_t nEntries = info.GetAircraftEntryCount(nId);
    // A large entry count costs at most 64 rounds for each record.
    for (int32_t e = 0; e < nEntries && e < 64; ++e) {
      g_uSink = g_uSink + static_cast<uint32_t>(info.GetAircraftEntryKey(nId, e)) +
                static_cast<uint32_t>(info.GetAircraftEntryFlags(nId, e)) +
                static_cast<uint32_t>(info.FindAircraftEntryPair(nId, e, 0));
    }
    // strnlen stops at 32 bytes, so a name without a terminator is not followed further.
    if (const char* psz = info.GetName(nId)) Touch(psz, strnlen(psz, 32));
    g_uSink = g_uSink + static_cast<uint32_t>(info.FindPreviousMission(nId)) +
                static_cast<uint32_t>(info.GetFollowingRecordId(nId));
  }
  g_uSink = g_uSink + static_cast<uint32_t>(info.CountCategory1() + info.FindIdByName("M"));
  // The release has to come before the comparison, since until then bytes holds the relocated
  // form.
  info.ReleaseTable();
  if (bytes != loaded) std::abort();
}

void Tips(std::vector<uint8_t>& bytes) {
  ORV::COrv7TipsInformation tips;
  if (tips.SetTable(bytes.data(), bytes.size()) != ORV::kInfoTableOk) return;
  if (const uint8_t* p = tips.GetCategoryEntries()) Touch(p, static_cast<size_t>(tips.GetTotalCount()) * 12);
  const uint8_t* pMissions = tips.GetMissionEntries();
  const int32_t nMissions = tips.GetMissionEntryCount();
  if (pMissions) Touch(pMissions, static_cast<size_t>(nMissions) * 36);
  // Runs from -1 to 7, so a negative category is asked for as well.
  for (int32_t c = -1; c <= 7; ++c) g_uSink = g_uSink + static_cast<uint32_t>(tips.PickCategoryTip(c));
  for (int32_t m = 0; m < nMissions && m < 64; ++m) {
    // Mission entries are 36 bytes with the id in the first four: entry 2's id is read at byte 72.
    const int32_t nId = ORV::RelReadS32(pMissions + static_cast<size_t>(m) * 36);
    g_uSink = g_uSink + static_cast<uint32_t>(tips.PickTip(nId)) + static_cast<uint32_t>(tips.GetMissionTipCount(nId));
  }
  tips.ReleaseTable();
}

void Keyed(int nKind, const std::vector<uint8_t>& bytes) {
  if (nKind == 3) {
    ORV::COrv7ObjectInformation& t = ORV::COrv7ObjectInformation::GetInstance();
    t.SetTable(bytes.data(), bytes.size());
    for (int32_t i = 0; i < t.GetCount(); ++i) {
      // Records of 32 bytes follow a 12-byte header, with the key at byte 4 of each: for i = 1
      // that is 12 + 32 + 4 = 48.
      const int32_t nKey = ORV::RelReadS32(bytes.data() + 12 + static_cast<size_t>(i) * 32 + 4);
      // A key read from the table must be found again. Only a null result aborts, so with
      // duplicate keys a record other than i passes too.
      const uint8_t* r = t.FindRecord(nKey);
      if (!r) std::abort();
      Touch(r, 32);
      const float f1C = t.GetValue1C(nKey);
      uint32_t u1C;
      // Copies the float's bits, because converting a NaN or an out-of-range float to an integer
      // is undefined.
      std::memcpy(&u1C, &f1C, 4);
      g_uSink = g_uSink + t.GetValue18(nKey) + u1C;
    }
    // The instance outlives this call but bytes does not, so it is given other tables before
    // returning: first null, then a zeroed header that is static and so stays valid.
    t.SetTable(nullptr, 0);
    static const uint8_t kEmpty[12] = {};
    t.SetTable(kEmpty, sizeof kEmpty);
    return;
  }
  // The count sits at bytes 8 to 11, so a shorter table has none to read.
  if (bytes.size() < 12) return;
  const int32_t nCount = ORV::RelReadS32(bytes.data() + 8);
  const size_t nRecord = nKind == 4 ? 16 : 8;
  // Dividing the room left avoids an overflow in count times size. With 44 bytes and 16-byte
  // records, (44 - 12) / 16 = 2, so a count of 2 fits and 3 does not; then no lookup is made.
  const bool bFits = nCount > 0 && static_cast<uint64_t>(nCount) <= (bytes.size() - 12) / nRecord;
  for (int32_t i = 0; bFits && i < nCount && i < 256; ++i) {
    const int32_t nKey = ORV::RelReadS32(bytes.data() + 12 + static_cast<size_t>(i) * nRecord);
    if (nKind == 4) {
      const ORV::CKeyedTable16 t(bytes.data(), bytes.size());
      const uint8_t* r = t.FindRecord(nKey);
      // The key was read from this table, so a miss is an error. The text table's results below
      // only go to the sink.
      if (!r) std::abort();
      Touch(r, 16);
    } else {
      const ORV::CKeyedTableText t(bytes.data(), bytes.size());
      g_uSink = g_uSink + static_cast<uint32_t>(t.GetValue(nKey)) + static_cast<uint32_t>(t.FindKey(nKey));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1) return 0;
  // The remainder makes every first byte valid: 7 picks table 1, the mission table.
  const int nKind = pData[0] % 6;
  const size_t n = uSize - 1;
  if (nKind == 0) {
    // Loaded items are word aligned: copy into words, hand over exactly n bytes.
    std::vector<uint32_t> words((n + 3) / 4 + 1, 0);
    // The vector has a word to spare: n = 5 gives (5 + 3) / 4 + 1 = 3 words, and n = 0 still gives
    // one, so data() points at real storage.
    std::memcpy(words.data(), pData + 1, n);
    Aircraft(words, n);
    return 0;
  }
  // An exactly sized copy that can be written to, as the mission and tips readers take their bytes
  // non-const and pData must not change.
  std::vector<uint8_t> bytes(pData + 1, pData + uSize);
  if (nKind == 1) Mission(bytes);
  else if (nKind == 2) Tips(bytes);
  else Keyed(nKind, bytes);
  return 0;
}

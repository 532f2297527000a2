/*
 * Decodes a cut file into record cursors, name tables and a cut ID, checking lengths up front so
 * that later walks need no bounds checks. Read opens the chunks, then passes each list through
 * ScanRecords or ReadNames. PreReadCut runs the same decoding but keeps only a short summary.
 * Names and records point into the caller's bytes, which must outlive the reader.
 */
#include "engine/cinematics/CutReader.h"

#include <cmath>
#include <cstring>

namespace QX::FW::IngameCinematics {
namespace {

constexpr uint16_t kTagCutID = 0x3000;
constexpr uint16_t kTagCutName = 0x3010;
constexpr uint16_t kTagInstances = 0x3020;
constexpr uint16_t kTagInstanceNames = 0x3021;
constexpr uint16_t kTagKindNames = 0x3022;
constexpr uint16_t kTagParameters = 0x3030;
constexpr uint16_t kTagParameterNames = 0x3031;
constexpr uint16_t kTagFrames = 0x3040;
constexpr uint16_t kTagObjectNames = 0x3041;

// Counts the records of a list chunk; false when one overruns it. Instance lists also end at
// kind 0, frame streams at (and including) the stream end record, whose frame markers need
// their frame number.
bool ScanRecords(const uint8_t* p, uint32_t uSize, bool bInstances, bool bFrames, RecordCursor* pCursor) {
  *pCursor = RecordCursor();
  // An absent chunk is a valid empty list. This test must come before uSize is used, because Find
  // leaves the size untouched when it finds nothing.
  if (!p) return true;
  uint32_t uOff = 0;
  const uint8_t* pLast = nullptr;
  uint32_t uCount = 0;
  // uOff never passes uSize, so the subtraction cannot wrap. Fewer than 8 bytes left cannot hold a
  // record header and simply end the list.
  while (uSize - uOff >= 8) {
    const uint8_t* r = p + uOff;
    const uint16_t uId = ReadU16(r);
    if (uId == 0 || (bInstances && ReadU16(r + 2) == 0)) break;
    const uint32_t uLen = ReadU32(r + 4);
    // The length excludes the 8-byte header: a record at offset 0 with length 4 puts the next at
    // 12.
    if (uLen > uSize - uOff - 8) return false;
    if (bFrames && (uId == kCodeFrameBegin || uId == kCodeFrameEnd) && uLen < 4) return false;
    pLast = r;
    ++uCount;
    uOff += 8 + uLen;
    if (bFrames && uId == kCodeStreamEnd) break;
  }
  if (uCount == 0) return true;
  pCursor->First = p;
  pCursor->Current = p;
  // Points at the last record itself, not past it; Step compares against it to stop.
  pCursor->Last = pLast;
  pCursor->Count = uCount;
  return true;
}

// Each entry is an id followed by a stored name, so a name of length 4 takes 8 bytes in all. An id
// of 0 ends the table early, while a malformed name fails the whole read.
bool ReadNames(const uint8_t* p, uint32_t uSize, std::vector<NameEntry>* pTable) {
  pTable->clear();
  if (!p) return true;
  uint32_t uOff = 0;
  while (uSize - uOff >= 4) {
    const uint16_t uId = ReadU16(p + uOff);
    if (uId == 0) break;
    uint32_t uName = uOff + 2;  // the u16 length then the name, as a stored name
    const char* pName = ReadStoredName(p, uSize, &uName);
    if (!pName) return false;
    pTable->push_back({uId, pName});
    uOff = uName;
  }
  return true;
}

}  // namespace

bool RecordCursor::Step() {
  // A frame stream's last record is its stream end record; other lists may hold that code.
  if (!Current || Current == Last) return false;
  // Needs no bounds check, since ScanRecords has already verified each length up to Last.
  Current += 8 + Size();
  ++Index;
  return true;
}

// Records vary in length, so a target other than the next record means walking from the start,
// also when going back. The single step keeps sequential access cheap. A target past the end stops
// on the last record.
void RecordCursor::MoveTo(uint32_t n) {
  if (n == Index) return;
  if (n == Index + 1) {
    Step();
    return;
  }
  Rewind();
  while (Index < n && Step()) {
  }
}

// The first entry wins when an id occurs twice; an unknown id gives null.
const char* CutReader::FindName(const std::vector<NameEntry>& table, uint16_t uId) {
  for (const NameEntry& e : table)
    if (e.ID == uId) return e.Name;
  return nullptr;
}

bool CutReader::Read(const void* pData, uint64_t uSize) {
  *this = CutReader();
  // Decoded into a local reader and moved over only on success, so a failure leaves this one
  // empty.
  CutReader r;
  if (!r.m_chunks.Open(pData, uSize)) return false;
  const ChunkReader& c = r.m_chunks;
  uint32_t uSz = 0;
  const uint8_t* p = c.Find(kTagCutID, 0, &uSz);
  // The cut ID is required and may not be 0.
  if (!p || uSz < 4) return false;
  r.CutID = ReadU32(p);
  if (r.CutID == 0) return false;
  // The name may be absent, but one that is present and malformed fails the read.
  if ((p = c.Find(kTagCutName, 0, &uSz))) {
    uint32_t uOff = 0;
    if (!(r.CutName = ReadStoredName(p, uSz, &uOff))) return false;
  }
  p = c.Find(kTagInstances, 0, &uSz);
  if (!ScanRecords(p, uSz, true, false, &r.Instances)) return false;
  p = c.Find(kTagInstanceNames, 0, &uSz);
  if (!ReadNames(p, uSz, &r.InstanceNames)) return false;
  p = c.Find(kTagKindNames, 0, &uSz);
  if (!ReadNames(p, uSz, &r.InstanceKindNames)) return false;
  p = c.Find(kTagParameters, 0, &uSz);
  if (!ScanRecords(p, uSz, false, false, &r.Parameters)) return false;
  p = c.Find(kTagParameterNames, 0, &uSz);
  if (!ReadNames(p, uSz, &r.ParameterNames)) return false;
  p = c.Find(kTagFrames, 0, &uSz);
  // Unlike the other lists, the frame stream must exist and hold at least one record.
  if (!p || !ScanRecords(p, uSz, false, true, &r.Records) || r.Records.Count == 0) return false;
  p = c.Find(kTagObjectNames, 0, &uSz);
  if (!ReadNames(p, uSz, &r.ObjectNames)) return false;
  r.InstanceMax = r.Instances.Count;
  r.InstanceNameMax = static_cast<uint32_t>(r.InstanceNames.size());
  r.InstanceKindNameMax = static_cast<uint32_t>(r.InstanceKindNames.size());
  r.ParameterMax = r.Parameters.Count;
  r.ParameterNameMax = static_cast<uint32_t>(r.ParameterNames.size());
  r.ObjectMax = r.Records.Count;
  r.ObjectNameMax = static_cast<uint32_t>(r.ObjectNames.size());
  *this = std::move(r);
  return true;
}

bool PreReadCut(const void* pData, uint64_t uSize, bool bCollectNames, CutPreRead* pOut) {
  *pOut = CutPreRead();
  // The size test comes first so that the compared bytes exist.
  if (!pData || uSize < ChunkReader::kHeaderSize || std::memcmp(pData, "QFICCUT", 7) != 0) return false;
  CutReader cut;
  if (!cut.Read(pData, uSize)) return false;
  CutPreRead r;
  r.VersionA = cut.GetChunks().GetVersionA();
  r.VersionB = cut.GetChunks().GetVersionB();
  if (bCollectNames)
    for (const NameEntry& e : cut.InstanceNames) r.InstanceNames.emplace_back(e.Name);
  bool bLength = false;
  RecordCursor& k = cut.Parameters;
  // Stops at the first usable record with code 2, so a code 1 record counts only when it comes
  // earlier. Among several of those, the last one wins.
  for (uint32_t i = 0; i < k.Count && !bLength; ++i, k.Step()) {
    if (k.Code() == 1 && k.Size() >= 4) {
      float f;
      std::memcpy(&f, k.Payload(), 4);
      // Converting a NaN, an infinity or an out-of-range float to int32_t is undefined, so these
      // become 0. Others truncate towards zero: -3.7 gives -3.
      r.Parameter1 = (std::isfinite(f) && std::fabs(f) < 2147483520.0f) ? static_cast<int32_t>(f) : 0;
    } else if (k.Code() == 2 && k.Size() >= 4) {
      r.Length = ReadU32(k.Payload());
      bLength = true;
    }
  }
  // A cut without a length is refused, and the output keeps its defaults.
  if (!bLength) return false;
  *pOut = std::move(r);
  return true;
}

}  // namespace QX::FW::IngameCinematics

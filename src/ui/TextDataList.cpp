/*
 * Finds texts in binary tables held in memory, one table at a time or across a list sorted by
 * priority. Load checks the tables of a file once and keeps a pointer to the caller's bytes, which
 * must therefore outlive the table. A lookup runs from a key through the sorted index to an entry
 * number, and from there through the language's column to the text. The list asks its tables in
 * order until one gives a text. Texts added at run time are written in the same file format, so
 * they take the same path.
 */
#include "ui/TextDataList.h"

#include <algorithm>
#include <cstring>

#include "core/NameHash.h"

namespace {

// Puts the little-endian word together byte by byte, so p needs no alignment.
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The parameters are 64-bit so that a product of 32-bit counts cannot wrap. Offset 0 means absent
// and fails, and testing uOffset <= uSize first keeps the subtraction from going below zero.
bool Fits(uint64_t uOffset, uint64_t uCount, uint64_t uEntry, uint64_t uSize) {
  return uOffset > 0 && uOffset <= uSize && uCount * uEntry <= uSize - uOffset;
}

constexpr uint32_t kLabelMax = 64;

}  // namespace

// --- one table --------------------------------------------------------------------------------

int32_t COrv7TextData::Load(const void* pFile, uint32_t uSize) {
  const auto* p = static_cast<const uint8_t*>(pFile);
  if (!p || uSize < kHeaderSize || std::memcmp(p, "OVT", 4) != 0) return -1;
  // A table with a count of zero skips its check below, so its offset may hold anything; the
  // lookups test the counts before they use the offsets.
  const uint32_t nLanguages = p[13], nEntries = Read32(p + 16), nIndex = Read32(p + 20);
  const uint32_t uLanguages = Read32(p + 24), uEntries = Read32(p + 28), uIndex = Read32(p + 32);
  if (nLanguages && !Fits(uLanguages, nLanguages, 4, uSize)) return -1;
  if (nEntries && !Fits(uEntries, nEntries, 4, uSize)) return -1;
  if (nIndex && !Fits(uIndex, nIndex, 12, uSize)) return -1;
  // The width of an entry follows the highest column number, not the number of languages: two
  // languages in columns 0 and 4 give uColumns = 5, so each entry needs 1 + 5 words, 24 bytes.
  uint32_t uColumns = 0;
  for (uint32_t i = 0; i < nLanguages; ++i) uColumns = std::max<uint32_t>(uColumns, p[uLanguages + 4 * i + 3] + 1u);
  for (uint32_t i = 0; i < nEntries; ++i) {
    const int32_t nEntry = static_cast<int32_t>(Read32(p + uEntries + 4 * i));
    // An offset that is zero or negative marks an entry without data. It passes here, and GetText
    // skips it by the same test.
    if (nEntry > 0 && !Fits(uint32_t(nEntry), 1 + uColumns, 4, uSize)) return -1;
  }
  for (uint32_t i = 0; i < nIndex; ++i)
    if (Read32(p + uIndex + 12 * i + 8) >= nEntries) return -1;
  // Members change only after the last check, so a failed Load leaves an earlier file in use.
  m_pFile = p;
  m_uSize = uSize;
  m_uColumns = uColumns;
  return 0;
}

// Leaves the list before the file is dropped. The bytes themselves are not freed; with m_pFile
// null the lookups find nothing.
void COrv7TextData::Release() {
  if (m_pList) m_pList->Remove(this);
  m_pList = nullptr;
  m_pFile = nullptr;
  m_uSize = 0;
}

// At most two of the three bytes are filled, so the code stays terminated. Null clears the
// default.
void COrv7TextData::SetDefaultLanguage(const char* pszLanguage) {
  std::memset(m_acDefault, 0, sizeof(m_acDefault));
  if (pszLanguage) std::strncpy(m_acDefault, pszLanguage, 2);
}

// The list reads this when a table is added, so a table should be loaded first: loading it later
// does not move it.
uint32_t COrv7TextData::GetPriority() const { return m_pFile ? Read32(m_pFile + 8) : kNoPriority; }

uint32_t COrv7TextData::GetEntryCount() const { return m_pFile ? Read32(m_pFile + 16) : 0; }

int32_t COrv7TextData::GetLanguageColumn(const char* pszLanguage) const {
  if (!m_pFile || m_pFile[13] == 0) return -1;
  if (!pszLanguage) {
    if (!m_acDefault[0]) return 0;
    pszLanguage = m_acDefault;
  }
  const uint8_t* t = m_pFile + Read32(m_pFile + 24);
  char acCode[3] = {};
  // Only the first two letters count, so "eng" matches a record "en". A shorter code is padded
  // with zeros, which gives memcmp two defined bytes.
  std::strncpy(acCode, pszLanguage, 2);
  for (uint32_t i = 0; i < m_pFile[13]; ++i)
    if (std::memcmp(t + 4 * i, acCode, 2) == 0) return t[4 * i + 3];
  return -1;
}

// A NUL-terminated string inside the file, else null.
const char* COrv7TextData::LabelAt(uint32_t uOffset) const {
  // Offsets from 2^31 up are refused too. The search for the terminator stops at the end of the
  // file, so a label returned here can be read as a plain C string.
  if (uOffset == 0 || uOffset >= m_uSize || int32_t(uOffset) <= 0) return nullptr;
  const auto* p = reinterpret_cast<const char*>(m_pFile + uOffset);
  return std::memchr(p, 0, m_uSize - uOffset) ? p : nullptr;
}

// A terminated UTF-16 text at an even offset inside the file, else null.
const char16_t* COrv7TextData::TextAt(int32_t nOffset) const {
  // Both the offset and the file's address must be even, because the text is read in place as
  // 16-bit units.
  if (nOffset <= 0 || uint32_t(nOffset) >= m_uSize || (nOffset & 1) ||
      (reinterpret_cast<uintptr_t>(m_pFile) & 1))
    return nullptr;
  const auto* p = reinterpret_cast<const char16_t*>(m_pFile + nOffset);
  const uint32_t n = (m_uSize - uint32_t(nOffset)) / 2;
  for (uint32_t i = 0; i < n; ++i)
    if (p[i] == 0) return p;
  return nullptr;
}

// Gives the first record whose key is not less than uKey; this needs the index in ascending key
// order. With keys 10, 20 and 30, key 20 gives 1, but 25 and 99 both give 2, so callers must still
// compare the key they land on.
int32_t COrv7TextData::LowerBound(uint32_t uKey) const {
  const uint32_t n = m_pFile ? Read32(m_pFile + 20) : 0;
  if (n == 0) return -1;
  const uint8_t* t = m_pFile + Read32(m_pFile + 32);
  // Over all records but the last: a key past them all lands on the last.
  uint32_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (Read32(t + 12 * mid) < uKey) lo = mid + 1;
    else hi = mid;
  }
  return int32_t(lo);
}

// Different labels can share a hash, so the walk goes through all records with the key and
// compares the labels themselves, over the same 64 characters that were hashed.
int32_t COrv7TextData::FindEntryByLabel(const char* pszLabel) const {
  if (!pszLabel) return -1;
  const uint32_t uKey = CalcCrc32N(pszLabel, kLabelMax);
  int32_t i = LowerBound(uKey);
  if (i < 0) return -1;
  const uint32_t n = Read32(m_pFile + 20);
  const uint8_t* t = m_pFile + Read32(m_pFile + 32);
  for (; uint32_t(i) < n && Read32(t + 12 * i) == uKey; ++i) {
    const char* pszOwn = LabelAt(Read32(t + 12 * i + 4));
    if (pszOwn && std::strncmp(pszOwn, pszLabel, kLabelMax) == 0) return int32_t(Read32(t + 12 * i + 8));
  }
  return -1;
}

// Compares no labels: when several records share the id, the first one is taken.
int32_t COrv7TextData::FindEntryById(uint32_t uId) const {
  const int32_t i = LowerBound(uId);
  if (i < 0) return -1;
  const uint8_t* r = m_pFile + Read32(m_pFile + 32) + 12 * i;
  return Read32(r) == uId ? int32_t(Read32(r + 8)) : -1;
}

// Accepts the -1 of a failed search and then gives two nulls. An entry that has no text in the
// language still gives its label.
void COrv7TextData::GetText(int32_t nEntry, const char* pszLanguage, const char** ppszLabel,
                            const char16_t** ppszText) const {
  const char* pszLabel = nullptr;
  const char16_t* pszText = nullptr;
  if (m_pFile && Read32(m_pFile + 28) && nEntry >= 0 && uint32_t(nEntry) < Read32(m_pFile + 16)) {
    const int32_t nAt = static_cast<int32_t>(Read32(m_pFile + Read32(m_pFile + 28) + 4 * uint32_t(nEntry)));
    if (nAt > 0) {
      const uint8_t* e = m_pFile + nAt;
      pszLabel = LabelAt(Read32(e));
      const int32_t nColumn = GetLanguageColumn(pszLanguage);
      if (nColumn >= 0 && uint32_t(nColumn) < m_uColumns)
        pszText = TextAt(static_cast<int32_t>(Read32(e + 4 + 4 * uint32_t(nColumn))));
    }
  }
  if (ppszLabel) *ppszLabel = pszLabel;
  if (ppszText) *ppszText = pszText;
}

// --- the list ---------------------------------------------------------------------------------

COrv7TextDataList& COrv7TextDataList::GetGlobal() {
  static COrv7TextDataList s_list;
  return s_list;
}

// The list does not own the table. Among equal priorities the newest comes first: adding a 5 to
// tables of 1, 5 and 5 puts it at position 1, so its texts hide those of the older two.
bool COrv7TextDataList::Add(COrv7TextData* pTable) {
  if (!pTable || m_nCount >= kCapacity) return false;
  const uint32_t uPriority = pTable->GetPriority();
  int32_t at = 0;
  while (at < m_nCount && m_ap[at]->GetPriority() < uPriority) ++at;
  for (int32_t k = m_nCount; k > at; --k) m_ap[k] = m_ap[k - 1];
  m_ap[at] = pTable;
  ++m_nCount;
  pTable->m_pList = this;
  return true;
}

// Closes the gap in place and keeps the order, so no sorting is needed. A table that is not listed
// changes nothing.
void COrv7TextDataList::Remove(COrv7TextData* pTable) {
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_ap[i] != pTable) m_ap[nKept++] = m_ap[i];
  for (int32_t i = nKept; i < m_nCount; ++i) m_ap[i] = nullptr;
  if (nKept != m_nCount && pTable && pTable->m_pList == this) pTable->m_pList = nullptr;
  m_nCount = nKept;
}

template <typename Find>
COrv7TextDataList::SText COrv7TextDataList::Search(Find find, const char* pszLanguage) const {
  SText r;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const COrv7TextData* t = m_ap[i];
    const int32_t nEntry = find(t);
    const char* pszLabel = nullptr;
    const char16_t* pszText = nullptr;
    t->GetText(nEntry, pszLanguage, &pszLabel, &pszText);
    // Keeps the label of a table that knows the entry but lacks the language, so a result can hold
    // a label without a text.
    if (pszLabel) r.pszLabel = pszLabel;
    if (pszText) {
      // Overwrites a label kept from an earlier table, even with null, so that label and text come
      // from the same table.
      r.pszLabel = pszLabel;
      r.pszText = pszText;
      r.pTable = t;
      return r;
    }
  }
  return r;
}

COrv7TextDataList::SText COrv7TextDataList::FindTextByName(const char* pszLabel, const char* pszLanguage) const {
  if (!pszLabel) return SText{};
  return Search([pszLabel](const COrv7TextData* t) { return t->FindEntryByLabel(pszLabel); }, pszLanguage);
}

COrv7TextDataList::SText COrv7TextDataList::FindTextById(uint32_t uId, const char* pszLanguage) const {
  return Search([uId](const COrv7TextData* t) { return t->FindEntryById(uId); }, pszLanguage);
}

const char16_t* COrv7TextDataList::FindTextById(const COrv7TextData** ppText, uint32_t uId,
                                                const char* pszLanguage) const {
  const SText r = FindTextById(uId, pszLanguage ? pszLanguage : "");
  if (ppText) *ppText = r.pTable;
  return r.pszText;
}

// Every call builds the whole table anew and replaces its bytes, so text pointers that an earlier
// lookup took from this table must not be used after it.
void COrv7TextDataList::Add(uint32_t uId, const char* pszLanguage, const std::u16string& text) {
  SOwnText t{uId, {}, text};
  if (pszLanguage) std::strncpy(t.acLanguage, pszLanguage, 2);
  m_own.push_back(std::move(t));
  RebuildOwn();
}

// The list's own texts as one table: a column per language, an entry per id (the first text of
// an id and language counts), labels empty, after every loaded table.
void COrv7TextDataList::RebuildOwn() {
  std::vector<std::string> languages;
  std::vector<uint32_t> ids;
  for (const SOwnText& t : m_own) {
    if (std::find(languages.begin(), languages.end(), std::string(t.acLanguage)) == languages.end())
      languages.emplace_back(t.acLanguage);
    if (std::find(ids.begin(), ids.end(), t.uId) == ids.end()) ids.push_back(t.uId);
  }
  // LowerBound searches the index by halves and needs ascending ids.
  std::sort(ids.begin(), ids.end());
  // The header holds the language count in a single byte.
  const uint32_t nLanguages = uint32_t(std::min<size_t>(languages.size(), 255));
  std::vector<uint8_t> f(COrv7TextData::kHeaderSize, 0);
  auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  auto push32 = [&f](uint32_t v) {
    const size_t at = f.size();
    f.resize(at + 4);
    std::memcpy(&f[at], &v, 4);
  };
  std::memcpy(f.data(), "OVT", 4);
  put32(8, COrv7TextData::kNoPriority - 1);
  f[13] = uint8_t(nLanguages);
  put32(16, uint32_t(ids.size()));
  put32(20, uint32_t(ids.size()));
  put32(24, uint32_t(f.size()));
  for (uint32_t i = 0; i < nLanguages; ++i) {
    f.push_back(uint8_t(languages[i].size() > 0 ? languages[i][0] : 0));
    f.push_back(uint8_t(languages[i].size() > 1 ? languages[i][1] : 0));
    f.push_back(0);
    f.push_back(uint8_t(i));
  }
  // All entries share this one zero byte as their empty label. The padding after it makes the next
  // offset a multiple of 4; later data grows by even sizes, so texts land on the even offsets
  // TextAt asks for. With one language and one id: languages at 36, label at 40, entries at 44,
  // index at 48, the entry at 60 and its text at 68.
  const uint32_t uLabel = uint32_t(f.size());
  f.push_back(0);
  while (f.size() % 4) f.push_back(0);
  const uint32_t uEntries = uint32_t(f.size());
  put32(28, uEntries);
  // The entry and index tables get their full size now, and their words are filled in as each
  // entry is appended behind them.
  f.resize(f.size() + 4 * ids.size());
  const uint32_t uIndex = uint32_t(f.size());
  put32(32, uIndex);
  f.resize(f.size() + 12 * ids.size());
  for (size_t e = 0; e < ids.size(); ++e) {
    put32(uIndex + 12 * e, ids[e]);
    put32(uIndex + 12 * e + 4, uLabel);
    put32(uIndex + 12 * e + 8, uint32_t(e));
    put32(uEntries + 4 * e, uint32_t(f.size()));
    // Kept as an offset, not a pointer, because the vector may move when it grows.
    const size_t uEntry = f.size();
    push32(uLabel);
    // A column left at 0 means no text in that language; TextAt turns it into null.
    for (uint32_t c = 0; c < nLanguages; ++c) push32(0);
    for (uint32_t c = 0; c < nLanguages; ++c) {
      for (const SOwnText& t : m_own) {
        if (t.uId != ids[e] || languages[c] != t.acLanguage) continue;
        put32(uEntry + 4 + 4 * c, uint32_t(f.size()));
        for (char16_t ch : t.text) {
          f.push_back(uint8_t(ch));
          f.push_back(uint8_t(ch >> 8));
        }
        f.push_back(0);
        f.push_back(0);
        // A second Add with the same id and language therefore does not change the text shown.
        break;
      }
    }
  }
  // The table still points at the old bytes until the Load below, so no lookup may come in
  // between.
  m_ownFile = std::move(f);
  if (!m_pOwn) {
    m_pOwn = new COrv7TextData();
    // Loaded before it is added, since Add sorts by the priority in the file. Later rebuilds write
    // the same priority, so the table can keep its place.
    m_pOwn->Load(m_ownFile.data(), uint32_t(m_ownFile.size()));
    Add(m_pOwn);
  } else {
    m_pOwn->Load(m_ownFile.data(), uint32_t(m_ownFile.size()));
  }
}

void COrv7TextDataList::Clear() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    // Cleared before m_pOwn is deleted, so that its destructor does not call Remove on this list.
    // Loaded tables are only detached and stay usable; one that has since joined another list
    // keeps that link.
    if (m_ap[i]->m_pList == this) m_ap[i]->m_pList = nullptr;
    m_ap[i] = nullptr;
  }
  m_nCount = 0;
  delete m_pOwn;
  m_pOwn = nullptr;
  m_own.clear();
  m_ownFile.clear();
}

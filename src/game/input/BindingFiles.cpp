/*
 * Stores the key, mouse and joystick bindings as text and reads them back, with one file for the
 * user's bindings and one for the defaults. Loading clears the old sets, then CBindingLineReader
 * cuts the file into lines and CBindingTextReader sends each binding to the set named by the last
 * header. Saving formats all sets into one string and swaps the finished file into place. Reader
 * and writer share the same section and device tables, so a header changed there changes for both.
 * Binding lines depend on the header before them, so the order of lines in a file matters.
 */
#include "game/input/BindingFiles.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "game/input/ControllerManager.h"
#include "game/input/KeyNames.h"
#include "save/ProfileManager.h"
#include "win32/files.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace {

// Counts the closing zero, so the longest path has 255 characters.
constexpr size_t kPathChars = 256;
constexpr char kDefaultFileName[] = "default_input.ini";
// Must stay as long as ".ini": WriteReplacing copies exactly four characters over the end of the
// path.
constexpr char kNewFileExtension[] = ".new";

// Takes an unsigned char so that the bytes of UTF-8 names above 0x7F count as printable and not as
// negative values.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// ---- file text ----

struct Section {
  const char* pszHeader;
  BindingSet CControllerManagerX360::*pSet;
  ActionTable eTable;
};

// FormatUserBindings writes the sections in this order; reading accepts them in any order.
const Section kUserSections[] = {
    {"[[player_plane_input]]", &CControllerManagerX360::m_planeKeys, ActionTable::Key},
    {"[[player_heli_input]]", &CControllerManagerX360::m_heliKeys, ActionTable::Key},
    {"[[player_gunner_input]]", &CControllerManagerX360::m_gunnerKeys, ActionTable::Key},
    {"[[mouse_plane_input]]", &CControllerManagerX360::m_planeMouse, ActionTable::Mouse},
    {"[[mouse_heli_input]]", &CControllerManagerX360::m_heliMouse, ActionTable::Mouse},
    {"[[mouse_gunner_input]]", &CControllerManagerX360::m_gunnerMouse, ActionTable::Mouse}};

const Section kDefaultSections[] = {
    {"[[default_input]]", &CControllerManagerX360::m_defaultMenuKeys, ActionTable::Key},
    {"[[default_player_plane_input]]", &CControllerManagerX360::m_defaultPlaneKeys, ActionTable::Key},
    {"[[default_player_heli_input]]", &CControllerManagerX360::m_defaultHeliKeys, ActionTable::Key},
    {"[[default_player_gunner_input]]", &CControllerManagerX360::m_defaultGunnerKeys, ActionTable::Key},
    {"[[default_mouse_input]]", &CControllerManagerX360::m_defaultMenuMouse, ActionTable::Mouse},
    {"[[default_mouse_plane_input]]", &CControllerManagerX360::m_defaultPlaneMouse, ActionTable::Mouse},
    {"[[default_mouse_heli_input]]", &CControllerManagerX360::m_defaultHeliMouse, ActionTable::Mouse},
    {"[[default_mouse_gunner_input]]", &CControllerManagerX360::m_defaultGunnerMouse, ActionTable::Mouse},
    {"[[default_joystick_input]]", &CControllerManagerX360::m_defaultMenuJoystick, ActionTable::Joystick},
    {"[[default_joystick_plane_input]]", &CControllerManagerX360::m_defaultPlaneJoystick, ActionTable::Joystick},
    {"[[default_joystick_heli_input]]", &CControllerManagerX360::m_defaultHeliJoystick, ActionTable::Joystick},
    {"[[default_joystick_gunner_input]]", &CControllerManagerX360::m_defaultGunnerJoystick, ActionTable::Joystick}};

// Describes one family of joystick profiles: its header prefix, the ordered name list, the table
// from name to set, and the test for a listed name. The prefix must be three characters, the
// length that Apply compares.
struct DeviceKind {
  const char* pszPrefix;
  CControllerManagerX360::DeviceList CControllerManagerX360::*pList;
  CControllerManagerX360::DeviceSets CControllerManagerX360::*pSets;
  bool (CControllerManagerX360::*pfnHas)(const char*) const;
};

const DeviceKind kUserDevices[] = {
    {"_P_", &CControllerManagerX360::m_planeDevices, &CControllerManagerX360::m_planeDeviceSets,
     &CControllerManagerX360::HasPlaneDevice},
    {"_H_", &CControllerManagerX360::m_heliDevices, &CControllerManagerX360::m_heliDeviceSets,
     &CControllerManagerX360::HasHeliDevice},
    {"_G_", &CControllerManagerX360::m_gunnerDevices, &CControllerManagerX360::m_gunnerDeviceSets,
     &CControllerManagerX360::HasGunnerDevice}};

// The "_M_" entry must stay last, because FormatDefaultBindings writes the first three entries and
// stops.
const DeviceKind kDefaultDevices[] = {
    {"_P_", &CControllerManagerX360::m_defaultPlaneDevices, &CControllerManagerX360::m_defaultPlaneDeviceSets,
     &CControllerManagerX360::HasDefaultPlaneDevice},
    {"_H_", &CControllerManagerX360::m_defaultHeliDevices, &CControllerManagerX360::m_defaultHeliDeviceSets,
     &CControllerManagerX360::HasDefaultHeliDevice},
    {"_G_", &CControllerManagerX360::m_defaultGunnerDevices, &CControllerManagerX360::m_defaultGunnerDeviceSets,
     &CControllerManagerX360::HasDefaultGunnerDevice},
    {"_M_", &CControllerManagerX360::m_defaultMenuDevices, &CControllerManagerX360::m_defaultMenuDeviceSets,
     &CControllerManagerX360::HasDefaultMenuDevice}};

// The set and table the following binding lines go to (no set: the lines have no effect).
struct Selection {
  BindingSet* pSet = nullptr;
  ActionTable eTable = ActionTable::Key;
};

// The profile of a device header: the listed name's profile, or a new one appended.
BindingSet* SelectDevice(CControllerManagerX360& m, const DeviceKind& kind, std::list<BindingSet>& owned,
                         std::string_view name) {
  // A null result becomes the current selection, so the bindings under a refused name are ignored
  // and do not land in the previous set.
  if (!IsStorableDeviceName(name)) return nullptr;
  const std::string sName(name);
  CControllerManagerX360::DeviceSets& sets = m.*kind.pSets;
  // A name that is listed and has a set is reused, so a repeated header adds to the same profile.
  // One that is listed without a set gets a new set but no second list entry.
  const bool bListed = (m.*kind.pfnHas)(sName.c_str());
  if (bListed) {
    auto it = sets.find(name);
    if (it != sets.end() && it->second) return it->second;
  }
  // The owner is a std::list because its elements never move as it grows; the raw pointers kept in
  // the device table would dangle with a vector.
  owned.emplace_back();
  BindingSet* p = &owned.back();
  sets[sName] = p;
  if (!bListed) (m.*kind.pList).push_back(sName);
  return p;
}

// Interprets the lines of one file. It holds references to the manager, the tables and the owning
// list, and carries the current selection from line to line.
template <size_t NS, size_t ND>
class CBindingTextReader {
public:
  // The argument first is the set that takes bindings found before any header.
  CBindingTextReader(CControllerManagerX360& m, const Section (&sections)[NS], const DeviceKind (&devices)[ND],
                     std::list<BindingSet>& owned, Selection first)
      : m_m(m), m_sections(sections), m_devices(devices), m_owned(owned), m_sel(first) {}

  // Tries a line as section header, then as device header, then as binding. A section header must
  // match the whole line, while a device header needs just its prefix.
  void Apply(std::string_view line) {
    if (line.empty()) return;
    for (const Section& s : m_sections) {
      if (line == s.pszHeader) {
        m_sel = Selection{&(m_m.*s.pSet), s.eTable};
        return;
      }
    }
    if (line.size() >= 3) {
      for (const DeviceKind& d : m_devices) {
        if (line.compare(0, 3, d.pszPrefix) == 0) {
          // For "_P_Pad" the name is "Pad". Device profiles always use the joystick action table,
          // whatever section came before.
          m_sel = Selection{SelectDevice(m_m, d, m_owned, line.substr(3)), ActionTable::Joystick};
          return;
        }
      }
    }
    // Splits at the first equals sign. Lines without one, such as comments or markers, have no
    // effect.
    const size_t nEquals = line.find('=');
    if (nEquals == std::string_view::npos || !m_sel.pSet) return;
    // The index becomes a bit in the set's key: action 3 is stored under 1 << 3, which is 8. A
    // later line for the same action replaces the earlier value.
    const int32_t nIndex = FindActionIndex(m_sel.eTable, line.substr(0, nEquals));
    if (nIndex < 0) return;
    (*m_sel.pSet)[1 << nIndex] = ParseBindingValue(line.substr(nEquals + 1));
    // Counts accepted lines, so an action given twice counts twice.
    ++m_nStored;
  }

  int32_t Stored() const { return m_nStored; }

private:
  CControllerManagerX360& m_m;
  const Section (&m_sections)[NS];
  const DeviceKind (&m_devices)[ND];
  std::list<BindingSet>& m_owned;
  Selection m_sel;
  int32_t m_nStored = 0;
};

// Writes each binding as a line break, the action's key, "= " and the code. ParseBindingValue
// skips that blank when the line is read back.
void AppendLines(std::string& out, const BindingSet& set, ActionTable eTable) {
  char sz[32];
  for (const auto& [nBit, nCode] : set) {
    const char* pszKey = ActionKeyOf(eTable, nBit);
    if (!pszKey) continue;  // no key to write it under
    std::snprintf(sz, sizeof(sz), "= %i", static_cast<int>(nCode));
    out += '\n';
    out += pszKey;
    out += sz;
  }
}

// Device profile blocks of one kind, from the profile table (the user's through the copy).
void AppendDevices(std::string& out, const CControllerManagerX360& m, const DeviceKind& kind, bool bUser) {
  // Follows the name list and not the table, so profiles keep the order in which they were added.
  for (const std::string& name : m.*kind.pList) {
    // A name with a line break would split its own header, so names that the reader would refuse
    // are not written either.
    if (!IsStorableDeviceName(name)) continue;
    out += "\n\n";
    out += kind.pszPrefix;
    out += name;
    out += '\n';
    BindingSet set;
    if (bUser) {
      // Comparing the list pointers tells the user's kinds apart. The last branch takes everything
      // else, which is right as long as kUserDevices has just these three kinds.
      if (kind.pList == &CControllerManagerX360::m_planeDevices)
        m.CopyPlaneDeviceSet(set, name.c_str());
      else if (kind.pList == &CControllerManagerX360::m_heliDevices)
        m.CopyHeliDeviceSet(set, name.c_str());
      else
        m.CopyGunnerDeviceSet(set, name.c_str());
    } else {
      const CControllerManagerX360::DeviceSets& sets = m.*kind.pSets;
      auto it = sets.find(name);
      // A listed default profile without a set is still written, as a header with no bindings
      // under it.
      if (it != sets.end() && it->second) set = *it->second;
    }
    AppendLines(out, set, ActionTable::Joystick);
  }
}

// ---- paths and files ----

bool AppendAscii(char16_t* pszPath, const char* pszText) {
  size_t n = 0;
  while (n < kPathChars && pszPath[n]) ++n;
  const size_t nAdd = std::strlen(pszText);
  // The 1 is for the closing zero: after 250 characters a text of 5 still fits, one of 6 does not.
  // On failure the path is left as it was.
  if (n + nAdd + 1 > kPathChars) return false;
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended into wrong
  // characters.
  for (size_t i = 0; i < nAdd; ++i) pszPath[n + i] = static_cast<char16_t>(static_cast<unsigned char>(pszText[i]));
  pszPath[n + nAdd] = u'\0';
  return true;
}

// Documents\VESKO\DRVT\<name> in a buffer of 256 characters; false when it does not fit.
bool BuildUserPath(char16_t (&szPath)[kPathChars], const char* pszFileName) {
  char16_t szDocuments[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, szDocuments) < 0) return false;
  szDocuments[MAX_PATH - 1] = u'\0';
  size_t n = 0;
  while (szDocuments[n]) ++n;
  // MAX_PATH is 260, more than the 256 of the target buffer, so a long folder must be refused
  // before the copy.
  if (n + 1 > kPathChars) return false;
  // The zeros after the copied folder are what AppendAscii searches for to find the end.
  std::memset(szPath, 0, sizeof(szPath));
  std::memcpy(szPath, szDocuments, n * sizeof(char16_t));
  return AppendAscii(szPath, "\\VESKO\\DRVT\\") && AppendAscii(szPath, pszFileName);
}

// Adds no folder, so the name is resolved against the current directory of the process.
bool BuildPlainPath(char16_t (&szPath)[kPathChars], const char* pszFileName) {
  std::memset(szPath, 0, sizeof(szPath));
  return AppendAscii(szPath, pszFileName);
}

// Joins the two halves into one 64-bit number: high 1 and low 2 give "input_4294967298.ini". The
// longest id has 20 digits, which makes 30 characters and fits the buffer.
void UserFileName(char (&sz)[48], bool bPerUser, uint32_t uLow, uint32_t uHigh) {
  if (bPerUser) {
    const unsigned long long uId = (static_cast<unsigned long long>(uHigh) << 32) | uLow;
    std::snprintf(sz, sizeof(sz), "input_%llu.ini", uId);
  } else {
    std::snprintf(sz, sizeof(sz), "input.ini");
  }
}

// Three bytes per UTF-16 unit is the most that UTF-8 needs, so any path of kPathChars fits. The
// length of -1 includes the closing zero.
bool ToUtf8(const char16_t* pszWide, char (&sz)[kPathChars * 3]) {
  return WideCharToMultiByte(CP_UTF8, 0, pszWide, -1, sz, sizeof(sz), nullptr, nullptr) > 0;
}

// Writes the text under a name beside the file (its ".ini" as ".new", so it fits wherever
// the file's name fits), then puts it in the file's place; the previous file stays whole
// when anything fails.
bool WriteReplacing(const char16_t* pszPath, const std::string& text) {
  char16_t szNew[kPathChars] = {};
  size_t n = 0;
  while (n + 1 < kPathChars && pszPath[n]) ++n;
  // Refuses a path that does not end within the buffer, or one too short to hold the four
  // characters replaced below.
  if (pszPath[n] || n < 4) return false;
  std::memcpy(szNew, pszPath, n * sizeof(char16_t));
  // Overwrites the last four characters, turning "input.ini" into "input.new" without making the
  // path longer.
  for (size_t i = 0; i < 4; ++i) szNew[n - 4 + i] = static_cast<char16_t>(kNewFileExtension[i]);
  char szFrom[kPathChars * 3], szTo[kPathChars * 3];
  // Both conversions are done before the file is created, so a failure here leaves nothing to
  // delete.
  if (!ToUtf8(szNew, szFrom) || !ToUtf8(pszPath, szTo)) return false;
  HANDLE h = CreateFileW(szNew, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD nWritten = 0;
  // The size must fit the 32-bit count of WriteFile, and a short write counts as a failure.
  const bool bWritten =
      text.size() <= 0xFFFFFFFFu &&
      WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr) && nWritten == text.size();
  // Closed before the move, since the handle was opened without sharing and would block it. The
  // result counts because a failed close may mean lost data.
  const bool bClosed = CloseHandle(h) != 0;
  if (!bWritten || !bClosed || !MoveFileExA(szFrom, szTo, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(szNew);
    return false;
  }
  return true;
}

HANDLE OpenForReading(const char16_t* pszPath) {
  return CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void ReportRead(const char* pszName, int32_t nCount) {
  char sz[160];
  std::snprintf(sz, sizeof(sz), "CControllerManagerX360: %s read, %d bindings\n", pszName, static_cast<int>(nCount));
  OutputDebugStringA(sz);
}

// Clears the user's bindings before looking for the file, so bindings of an earlier user never
// remain when this one has no file.
void LoadUserFile(CControllerManagerX360& m, bool bPerUser, uint32_t uLow, uint32_t uHigh) {
  m.ResetUserBindings();
  char szName[48];
  UserFileName(szName, bPerUser, uLow, uHigh);
  char16_t szPath[kPathChars];
  // A path that cannot be built is treated like a file that does not exist.
  HANDLE h = BuildUserPath(szPath, szName) ? OpenForReading(szPath) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) {
    char sz[160];
    std::snprintf(sz, sizeof(sz), "CControllerManagerX360: no %s, the defaults apply\n", szName);
    OutputDebugStringA(sz);
    return;
  }
  // The handle still belongs to this function, which closes it once all lines are read.
  CBindingLineReader reader(h);
  const int32_t n = ReadUserBindings(m, reader);
  CloseHandle(h);
  ReportRead(szName, n);
}

void SaveUserFile(const CControllerManagerX360& m, bool bPerUser, uint32_t uLow, uint32_t uHigh) {
  char szName[48];
  UserFileName(szName, bPerUser, uLow, uHigh);
  char16_t szPath[kPathChars];
  if (!BuildUserPath(szPath, szName)) return;
  WriteReplacing(szPath, FormatUserBindings(m));
}

// Reads default_input.ini; false when it does not open.
bool LoadDefaultFile(CControllerManagerX360& m) {
  // Happens even when the file then fails to open, which gives LoadOrCreateDefaultBindings empty
  // sets to fill.
  m.ResetDefaultBindings();
  char16_t szPath[kPathChars];
  BuildPlainPath(szPath, kDefaultFileName);
  HANDLE h = OpenForReading(szPath);
  if (h == INVALID_HANDLE_VALUE) return false;
  CBindingLineReader reader(h);
  const int32_t n = ReadDefaultBindings(m, reader);
  CloseHandle(h);
  ReportRead(kDefaultFileName, n);
  return true;
}

}  // namespace

// Keeps device names fit for a single header line: no control characters and a limited length. An
// empty name passes.
bool IsStorableDeviceName(std::string_view name) {
  if (name.size() > kMaxDeviceNameLength) return false;
  for (char c : name)
    if (IsControl(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsStorableDeviceName(const char* pszName) {
  if (!pszName) return false;
  // Looks at most one character past the limit. A longer name thus gets a length of limit plus one
  // and fails the size test, without a search for its end.
  return IsStorableDeviceName(std::string_view(pszName, strnlen(pszName, kMaxDeviceNameLength + 1)));
}

// Reads blanks, one optional sign and digits, and stops at the first other character. Text without
// digits gives 0, and values outside the 32-bit range are clamped to its ends.
int32_t ParseBindingValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool bNegative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops growing past 2147483648 while still consuming digits, so the 64-bit value cannot
    // overflow. "99999999999" stops at 9999999999 and is clamped to 2147483647.
    if (v <= static_cast<int64_t>(INT32_MAX) + 1) v = v * 10 + (text[i] - '0');
  }
  if (bNegative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Keeps the pointer and does not copy the text, which must therefore outlive the reader.
CBindingLineReader::CBindingLineReader(const char* pText, size_t nSize) : m_pText(pText), m_nTextSize(nSize) {}

CBindingLineReader::CBindingLineReader(void* hFile) : m_hFile(hFile) {}

// Loads the next chunk from the file or from memory. Once the end is reached m_bEnd makes every
// later call fail at once.
bool CBindingLineReader::Fill() {
  if (m_bEnd) return false;
  m_nPos = 0;
  m_nChunk = 0;
  if (m_hFile) {
    DWORD nRead = 0;
    // A read error ends the text just as the end of the file does; the lines read so far stay in
    // effect.
    if (!ReadFile(m_hFile, m_abChunk, sizeof(m_abChunk), &nRead, nullptr) || nRead == 0) {
      m_bEnd = true;
      return false;
    }
    m_nChunk = nRead > sizeof(m_abChunk) ? sizeof(m_abChunk) : nRead;
    return true;
  }
  const size_t n = m_nTextSize < sizeof(m_abChunk) ? m_nTextSize : sizeof(m_abChunk);
  if (n == 0) {
    m_bEnd = true;
    return false;
  }
  std::memcpy(m_abChunk, m_pText, n);
  m_pText += n;
  m_nTextSize -= n;
  m_nChunk = n;
  return true;
}

// Returns a view into the reader's own line buffer, so it is valid until the next call. Lines may
// span several chunks, because Fill is called in the middle of a line when needed.
bool CBindingLineReader::Next(std::string_view& line) {
  for (;;) {
    // One byte past the line buffer is kept, so a CR that ends a full line can go.
    size_t nLength = 0;
    bool bTooLong = false;
    bool bAny = false;
    for (;;) {
      if (m_nPos >= m_nChunk && !Fill()) {
        // Tells the end of the text from a last line without a break: "a\nb" gives two lines,
        // while "a\n" gives one and no empty line after it.
        if (!bAny) return false;
        break;  // the last line, without a line break
      }
      bAny = true;
      const char c = m_abChunk[m_nPos++];
      if (c == '\n') break;
      // Characters that do not fit are still consumed up to the line break, so the next line
      // starts in the right place.
      if (nLength < sizeof(m_abLine))
        m_abLine[nLength++] = c;
      else
        bTooLong = true;
    }
    // The CR is removed before the length test, so a line has the same limit with either kind of
    // line break.
    if (nLength > 0 && m_abLine[nLength - 1] == '\r') --nLength;
    if (bTooLong || nLength >= kLineBufferSize) continue;  // dropped whole
    line = std::string_view(m_abLine, nLength);
    return true;
  }
}

int32_t ReadUserBindings(CControllerManagerX360& m, CBindingLineReader& reader) {
  // Bindings before the first header go to the plane keys.
  CBindingTextReader text(m, kUserSections, kUserDevices, m.m_ownedUserSets,
                          Selection{&m.m_planeKeys, ActionTable::Key});
  std::string_view line;
  while (reader.Next(line)) text.Apply(line);
  return text.Stored();
}

// Produces the text that ReadUserBindings takes, sections first and device profiles after them.
std::string FormatUserBindings(const CControllerManagerX360& m) {
  std::string out;
  for (const Section& s : kUserSections) {
    out += "\n\n";
    out += s.pszHeader;
    out += '\n';
    AppendLines(out, m.*s.pSet, s.eTable);
  }
  for (const DeviceKind& d : kUserDevices) AppendDevices(out, m, d, true);
  return out;
}

// Reads the defaults while choosing between keyboard layouts. Given lines A, #FR, B, #ENDFR, C, an
// AZERTY keyboard takes B and C and any other takes A and C.
int32_t ReadDefaultBindings(CControllerManagerX360& m, CBindingLineReader& reader) {
  CBindingTextReader text(m, kDefaultSections, kDefaultDevices, m.m_ownedDefaultSets,
                          Selection{&m.m_defaultMenuKeys, ActionTable::Key});
  enum class Skip { None, ToFrench, ToEndFrench };
  const bool bAzerty = m.m_bAzerty != 0;
  // Everything before "#FR" is skipped for AZERTY, headers included, so the French part must name
  // its own sections.
  Skip eSkip = bAzerty ? Skip::ToFrench : Skip::None;
  std::string_view line;
  while (reader.Next(line)) {
    if (eSkip == Skip::ToFrench) {
      if (line == "#FR") eSkip = Skip::None;
      continue;
    }
    if (eSkip == Skip::ToEndFrench) {
      // The marker itself is consumed here too; without it the rest of the file is skipped.
      if (line == "#ENDFR") eSkip = Skip::None;
      continue;
    }
    // For AZERTY this marker is never tested here, and "#ENDFR" passes to Apply, where it has no
    // effect because it holds no equals sign.
    if (!bAzerty && line == "#FR") {
      eSkip = Skip::ToEndFrench;
      continue;
    }
    text.Apply(line);
  }
  return text.Stored();
}

std::string FormatDefaultBindings(const CControllerManagerX360& m) {
  std::string out;
  for (const Section& s : kDefaultSections) {
    // The two menu sections' headers follow one line break, the others two.
    const bool bMenu = s.pSet == &CControllerManagerX360::m_defaultMenuKeys ||
                       s.pSet == &CControllerManagerX360::m_defaultMenuMouse;
    out += bMenu ? "\n" : "\n\n";
    out += s.pszHeader;
    out += '\n';
    AppendLines(out, m.*s.pSet, s.eTable);
  }
  // No "_M_" blocks.
  for (size_t i = 0; i < 3; ++i) AppendDevices(out, m, kDefaultDevices[i], false);
  return out;
}

void CControllerManagerX360::SaveBindings() { SaveUserFile(*this, false, 0, 0); }

void CControllerManagerX360::SaveUserBindings(uint32_t uIdLow, uint32_t uIdHigh) {
  SaveUserFile(*this, true, uIdLow, uIdHigh);
}

void CControllerManagerX360::LoadBindings() { LoadUserFile(*this, false, 0, 0); }

// The two halves of the id must be the same as in SaveUserBindings, since they form the file name.
void CControllerManagerX360::LoadUserBindings(uint32_t uIdLow, uint32_t uIdHigh) {
  LoadUserFile(*this, true, uIdLow, uIdHigh);
}

void CControllerManagerX360::LoadDefaultBindings() { LoadDefaultFile(*this); }

// Falls back to the built-in defaults when the file does not open, then writes them out so that a
// later start finds a file. A file that opens is taken as it is, even if it holds no bindings.
void CControllerManagerX360::LoadOrCreateDefaultBindings() {
  if (LoadDefaultFile(*this)) return;
  FillBuiltInDefaultBindings();
  SaveDefaultBindings();
}

void CControllerManagerX360::SaveDefaultBindings() {
  char16_t szPath[kPathChars];
  BuildPlainPath(szPath, kDefaultFileName);
  WriteReplacing(szPath, FormatDefaultBindings(*this));
}

/*
 * Looks up values in line-based text files and writes such files, both through standard file
 * streams. FindValue and ReadLine load the current line, and the GetToken family then splits that
 * line again without touching the file. Returned text points into one shared token buffer, so it
 * holds only until the next call that extracts a token. FindValue and CountLines rewind the stream
 * that ReadLine walks, so calling either inside a ReadLine loop moves the loop's place. The writer
 * puts out values with no separators of its own, and Close tells whether they were all written.
 */
#include "app/settings/SettingsStream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>

#include "win32/misc.h"

namespace {

constexpr const char* kStringDelims = " ,={};\t\n";
// Splits at a colon too: "16:9" gives 16 and 9 here but stays one token under kStringDelims.
constexpr const char* kFloatDelims = " ,={}:;\t\n";
// Semicolons, braces and tabs stay in the value: "= 5;" gives "5;".
constexpr const char* kDefaultValueDelims = " ,=";
constexpr const char* kReadLineDelims = " ,{};=\t\n";

// UTF-16 path to a POSIX path: UTF-8, backslashes as slashes. Empty on failure.
std::string ToPosixPath(const char16_t* pszPath) {
  if (!pszPath || !*pszPath) return std::string();
  // Length -1 makes the count include the terminating null, which the resize below drops again.
  const int nNeeded = WideCharToMultiByte(CP_UTF8, 0, pszPath, -1, nullptr, 0, nullptr, nullptr);
  if (nNeeded <= 0) return std::string();
  std::string out(static_cast<size_t>(nNeeded), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, pszPath, -1, out.data(), nNeeded, nullptr, nullptr) != nNeeded) {
    return std::string();
  }
  out.resize(std::strlen(out.c_str()));
  for (char& c : out) {
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so this can't hit part of one.
    if (c == '\\') c = '/';
  }
  return out;
}

// Token nIndex (0-based) of pszText split by pszDelims, copied to pszOut; false when absent.
// pszText is left unchanged.
bool FindToken(const char* pszText, int32_t nIndex, const char* pszDelims, char* pszOut, size_t nOutSize) {
  if (nIndex < 0 || !pszDelims) return false;
  const char* p = pszText;
  for (int32_t i = 0;; ++i) {
    // A run of delimiters counts as one, so "a,,b" has just two tokens, 0 and 1.
    p += std::strspn(p, pszDelims);
    if (!*p) return false;
    const size_t nLen = std::strcspn(p, pszDelims);
    if (i == nIndex) {
      // Longer tokens are cut to leave room for the null; nOutSize must be at least 1 or the
      // subtraction wraps.
      const size_t nCopy = nLen < nOutSize - 1 ? nLen : nOutSize - 1;
      std::memcpy(pszOut, p, nCopy);
      pszOut[nCopy] = '\0';
      return true;
    }
    p += nLen;
  }
}

// Lines ended by CR LF read like lines ended by LF, as a text-mode stream reads them.
void StripCarriageReturn(char* pszLine) {
  const size_t n = std::strlen(pszLine);
  if (n > 0 && pszLine[n - 1] == '\r') pszLine[n - 1] = '\0';
}

// Decimal integer as the standard conversion reads it: non-numeric text gives 0; values out of
// range saturate instead of being undefined.
int32_t ToInt(const char* pszText) {
  if (!pszText) return 0;
  errno = 0;
  const long n = std::strtol(pszText, nullptr, 10);
  // With a 64-bit long these tests clamp; with a 32-bit one strtol already has. "3000000000" gives
  // 2147483647 either way.
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

}  // namespace

// ---- reader ----

CSettingsReader::CSettingsReader(const char16_t* pszPath) {
  m_szLine[0] = m_szWork[0] = m_szToken[0] = '\0';
  const std::string path = ToPosixPath(pszPath);
  if (!path.empty()) m_stream.open(path, std::ios::in | std::ios::binary);
}

CSettingsReader::~CSettingsReader() = default;

bool CSettingsReader::IsOpen() const { return m_stream.is_open(); }

void CSettingsReader::Close() {
  if (m_stream.is_open()) m_stream.close();
}

const char* CSettingsReader::FindValue(const char* pszKey, int32_t nIndex, const char* pszDelims) {
  if (!m_stream.is_open() || !pszKey || !pszDelims) {
    m_szLine[0] = '\0';
    return nullptr;
  }
  // An earlier search that ran to the end leaves the fail state set, and seekg would then do
  // nothing.
  m_stream.clear();
  m_stream.seekg(0, std::ios::beg);
  for (;;) {
    // A failed read is the end of the file or a line of 1024 characters or more: either way the
    // key reads as absent.
    if (!m_stream.getline(m_szLine, kBufferSize)) break;
    StripCarriageReturn(m_szLine);
    std::memcpy(m_szWork, m_szLine, sizeof(m_szWork));
    // The key matches anywhere in the line, so "Width" is also found in "WindowWidth = 800".
    const char* pKey = std::strstr(m_szWork, pszKey);
    if (!pKey) continue;
    const char* pEquals = std::strchr(pKey, '=');
    if (!pEquals) continue;
    // A line with too few tokens doesn't end the search: for "size = 640, 480", index 1 gives
    // "480" and index 2 moves on to later lines.
    if (FindToken(pEquals + 1, nIndex, pszDelims, m_szToken, sizeof(m_szToken))) return m_szToken;
  }
  m_szLine[0] = '\0';
  return nullptr;
}

const char* CSettingsReader::FindValueDefault(const char* pszKey, int32_t nIndex) {
  return FindValue(pszKey, nIndex, kDefaultValueDelims);
}

const char* CSettingsReader::GetToken(int32_t nIndex, const char* pszDelims) {
  return FindToken(m_szLine, nIndex, pszDelims, m_szToken, sizeof(m_szToken)) ? m_szToken : nullptr;
}

const char* CSettingsReader::GetTokenString(int32_t nIndex) { return GetToken(nIndex, kStringDelims); }

int32_t CSettingsReader::GetTokenInt(int32_t nIndex) { return GetTokenInt(nIndex, kStringDelims); }

int32_t CSettingsReader::GetTokenInt(int32_t nIndex, const char* pszDelims) {
  const char* p = GetToken(nIndex, pszDelims);
  // An absent token and a literal 0 look the same to the caller.
  return p ? ToInt(p) : 0;
}

float CSettingsReader::GetTokenFloat(int32_t nIndex) {
  const char* p = GetToken(nIndex, kFloatDelims);
  return p ? std::strtof(p, nullptr) : 0.0f;
}

bool CSettingsReader::GetTokenBool(int32_t nIndex) {
  const char* p = GetToken(nIndex, kStringDelims);
  return p && (std::strcmp(p, "true") == 0 || std::strcmp(p, "TRUE") == 0);
}

bool CSettingsReader::ReadLine() {
  if (!m_stream.is_open() || !m_stream.getline(m_szLine, kBufferSize)) {
    m_szLine[0] = '\0';
    return false;
  }
  StripCarriageReturn(m_szLine);
  // The first token becomes the current token.
  if (!FindToken(m_szLine, 0, kReadLineDelims, m_szToken, sizeof(m_szToken))) m_szToken[0] = '\0';
  // Blank lines also return true, with an empty token, so they don't end a read loop.
  return true;
}

int32_t CSettingsReader::CountLines() {
  if (!m_stream.is_open()) return 0;
  m_stream.clear();
  m_stream.seekg(0, std::ios::beg);
  // Counting into a std::string has no 1024-character limit, and a last line without a line feed
  // counts too: "a\nb" gives 2.
  int32_t nLines = 0;
  std::string line;
  while (std::getline(m_stream, line)) ++nLines;
  m_stream.clear();
  m_stream.seekg(0, std::ios::beg);
  return nLines;
}

// ---- writer ----

CSettingsWriter::CSettingsWriter(const char16_t* pszPath) {
  // A locale with digit grouping could write 1280 as "1,280", which the reader would split into 1
  // and 280.
  m_stream.imbue(std::locale::classic());
  const std::string path = ToPosixPath(pszPath);
  if (!path.empty()) m_stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

CSettingsWriter::~CSettingsWriter() = default;

bool CSettingsWriter::IsOpen() const { return m_stream.is_open(); }

bool CSettingsWriter::IsGood() const { return m_stream.is_open() && m_stream.good(); }

bool CSettingsWriter::Close() {
  if (!m_stream.is_open()) return false;
  // Flushing first makes a failed buffered write show in the state read next; a failure in close
  // itself is caught by the fail test.
  m_stream.flush();
  const bool bGood = m_stream.good();
  m_stream.close();
  return bGood && !m_stream.fail();
}

void CSettingsWriter::WriteText(const char* pszText) {
  if (pszText) m_stream << pszText;
}
void CSettingsWriter::WriteInt(int32_t nValue) { m_stream << nValue; }
void CSettingsWriter::WriteUInt(uint32_t nValue) { m_stream << nValue; }
void CSettingsWriter::WriteFloat(float fValue) { m_stream << fValue; }
void CSettingsWriter::WriteBool(bool bValue) { m_stream << (bValue ? "true\n" : "false\n"); }
void CSettingsWriter::WriteBoolWord(bool bValue) { m_stream << (bValue ? "true" : "false"); }

void CSettingsWriter::WriteTextLine(const char* pszText) {
  WriteText(pszText);
  m_stream << '\n';
  // The flush hands the line to the system now, so IsGood right afterwards reflects it.
  m_stream.flush();
}
void CSettingsWriter::WriteIntLine(int32_t nValue) {
  WriteInt(nValue);
  m_stream << '\n';
  m_stream.flush();
}
void CSettingsWriter::WriteUIntLine(uint32_t nValue) {
  WriteUInt(nValue);
  m_stream << '\n';
  m_stream.flush();
}
void CSettingsWriter::WriteFloatLine(float fValue) {
  WriteFloat(fValue);
  m_stream << '\n';
  m_stream.flush();
}

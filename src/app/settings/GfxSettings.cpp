/*
 * Reads the graphics settings from a text file in the user's documents folder into one global
 * structure, derives the render size from them, and writes them back. Loading resets the
 * structure, fills it from the file or from the desktop values, picks the full-screen or windowed
 * size, scales it by the antialias factor and finally copies the results into the saved fields.
 * Saving takes mostly those saved fields, so loading must come first. It writes a second file and
 * then moves it over the real one.
 */
#include "app/settings/GfxSettings.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/settings/SettingsStream.h"
#include "core/math/ScreenSize.h"
#include "win32/files.h"
#include "win32/misc.h"

GraphicsSettings g_GraphicsSettings;

namespace {

constexpr size_t kPathChars = 256;
constexpr const char* kValueDelims = " ,=";
constexpr const char* kSizeDelims = " x";

// Appends ASCII text to a wide path; false when the buffer would overflow.
bool AppendAscii(char16_t* pszPath, size_t nCapacity, const char* pszText) {
  size_t n = 0;
  while (pszPath[n]) ++n;
  const size_t nAdd = std::strlen(pszText);
  // The extra 1 is the terminator. With 250 characters in a buffer of 256, five more fit exactly
  // and six are refused with the path unchanged.
  if (n + nAdd + 1 > nCapacity) return false;
  // Going through unsigned char stops a byte above 0x7F from being sign-extended into a different
  // wide character.
  for (size_t i = 0; i < nAdd; ++i) pszPath[n + i] = static_cast<char16_t>(static_cast<unsigned char>(pszText[i]));
  pszPath[n + nAdd] = u'\0';
  return true;
}

// Documents\VESKO\DRVT and the settings file in it, each in a buffer of 256 wide characters.
bool BuildPaths(char16_t* pszFolder, char16_t* pszFile, const char* pszFileName) {
  char16_t szDocuments[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, szDocuments) < 0) return false;
  size_t n = 0;
  while (szDocuments[n]) ++n;
  // The system path buffer can be longer than the 256 characters of the output, so the length is
  // checked before the copy: 255 characters plus the terminator fit, 256 do not.
  if (n + 1 > kPathChars) return false;
  std::memcpy(pszFolder, szDocuments, (n + 1) * sizeof(char16_t));
  if (!AppendAscii(pszFolder, kPathChars, "\\VESKO\\DRVT")) return false;
  // The folder is copied before the file name is added, so pszFolder stays a plain folder path for
  // CreateDirectoryW.
  std::memcpy(pszFile, pszFolder, kPathChars * sizeof(char16_t));
  return AppendAscii(pszFile, kPathChars, "\\") && AppendAscii(pszFile, kPathChars, pszFileName);
}

// The decimal conversion: non-numeric text gives 0, out-of-range values saturate.
int32_t ToInt(const char* pszText) {
  // strtol clamps to the range of long. Where long is 32 bits the two tests below cannot be true;
  // they matter where it is 64 bits.
  const long n = std::strtol(pszText, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

int32_t FindInt(CSettingsReader& reader, const char* pszKey, int32_t nIndex, const char* pszDelims,
                int32_t nDefault) {
  // The index picks one value from the key's line. For a size written as 1920x1080, index 0 gives
  // 1920 and index 1 gives 1080, as x is among the size delimiters.
  const char* p = reader.FindValue(pszKey, nIndex, pszDelims);
  return p ? ToInt(p) : nDefault;
}

bool FindBool(CSettingsReader& reader, const char* pszKey) {
  // Positions on the key's line; an absent key leaves an empty current line, which reads false.
  reader.FindValue(pszKey, 0, kValueDelims);
  return reader.GetTokenBool(1);
}

int32_t ParseAspectKind(const char* pszText) {
  // FindValue gives null for an absent key, which ends up as automatic, like any text that does
  // not match exactly. The texts must stay in step with GetAspectKindText, or a saved ratio would
  // load as automatic.
  if (!pszText) return ASPECT_AUTO;
  if (std::strcmp(pszText, "16:9") == 0) return ASPECT_16_9;
  if (std::strcmp(pszText, "16:10") == 0) return ASPECT_16_10;
  if (std::strcmp(pszText, "4:3") == 0) return ASPECT_4_3;
  if (std::strcmp(pszText, "2.35:1") == 0) return ASPECT_235_1;
  return ASPECT_AUTO;
}

bool IsFullScreenAllowed() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return true;  // unknown version: no restriction
  // Windows versions below 5.2 are refused: 5.1 gives false, 5.2 and 6.0 give true.
  return !(info.dwMajorVersion < 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion < 2));
}

// Chosen size times antialias, truncated toward zero. A factor that would overflow the 32-bit
// render size falls back to 1.0.
void ComputeRenderSize(GraphicsSettings& gs, int32_t nWidth, int32_t nHeight) {
  const uint32_t nW = static_cast<uint32_t>(nWidth);
  const uint32_t nH = static_cast<uint32_t>(nHeight);
  const float fW = static_cast<float>(nW) * gs.m_fAntialias;
  const float fH = static_cast<float>(nH) * gs.m_fAntialias;
  constexpr float kLimit = 4294967296.0f;  // 2^32
  // Converting a float of 2^32 or more to uint32_t is undefined, hence the test before the casts.
  // 1366 times 0.75 is 1024.5 and becomes 1024; 1280 times 4000000 exceeds the limit, so the size
  // stays 1280 and the factor is reset to 1.0 for both directions.
  if (fW < kLimit && fH < kLimit) {
    gs.m_nRenderWidth = static_cast<uint32_t>(fW);
    gs.m_nRenderHeight = static_cast<uint32_t>(fH);
  } else {
    gs.m_fAntialias = 1.0f;
    gs.m_nRenderWidth = nW;
    gs.m_nRenderHeight = nH;
  }
}

}  // namespace

const char* GetAspectKindText(int32_t nAspectKind) {
  switch (nAspectKind) {
    case ASPECT_4_3: return "4:3";
    case ASPECT_16_9: return "16:9";
    case ASPECT_16_10: return "16:10";
    case ASPECT_235_1: return "2.35:1";
    default: return "auto";
  }
}

bool LoadGraphicsSettings(uint32_t nDesktopWidth, uint32_t nDesktopHeight, uint32_t nDesktopRefreshRate) {
  GraphicsSettings& gs = g_GraphicsSettings;
  // Starts from the defaults, so a second load keeps nothing from the first and fields not
  // assigned below hold their initial values.
  gs = GraphicsSettings();

  char16_t szFolder[kPathChars] = {};
  char16_t szFile[kPathChars] = {};
  const bool bPath = BuildPaths(szFolder, szFile, "gfx_settings.ini");
  // Only the last level: without the VESKO folder nothing is created and the file cannot open.
  if (bPath) CreateDirectoryW(szFolder, nullptr);
  CSettingsReader reader(bPath ? szFile : nullptr);

  // A missing key and a missing file lead to different values. A file without display_resolution
  // gives 1280x720, and one without vsync gives false; with no file at all, the desktop size is
  // used and both vsync and full screen are on.
  if (reader.IsOpen()) {
    gs.m_nDisplayWidth = FindInt(reader, "display_resolution", 0, kSizeDelims, 1280);
    gs.m_nDisplayHeight = FindInt(reader, "display_resolution", 1, kSizeDelims, 720);
    gs.m_nWindowedWidth = FindInt(reader, "display_resolution_windowed", 0, kSizeDelims, 1280);
    gs.m_nWindowedHeight = FindInt(reader, "display_resolution_windowed", 1, kSizeDelims, 720);
    gs.m_nRefreshRate = FindInt(reader, "refresh_rate", 0, kValueDelims, 60);
    gs.m_nAspectKind = ParseAspectKind(reader.FindValue("aspect_ratio", 0, kValueDelims));
    const char* pszAntialias = reader.FindValue("antialias", 0, kValueDelims);
    gs.m_fAntialias = pszAntialias ? std::strtof(pszAntialias, nullptr) : 1.0f;
    gs.m_bFullScreen = FindBool(reader, "fullscreen_init");
    gs.m_bVsync = FindBool(reader, "vsync");
    gs.m_bFakeFullScreen = FindBool(reader, "fake_fullscreen");
  } else {
    gs.m_nDisplayWidth = gs.m_nWindowedWidth = static_cast<int32_t>(nDesktopWidth);
    gs.m_nDisplayHeight = gs.m_nWindowedHeight = static_cast<int32_t>(nDesktopHeight);
    gs.m_nRenderWidth = nDesktopWidth;
    gs.m_nRenderHeight = nDesktopHeight;
    gs.m_nRefreshRate = static_cast<int32_t>(nDesktopRefreshRate);
    gs.m_bVsync = true;
    gs.m_bFullScreen = true;
  }
  gs.m_nBaseWidth = 1280;
  gs.m_nBaseHeight = 720;

  // The file may hold anything: a factor that is not finite and positive is taken as 1.0.
  if (!(std::isfinite(gs.m_fAntialias) && gs.m_fAntialias > 0.0f)) gs.m_fAntialias = 1.0f;

  int32_t nChosenWidth, nChosenHeight;
  if (!IsFullScreenAllowed()) {
    // Full screen wanted but not allowed is turned off, while the request flag remembers the wish.
    // The windowed size is then used, whatever the display size says.
    if (gs.m_bFullScreen) {
      gs.m_bFullScreen = false;
      gs.m_bRequestFullScreen = true;
    }
    nChosenWidth = gs.m_nWindowedWidth;
    nChosenHeight = gs.m_nWindowedHeight;
  } else if (gs.m_bFullScreen) {
    nChosenWidth = gs.m_nDisplayWidth;
    nChosenHeight = gs.m_nDisplayHeight;
    gs.m_bRequestFullScreen = true;
  } else {
    nChosenWidth = gs.m_nWindowedWidth;
    nChosenHeight = gs.m_nWindowedHeight;
    gs.m_bRequestFullScreen = false;
  }
  // Must follow the repair of the factor above, which keeps NaN and negative values out of the
  // casts, and precede the float copies below, which are taken from its result.
  ComputeRenderSize(gs, nChosenWidth, nChosenHeight);

  gs.m_fRenderWidth = static_cast<float>(gs.m_nRenderWidth);
  gs.m_fRenderHeight = static_cast<float>(gs.m_nRenderHeight);
  gs.m_fBaseWidth = static_cast<float>(gs.m_nBaseWidth);
  gs.m_fBaseHeight = static_cast<float>(gs.m_nBaseHeight);
  gs.m_nHalfBaseWidth = 640;
  gs.m_nHalfBaseHeight = 360;
  gs.m_fHalfBaseWidth = 640.0f;
  gs.m_fHalfBaseHeight = 360.0f;
  // A zero height keeps the default ratio rather than an infinite or undefined one.
  if (gs.m_nRenderHeight != 0) gs.m_fRenderAspect = gs.m_fRenderWidth / gs.m_fRenderHeight;
  zylib::SetScreenSize(gs.m_fRenderWidth, gs.m_fRenderHeight);

  // SaveGraphicsSettings writes these copies. The factor is copied after both corrections, so an
  // unusable one in the file is saved back as 1.0.
  gs.m_bSavedVsync = gs.m_bVsync;
  gs.m_nSavedRefreshRate = gs.m_nRefreshRate;
  gs.m_nSavedAspectKind = gs.m_nAspectKind;
  gs.m_fSavedAntialias = gs.m_fAntialias;
  gs.m_nSavedDisplayWidth = gs.m_nDisplayWidth;
  gs.m_nSavedDisplayHeight = gs.m_nDisplayHeight;
  gs.m_nSavedWindowedWidth = gs.m_nWindowedWidth;
  gs.m_nSavedWindowedHeight = gs.m_nWindowedHeight;

  reader.Close();
  return true;
}

bool SaveGraphicsSettings() {
  const GraphicsSettings& gs = g_GraphicsSettings;
  char16_t szFolder[kPathChars] = {};
  char16_t szFile[kPathChars] = {};
  char16_t szNew[kPathChars] = {};
  if (!BuildPaths(szFolder, szFile, "gfx_settings.ini")) return false;
  if (!BuildPaths(szFolder, szNew, "gfx_settings.ini.new")) return false;
  CreateDirectoryW(szFolder, nullptr);

  // Written under another name first, so a failed write never destroys the previous file.
  bool bWritten;
  {
    // The block bounds the writer's lifetime, so the new file is closed before it is moved or
    // deleted below.
    CSettingsWriter writer(szNew);
    if (!writer.IsOpen()) return false;
    writer.WriteText("# --- Display Settings ---\n");
    // The parts join into one line such as "display_resolution = 1920x1080", the form the loader
    // splits at the x.
    writer.WriteText("display_resolution = ");
    writer.WriteInt(gs.m_nSavedDisplayWidth);
    writer.WriteText("x");
    writer.WriteIntLine(gs.m_nSavedDisplayHeight);
    writer.WriteText("display_resolution_windowed = ");
    writer.WriteInt(gs.m_nSavedWindowedWidth);
    writer.WriteText("x");
    writer.WriteIntLine(gs.m_nSavedWindowedHeight);
    writer.WriteText("refresh_rate = ");
    writer.WriteIntLine(gs.m_nSavedRefreshRate);
    writer.WriteText("fullscreen_init = ");
    writer.WriteBool(gs.m_bFullScreen);
    writer.WriteText("aspect_ratio = ");
    writer.WriteTextLine(GetAspectKindText(gs.m_nSavedAspectKind));
    writer.WriteText("antialias = ");
    writer.WriteFloatLine(gs.m_fSavedAntialias);
    writer.WriteText("vsync = ");
    writer.WriteBool(gs.m_bSavedVsync);
    writer.WriteText("\n# --- Debug Settings ---\n");
    writer.WriteText("fake_fullscreen = ");
    writer.WriteBool(gs.m_bFakeFullScreen);
    // The result is kept rather than returned at once, so that a failed write still reaches the
    // code below that deletes the new file.
    bWritten = writer.Close();
  }

  // Three bytes per wide character are enough for UTF-8: one UTF-16 unit takes at most three
  // bytes, and a surrogate pair takes four for its two units.
  char szNewPath[kPathChars * 3] = {};
  char szFilePath[kPathChars * 3] = {};
  const bool bNames = WideCharToMultiByte(CP_UTF8, 0, szNew, -1, szNewPath, sizeof(szNewPath), nullptr, nullptr) > 0 &&
                      WideCharToMultiByte(CP_UTF8, 0, szFile, -1, szFilePath, sizeof(szFilePath), nullptr, nullptr) > 0;
  if (!bNames) return false;
  // A failed write skips the move through the short-circuit, leaving the previous settings file in
  // place. In both failure cases the new file is deleted and false is returned.
  if (!bWritten || !MoveFileExA(szNewPath, szFilePath, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(szNewPath);
    return false;
  }
  return true;
}

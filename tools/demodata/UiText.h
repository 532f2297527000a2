#pragma once
// The demo data's UI texts: a bitmap font drawn from a built-in pixel design (its glyph atlas a
// texture pack of those texels), text tables and text styles.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demoui {

using Bytes = std::vector<uint8_t>;

// The font's sub-font names: the HUD's and the screens'.
inline constexpr const char* kHudFont = "hud";
inline constexpr const char* kMenuFont = "menu";

// The "OVF" file of the design: one sub-font of that name, its atlas the font package's item 1.
Bytes FontFile(const char* pszSubFont, uint32_t uPriority);
// The atlas package's items: the "UIID" header, the texture pack and its image block.
bool AtlasItems(Bytes* pHeader, Bytes* pPack, Bytes* pData);

// A font package as a folder tree: <out>/00 the "OVF" file (one sub-font of that name), <out>/01
// its atlas (00 the "UIID" header, 01 the texture pack, 02 its image block). False when a file
// cannot be written.
bool WriteFontPackage(const std::filesystem::path& out, const char* pszSubFont, uint32_t uPriority);
// The characters of the pixel design (the font's glyphs besides the space).
const char* FontCharacters();
// Advance of a glyph and the line height, in pixels.
inline constexpr int32_t kAdvance = 12;
inline constexpr int32_t kLineHeight = 16;

// The HUD's text table (labels of the HUD's texts and styles) and the string-map slots that name
// its messages: (slot, label).
Bytes HudTextTable();
std::vector<std::pair<uint32_t, std::string>> HudMessageSlots();
// Labels of the speed and altitude readouts' text items.
inline constexpr const char* kSpeedLabel = "HUD_SPEED";
inline constexpr const char* kAltitudeLabel = "HUD_ALTITUDE";
// The HUD's styles, named like its labels, in the "hud" font.
Bytes HudStyles();

// The first screens' texts and their styles in the "menu" font.
Bytes MenuTextTable();
Bytes MenuStyles();

// The screens' UI data as a folder tree: <out>/00 the font package, 01 the text table, 02 the
// styles. Returns the process exit code.
int WriteMenuUiData(const char* pszOut);

bool WriteBytes(const std::filesystem::path& path, const Bytes& b);

// The loading screen's images: the loading-image table ("LII", one entry naming the image
// package, its mask every loading screen's categories and aircraft types) and the image package
// (a "UIID" set of one texture and its whole rectangle).
inline constexpr uint32_t kLoadingImageDpl = 0x4C444931u;
inline constexpr uint32_t kLoadingImageMask = 0x3F3Au;
inline constexpr int32_t kLoadingImageW = 256, kLoadingImageH = 144;
Bytes LoadingImageTable();
// The image package's items: the "UIID" header, the texture pack and its image block.
bool LoadingImageItems(Bytes* pHeader, Bytes* pPack, Bytes* pData);
// <table> the table; <image>/00, 01, 02 the image package's items. Returns the process exit code.
int WriteLoadingData(const char* pszTable, const char* pszImage);

}  // namespace demoui

/*
 * Turns constants compiled into the program into finished UI files. The pixel design feeds two
 * products, the atlas texels and the glyph records, and a character's position in the design array
 * fixes its atlas cell in both, so they agree without a shared table. In the same way each label
 * array feeds both a text table and a style file, which gives every text a style of its own name.
 * The byte layouts come from the uitext writers, and the functions here only choose the values.
 * The writing functions build their texture items in memory first, then write numbered files and
 * stop at the first one that fails.
 */
#include "UiText.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "QtxrTool.h"
#include "FileBytes.h"
#include "demodata/UiTextFiles.h"

namespace demoui {
namespace {

// The pixel design: 5 x 7 cells a character, '#' set, drawn twice as large into the atlas.
struct Design {
  // The character's code, widened to 16 bits for the glyph record. Two entries with the same
  // character would produce two glyph records with the same code.
  char c;
  // Each row must hold at least 5 characters, because AtlasTexels reads columns 0 to 4 without
  // checking the length. Anything but '#' leaves the texel transparent.
  const char* rows[7];
  int32_t breakClass;
};
// Class numbers that DesignFont copies unchanged into the glyph records. kSpace has no entry in
// the design array and is used for the space glyph that DesignFont adds by hand.
constexpr int32_t kAlpha = 12, kDigit = 11, kInfix = 8, kExclaim = 6, kHyphen = 15, kSymbol = 7, kPostfix = 10,
                  kQuote = 3, kSpace = 28;
// The order is free, since the atlas and the glyph records both derive the cell from the index,
// but the number of entries is bounded: 21 columns by 4 rows give room for 84. The 45 entries here
// fill two rows and three cells of the third. A label that uses a character absent from this
// array, such as a lower-case letter, has no glyph in the font.
constexpr Design kDesign[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}, kDigit},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}, kDigit},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}, kDigit},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}, kDigit},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}, kDigit},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}, kDigit},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}, kDigit},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}, kDigit},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}, kDigit},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}, kDigit},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}, kAlpha},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}, kAlpha},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}, kAlpha},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}, kAlpha},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}, kAlpha},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}, kAlpha},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}, kAlpha},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}, kAlpha},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}, kAlpha},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}, kAlpha},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}, kAlpha},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}, kAlpha},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}, kAlpha},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}, kAlpha},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}, kAlpha},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}, kAlpha},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}, kAlpha},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}, kAlpha},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}, kAlpha},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}, kAlpha},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}, kAlpha},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}, kAlpha},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}, kAlpha},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}, kAlpha},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}, kAlpha},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}, kAlpha},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}, kInfix},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}, kInfix},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}, kInfix},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}, kHyphen},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}, kExclaim},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}, kExclaim},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}, kSymbol},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}, kPostfix},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}, kQuote},
};
// Texels per design cell in each direction. AtlasTexels divides by it to get back from a texel to
// its design cell, so texels 0 and 1 both read column 0 and texels 8 and 9 read column 4.
constexpr int32_t kScale = 2;
// 10 by 14 texels. With the offset of one texel a glyph covers columns 1 to 10 of its 12 and rows
// 1 to 14 of its 16, so raising kScale means enlarging the cells as well.
constexpr int32_t kGlyphW = 5 * kScale, kGlyphH = 7 * kScale;
// Atlas cells: the glyph one texel in from the cell's corner, so that the outline's 2 texels of
// growth stay off the neighbours.
constexpr int32_t kCellW = 12, kCellH = 16, kAtlasW = 256, kAtlasH = 64, kColumns = kAtlasW / kCellW;
constexpr uint32_t kAtlasTextureId = 0x30000001u;
constexpr uint32_t kLoadingImageTextureId = 0x30000002u;

// The glyph atlas: one A8R8G8B8 page, white texels whose alpha is the design.
Bytes AtlasTexels() {
  // Four bytes a texel, all zero at first, so the alpha of every texel starts out transparent.
  Bytes t(static_cast<size_t>(kAtlasW) * kAtlasH * 4, 0);
  // Colour is white even where alpha stays 0. Filtering at a glyph's edge then blends only the
  // alpha and doesn't pull in a dark fringe.
  for (size_t i = 0; i < t.size(); i += 4) t[i] = t[i + 1] = t[i + 2] = 0xFF;
  for (size_t g = 0; g < std::size(kDesign); ++g) {
    // The cell's column and row, plus the one-texel inset. 'A' is entry 10 and starts at x = 121,
    // y = 1; 'L' is entry 21, wraps to the second row and starts at x = 1, y = 17. DesignFont
    // repeats this formula for u and v, so the two must change together.
    const int32_t x0 = static_cast<int32_t>(g % kColumns) * kCellW + 1;
    const int32_t y0 = static_cast<int32_t>(g / kColumns) * kCellH + 1;
    for (int32_t y = 0; y < kGlyphH; ++y)
      for (int32_t x = 0; x < kGlyphW; ++x)
        if (kDesign[g].rows[y / kScale][x / kScale] == '#')
          t[(static_cast<size_t>(y0 + y) * kAtlasW + x0 + x) * 4 + 3] = 0xFF;
  }
  return t;
}

// Makes one glyph record per design entry, all with the same metrics, so the font is fixed-width.
// Bearings, advance, ascent and line height are in 1/64 pixel, which is why they are multiplied by
// 64, while width, height, u and v are whole texels.
uitext::SubFont DesignFont(const char* pszName) {
  uitext::SubFont f;
  f.name = pszName;
  // 14 * 64 = 896. It equals each glyph's bearingY, so the top of a glyph lies on the ascent and
  // its lowest row ends at the baseline.
  f.ascent = kGlyphH * 64;
  f.lineHeight = kLineHeight * 64;
  for (size_t g = 0; g < std::size(kDesign); ++g) {
    uitext::Glyph glyph{static_cast<uint16_t>(static_cast<unsigned char>(kDesign[g].c))};
    // One pixel of space on the left. With a width of 10 and an advance of 12, one pixel is left
    // on the right too.
    glyph.bearingX = 64;
    glyph.bearingY = kGlyphH * 64;
    glyph.advance = kAdvance * 64;
    glyph.width = kGlyphW;
    glyph.height = kGlyphH;
    // Texel position of the glyph itself, not of its cell, hence the same + 1 as in AtlasTexels.
    glyph.u = static_cast<uint16_t>((g % kColumns) * kCellW + 1);
    glyph.v = static_cast<uint16_t>((g / kColumns) * kCellH + 1);
    glyph.breakClass = kDesign[g].breakClass;
    f.glyphs.push_back(glyph);
  }
  // The space needs no texels, so it is added after the loop with an empty size and takes no atlas
  // cell. It still advances by 12 pixels like the other glyphs.
  uitext::Glyph space{' '};
  space.advance = kAdvance * 64;
  space.width = space.height = 0;
  space.breakClass = kSpace;
  f.glyphs.push_back(space);
  return f;
}

// Widens each byte to one UTF-16 unit. The step through unsigned char keeps bytes above 127 from
// being sign-extended, but nothing is decoded, so the texts have to be plain ASCII to come out as
// written.
std::u16string Text(const char* psz) {
  std::u16string s;
  for (; *psz; ++psz) s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*psz)));
  return s;
}

// A style centred on its text's position (no box: the block's middle is the point).
TextStyleValues Centred(uint32_t uColour) {
  TextStyleValues v;
  // Index into the font list of the style file. Styles passes a list with one name, so 0 is the
  // one valid value.
  v.nFontNameIndex = 0;
  v.uColour = uColour;
  v.nHAlign = 1;
  v.nVAlign = 1;
  return v;
}

// One line of UI text. The label serves twice, as the key in the text table and as the name of the
// style, so changing it here changes both files together.
struct Label {
  const char* pszLabel;
  const char* pszText;
};
// The HUD's texts: the readouts' labels (their items draw numbers in the label's style) and the
// mission messages of the string map.
constexpr Label kHudLabels[] = {
    {kSpeedLabel, "SPEED"},
    {kAltitudeLabel, "ALTITUDE"},
    {"HUD_MISSION_ACCOMPLISHED", "MISSION ACCOMPLISHED"},
    {"HUD_MISSION_FAILED", "MISSION FAILED"},
    {"HUD_TIME_OVER", "TIME OVER"},
    {"HUD_PULL_UP", "PULL UP"},
};
// The string-map slots of the messages: mission cleared, game over, time over, altitude warning.
constexpr std::pair<uint32_t, const char*> kHudSlots[] = {
    {5, "HUD_MISSION_ACCOMPLISHED"}, {6, "HUD_MISSION_FAILED"}, {10, "HUD_TIME_OVER"}, {22, "HUD_PULL_UP"}};

// A label written as a literal here has to match the string that looks it up exactly, since the
// text table finds entries by a hash of the label. The order of the rows only decides the entry
// numbers.
constexpr Label kMenuLabels[] = {
    {"STARTUP_AUTOSAVE", "THIS GAME SAVES YOUR PROGRESS AUTOMATICALLY."},
    {"TITLE_PRESS_START", "PRESS START BUTTON"},
    {"MENU_CAMPAIGN", "CAMPAIGN"},
    {"MENU_FREE_MISSION", "FREE MISSION"},
    {"MENU_AIRCRAFT", "AIRCRAFT"},
    {"MENU_OPTIONS", "OPTIONS"},
    {"MENU_CONTINUE", "CONTINUE"},
    {"MENU_REPLAY", "REPLAYS"},
    {"MENU_EXIT", "EXIT GAME"},
    {"MENU_LOADING", "NOW LOADING"},
    {"SELECT_MISSION", "SELECT MISSION"},
    {"SELECT_MISSION_01", "MISSION 01"},
    {"SELECT_MISSION_02", "MISSION 02"},
    {"VIEWER_TITLE", "AIRCRAFT VIEWER"},
    {"FREE_MISSION_TITLE", "FREE MISSION SELECT"},
    {"OPTIONS_TITLE", "OPTIONS"},
    {"MENU_BACK", "B: BACK"},
    {"RESULT_TITLE", "RESULT"},
    {"RESULT_NEXT", "A: NEXT"},
    {"RESULT_REPLAY", "X: SAVE REPLAY"},
    // The result rows' labels (the result lists' label numbers).
    {"RESULT_101", "SCORE"},
    {"RESULT_105", "POINTS"},
    {"RESULT_106", "GUN KILLS"},
    {"RESULT_107", "BONUS"},
    {"RESULT_110", "FIRST KILL"},
    {"RESULT_113", "QUICK KILLS"},
    {"RESULT_114", "CHAIN BONUS"},
    {"RESULT_115", "FIRST-ROUND KILLS"},
    {"RESULT_116", "CHAIN KILLS"},
    {"RESULT_123", "CLEAR"},
    {"RESULT_124", "TIME"},
    {"RESULT_125", "NO DAMAGE"},
    {"RESULT_126", "MULTIPLIER"},
    {"RESULT_129", "TOTAL"},
    {"REPLAY_LIST", "REPLAYS"},
    {"REPLAY_NONE", "NO REPLAYS"},
    {"DIALOG_203", "NO SAVE DATA. CREATE NEW SAVE DATA?"},
    {"DIALOG_204", "THE SAVE DATA IS DAMAGED."},
    {"DIALOG_205", "NOT ENOUGH FREE SPACE TO SAVE."},
    {"DIALOG_206", "THE STORAGE CANNOT BE REACHED."},
    {"DIALOG_207", "THE SAVE DATA COULD NOT BE WRITTEN."},
    {"DIALOG_208", "PLAY WITHOUT SAVING? NO: TRY AGAIN"},
    {"DIALOG_209", "PLAY WITHOUT SAVING? NO: TRY AGAIN"},
    {"DIALOG_210", "SAVING FAILED. STOP SAVING?"},
    {"DIALOG_202", "READING THE REPLAYS..."},
    {"DIALOG_214", "READING THE REPLAY..."},
    {"DIALOG_215", "WRITING THE REPLAY..."},
    {"DIALOG_216", "THE REPLAY COULD NOT BE READ."},
    {"DIALOG_217", "THE REPLAY COULD NOT BE WRITTEN."},
    {"DIALOG_218", "THE REPLAY DATA IS DAMAGED."},
    {"DIALOG_220", "DELETE THIS REPLAY?"},
    {"DIALOG_221", "CHECKING THE GAME DATA..."},
    {"DIALOG_223", "THERE ARE NO REPLAYS."},
    {"DIALOG_224", "THE AIRCRAFT OF THE REPLAY IS NOT AVAILABLE."},
    {"DIALOG_225", "THE REPLAY COULD NOT BE DELETED."},
    {"DIALOG_227", "THE GAME DATA IS DAMAGED."},
    {"DIALOG_230", "THERE ARE TOO MANY REPLAYS."},
    {"DIALOG_300", "THIS AIRCRAFT HAS ONE COLOUR."},
    {"DIALOG_301", "USE YOUR OWN COLOURS?"},
    {"DIALOG_308", "THIS AIRCRAFT HAS NO OTHER COLOURS."},
    {"DIALOG_750", "THE ONLINE SERVICE CANNOT BE REACHED."},
    {"DIALOG_753", "THE ROOM WAS CLOSED."},
    {"DIALOG_800", "MAKING THE ROOM..."},
    {"DIALOG_801", "LOOKING FOR ROOMS..."},
    {"DIALOG_802", "JOINING THE ROOM..."},
    {"DIALOG_803", "LEAVING THE ROOM..."},
    {"DIALOG_804", "WAITING FOR THE HOST..."},
    {"DIALOG_805", "THE ROOM IS FULL."},
    {"DIALOG_806", "THE ROOM COULD NOT BE JOINED."},
    {"DIALOG_807", "THE ROOM COULD NOT BE MADE."},
    {"DIALOG_808", "STARTING THE BATTLE..."},
    {"DIALOG_809", "ENDING THE BATTLE..."},
    {"DIALOG_814", "WAITING FOR THE MEMBERS..."},
    {"DIALOG_818", "STARTING THE BATTLE..."},
    {"DIALOG_819", "ENDING THE BATTLE..."},
    {"DIALOG_831", "SENDING THE INVITATION..."},
    {"DIALOG_852", "THE CONNECTION WAS LOST."},
    {"DIALOG_853", "THE CONNECTION WAS LOST."},
    {"DIALOG_1001", "NEW CONTENT IS OPEN."},
    {"DIALOG_1002", "NEW CONTENT IS OPEN."},
    {"DIALOG_1003", "NEW CONTENT IS OPEN."},
    {"DIALOG_1004", "NEW CONTENT IS OPEN."},
    {"DIALOG_1005", "NEW CONTENT IS OPEN."},
    {"DIALOG_1006", "NEW CONTENT IS OPEN."},
    {"DIALOG_1007", "NEW CONTENT IS OPEN."},
    {"DIALOG_1008", "NEW CONTENT IS OPEN."},
    {"DIALOG_1009", "NEW CONTENT IS OPEN."},
    {"DIALOG_1010", "NEW CONTENT IS OPEN."},
    {"DIALOG_1011", "NEW CONTENT IS OPEN."},
    {"DIALOG_1012", "NEW CONTENT IS OPEN."},
    {"DIALOG_1013", "NEW CONTENT IS OPEN."},
    {"DIALOG_222", "THE GAME DATA COULD NOT BE LOADED. GO BACK?"},
    {"DIALOG_900", "THE SIGNED IN USER HAS CHANGED."},
    {"DIALOG_YES", "YES"},
    {"DIALOG_NO", "NO"},
    {"DIALOG_OK", "A: OK"},
    {"MENU_ONLINE", "ONLINE"},
    {"ONLINE_TITLE", "ONLINE"},
    {"ONLINE_CREATE", "CREATE ROOM"},
    {"ONLINE_FIND", "FIND ROOM"},
    {"ONLINE_ROW", "ROOM"},
    {"ROOM_TITLE", "ROOM"},
    {"ROOM_MEMBER", "MEMBER"},
    {"BRIEFING_TITLE", "BRIEFING"},
    {"BRIEFING_READY", "A: READY"},
    {"DEMO_SCENE_TEXT", "OPERATION START"},
};

// The array's size is deduced, so a new row in a label array needs no other change. Each entry
// gets one text, for the single language column "US"; a second language would need a second text
// in every entry to fill its column.
template <size_t N>
Bytes Table(const Label (&labels)[N]) {
  std::vector<uitext::TextEntry> entries;
  for (const Label& l : labels) entries.push_back({l.pszLabel, {Text(l.pszText)}});
  return uitext::TextTable(0, {"US"}, entries);
}

// Gives each label a style of the same name for region "US", all with the same colour and
// alignment. The region matches the language that Table writes.
template <size_t N>
Bytes Styles(const Label (&labels)[N], const char* pszFont, uint32_t uColour) {
  std::vector<uitext::StyleEntry> entries;
  for (const Label& l : labels) entries.push_back({l.pszLabel, "US", Centred(uColour)});
  return uitext::StyleFile(entries, {pszFont});
}

}  // namespace

// Returns the design's characters in array order as a C string. The buffer is static so that the
// pointer stays valid after the call, and its one extra element stays zero as the terminator.
// Later calls write the same characters again.
const char* FontCharacters() {
  static char s[std::size(kDesign) + 1] = {};
  for (size_t g = 0; g < std::size(kDesign); ++g) s[g] = kDesign[g].c;
  return s;
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& b) { return demodata::WriteFileBytes(path, b); }

// The last argument names item 1 as the atlas package. WriteFontPackage puts the atlas in folder
// 01 next to the font file 00, so the number and the folder name depend on each other.
Bytes FontFile(const char* pszSubFont, uint32_t uPriority) {
  return uitext::FontFile(uPriority, {DesignFont(pszSubFont)}, false, 1);
}

namespace {
// A "UIID" set of one A8R8G8B8 texture (pack item 1, image item 2) and, with bWholeRect, one
// rectangle over all of it.
bool OneTextureSet(uint32_t nId, int32_t nWidth, int32_t nHeight, Bytes texels, bool bWholeRect, Bytes* pHeader,
                   Bytes* pPack, Bytes* pData) {
  // A set holds a single page, and its texels must be nWidth * nHeight * 4 bytes in B, G, R, A
  // order. They are taken by value and moved on, so a caller can hand over its buffer without a
  // copy.
  QtxrTexture page;
  page.nId = nId;
  page.nWidth = static_cast<uint32_t>(nWidth);
  page.nHeight = static_cast<uint32_t>(nHeight);
  page.format = "A8R8G8B8";
  page.texels = std::move(texels);
  // The pack comes first, so when it fails the function returns with the header untouched.
  if (!BuildQtxrPack({page}, pPack, pData)) return false;
  *pHeader = {'U', 'I', 'I', 'D'};
  // Seven words after the 4-byte tag bring the header to 32 bytes. The words 1, 2, 0 begin at byte
  // 20 and the optional rectangle at byte 32, the same numbers as the second and fourth words. A
  // word inserted here would move both.
  for (uint32_t v : {1u, 20u, bWholeRect ? 1u : 0u, 32u, 1u, 2u, 0u}) uitext::Put32(*pHeader, v);
  if (!bWholeRect) return true;
  // The rectangle is two corners in 16-bit texel units, for the loading image 0, 0, 256, 144,
  // followed by a zero word: 12 bytes in all.
  for (int32_t v : {0, 0, nWidth, nHeight}) uitext::Put16(*pHeader, static_cast<uint16_t>(v));
  uitext::Put32(*pHeader, 0);
  return true;
}
}  // namespace

// Asks for no rectangle, because each glyph record already carries its own position and size in
// the atlas.
bool AtlasItems(Bytes* pHeader, Bytes* pPack, Bytes* pData) {
  return OneTextureSet(kAtlasTextureId, kAtlasW, kAtlasH, AtlasTexels(), false, pHeader, pPack, pData);
}

// Writes a 4-byte tag and four words, 20 bytes. The mask and the package id come from the header's
// constants, so whoever packs the image has to give the package the id kLoadingImageDpl.
Bytes LoadingImageTable() {
  Bytes b = {'L', 'I', 'I', 0};
  for (uint32_t v : {1u, kLoadingImageMask, kLoadingImageDpl, 0u}) uitext::Put32(b, v);
  return b;
}

bool LoadingImageItems(Bytes* pHeader, Bytes* pPack, Bytes* pData) {
  // A sky over a horizon, lighter towards it, with a contrail rising across (off the edges, which
  // the sampling wraps).
  Bytes texels(static_cast<size_t>(kLoadingImageW) * kLoadingImageH * 4);
  // Each texel is computed from its x and y alone, so the picture is the same on every run.
  for (int32_t y = 0; y < kLoadingImageH; ++y)
    for (int32_t x = 0; x < kLoadingImageW; ++x) {
      uint8_t* t = &texels[(static_cast<size_t>(y) * kLoadingImageW + x) * 4];  // B G R A
      // Height of the sky: 144 * 2 / 3 = 96, so rows 0 to 95 are sky and rows 96 to 143 are
      // ground.
      const int32_t h = kLoadingImageH * 2 / 3;
      if (y < h) {
        // The sums are done in int and stay below 256 before the cast. Blue goes from 160 in row 0
        // to 239 in row 95, green from 80 to 178 and red from 40 to 138.
        t[0] = static_cast<uint8_t>(160 + 80 * y / h), t[1] = static_cast<uint8_t>(80 + 100 * y / h);
        t[2] = static_cast<uint8_t>(40 + 100 * y / h);
      } else {
        t[0] = 40, t[1] = 96, t[2] = 72;
      }
      // Zero along a line that moves two texels to the right for each row upwards. In row 95 it is
      // (143 - 95) * 2 - x, so the trail is centred on x = 96 and covers x = 94 to 98.
      const int32_t d = (kLoadingImageH - 1 - y) * 2 - x;
      // The trail is five texels wide and is drawn over the sky only. The limit on x stops it at
      // column 251, which it reaches in row 17, so it touches neither the right edge nor the top.
      if (y < h && x < kLoadingImageW - 4 && d >= -2 && d <= 2) t[0] = t[1] = t[2] = 250;
      t[3] = 0xFF;
    }
  return OneTextureSet(kLoadingImageTextureId, kLoadingImageW, kLoadingImageH, std::move(texels), true, pHeader, pPack,
                       pData);
}

// Builds the image items before writing anything. The writes then run in order and end at the
// first failure, so files already written stay on disk when 1 is returned.
int WriteLoadingData(const char* pszTable, const char* pszImage) {
  const std::filesystem::path image(pszImage);
  Bytes header, pack, data;
  if (!LoadingImageItems(&header, &pack, &data) || !WriteBytes(pszTable, LoadingImageTable()) ||
      !WriteBytes(image / "00", header) || !WriteBytes(image / "01", pack) || !WriteBytes(image / "02", data)) {
    std::fprintf(stderr, "missiontable: cannot write the loading images (%s, %s)\n", pszTable, pszImage);
    return 1;
  }
  return 0;
}

// The folder names are the item numbers that the files get when the tree is packed in name order.
// The atlas is built first, so a failure there leaves no files behind.
bool WriteFontPackage(const std::filesystem::path& out, const char* pszSubFont, uint32_t uPriority) {
  Bytes header, pack, data;
  return AtlasItems(&header, &pack, &data) && WriteBytes(out / "00", FontFile(pszSubFont, uPriority)) &&
         WriteBytes(out / "01" / "00", header) && WriteBytes(out / "01" / "01", pack) &&
         WriteBytes(out / "01" / "02", data);
}

// These four pass the same label array to Table and to Styles, which keeps every text paired with
// its style. Both style sets use opaque white.
Bytes HudTextTable() { return Table(kHudLabels); }
Bytes HudStyles() { return Styles(kHudLabels, kHudFont, 0xFFFFFFFFu); }
Bytes MenuTextTable() { return Table(kMenuLabels); }
Bytes MenuStyles() { return Styles(kMenuLabels, kMenuFont, 0xFFFFFFFFu); }

// Copies the constant pairs into owned strings. The labels must also occur in kHudLabels,
// otherwise a slot would name a message without a text.
std::vector<std::pair<uint32_t, std::string>> HudMessageSlots() {
  std::vector<std::pair<uint32_t, std::string>> v;
  for (const auto& [slot, label] : kHudSlots) v.emplace_back(slot, label);
  return v;
}

int WriteMenuUiData(const char* pszOut) {
  const std::filesystem::path root(pszOut);
  std::error_code ec;
  // Deletes everything under the output folder, so it must be a folder that holds nothing else.
  // Leftover files would otherwise be packed as extra items by a packer that takes whatever the
  // folder contains. A folder that doesn't exist yet is no error.
  std::filesystem::remove_all(root, ec);
  if (!WriteFontPackage(root / "00", kMenuFont, 0) || !WriteBytes(root / "01", MenuTextTable()) ||
      !WriteBytes(root / "02", MenuStyles())) {
    std::fprintf(stderr, "missiontable: cannot write the screens' UI data under %s\n", pszOut);
    return 1;
  }
  return 0;
}

}  // namespace demoui

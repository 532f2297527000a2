// The glyph tables (keycap and joystick pictures by input code, the language overrides) and
// the rule table of the keyboard glyph translation, one row per glyph and situation. Rows of
// a glyph are tried in order; the first whose conditions hold decides.
#pragma once
#include <cstdint>
#include <span>

namespace glyph {

struct KeyGlyph {
  int32_t nCode;
  uint16_t uA;
  uint16_t uB;
};

// Situations: no mission (no mission manager or no player object), mission in menu use,
// mission in flight use.
enum : uint8_t { kNone = 1, kMissionMenu = 2, kMissionFlight = 4, kMission = 6, kAll = 7 };
// Player kinds as a mask (1 << kind); 0 any kind.
enum : uint8_t { kK3 = 1 << 3, kK4 = 1 << 4, kK5 = 1 << 5, kK6 = 1 << 6, kK34 = kK3 | kK4, kK56 = kK5 | kK6,
                 kK46 = kK4 | kK56, kK36 = kK3 | kK46 };

enum class Extra : uint8_t {
  None,
  Phase3,
  Phase4,
  NoMissionManager,
  GlyphDisplay,
  Blink,
  Command1,
  Command2,
  Command3,
  Command4,
  MenuInputClear,  // the menu-input flag is 0
};
enum class Result : uint8_t {
  Lookup,     // the table's glyph for the code bound to the action
  As,         // the rules of another glyph
  Unchanged,  // the glyph itself
  Mission,    // a mission manager without a player object: the mission columns
};
// S: the set of the situation; M: the default menu keys (the joystick's menu device set in the
// joystick rules); CopyPlane: the set of CopyPlaneKeys; DefaultPlane: the default plane keys
// (the default plane joystick set in the joystick rules); MenuKeys: the default menu keys in
// either rule table.
enum class Set : uint8_t { S, M, CopyPlane, DefaultPlane, MenuKeys };
enum class Flag : uint8_t { None, Flight, Menu, Throttle, LockOn };

struct GlyphRule {
  uint16_t uGlyph;
  uint8_t uSituations;
  uint8_t uKinds;
  uint16_t auContexts[5];  // any context when the first is 0
  Extra eExtra;
  Result eResult;
  int32_t nAction;
  Set eSet;
  uint8_t bTableB;
  Flag eFlag;
  uint16_t uAs;
  uint8_t bNeedBound;  // the row holds only when the action's code in the row's set is not 0
};

std::span<const KeyGlyph> KeycapGlyphs();
std::span<const KeyGlyph> JoystickGlyphs();
// The keycap overrides of a language index (2 French, 3 Italian, 6 Russian; none otherwise).
std::span<const KeyGlyph> LanguageKeyGlyphs(int32_t nLanguage);
std::span<const GlyphRule> KeyboardGlyphRules();
// The joystick rows of the glyphs whose joystick rules differ; every other glyph of the
// keyboard rules reads the same with the joystick's sets and tables.
std::span<const GlyphRule> JoystickGlyphRules();

}  // namespace glyph

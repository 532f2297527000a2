// The button glyph tables and the glyph translation: pad-button glyphs in texts become the
// keycap or joystick pictures of the inputs bound to the same actions.
#include <cmath>
#include <span>
#include <algorithm>
#include <vector>

#include "core/Clock.h"
#include "game/input/ControllerManager.h"
#include "game/input/GlyphRules.h"
#include "game/mission/MissionManager.h"
#include "game/input/InputPlayer.h"
#include "save/Property.h"
#include "save/SettingParamList.h"

using ORV::g_bPlayerAnalogInput;

namespace glyph {
namespace {

// Turns a glyph asked for in a context into what the active device shows for it. Constant tables
// map input codes to two pictures each, and two ordered rule tables say which action, binding set
// and picture table stand for a glyph in a given situation. GetGlyphForKey picks the device's
// binding set and hands it to RuleGlyph, which takes the first rule that holds, reads the bound
// code and looks up its picture. TranslateGlyph builds on this for contexts that need a run of
// several glyphs. The paths share the picture tables, filled on first use, and the prompt flags,
// which are cleared at the start of a look-up and set by the rule or context that hits.
const KeyGlyph kKeycaps[] = {
    {0x08, 0xE241, 0xE40E}, {0x09, 0xE242, 0xE40F}, {0x0D, 0xE25C, 0xE429}, {0x13, 0xE299, 0xE466}, {0x14, 0xE250, 0xE41D},
    {0x1B, 0xE279, 0xE446}, {0x20, 0xE26D, 0xE43A}, {0x21, 0xE273, 0xE440}, {0x22, 0xE274, 0xE441}, {0x23, 0xE272, 0xE43F},
    {0x24, 0xE270, 0xE43D}, {0x25, 0xE276, 0xE443}, {0x26, 0xE275, 0xE442}, {0x27, 0xE278, 0xE445}, {0x28, 0xE277, 0xE444},
    {0x2C, 0xE297, 0xE464}, {0x2D, 0xE26F, 0xE43C}, {0x2E, 0xE271, 0xE43E}, {0x30, 0xE23E, 0xE40B}, {0x31, 0xE235, 0xE402},
    {0x32, 0xE236, 0xE403}, {0x33, 0xE237, 0xE404}, {0x34, 0xE238, 0xE405}, {0x35, 0xE239, 0xE406}, {0x36, 0xE23A, 0xE407},
    {0x37, 0xE23B, 0xE408}, {0x38, 0xE23C, 0xE409}, {0x39, 0xE23D, 0xE40A}, {0x41, 0xE251, 0xE41E}, {0x42, 0xE263, 0xE430},
    {0x43, 0xE261, 0xE42E}, {0x44, 0xE253, 0xE420}, {0x45, 0xE245, 0xE412}, {0x46, 0xE254, 0xE421}, {0x47, 0xE255, 0xE422},
    {0x48, 0xE256, 0xE423}, {0x49, 0xE24A, 0xE417}, {0x4A, 0xE257, 0xE424}, {0x4B, 0xE258, 0xE425}, {0x4C, 0xE259, 0xE426},
    {0x4D, 0xE265, 0xE432}, {0x4E, 0xE264, 0xE431}, {0x4F, 0xE24B, 0xE418}, {0x50, 0xE24C, 0xE419}, {0x51, 0xE243, 0xE410},
    {0x52, 0xE246, 0xE413}, {0x53, 0xE252, 0xE41F}, {0x54, 0xE247, 0xE414}, {0x55, 0xE249, 0xE416}, {0x56, 0xE262, 0xE42F},
    {0x57, 0xE244, 0xE411}, {0x58, 0xE260, 0xE42D}, {0x59, 0xE248, 0xE415}, {0x5A, 0xE25F, 0xE42C}, {0x5D, 0xE26E, 0xE43B},
    {0x60, 0xE294, 0xE461}, {0x61, 0xE291, 0xE45E}, {0x62, 0xE292, 0xE45F}, {0x63, 0xE293, 0xE460}, {0x64, 0xE28E, 0xE45B},
    {0x65, 0xE28F, 0xE45C}, {0x66, 0xE290, 0xE45D}, {0x67, 0xE28B, 0xE458}, {0x68, 0xE28C, 0xE459}, {0x69, 0xE28D, 0xE45A},
    {0x6A, 0xE288, 0xE455}, {0x6B, 0xE28A, 0xE457}, {0x6C, 0xE296, 0xE463}, {0x6D, 0xE289, 0xE456}, {0x6E, 0xE295, 0xE462},
    {0x6F, 0xE287, 0xE454}, {0x70, 0xE27A, 0xE447}, {0x71, 0xE27B, 0xE448}, {0x72, 0xE27C, 0xE449}, {0x73, 0xE27D, 0xE44A},
    {0x74, 0xE27E, 0xE44B}, {0x75, 0xE27F, 0xE44C}, {0x76, 0xE280, 0xE44D}, {0x77, 0xE281, 0xE44E}, {0x78, 0xE282, 0xE44F},
    {0x79, 0xE283, 0xE450}, {0x7A, 0xE284, 0xE451}, {0x7B, 0xE285, 0xE452}, {0x90, 0xE286, 0xE453}, {0x91, 0xE298, 0xE465},
    {0xA0, 0xE25D, 0xE42A}, {0xA1, 0xE25E, 0xE42B}, {0xA2, 0xE269, 0xE436}, {0xA3, 0xE26A, 0xE437}, {0xA4, 0xE26B, 0xE438},
    {0xA5, 0xE26C, 0xE439}, {0xBA, 0xE25A, 0xE427}, {0xBB, 0xE240, 0xE40D}, {0xBC, 0xE266, 0xE433}, {0xBD, 0xE23F, 0xE40C},
    {0xBE, 0xE267, 0xE434}, {0xBF, 0xE268, 0xE435}, {0xC0, 0xE234, 0xE401}, {0xDB, 0xE24D, 0xE41A}, {0xDC, 0xE24F, 0xE41C},
    {0xDD, 0xE24E, 0xE41B}, {0xDE, 0xE25B, 0xE428}, {0xFF, 0xE233, 0xE400}, {0x130, 0xE4A5, 0xE2DA}, {0x131, 0xE4A3, 0xE2D8},
    {0x132, 0xE4A6, 0xE2DB}, {0x133, 0xE4A4, 0xE2D9}, {0x134, 0xE4A2, 0xE2D7}, {0x135, 0xE4A2, 0xE2D7}, {0x15F, 0xE2D3, 0xE4A0},
    {0x160, 0xE2D4, 0xE4A0}, {0x162, 0xE2D5, 0xE4A0}, {0x166, 0xE314, 0xE4DF}, {0x16E, 0xE315, 0xE4E0}, {0x17E, 0xE316, 0xE4E1},
    {0x19E, 0xE317, 0xE4E2}, {0x1DE, 0xE318, 0xE4E3},
};
// Same layout as the keycaps: input code, picture for table A, picture for table B. Code 0 maps to
// a space in both tables, so a joystick action with nothing bound draws a blank.
const KeyGlyph kJoystick[] = {
    {0x0, 0x0020, 0x0020}, {0x2, 0xE2DC, 0xE4A7}, {0x4, 0xE2DD, 0xE4A8}, {0x8, 0xE2DE, 0xE4A9}, {0x10, 0xE2DF, 0xE4AA},
    {0x20, 0xE2E0, 0xE4AB}, {0x40, 0xE2E1, 0xE4AC}, {0x80, 0xE2E2, 0xE4AD}, {0x100, 0xE2E3, 0xE4AE}, {0x200, 0xE2E4, 0xE4AF},
    {0x400, 0xE2E5, 0xE4B0}, {0x800, 0xE2E6, 0xE4B1}, {0x1000, 0xE2E7, 0xE4B2}, {0x2000, 0xE2E8, 0xE4B3}, {0x4000, 0xE2E9, 0xE4B4},
    {0x8000, 0xE2EA, 0xE4B5}, {0x190, 0xE2ED, 0xE4B8}, {0x191, 0xE2EE, 0xE4B9}, {0x192, 0xE2F6, 0xE4C1}, {0x194, 0xE2F0, 0xE4BC},
    {0x195, 0xE310, 0xE4DB}, {0x196, 0xE30C, 0xE4D7}, {0x197, 0xE30E, 0xE4D9}, {0x198, 0xE2F2, 0xE4BD}, {0x199, 0xE2F4, 0xE4BF},
    {0x19A, 0xE2EC, 0xE4B7}, {0x19B, 0xE2EF, 0xE4BA}, {0x19C, 0xE2F7, 0xE4C2}, {0x19E, 0xE2F1, 0xE4BB}, {0x19F, 0xE30F, 0xE4DA},
    {0x1A0, 0xE30B, 0xE4D6}, {0x1A1, 0xE30D, 0xE4D8}, {0x1A2, 0xE2F3, 0xE4BE}, {0x1A3, 0xE2F4, 0xE4BF},
};
// Replacement rows for some of the codes in kKeycaps. A code missing here keeps its base picture:
// 0x08 changes from 0xE241 to 0xE304 in table A, while 0x09 stays 0xE242.
const KeyGlyph kFrench[] = {
    {0x08, 0xE304, 0xE4CF}, {0x13, 0xE302, 0xE4CD}, {0x14, 0xE2FD, 0xE4C8}, {0x1B, 0xE303, 0xE4CE}, {0x20, 0xE300, 0xE4CB},
    {0x21, 0xE308, 0xE4D3}, {0x22, 0xE309, 0xE4D4}, {0x23, 0xE307, 0xE4D2}, {0x24, 0xE306, 0xE4D1}, {0x2C, 0xE30A, 0xE4D5},
    {0x2E, 0xE305, 0xE4D0}, {0x91, 0xE301, 0xE4CC}, {0xA0, 0xE2FB, 0xE4C6}, {0xA1, 0xE2FC, 0xE4C7}, {0xA4, 0xE2FE, 0xE4C9},
    {0xA5, 0xE2FF, 0xE4CA},
};
const KeyGlyph kItalian[] = {
    {0x08, 0xE311, 0xE4DC}, {0x0D, 0xE2F9, 0xE4C4}, {0x20, 0xE2F8, 0xE4C3}, {0xA0, 0xE312, 0xE4DD}, {0xA1, 0xE313, 0xE4DE},
};
const KeyGlyph kRussian[] = {
    {0x20, 0xE2FA, 0xE4C5},
};

constexpr Extra XN = Extra::None, P3 = Extra::Phase3, P4 = Extra::Phase4, NM = Extra::NoMissionManager,
                GD = Extra::GlyphDisplay, BL = Extra::Blink;
constexpr Result LK = Result::Lookup, AS = Result::As, UN = Result::Unchanged, MC = Result::Mission;
constexpr Set S = Set::S, M = Set::M, CP = Set::CopyPlane, DP = Set::DefaultPlane;
constexpr Flag F0 = Flag::None, FP = Flag::Flight, MP = Flag::Menu, TP = Flag::Throttle, LP = Flag::LockOn;
// These are bit masks tested with & against the current situation. N is a bit of its own, not
// zero: "no mission" has to match rows like any other situation, and SituationRows counts the
// trailing zeros of the value.
constexpr uint8_t N = kNone, MM = kMissionMenu, MF = kMissionFlight, MA = kMission, ALL = kAll;

// {glyph, situations, kinds, contexts, extra, result, action, set, table B, flag, as, need bound}
#define LOOK(g, sit, k, ctx, x, act, set, b, f) {g, sit, k, ctx, x, LK, act, set, b, f, 0, 0}
// A redirect row: the look-up starts again with glyph `as` in the same situation. Outside a
// mission, for example, 0xE101 without context 0xF101 goes on as 0xE102, whose row there reads
// action 0x800.
#define ASG(g, sit, k, ctx, x, as) {g, sit, k, ctx, x, AS, 0, S, 0, F0, as, 0}
// Ends the search and gives the glyph back as it is. As a last row for a glyph it spells out the
// fallback.
#define SAME(g, sit, k, ctx, x) {g, sit, k, ctx, x, UN, 0, S, 0, F0, 0, 0}
#define C0 {0}
#define C1(a) {a}
#define C2(a, b) {a, b}

// Row order within a glyph is part of the meaning, because the first row that holds wins. Rows
// with a context, kind or extra test must therefore stand before the general row for the same
// situation. Outside a mission, 0xE100 in context 0xF100 reads action 0x20; with the two rows
// swapped, it would stay unchanged in that context too. The order of different glyphs against each
// other doesn't matter.
const GlyphRule kKeyboardRules[] = {
    LOOK(0xE100, N, 0, C1(0xF100), XN, 0x20, S, 0, F0),
    SAME(0xE100, N, 0, C0, XN),
    LOOK(0xE100, MM, 0, C2(0xF401, 0xF420), XN, 0x100, S, 0, FP),
    LOOK(0xE100, MM, 0, C0, XN, 0x20, M, 0, MP),
    LOOK(0xE100, MF, kK46, C0, XN, 0x20, S, 0, F0),
    LOOK(0xE100, MF, kK3, C0, P4, 0x20, M, 0, F0),
    LOOK(0xE100, MF, kK3, C1(0xF100), XN, 0x20, M, 0, TP),
    LOOK(0xE100, MF, kK3, C0, XN, 0x100, S, 0, F0),

    LOOK(0xE101, N, 0, C1(0xF101), XN, 0x10, S, 0, F0),
    ASG(0xE101, N, 0, C0, XN, 0xE102),
    LOOK(0xE101, MM, 0, C1(0xF400), XN, 0x200, S, 0, F0),
    LOOK(0xE101, MM, 0, C0, XN, 0x10, M, 0, F0),
    LOOK(0xE101, MF, kK3, C0, XN, 0x200, S, 0, FP),
    LOOK(0xE101, MF, kK4, C0, XN, 0x10, S, 0, F0),
    ASG(0xE101, MF, 0, C0, XN, 0xE102),

    LOOK(0xE102, N, 0, C0, XN, 0x800, S, 0, F0),
    LOOK(0xE102, MM, kK36, C2(0xF40B, 0xF417), XN, 0x800, S, 0, F0),
    LOOK(0xE102, MM, kK36, C0, XN, 0x800, M, 0, F0),
    SAME(0xE102, MM, 0, C0, XN),
    LOOK(0xE102, MF, kK36, C2(0xF40B, 0xF417), P3, 0x800, S, 0, F0),
    LOOK(0xE102, MF, kK36, C0, P3, 0x800, M, 0, F0),
    LOOK(0xE102, MF, kK36, C0, XN, 0x800, S, 0, F0),
    SAME(0xE102, MF, 0, C0, XN),

    LOOK(0xE103, N, 0, C0, XN, 0x1000, S, 0, F0),
    LOOK(0xE103, MM, kK36, C1(0xF40A), XN, 0x1000, S, 0, F0),
    LOOK(0xE103, MM, kK36, C0, XN, 0x1000, M, 0, F0),
    LOOK(0xE103, MF, kK36, C1(0xF220), XN, 0x1000, M, 0, LP),
    LOOK(0xE103, MF, kK36, C0, XN, 0x1000, S, 0, F0),
    SAME(0xE103, MA, 0, C0, XN),

    LOOK(0xE104, N, 0, C0, XN, 0x40, S, 0, F0),
    LOOK(0xE104, MA, kK34, C0, XN, 0x40, S, 0, F0),
    ASG(0xE104, MA, 0, C0, XN, 0xE105),

    LOOK(0xE105, N, 0, C0, XN, 0x80, S, 0, F0),
    LOOK(0xE105, MA, kK3, C0, XN, 0x80, S, 0, F0),
    LOOK(0xE105, MA, kK4, C1(0xF418), XN, 0x200, S, 0, FP),
    LOOK(0xE105, MA, kK4, C0, XN, 0x80, S, 0, F0),
    ASG(0xE105, MA, 0, C0, XN, 0xE106),

    ASG(0xE106, N, 0, C0, XN, 0xE107),
    SAME(0xE106, MA, 0, C0, GD),
    LOOK(0xE106, MA, kK3, C0, XN, 0x20, S, 0, F0),
    LOOK(0xE106, MA, kK4, C0, XN, 0x1000, S, 0, F0),
    LOOK(0xE106, MA, kK56, C1(0xF41C), XN, 0x1000, S, 0, F0),
    ASG(0xE106, MA, 0, C0, XN, 0xE107),

    LOOK(0xE107, N, 0, C0, NM, 0x10000, S, 0, F0),
    ASG(0xE107, N, 0, C0, XN, 0xE108),
    SAME(0xE107, MA, 0, C0, GD),
    LOOK(0xE107, MA, kK3, C0, XN, 0x10, S, 0, F0),
    LOOK(0xE107, MA, kK4, C0, XN, 0x100, S, 0, F0),
    LOOK(0xE107, MA, kK56, C1(0xF41D), XN, 0x100, S, 0, F0),
    ASG(0xE107, MA, 0, C0, XN, 0xE108),

    LOOK(0xE108, N, 0, C0, NM, 0x10000, S, 0, F0),
    {0xE108, N, 0, C0, XN, MC, 0, S, 0, F0, 0, 0},
    LOOK(0xE108, MM, 0, C0, XN, 0x10000, M, 0, F0),
    LOOK(0xE108, MF, 0, C0, P4, 0x10000, M, 0, F0),
    LOOK(0xE108, MF, 0, C0, P3, 0x10, M, 0, F0),
    LOOK(0xE108, MF, 0, C0, XN, 0x10000, S, 0, F0),

    LOOK(0xE109, N, 0, C0, XN, 0x8000, S, 0, F0),
    LOOK(0xE109, MM, 0, C0, XN, 0x8000, M, 0, F0),
    LOOK(0xE109, MF, 0, C0, XN, 0x8000, S, 0, F0),

    LOOK(0xE10A, MA, kK3, C1(0xF402), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C2(0xF403, 0xF41A), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C2(0xF408, 0xF425), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF409), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF427), XN, 0x2000, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40C), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40D), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40E), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40F), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF428), XN, 0x2000, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF40C), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF40D), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF41A), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF41B), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF428), XN, 0x2000, S, 0, F0),
    SAME(0xE10A, ALL, 0, C0, XN),

    LOOK(0xE10B, MA, kK3, C1(0xF426), XN, 0x4000, S, 0, F0),
    LOOK(0xE10B, MA, kK4, C1(0xF410), BL, 0x20000, S, 0, F0),
    LOOK(0xE10B, MA, kK4, C1(0xF410), XN, 0x40000, S, 0, F0),
    LOOK(0xE10B, MA, kK4, C1(0xF411), XN, 0x100000, S, 0, F0),
    LOOK(0xE10B, MA, kK4, C1(0xF412), XN, 0x80000, S, 0, F0),
    LOOK(0xE10B, MA, kK4, C1(0xF428), XN, 0x2000, S, 0, F0),
    LOOK(0xE10B, MA, kK56, C0, XN, 0x20000, S, 0, F0),
    SAME(0xE10B, ALL, 0, C0, XN),

    LOOK(0xE10C, N, 0, C1(0xF424), XN, 0x200000, S, 0, F0),
    LOOK(0xE10C, MA, 0, C0, Extra::Command1, 0x200000, S, 0, F0),
    LOOK(0xE10C, MA, 0, C0, Extra::Command2, 0x400000, S, 0, F0),
    LOOK(0xE10C, MA, 0, C0, Extra::Command3, 0x1000000, S, 0, F0),
    LOOK(0xE10C, MA, 0, C0, Extra::Command4, 0x800000, S, 0, F0),
    SAME(0xE10C, ALL, 0, C0, XN),

    LOOK(0xE10D, MA, 0, C1(0xF427), XN, 0x2000, S, 0, F0),
    SAME(0xE10D, ALL, 0, C0, XN),
    LOOK(0xE10E, MA, 0, C0, XN, 0x4000, S, 0, F0),
    SAME(0xE10E, N, 0, C0, XN),

    LOOK(0xE110, N, 0, C0, XN, 0x20, S, 1, F0),
    LOOK(0xE110, MM, 0, C2(0xF401, 0xF420), XN, 0x100, S, 1, FP),
    LOOK(0xE110, MM, 0, C0, XN, 0x20, M, 1, MP),
    LOOK(0xE110, MF, kK3, C0, P4, 0x20, M, 1, F0),
    LOOK(0xE110, MF, kK3, C0, XN, 0x100, S, 1, F0),
    LOOK(0xE110, MF, kK4, C0, XN, 0x20, S, 1, F0),
    ASG(0xE110, MF, 0, C0, XN, 0xE111),

    LOOK(0xE111, N, 0, C0, XN, 0x10, S, 1, F0),
    LOOK(0xE111, MM, 0, C1(0xF400), XN, 0x200, S, 1, FP),
    LOOK(0xE111, MM, 0, C0, XN, 0x10, M, 1, F0),
    LOOK(0xE111, MF, kK3, C0, XN, 0x200, S, 1, F0),
    LOOK(0xE111, MF, kK4, C0, XN, 0x10, S, 1, F0),
    ASG(0xE111, MF, 0, C0, XN, 0xE112),

    LOOK(0xE112, N, 0, C0, XN, 0x800, S, 1, F0),
    LOOK(0xE112, MM, kK36, C2(0xF40B, 0xF417), XN, 0x800, S, 1, F0),
    LOOK(0xE112, MM, kK36, C0, XN, 0x800, M, 1, F0),
    LOOK(0xE112, MF, kK36, C2(0xF40B, 0xF417), P3, 0x800, S, 1, F0),
    LOOK(0xE112, MF, kK36, C0, P3, 0x800, M, 1, F0),
    LOOK(0xE112, MF, kK36, C0, XN, 0x800, S, 1, F0),
    ASG(0xE112, MA, 0, C0, XN, 0xE113),

    LOOK(0xE113, N, 0, C0, XN, 0x1000, S, 1, F0),
    LOOK(0xE113, MM, 0, C1(0xF40A), XN, 0x1000, S, 1, F0),
    LOOK(0xE113, MM, 0, C0, XN, 0x1000, M, 1, F0),
    LOOK(0xE113, MF, 0, C1(0xF220), XN, 0x1000, M, 1, LP),
    LOOK(0xE113, MF, 0, C0, XN, 0x1000, S, 1, F0),

    LOOK(0xE114, N, 0, C0, XN, 0x40, S, 1, F0),
    LOOK(0xE114, MA, kK34, C0, XN, 0x40, S, 1, F0),
    ASG(0xE114, MA, 0, C0, XN, 0xE115),
    LOOK(0xE115, N, 0, C0, XN, 0x80, S, 1, F0),
    LOOK(0xE115, MA, kK3, C0, XN, 0x80, S, 1, F0),
    LOOK(0xE115, MA, kK4, C1(0xF419), XN, 0x80, S, 1, F0),
    LOOK(0xE115, MA, kK4, C0, XN, 0x200, S, 1, F0),
    ASG(0xE115, MA, 0, C0, XN, 0xE116),
    LOOK(0xE116, MA, kK3, C0, XN, 0x20, S, 1, F0),
    LOOK(0xE116, MA, kK4, C0, XN, 0x1000, S, 1, F0),
    LOOK(0xE116, MA, kK56, C1(0xF41C), XN, 0x1000, S, 1, F0),
    SAME(0xE116, ALL, 0, C0, XN),
    LOOK(0xE117, MA, kK3, C0, XN, 0x10, S, 1, F0),
    LOOK(0xE117, MA, kK4, C0, XN, 0x100, S, 1, F0),
    LOOK(0xE117, MA, kK56, C1(0xF41D), XN, 0x100, S, 1, F0),
    SAME(0xE117, ALL, 0, C0, XN),
    LOOK(0xE118, N, 0, C0, XN, 0x10000, S, 1, F0),
    LOOK(0xE118, MA, kK36, C0, XN, 0x10000, S, 1, F0),
    ASG(0xE118, MA, 0, C0, XN, 0xE119),
    LOOK(0xE119, N, 0, C0, XN, 0x8000, S, 1, F0),
    LOOK(0xE119, MA, kK36, C0, XN, 0x8000, S, 1, F0),
    LOOK(0xE119, MA, 0, C1(0xF427), XN, 0x2000, S, 1, F0),
    SAME(0xE119, MA, 0, C0, XN),
    LOOK(0xE11A, MA, 0, C1(0xF427), XN, 0x2000, S, 1, F0),
    SAME(0xE11A, ALL, 0, C0, XN),
    LOOK(0xE11B, MA, 0, C0, XN, 0x4000, S, 1, F0),
    SAME(0xE11B, N, 0, C0, XN),

    LOOK(0xE120, N, 0, C0, XN, 0x200000, S, 1, F0),
    LOOK(0xE120, MA, kK36, C0, XN, 0x1, S, 1, F0),
    ASG(0xE120, MA, 0, C0, XN, 0xE121),
    LOOK(0xE121, N, 0, C0, XN, 0x400000, S, 1, F0),
    LOOK(0xE121, MA, kK36, C0, XN, 0x2, S, 1, F0),
    ASG(0xE121, MA, 0, C0, XN, 0xE122),
    LOOK(0xE122, N, 0, C0, XN, 0x800000, S, 1, F0),
    LOOK(0xE122, MA, kK36, C0, XN, 0x4, S, 1, F0),
    ASG(0xE122, MA, 0, C0, XN, 0xE123),
    LOOK(0xE123, N, 0, C0, XN, 0x1000000, S, 1, F0),
    LOOK(0xE123, MA, kK36, C0, XN, 0x8, S, 1, F0),
    ASG(0xE123, MA, 0, C0, XN, 0xE124),
    LOOK(0xE124, MA, kK46, C0, XN, 0x20000, S, 1, F0),
    SAME(0xE124, ALL, 0, C0, XN),
    LOOK(0xE125, MA, kK46, C0, XN, 0x40000, S, 1, F0),
    SAME(0xE125, ALL, 0, C0, XN),
    LOOK(0xE126, MA, kK46, C0, XN, 0x80000, S, 1, F0),
    SAME(0xE126, ALL, 0, C0, XN),
    ASG(0xE127, N, 0, C0, XN, 0xE130),
    LOOK(0xE127, MA, kK46, C0, XN, 0x100000, S, 1, F0),
    ASG(0xE127, MA, 0, C0, XN, 0xE130),

    {0xE130, N, 0, C0, XN, LK, 0x200000, CP, 0, F0, 0, 1},
    LOOK(0xE130, N, 0, C0, XN, 0x200000, DP, 0, F0),
    LOOK(0xE130, MA, kK34, C0, XN, 0x200000, S, 0, F0),
    SAME(0xE130, MA, 0, C0, XN),
    LOOK(0xE131, MA, kK34, C0, XN, 0x400000, CP, 0, F0),
    SAME(0xE131, ALL, 0, C0, XN),
    LOOK(0xE132, MA, kK34, C0, XN, 0x800000, CP, 1, F0),
    SAME(0xE132, ALL, 0, C0, XN),
    LOOK(0xE133, MA, kK34, C0, XN, 0x1000000, CP, 1, F0),
    SAME(0xE133, ALL, 0, C0, XN),

    LOOK(0xF42A, ALL, 0, C0, XN, 0x400, S, 0, F0),
    LOOK(0xF42B, ALL, 0, C0, XN, 0x800, S, 0, F0),
    LOOK(0xF42C, ALL, 0, C0, XN, 0x1000, S, 0, F0),
};

// Rows that hold only when the action is bound (code not 0) in the row's set.
#define BOUND(g, sit, k, ctx, x, act, set, b) {g, sit, k, ctx, x, LK, act, set, b, F0, 0, 1}
constexpr Set MK = Set::MenuKeys;
constexpr Extra MI = Extra::MenuInputClear;

// Holds the glyphs whose joystick rows differ; for others, such as 0xE102, RuleGlyph uses the
// keyboard rows with the joystick's binding set and pictures. Once a glyph has a row here, its
// keyboard rows are no longer read for the joystick, so its rows must cover the situations it
// needs. RuleGlyph first checks the asked glyph against the keyboard rules, so a glyph listed only
// here would come back unchanged.
const GlyphRule kJoystickRules[] = {
    LOOK(0xE100, N, 0, C1(0xF100), XN, 0x100, S, 0, F0),
    ASG(0xE100, N, 0, C0, XN, 0xE101),
    LOOK(0xE100, MM, 0, C2(0xF401, 0xF420), XN, 0x100, S, 0, FP),
    LOOK(0xE100, MM, 0, C0, XN, 0x100, M, 0, MP),
    LOOK(0xE100, MF, kK3, C0, XN, 0x100, S, 0, F0),
    LOOK(0xE100, MF, 0, C0, XN, 0x20, S, 0, F0),

    LOOK(0xE101, N, 0, C1(0xF101), MI, 0x200, S, 0, F0),
    ASG(0xE101, N, 0, C0, XN, 0xE102),
    LOOK(0xE101, MM, 0, C1(0xF400), XN, 0x200, S, 0, F0),
    LOOK(0xE101, MM, 0, C0, XN, 0x200, M, 0, F0),
    LOOK(0xE101, MF, kK3, C0, XN, 0x200, S, 0, FP),
    LOOK(0xE101, MF, kK4, C0, XN, 0x10, S, 0, F0),
    ASG(0xE101, MF, 0, C0, XN, 0xE102),

    LOOK(0xE103, N, 0, C0, XN, 0x1000, S, 0, F0),
    LOOK(0xE103, MM, 0, C1(0xF40A), XN, 0x1000, S, 0, F0),
    LOOK(0xE103, MM, 0, C0, XN, 0x1000, M, 0, F0),
    LOOK(0xE103, MF, 0, C1(0xF220), XN, 0x1000, M, 0, LP),
    LOOK(0xE103, MF, 0, C0, XN, 0x1000, S, 0, F0),

    LOOK(0xE105, N, 0, C0, XN, 0x80, S, 0, F0),
    LOOK(0xE105, MA, kK3, C0, XN, 0x80, S, 0, F0),
    LOOK(0xE105, MA, kK4, C1(0xF418), XN, 0x200, S, 0, F0),
    LOOK(0xE105, MA, kK4, C0, XN, 0x80, S, 0, F0),
    ASG(0xE105, MA, 0, C0, XN, 0xE106),

    LOOK(0xE108, ALL, 0, C0, XN, 0x10000, S, 0, F0),

    LOOK(0xE10A, MA, kK3, C1(0xF402), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C2(0xF403, 0xF41A), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF408), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF425), XN, 0x1, S, 1, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF409), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK3, C1(0xF427), XN, 0x2000, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40C), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40D), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40E), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF40F), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK4, C1(0xF428), XN, 0x2000, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF40C), XN, 0x1, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF40D), XN, 0x2, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF41A), XN, 0x4, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF41B), XN, 0x8, S, 0, F0),
    LOOK(0xE10A, MA, kK56, C1(0xF428), XN, 0x2000, S, 0, F0),
    SAME(0xE10A, ALL, 0, C0, XN),

    BOUND(0xE10C, N, 0, C1(0xF424), XN, 0x200000, S, 0),
    BOUND(0xE10C, MA, 0, C0, Extra::Command1, 0x200000, S, 0),
    BOUND(0xE10C, MA, 0, C0, Extra::Command2, 0x400000, S, 0),
    BOUND(0xE10C, MA, 0, C0, Extra::Command3, 0x800000, S, 0),
    BOUND(0xE10C, MA, 0, C0, Extra::Command4, 0x1000000, S, 0),
    SAME(0xE10C, ALL, 0, C0, XN),

    LOOK(0xE110, N, 0, C0, XN, 0x100, S, 1, F0),
    LOOK(0xE110, MM, 0, C2(0xF401, 0xF420), XN, 0x100, S, 1, FP),
    LOOK(0xE110, MM, 0, C0, XN, 0x100, M, 1, MP),
    LOOK(0xE110, MF, kK3, C0, XN, 0x100, S, 1, F0),
    LOOK(0xE110, MF, kK4, C0, XN, 0x20, S, 1, F0),
    ASG(0xE110, MF, 0, C0, XN, 0xE111),

    LOOK(0xE111, N, 0, C0, XN, 0x8000, S, 1, F0),
    LOOK(0xE111, MM, 0, C1(0xF400), XN, 0x200, S, 1, FP),
    LOOK(0xE111, MM, 0, C0, XN, 0x200, MK, 1, F0),
    LOOK(0xE111, MF, kK3, C0, XN, 0x200, S, 1, F0),
    LOOK(0xE111, MF, kK4, C0, XN, 0x10, S, 1, F0),
    ASG(0xE111, MF, 0, C0, XN, 0xE112),

    LOOK(0xE112, N, 0, C0, XN, 0x800, S, 1, F0),
    LOOK(0xE112, MM, kK36, C2(0xF40B, 0xF417), XN, 0x800, S, 1, F0),
    LOOK(0xE112, MM, kK36, C0, XN, 0x800, M, 1, F0),
    LOOK(0xE112, MF, kK36, C2(0xF40B, 0xF417), P3, 0x800, S, 1, F0),
    LOOK(0xE112, MF, kK36, C0, P3, 0x800, M, 1, F0),
    LOOK(0xE112, MF, kK36, C0, XN, 0x800, S, 1, F0),
    SAME(0xE112, MA, 0, C0, XN),

    LOOK(0xE113, N, 0, C0, XN, 0x1000, S, 1, F0),
    LOOK(0xE113, MM, kK36, C1(0xF40A), XN, 0x1000, S, 1, F0),
    LOOK(0xE113, MM, kK36, C0, XN, 0x1000, M, 1, F0),
    LOOK(0xE113, MF, kK36, C0, XN, 0x1000, S, 1, F0),
    SAME(0xE113, MA, 0, C0, XN),

    LOOK(0xE120, N, 0, C0, XN, 0x1, S, 1, F0),
    LOOK(0xE120, MA, kK36, C0, XN, 0x1, S, 0, F0),
    ASG(0xE120, MA, 0, C0, XN, 0xE121),
    LOOK(0xE121, N, 0, C0, XN, 0x2, S, 1, F0),
    LOOK(0xE121, MA, kK36, C0, XN, 0x2, S, 0, F0),
    ASG(0xE121, MA, 0, C0, XN, 0xE122),
    LOOK(0xE122, N, 0, C0, XN, 0x4, S, 1, F0),
    LOOK(0xE122, MA, kK36, C0, XN, 0x4, S, 1, F0),
    ASG(0xE122, MA, 0, C0, XN, 0xE123),
    LOOK(0xE123, N, 0, C0, XN, 0x8, S, 1, F0),
    LOOK(0xE123, MA, kK36, C0, XN, 0x8, S, 1, F0),
    ASG(0xE123, MA, 0, C0, XN, 0xE124),
    BOUND(0xE124, MA, kK46, C0, XN, 0x200000, M, 1),
    SAME(0xE124, ALL, 0, C0, XN),

    SAME(0xE127, N, 0, C0, XN),
    LOOK(0xE127, MA, kK46, C0, XN, 0x100000, S, 1, F0),
    ASG(0xE127, MA, 0, C0, XN, 0xE130),

    LOOK(0xE130, N, 0, C0, XN, 0x200000, DP, 0, F0),
    LOOK(0xE130, MA, kK34, C0, XN, 0x200000, DP, 0, F0),
    SAME(0xE130, MA, 0, C0, XN),
    SAME(0xE131, ALL, 0, C0, XN),
    SAME(0xE132, ALL, 0, C0, XN),
    SAME(0xE133, ALL, 0, C0, XN),
};

#undef BOUND

#undef LOOK
#undef ASG
#undef SAME
#undef C0
#undef C1
#undef C2

}  // namespace

// The spans view arrays with static lifetime, so callers may keep them, and pointers to their
// rows, for as long as the program runs.
std::span<const KeyGlyph> KeycapGlyphs() { return kKeycaps; }
std::span<const KeyGlyph> JoystickGlyphs() { return kJoystick; }
// A language without replacement rows gives an empty span, which leaves the base pictures in
// place.
std::span<const KeyGlyph> LanguageKeyGlyphs(int32_t nLanguage) {
  switch (nLanguage) {
    case 2: return kFrench;
    case 3: return kItalian;
    case 6: return kRussian;
    default: return {};
  }
}
std::span<const GlyphRule> KeyboardGlyphRules() { return kKeyboardRules; }
std::span<const GlyphRule> JoystickGlyphRules() { return kJoystickRules; }

}  // namespace glyph

using namespace glyph;

namespace {

constexpr int32_t kKeyControlSet = 113;
// Read for the pad in context 0xF42C: any nonzero value gives glyph 0xE104, zero gives 0xE106.
constexpr int32_t kKeyLockOnButton = 120;
// For this setting and the two after it, the value 1 selects the binding set with mouse; other
// values select the one without.
constexpr int32_t kKeyPlaneMouse = 140;
constexpr int32_t kKeyHeliMouse = 150;
constexpr int32_t kKeyGunnerMouse = 160;
constexpr uint16_t kSpace = 0x20, kPlus = 0x2B;

// Reads the current list at each call and keeps nothing, so a changed setting counts from the next
// look-up on.
int32_t Setting(int32_t nKey) { return GetCurrentSettingParamList().GetValue(nKey); }

struct Situation {
  uint32_t uSit = kNone;  // a whole word: the struct is returned in registers without a partial write
  int32_t nKind = 0;  // the player's kind in a mission, else 0
  // Filled whenever there is a mission state, even if uSit stays kNone. A Result::Mission row can
  // later move such a look-up into a mission situation, where the phase rows need it.
  int32_t nPhase = 0;
};

// Inlined: returned through the stack, its words were read back before they were all written.
inline __attribute__((always_inline)) Situation CurrentSituation(bool bMenu) {
  Situation s;
  // Without a manager the defaults stand: kNone, kind 0, phase 0.
  if (!g_pMissionManager) return s;
  if (const COrv7MissionState* p = g_pMissionManager->GetMissionState()) s.nPhase = p->m_nPhase;
  const ORV::SInputPlayerHooks& player = ORV::GetInputPlayerHooks();
  int32_t nKind = 0;
  // A missing hook or a failed call leaves uSit at kNone although a manager exists. That is why
  // the rules test for the manager separately from the situation.
  if (!player.pfnPlayerKind || !player.pfnPlayerKind(nKind)) return s;
  s.uSit = bMenu ? kMissionMenu : kMissionFlight;
  s.nKind = nKind;
  return s;
}

// A zero first context means that the row holds in any context.
bool HasContext(const GlyphRule& r, uint32_t uContext) {
  if (r.auContexts[0] == 0) return true;
  // A row with one context leaves its second slot 0. The test for c != 0 keeps a look-up with
  // context 0 from matching that empty slot.
  for (uint16_t c : r.auContexts)
    if (c != 0 && c == uContext) return true;
  return false;
}

// Fills one table of the pair per call: A with the first pictures or B with the second. Later rows
// overwrite earlier ones with the same code, which is how language rows can replace base rows.
void FillTables(CControllerManagerX360::GlyphTable& a, CControllerManagerX360::GlyphTable& b,
                std::span<const KeyGlyph> rows, bool bA) {
  for (const KeyGlyph& g : rows) (bA ? a[g.nCode] = g.uA : b[g.nCode] = g.uB);
}

// Both ends count. Codes 0x130 to 0x135 (304 to 309) fall inside, 0x15F (351) does not.
bool MouseMovementCode(int32_t nCode) { return nCode >= 300 && nCode <= 349; }

}  // namespace

// Fills table A for keys and joystick together; BuildKeyGlyphsAlt does the same for table B. Both
// have to run before a look-up, since a rule may ask for either table.
void CControllerManagerX360::BuildKeyGlyphs() {
  FillTables(m_keyGlyphsA, m_keyGlyphsB, KeycapGlyphs(), true);
  FillTables(m_joyGlyphsA, m_joyGlyphsB, JoystickGlyphs(), true);
}

void CControllerManagerX360::BuildKeyGlyphsAlt() {
  FillTables(m_keyGlyphsA, m_keyGlyphsB, KeycapGlyphs(), false);
  FillTables(m_joyGlyphsA, m_joyGlyphsB, JoystickGlyphs(), false);
}

// Has to run after both base fills, which would otherwise put the general pictures back over
// these.
void CControllerManagerX360::ApplyLanguageKeyGlyphs() {
  for (const KeyGlyph& g : LanguageKeyGlyphs(COrv7Property::DetectLanguage())) {
    m_keyGlyphsA[g.nCode] = g.uA;
    m_keyGlyphsB[g.nCode] = g.uB;
  }
}

// True for the first b of every a + b units of clock time, false for the remaining a. With 0.3 and
// 0.3, a clock of 1.3 leaves about 0.1 and gives true; a clock of 1.0 leaves about 0.4 and gives
// false.
bool CControllerManagerX360::IsBlinkPhase(float a, float b) const {
  // The clock as of the frame's tick: every glyph of a frame blinks alike.
  const double t = m_pfnGlyphClock ? m_pfnGlyphClock() : ORV::CGlobalTimer::GetInstance().GetFrameTime();
  const double p = static_cast<double>(a) + static_cast<double>(b);
  // Written as a negated test so that a NaN period ends here along with zero and negative ones,
  // before it is used as the divisor of fmod.
  if (!(p > 0.0)) return false;
  return std::fmod(t, p) < static_cast<double>(b);
}

uint16_t CControllerManagerX360::CodeGlyph(int32_t nCode, bool bTableB) {
  return (bTableB ? m_keyGlyphsB : m_keyGlyphsA)[nCode];
}

// Picks the binding set from the player's kind, or outside a mission from the context. There,
// 0xF42B and 0xF42C stand for particular vehicles, so a menu text can show their keys; any other
// context gets the menu keys. With bNoMissionMenuKeys set, as TranslateGlyph does, those two
// contexts get the menu keys as well. In a mission the context has no effect here.
BindingSet& CControllerManagerX360::GlyphKeySet(uint32_t uContext, bool bNoMissionMenuKeys) {
  const Situation s = CurrentSituation(m_bMenuInput != 0);
  int32_t nKind = s.nKind;
  if (s.uSit == kNone) {
    if (bNoMissionMenuKeys) return m_defaultMenuKeys;
    if (uContext == 0xF42B) nKind = 3;
    else if (uContext == 0xF42C) nKind = -4;  // the helicopter keys with the gunner's mouse option
    else return m_defaultMenuKeys;
  }
  // Kind -4 never comes from the context of a running mission: it is set above to use the sets of
  // kind 4 with another setting. The default takes kinds 5 and 6 and any other value, so callers
  // that want unknown kinds left alone must test first, as GetGlyphForKey does.
  switch (nKind) {
    case 3: return Setting(kKeyPlaneMouse) == 1 ? GetPlaneKeysAndMouse() : GetPlaneKeys();
    case 4: return Setting(kKeyHeliMouse) == 1 ? GetHeliKeysAndMouse() : GetHeliKeys();
    case -4: return Setting(kKeyGunnerMouse) == 1 ? GetHeliKeysAndMouse() : GetHeliKeys();
    default: return Setting(kKeyGunnerMouse) == 1 ? GetGunnerKeysAndMouse() : GetGunnerKeys();
  }
}

namespace {

// The rows of a table for each glyph, in table order, so a look-up reads only its own rows: a
// dense table over the glyphs the rules name, each entry a run of a flat row list.
class RuleIndex {
public:
  // A counting sort in two passes: the first counts the rows per glyph, the second places them.
  // The keyboard rules span 0xE100 to 0xF42C, which makes 4909 places, most of them empty runs;
  // the joystick rules span 0xE100 to 0xE133, which makes 52.
  explicit RuleIndex(std::span<const GlyphRule> rules) {
    // With no rows, lo would stay above hi and the size below would be wrong. Leaving m_runs empty
    // makes For and Situations answer "nothing" for any glyph.
    if (rules.empty()) return;
    uint32_t lo = 0xFFFF, hi = 0;
    for (const GlyphRule& r : rules) {
      lo = std::min<uint32_t>(lo, r.uGlyph);
      hi = std::max<uint32_t>(hi, r.uGlyph);
    }
    m_nFirst = lo;
    m_runs.assign(hi - lo + 1, Run{});
    for (const GlyphRule& r : rules) {
      ++m_runs[r.uGlyph - lo].nCount;
      m_runs[r.uGlyph - lo].uSituations |= r.uSituations;
    }
    uint32_t nAt = 0;
    for (Run& run : m_runs) {
      run.nBegin = nAt;
      nAt += run.nCount;
      // The count goes back to zero because the next loop uses it as the fill position and brings
      // it up to the same value again.
      run.nCount = 0;
    }
    m_rows.resize(nAt);
    // Going through the rules in table order keeps that order inside each run, and
    // first-match-wins depends on it. The index stores pointers, so the rules must outlive it; the
    // static tables do.
    for (const GlyphRule& r : rules) {
      Run& run = m_runs[r.uGlyph - lo];
      m_rows[run.nBegin + run.nCount++] = &r;
    }
  }
  std::span<const GlyphRule* const> For(uint32_t g) const {
    // Testing g < m_nFirst first keeps the unsigned subtraction from wrapping. A glyph inside the
    // range but without rows passes and gets a run of length 0.
    if (g < m_nFirst || g - m_nFirst >= m_runs.size()) return {};
    const Run& run = m_runs[g - m_nFirst];
    return {m_rows.data() + run.nBegin, run.nCount};
  }
  // The situations any row of the glyph applies in.
  uint32_t Situations(uint32_t g) const {
    // This is the union over the glyph's rows. A zero overlap with the current situation proves
    // that no row can hit; an overlap does not prove that one will.
    if (g < m_nFirst || g - m_nFirst >= m_runs.size()) return 0;
    return m_runs[g - m_nFirst].uSituations;
  }
  // The glyph's place in the dense table (a glyph with rows only).
  uint32_t Place(uint32_t g) const { return g - m_nFirst; }
  // Counts places, gaps included, so it bounds what Place can return for a glyph with rows.
  uint32_t Size() const { return static_cast<uint32_t>(m_runs.size()); }

private:
  struct Run {
    uint32_t nBegin = 0;
    uint32_t nCount = 0;
    uint32_t uSituations = 0;
  };
  uint32_t m_nFirst = 0;
  std::vector<Run> m_runs;
  std::vector<const GlyphRule*> m_rows;
};
// Inlined: read several times a look-up, where a call costs more than the guard test.
inline __attribute__((always_inline)) const RuleIndex& KeyboardRuleIndex() {
  // Built on the first call and kept; later calls pay only for the guard test.
  static const RuleIndex s(KeyboardGlyphRules());
  return s;
}
inline __attribute__((always_inline)) const RuleIndex& JoystickRuleIndex() {
  static const RuleIndex s(JoystickGlyphRules());
  return s;
}

using RowKey = CControllerManagerX360::GlyphRowTable::Key;

// The tests of a row that only read the situation, so hold for every look-up in it.
bool HoldsInSituation(const GlyphRule& r, uint32_t uSit, const RowKey& k) {
  // The situation is a single bit, while a row may carry several to cover more than one situation.
  if (!(r.uSituations & uSit)) return false;
  // Zero uKinds accepts any kind. Otherwise the range is checked before the shift, since a kind
  // such as a negative one can't be used as a shift count. Kind 4 tests bit 0x10.
  if (r.uKinds && !(k.nKind >= 3 && k.nKind <= 6 && (r.uKinds & (1u << k.nKind)))) return false;
  switch (r.eExtra) {
    case Extra::None:
    // Passes here because the clock moves while the key stays the same; RuleGlyph tests the phase
    // itself. Deciding it here would freeze the blink in the stored rows.
    case Extra::Blink: return true;
    case Extra::Phase3: return k.nPhase == 3;
    case Extra::Phase4: return k.nPhase == 4;
    case Extra::NoMissionManager: return !k.bManager;
    case Extra::GlyphDisplay: return k.bGlyphDisplay != 0;
    case Extra::Command1: return k.nCommand == 1;
    case Extra::Command2: return k.nCommand == 2;
    case Extra::Command3: return k.nCommand == 3;
    case Extra::Command4: return k.nCommand == 4;
    case Extra::MenuInputClear: return k.bMenuInput == 0;
  }
  return true;
}

// The rows of glyph g (a glyph with rows in the index) that hold in the situation, in rule
// order, up to the first that holds in every context, phase of the blink and binding.
std::span<const GlyphRule* const> SituationRows(CControllerManagerX360::GlyphRowTable& t, bool bJoystickRows,
                                                const RuleIndex& index, uint32_t g, uint32_t uSit,
                                                const RowKey& key) {
  // The keyboard's runs come first in t.runs and the joystick's start after them, so this number
  // is the joystick's offset.
  static const uint32_t nKeyboard = KeyboardRuleIndex().Size();
  // A changed key makes the stored rows stale. Raising nSituation outdates all runs at once,
  // without clearing the (4909 + 52) * 3 = 14883 entries. Zero marks a table that has never been
  // used.
  if (!(t.key == key) || t.nSituation == 0) {
    t.key = key;
    t.rows.clear();
    // When the counter wraps to zero, old stamps could match new numbers, so the runs are reset
    // and counting restarts at 1. A fresh run carries a stamp of 0 and so never looks built.
    if (++t.nSituation == 0 || t.runs.empty()) {
      t.runs.assign(3 * (nKeyboard + JoystickRuleIndex().Size()), {});
      t.nSituation = 1;
    }
  }
  // uSit must have exactly one bit set, among the lowest three: the count of trailing zeros is the
  // slot within the glyph's three, and it is undefined for 0.
  const uint32_t nSit = static_cast<uint32_t>(__builtin_ctz(uSit));
  // Glyph 0xE101 has place 1. Its keyboard runs start at 3 * 1 = 3, its joystick runs at 3 * (4909
  // + 1) = 14730, and nSit is added to that.
  auto& run = t.runs[3 * ((bJoystickRows ? nKeyboard : 0) + index.Place(g)) + nSit];
  if (run.nBuilt != t.nSituation) {
    run.nBuilt = t.nSituation;
    // Stored as an index, not a pointer, because later runs append to t.rows and may move its
    // storage.
    run.nBegin = static_cast<uint32_t>(t.rows.size());
    for (const GlyphRule* pRule : index.For(g)) {
      const GlyphRule& r = *pRule;
      if (!HoldsInSituation(r, uSit, key)) continue;
      t.rows.push_back(pRule);
      // A row with no context, blink or binding test hits whenever it is reached, so the rows
      // after it can't matter and are left out.
      if (r.auContexts[0] == 0 && r.eExtra != Extra::Blink && !r.bNeedBound) break;
    }
    run.nCount = static_cast<uint16_t>(t.rows.size() - run.nBegin);
  }
  // The span points into t.rows and lasts only until the next call that adds rows or clears them.
  // The rule pointers in it stay good, as they point into the static tables.
  return {t.rows.data() + run.nBegin, run.nCount};
}

}  // namespace

// Clears the throttle flag first, so that after the call it is set only if this look-up hit a row
// with Flag::Throttle.
uint16_t CControllerManagerX360::KeyboardGlyph(uint32_t uContext, uint32_t uGlyph, BindingSet& S) {
  m_bThrottlePrompt = 0;
  return RuleGlyph(uContext, uGlyph, S, false);
}

// Walks from rule to rule until one gives a picture or leaves the glyph as it is. S is the set
// that rows with Set::S read; other rows name their own set. The result is a picture from the key
// or joystick tables, or the glyph reached so far when no row holds.
uint16_t CControllerManagerX360::RuleGlyph(uint32_t uContext, uint32_t uGlyph, BindingSet& S, bool bJoystick) {
  // Not const, because a Result::Mission row changes the situation for the steps that follow.
  Situation sit = CurrentSituation(m_bMenuInput != 0);
  const bool bManager = g_pMissionManager != nullptr;
  uint32_t g = uGlyph & 0xFFFFu;
  const RuleIndex& keyboard = KeyboardRuleIndex();
  const RuleIndex& joystick = JoystickRuleIndex();
  // A glyph that the keyboard rules don't name, such as an ordinary character, is returned at
  // once, cut to 16 bits.
  if (keyboard.For(g).empty()) {
    if (!bJoystick) m_bLockOnPrompt = 0;
    return static_cast<uint16_t>(g);
  }
  const char* pszJoystick = m_szLastJoystickName;
  // Fixed for the whole look-up, even when a row changes sit.uSit. The situation is not part of
  // the key; it is passed to the row tests separately.
  const RowKey key = {sit.nKind, sit.nPhase, m_nFlightCommand, bManager, m_bGlyphDisplay, m_bMenuInput, 1};
  const bool bTable = m_bGlyphRowTable != 0;
  // One reading of the clock for the whole look-up: every blinking row sees the same half.
  int32_t nBlink = -1;
  // Redirects take a few steps, for example 0xE104 to 0xE105 to 0xE106 and on to 0xE108. The limit
  // keeps rules that point at each other in a circle from looping forever.
  for (int32_t nStep = 0; nStep < 32; ++nStep) {
    // The joystick reads its own rows where it has them for the glyph, else the keyboard's.
    const bool bJoystickRows = bJoystick && !joystick.For(g).empty();
    const RuleIndex& index = bJoystickRows ? joystick : keyboard;
    // No row of the glyph applies in this situation: none can hit (the situation's rows are
    // none then).
    if (!bTable && !(index.Situations(g) & sit.uSit)) return static_cast<uint16_t>(g);
    // Both ways lead to the same hit. The stored rows have already passed HoldsInSituation and
    // keep their order; without the row table, the full list is used and the loop below makes that
    // test itself.
    std::span<const GlyphRule* const> rules =
        bTable ? SituationRows(m_glyphRows, bJoystickRows, index, g, sit.uSit, key) : index.For(g);
    // Called only when a row needs its set, so the costlier sets are not fetched for rows that
    // fail an earlier test.
    auto setOf = [&](Set e) -> BindingSet& {
      switch (e) {
        case Set::S: break;
        case Set::M: return bJoystick ? GetMenuDeviceBindings(pszJoystick) : m_defaultMenuKeys;
        case Set::CopyPlane: {
          // The scratch set is refilled at each request. A reference to it holds the right content
          // only until the next one, and clearing keeps entries of an earlier copy out.
          m_glyphScratch.clear();
          CopyPlaneKeys(m_glyphScratch);
          return m_glyphScratch;
        }
        case Set::DefaultPlane: return bJoystick ? m_defaultPlaneJoystick : m_defaultPlaneKeys;
        case Set::MenuKeys: return m_defaultMenuKeys;
      }
      return S;
    };
    const GlyphRule* pHit = nullptr;
    for (const GlyphRule* pRule : rules) {
      const GlyphRule& r = *pRule;
      if (!bTable && !HoldsInSituation(r, sit.uSit, key)) continue;
      if (!HasContext(r, uContext)) continue;
      if (r.eExtra == Extra::Blink) {
        // Minus one means the clock has not been read yet; it is read when the first blinking row
        // gets this far.
        if (nBlink < 0) nBlink = IsBlinkPhase(0.3f, 0.3f) ? 1 : 0;
        if (!nBlink) continue;
      }
      // A row that needs a binding steps aside when the code is 0, and the next row gets its turn.
      // Outside a mission, 0xE130 on the keyboard tries the copied plane keys for action 0x200000
      // this way and then falls back to the default plane keys.
      if (r.bNeedBound && setOf(r.eSet)[r.nAction] == 0) continue;
      pHit = &r;
      break;
    }
    // After a redirect, g is the glyph last reached, not the one asked for.
    if (!pHit) return static_cast<uint16_t>(g);
    switch (pHit->eResult) {
      case Result::Unchanged: return static_cast<uint16_t>(g);
      // The continue belongs to the outer step loop, so the new glyph is looked up from its first
      // row, with its own choice between joystick and keyboard rows.
      case Result::As: g = pHit->uAs; continue;
      case Result::Mission:
        // Reached when a manager exists but the player's kind is not known. The same glyph is
        // tried again as if in a mission. The key still holds kind 0, so only rows without a kind
        // test can hit: in flight at phase 4, 0xE108 then reads action 0x10000 from the menu set.
        sit.uSit = m_bMenuInput ? kMissionMenu : kMissionFlight;
        continue;
      case Result::Lookup: break;
    }
    const int32_t nCode = setOf(pHit->eSet)[pHit->nAction];
    // Flags are only ever set here. Clearing them is up to the callers, which do it before the
    // look-up.
    switch (pHit->eFlag) {
      case Flag::None: break;
      case Flag::Flight: m_bFlightPrompt = 1; break;
      case Flag::Menu: m_bMenuPrompt = 1; break;
      case Flag::Throttle: m_bThrottlePrompt = 1; break;
      case Flag::LockOn: m_bLockOnPrompt = 1; break;
    }
    return bJoystick ? JoystickCodeGlyph(nCode, pHit->bTableB != 0) : CodeGlyph(nCode, pHit->bTableB != 0);
  }
  // Reached only when the step limit runs out.
  return static_cast<uint16_t>(g);
}

uint16_t CControllerManagerX360::JoystickCodeGlyph(int32_t nCode, bool bTableB) {
  return (bTableB ? m_joyGlyphsB : m_joyGlyphsA)[nCode];
}

// Joystick counterpart of GlyphKeySet, choosing by device name instead of by mouse setting. With
// bTranslate set, the sets are searched by name without first checking that the device is known,
// and outside a mission the context is ignored in favour of the default menu joystick.
BindingSet& CControllerManagerX360::GlyphJoystickSet(uint32_t uContext, bool bTranslate) {
  const Situation s = CurrentSituation(m_bMenuInput != 0);
  const char* pszName = m_szLastJoystickName;
  int32_t nKind = s.nKind;
  if (s.uSit == kNone) {
    if (bTranslate) return m_defaultMenuJoystick;
    if (uContext == 0xF42B) nKind = 3;
    else if (uContext == 0xF42C) nKind = 4;
    else return GetMenuDeviceBindings(pszName);
  }
  switch (nKind) {
    case 3:
      // Without bTranslate, a name found in neither the default devices nor the others gets the
      // built-in default set. Kinds 4, 5 and 6 follow the same pattern.
      if (bTranslate || HasDefaultPlaneDevice(pszName) || HasPlaneDevice(pszName)) return FindPlaneDeviceSet(pszName);
      return m_defaultPlaneJoystick;
    case 4:
      if (bTranslate || HasDefaultHeliDevice(pszName) || HasHeliDevice(pszName)) return FindHeliDeviceSet(pszName);
      return m_defaultHeliJoystick;
    case 5:
    case 6:
      if (bTranslate || HasDefaultGunnerDevice(pszName) || HasGunnerDevice(pszName)) return FindGunnerDeviceSet(pszName);
      return m_defaultGunnerJoystick;
    default: return GetMenuDeviceBindings(pszName);
  }
}

// The single-glyph entry. It clears the flight and menu flags on each call, so a caller that wants
// one of them set must do so after its last call to this.
uint32_t CControllerManagerX360::GetGlyphForKey(uint32_t uContext, uint32_t uGlyph) {
  m_bFlightPrompt = 0;
  m_bMenuPrompt = 0;
  // Texts already hold pad glyphs, so the pad needs no rules; just two contexts have a fixed
  // answer of their own.
  if (m_nActiveDeviceClass == kClassPad) {
    if (uContext == 0xF42B) return 0xE102;
    if (uContext == 0xF42C) return Setting(kKeyLockOnButton) != 0 ? 0xE104 : 0xE106;
    return uGlyph & 0xFFFFu;
  }
  if (m_nActiveDeviceClass == kClassJoystick) {
    // Tables are filled on first use. Both fills are needed, as each writes only one of the two
    // tables.
    if (m_joyGlyphsA.empty() || m_joyGlyphsB.empty()) {
      BuildKeyGlyphs();
      BuildKeyGlyphsAlt();
    }
    return RuleGlyph(uContext, uGlyph, GlyphJoystickSet(uContext, false), true);
  }
  if (m_keyGlyphsA.empty() || m_keyGlyphsB.empty()) {
    BuildKeyGlyphs();
    BuildKeyGlyphsAlt();
    // Comes last because the two fills above write the same codes.
    ApplyLanguageKeyGlyphs();
  }
  const Situation s = CurrentSituation(m_bMenuInput != 0);
  // In a mission, a kind outside 3 to 6 leaves the glyph alone. This has to come before
  // GlyphKeySet, which would give such a kind the gunner keys.
  if (s.uSit != kNone && (s.nKind < 3 || s.nKind > 6)) return uGlyph & 0xFFFFu;
  return KeyboardGlyph(uContext, uGlyph, GlyphKeySet(uContext, false));
}

// Writes a run of glyphs and its length. Either pointer may be null, in which case the result goes
// to a local dummy. A caller's buffer needs room for 10 entries, the length of the run for context
// 0xF42A.
void CControllerManagerX360::TranslateGlyph(uint32_t uContext, uint32_t uGlyph, int32_t* pnCount, uint16_t* pRun) {
  int32_t nDummy = 0;
  uint16_t aDummy[10];
  int32_t& n = pnCount ? *pnCount : nDummy;
  uint16_t* run = pRun ? pRun : aDummy;
  auto pair = [&](uint16_t a, uint16_t b) {
    run[0] = a;
    run[1] = kPlus;
    run[2] = b;
    n = 3;
  };
  // With glyph display on, these contexts show the pad's pairs whatever device is active. For
  // 0xF419, a setting other than 0 or 1 falls through to the normal path.
  if (m_bGlyphDisplay) {
    if (uContext == 0xF422) {
      m_bFlightPrompt = 1;
      pair(0xE104, 0xE105);
      return;
    }
    if (uContext == 0xF419) {
      const int32_t v = Setting(kKeyControlSet);
      if (v == 0) return pair(0xE104, 0xE105);
      if (v == 1) return pair(0xE106, 0xE107);
    }
  }
  m_bFlightPrompt = 0;
  m_bMenuPrompt = 0;
  // Gives the pad branch its answer for contexts without a pair. The call also sets the prompt
  // flags, some of which outlast the later replacement of run[0].
  run[0] = static_cast<uint16_t>(GetGlyphForKey(uContext, uGlyph));
  n = 1;
  UpdateActiveDeviceClass();
  if (m_nActiveDeviceClass == kClassPad) {
    if (uContext == 0xF42A) {
      const int32_t v = Setting(kKeyControlSet);
      if (v == 0) pair(0xE104, 0xE105);
      else if (v == 1) pair(0xE106, 0xE107);
    } else if (uContext == 0xF419) {
      pair(0xE104, 0xE105);
    }
    return;
  }
  if (m_nActiveDeviceClass == kClassJoystick) {
    TranslateJoystickRun(uContext, uGlyph, n, run);
    return;
  }
  const Situation s = CurrentSituation(m_bMenuInput != 0);
  const bool bMission = s.uSit != kNone;
  // The second argument makes every look-up outside a mission read the default menu keys,
  // including contexts 0xF42B and 0xF42C.
  BindingSet& S = GlyphKeySet(uContext, true);
  // Mouse movement takes its picture from table B, other codes from table A. The columns of those
  // codes are arranged to suit: code 0x130 gives 0xE2DA from B, in the same range as 0xE244, which
  // key 0x57 gives from A. bAllA switches this off.
  auto glyphOf = [&](int32_t nAction, bool bAllA) {
    const int32_t nCode = S[nAction];
    return CodeGlyph(nCode, !bAllA && MouseMovementCode(nCode));
  };
  // True only if all four actions lie on mouse movement; a single one on a key makes the caller
  // show four separate pictures.
  auto allMovement = [&](const int32_t (&acts)[4]) {
    for (int32_t a : acts)
      if (!MouseMovementCode(S[a])) return false;
    return true;
  };
  auto four = [&](const int32_t (&acts)[4], bool bAllA) {
    for (int32_t i = 0; i < 4; ++i) run[i] = glyphOf(acts[i], bAllA);
    n = 4;
  };
  // Shows the key of the current flight command behind a space. Command 3, for instance, takes
  // index 2, action 0x1000000. Outside a mission, or with a command outside 1 to 4, the asked
  // glyph is put in the run unchanged.
  auto command = [&]() {
    static constexpr int32_t kCommands[4] = {0x200000, 0x400000, 0x1000000, 0x800000};
    if (bMission && m_nFlightCommand >= 1 && m_nFlightCommand <= 4) {
      run[0] = kSpace;
      run[1] = CodeGlyph(S[kCommands[m_nFlightCommand - 1]], false);
      n = 2;
    } else {
      run[0] = static_cast<uint16_t>(uGlyph);
      n = 1;
    }
  };
  static constexpr int32_t kLook[4] = {0x20000, 0x40000, 0x80000, 0x100000};
  static constexpr int32_t kMove[4] = {0x1, 0x2, 0x4, 0x8};
  // A single picture that stands for all four directions, in two forms that alternate with the
  // blink.
  const uint16_t uBlink = IsBlinkPhase(0.3f, 0.3f) ? 0xE4A1 : 0xE2D6;
  switch (uContext) {
    // In a mission, kind 3 shows its command here instead of the four directions. Other kinds get
    // the single blinking picture if mouse movement covers all four actions, else four pictures.
    case 0xF410:
    case 0xF41B:
      if (!bMission) four(kLook, false);
      else if (s.nKind == 3) command();
      else if (allMovement(kLook)) run[0] = uBlink, n = 1;
      else four(kLook, false);
      m_bFlightPrompt = 1;
      break;
    case 0xF41A:
      // Outside a mission the four pictures all come from table A, mouse movement included.
      if (bMission && s.nKind != 3 && allMovement(kMove)) run[0] = uBlink, n = 1;
      else four(kMove, !bMission);
      m_bFlightPrompt = 1;
      break;
    case 0xF222:
      // Uses one fixed form of the movement picture, so nothing blinks in this context.
      if (bMission && allMovement(kLook)) run[0] = 0xE2D6, n = 1;
      else four(kLook, false);
      break;
    case 0xF419:
    case 0xF422: {
      const bool bBlink = IsBlinkPhase(0.3f, 0.3f);
      // A key bound to the single action 0x400 takes the place of the pair. It blinks by switching
      // tables: code 0x20 shows 0xE26D in the blink phase and 0xE43A outside it.
      if (S[0x400] != 0) {
        run[0] = CodeGlyph(S[0x400], !bBlink);
        n = 1;
      } else {
        // The pair blinks by switching glyphs. Outside a mission, 0xE104 and 0xE114 read the same
        // action 0x40, the first from table A and the second from table B.
        const uint16_t a = static_cast<uint16_t>(GetGlyphForKey(uContext, bBlink ? 0xE104 : 0xE114));
        const uint16_t b = static_cast<uint16_t>(GetGlyphForKey(uContext, bBlink ? 0xE105 : 0xE115));
        pair(a, b);
      }
      // Set after the calls to GetGlyphForKey, each of which clears this flag on entry.
      m_bFlightPrompt = 1;
      break;
    }
    case 0xF42A:
      // Nine spaces push the key's picture to the tenth place, which makes this the longest run
      // written.
      for (int32_t i = 0; i < 9; ++i) run[i] = kSpace;
      run[9] = glyphOf(0x400, false);
      n = 10;
      m_bFlightPrompt = 1;
      break;
    case 0xE10C:
      command();
      break;
    default:
      // Puts the asked glyph back over the one looked up earlier; flags set by that look-up
      // remain.
      run[0] = static_cast<uint16_t>(uGlyph);
      n = 1;
      break;
  }
}

// The joystick's version of the run building. The caller has already resolved null pointers and
// cleared the flags, so n and run are written directly. There is no movement picture here: the
// four directions are shown one by one in any situation.
void CControllerManagerX360::TranslateJoystickRun(uint32_t uContext, uint32_t uGlyph, int32_t& n, uint16_t* run) {
  const Situation s = CurrentSituation(m_bMenuInput != 0);
  BindingSet& S = GlyphJoystickSet(uContext, true);
  auto glyphOf = [&](int32_t nAction) { return JoystickCodeGlyph(S[nAction], false); };
  auto four = [&](const int32_t (&acts)[4]) {
    for (int32_t i = 0; i < 4; ++i) run[i] = glyphOf(acts[i]);
    n = 4;
  };
  // Looks with find instead of the subscript, so the question itself adds no entry. A stored code
  // of 0 counts as unbound, just like a missing entry.
  auto bound = [&](int32_t nAction) {
    auto it = S.find(nAction);
    return it != S.end() && it->second != 0;
  };
  static constexpr int32_t kLook[4] = {0x20000, 0x40000, 0x80000, 0x100000};
  static constexpr int32_t kMove[4] = {0x1, 0x2, 0x4, 0x8};
  switch (uContext) {
    case 0xF410:
    case 0xF41B:
    case 0xF222:
      four(kLook);
      break;
    case 0xF41A:
      four(kMove);
      break;
    case 0xF419:
    case 0xF422: {
      const bool bBlink = IsBlinkPhase(0.3f, 0.3f);
      if (bound(0x400)) {
        run[0] = JoystickCodeGlyph(S[0x400], !bBlink);
        n = 1;
      } else {
        // Falls back to the pair when 0x400 has no binding. GetGlyphForKey applies the joystick
        // rules and may use another set than S, as it calls GlyphJoystickSet without bTranslate.
        run[0] = static_cast<uint16_t>(GetGlyphForKey(uContext, bBlink ? 0xE104 : 0xE114));
        run[1] = kPlus;
        run[2] = static_cast<uint16_t>(GetGlyphForKey(uContext, bBlink ? 0xE105 : 0xE115));
        n = 3;
      }
      // As on the keyboard path, this has to follow the GetGlyphForKey calls, which reset the
      // flag.
      m_bFlightPrompt = 1;
      break;
    }
    case 0xF42A:
      if (bound(0x400)) {
        for (int32_t i = 0; i < 9; ++i) run[i] = kSpace;
        run[9] = glyphOf(0x400);
        n = 10;
      } else {
        // Without a binding for 0x400, the pair is read straight from actions 0x40 and 0x80 of S,
        // without the rules and without blinking.
        run[0] = glyphOf(0x40);
        run[1] = kPlus;
        run[2] = glyphOf(0x80);
        n = 3;
      }
      break;
    case 0xE10C: {
      static constexpr int32_t kCommands[4] = {0x200000, 0x400000, 0x1000000, 0x800000};
      // The range test guards the array index: commands 1 to 4 become 0 to 3, and any other value
      // keeps the asked glyph.
      if (s.uSit != kNone && m_nFlightCommand >= 1 && m_nFlightCommand <= 4) {
        run[0] = kSpace;
        run[1] = glyphOf(kCommands[m_nFlightCommand - 1]);
        n = 2;
      } else {
        run[0] = static_cast<uint16_t>(uGlyph);
        n = 1;
      }
      break;
    }
    default:
      run[0] = static_cast<uint16_t>(uGlyph);
      n = 1;
      break;
  }
}

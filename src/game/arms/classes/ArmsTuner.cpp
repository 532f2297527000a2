#include "game/arms/classes/ArmsTuner.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/arms/ArmsCarriers.h"

namespace ORV {
namespace {

using D = SArmsTuneEntry;
using C = SArmsTuneEntry;
using V = SArmsTunedValues;

constexpr SArmsTuneEntry kPlayerTable[] = {
    {170, -1, D::kValue, V::kDfmDamageFactor, C::kN},
    {1870, -1, D::kValue, V::kGuidanceA, C::kN},
    {1874, -1, D::kValue, V::kLockFactor, C::kN},
    {1878, -1, D::kValue, V::kMissileValueB, C::kN},
    {1882, -1, D::kValue, V::kGuidanceC, C::kN},
    {1886, -1, D::kValue, V::kGuidanceD, C::kN},
    {1898, -1, D::kValue, V::kGuidanceG, C::kN},
    {1902, -1, D::kValue, V::kGuidanceH, C::kN},
    {1890, -1, D::kValue, V::kGuidanceE, C::kN},
    {1894, -1, D::kValue, V::kMissileValueF, C::kN},
    {1906, -1, D::kValue, V::kMinLockDistance, C::kN},
    {1910, -1, D::kValue, V::kGuidanceI, C::kN},
    {1914, -1, D::kValue, V::kGuidanceJ, C::kN},
    {1918, -1, D::kValue, V::kGuidanceK, C::kN},
    {1922, -1, D::kValue, V::kGuidanceL, C::kN},
    {1926, -1, D::kValue, V::kLightRed, C::kN},
    {1930, -1, D::kValue, V::kLightGreen, C::kN},
    {1934, -1, D::kValue, V::kLightBlue, C::kN},
    {2756, -1, D::kInt, V::kBombValue, C::kN},
    {2752, -1, D::kValue, V::kPlayerBulletValue, C::kN},
    {1938, 0, D::kWord, 9, C::kN},
    {1942, 0, D::kWord, 7, C::kN},
    {1946, 0, D::kWord, 10, C::kN},
    {1950, 0, D::kWord, 11, C::kN},
    {1954, 0, D::kWord, 14, C::kN},
    {1958, 0, D::kWord, 15, C::kN},
    {1962, 0, D::kWord, 6, C::kKmh},
    {1966, 0, D::kWord, 12, C::kDeg},
    {1970, 0, D::kWord, 13, C::kN},
    {1974, 0, D::kWord, 8, C::kN},
    {1978, 0, D::kWord, 16, C::kN},
    {1982, 0, D::kWord, 17, C::kN},
    {1986, 0, D::kWord, 18, C::kN},
    {1990, 0, D::kWord, 19, C::kN},
    {1994, 0, D::kWord, 3, C::kN},
    {1994, 0, D::kWord, 4, C::kN},
    {2058, 0, D::kWord, 33, C::kN},
    {2062, 0, D::kWord, 31, C::kN},
    {2066, 0, D::kWord, 34, C::kN},
    {2070, 0, D::kWord, 35, C::kN},
    {2074, 0, D::kWord, 38, C::kN},
    {2078, 0, D::kWord, 39, C::kN},
    {2082, 0, D::kWord, 30, C::kKmh},
    {2086, 0, D::kWord, 36, C::kDeg},
    {2090, 0, D::kWord, 37, C::kN},
    {2094, 0, D::kWord, 32, C::kN},
    {2098, 0, D::kWord, 40, C::kN},
    {2102, 0, D::kWord, 41, C::kN},
    {2106, 0, D::kWord, 27, C::kN},
    {2106, 0, D::kWord, 28, C::kN},
    {1998, 74, D::kWord, 9, C::kN},
    {2002, 74, D::kWord, 7, C::kN},
    {2006, 74, D::kWord, 10, C::kN},
    {2010, 74, D::kWord, 11, C::kN},
    {2014, 74, D::kWord, 14, C::kN},
    {2018, 74, D::kWord, 15, C::kN},
    {2022, 74, D::kWord, 6, C::kKmh},
    {2026, 74, D::kWord, 12, C::kDeg},
    {2030, 74, D::kWord, 13, C::kN},
    {2034, 74, D::kWord, 8, C::kN},
    {2038, 74, D::kWord, 16, C::kN},
    {2042, 74, D::kWord, 17, C::kN},
    {2046, 74, D::kWord, 18, C::kN},
    {2050, 74, D::kWord, 19, C::kN},
    {2054, 74, D::kWord, 3, C::kN},
    {2054, 74, D::kWord, 4, C::kN},
    {2110, 21, D::kWord, 9, C::kN},
    {2114, 21, D::kWord, 7, C::kN},
    {2118, 21, D::kWord, 10, C::kN},
    {2122, 21, D::kWord, 11, C::kN},
    {2126, 21, D::kWord, 14, C::kN},
    {2130, 21, D::kWord, 15, C::kN},
    {2134, 21, D::kWord, 6, C::kKmh},
    {2138, 21, D::kWord, 12, C::kDeg},
    {2142, 21, D::kWord, 13, C::kN},
    {2146, 21, D::kWord, 8, C::kN},
    {2150, 21, D::kWord, 16, C::kN},
    {2154, 21, D::kWord, 17, C::kN},
    {2158, 21, D::kWord, 3, C::kN},
    {2158, 21, D::kWord, 4, C::kN},
    {2342, 2, D::kWord, 6, C::kKmh},
    {2346, 2, D::kWord, 12, C::kDeg},
    {2350, 2, D::kWord, 13, C::kN},
    {2354, 2, D::kWord, 8, C::kN},
    {2358, 2, D::kWord, 21, C::kN},
    {2362, 2, D::kWord, 9, C::kN},
    {2366, 2, D::kWord, 7, C::kN},
    {2370, 2, D::kWord, 10, C::kN},
    {2374, 2, D::kWord, 11, C::kN},
    {2378, 2, D::kWord, 3, C::kN},
    {2378, 2, D::kWord, 4, C::kN},
    {2462, 3, D::kWord, 6, C::kKmh},
    {2466, 3, D::kWord, 12, C::kDeg},
    {2470, 3, D::kWord, 13, C::kN},
    {2474, 3, D::kWord, 8, C::kN},
    {2478, 3, D::kWord, 9, C::kN},
    {2482, 3, D::kWord, 7, C::kN},
    {2486, 3, D::kWord, 10, C::kN},
    {2490, 3, D::kWord, 11, C::kN},
    {2494, 3, D::kWord, 3, C::kN},
    {2494, 3, D::kWord, 4, C::kN},
    {2382, 4, D::kWord, 9, C::kN},
    {2386, 4, D::kWord, 7, C::kN},
    {2390, 4, D::kWord, 10, C::kN},
    {2394, 4, D::kWord, 11, C::kN},
    {2398, 4, D::kWord, 20, C::kN},
    {2402, 4, D::kWord, 6, C::kKmh},
    {2406, 4, D::kWord, 12, C::kDeg},
    {2410, 4, D::kWord, 13, C::kN},
    {2414, 4, D::kWord, 8, C::kN},
    {2418, 4, D::kWord, 3, C::kN},
    {2418, 4, D::kWord, 4, C::kN},
    {2422, 5, D::kWord, 9, C::kN},
    {2426, 5, D::kWord, 7, C::kN},
    {2430, 5, D::kWord, 10, C::kN},
    {2434, 5, D::kWord, 11, C::kN},
    {2438, 5, D::kWord, 20, C::kN},
    {2442, 5, D::kWord, 6, C::kKmh},
    {2446, 5, D::kWord, 12, C::kDeg},
    {2450, 5, D::kWord, 13, C::kN},
    {2454, 5, D::kWord, 8, C::kN},
    {2458, 5, D::kWord, 3, C::kN},
    {2458, 5, D::kWord, 4, C::kN},
    {2210, 1, D::kWord, 9, C::kN},
    {2214, 1, D::kWord, 7, C::kN},
    {2218, 1, D::kWord, 10, C::kN},
    {2222, 1, D::kWord, 11, C::kN},
    {2226, 1, D::kWord, 14, C::kN},
    {2230, 1, D::kWord, 15, C::kN},
    {2234, 1, D::kWord, 6, C::kKmh},
    {2238, 1, D::kWord, 12, C::kDeg},
    {2242, 1, D::kWord, 13, C::kN},
    {2246, 1, D::kWord, 8, C::kN},
    {2250, 1, D::kWord, 3, C::kN},
    {2250, 1, D::kWord, 4, C::kN},
    {906, 6, D::kWord, 40, C::kKmh},
    {910, 6, D::kWord, 41, C::kKmh},
    {914, 6, D::kWord, 42, C::kKmh},
    {918, 6, D::kWord, 43, C::kN},
    {922, 6, D::kWord, 44, C::kN},
    {926, 6, D::kWord, 45, C::kN},
    {930, 6, D::kWord, 46, C::kDeg},
    {934, 6, D::kWord, 47, C::kDeg},
    {938, 6, D::kWord, 48, C::kDeg},
    {942, 6, D::kWord, 49, C::kDeg},
    {946, 6, D::kWord, 50, C::kDeg},
    {950, 6, D::kWord, 51, C::kDeg},
    {954, 6, D::kWord, 59, C::kN},
    {958, 6, D::kWord, 60, C::kN},
    {962, 6, D::kWord, 63, C::kN},
    {966, 6, D::kWord, 64, C::kN},
    {970, 6, D::kByte, 136, C::kTrunc},
    {974, 6, D::kByte, 137, C::kTrunc},
    {978, 6, D::kWord, 35, C::kN},
    {982, 6, D::kWord, 36, C::kDeg},
    {986, 6, D::kWord, 37, C::kN},
    {986, 6, D::kWord, 38, C::kN},
    {990, 6, D::kByte, 138, C::kBit0},
    {992, 6, D::kByte, 138, C::kBit1},
    {994, 6, D::kWord, 52, C::kN},
    {998, 6, D::kWord, 53, C::kN},
    {1002, 6, D::kWord, 54, C::kN},
    {1006, 6, D::kWord, 55, C::kN},
    {1010, 6, D::kWord, 62, C::kN},
    {1014, 6, D::kWord, 6, C::kKmh},
    {1018, 6, D::kWord, 7, C::kKmh},
    {1022, 6, D::kWord, 8, C::kKmh},
    {1026, 6, D::kWord, 9, C::kN},
    {1030, 6, D::kWord, 10, C::kN},
    {1034, 6, D::kWord, 11, C::kN},
    {1038, 6, D::kWord, 12, C::kDeg},
    {1042, 6, D::kWord, 13, C::kDeg},
    {1046, 6, D::kWord, 14, C::kDeg},
    {1050, 6, D::kWord, 15, C::kDeg},
    {1054, 6, D::kWord, 16, C::kDeg},
    {1058, 6, D::kWord, 17, C::kDeg},
    {1062, 6, D::kWord, 25, C::kN},
    {1066, 6, D::kWord, 26, C::kN},
    {1070, 6, D::kWord, 29, C::kN},
    {1074, 6, D::kWord, 30, C::kN},
    {1078, 6, D::kByte, 0, C::kTrunc},
    {1082, 6, D::kByte, 1, C::kTrunc},
    {1086, 6, D::kWord, 1, C::kN},
    {1090, 6, D::kWord, 2, C::kDeg},
    {1094, 6, D::kWord, 3, C::kN},
    {1094, 6, D::kWord, 4, C::kN},
    {1098, 6, D::kByte, 2, C::kBit0},
    {1100, 6, D::kByte, 2, C::kBit1},
    {1102, 6, D::kWord, 18, C::kN},
    {1106, 6, D::kWord, 19, C::kN},
    {1110, 6, D::kWord, 20, C::kN},
    {1114, 6, D::kWord, 21, C::kN},
    {1118, 10, D::kWord, 6, C::kKmh},
    {1122, 10, D::kWord, 7, C::kKmh},
    {1126, 10, D::kWord, 8, C::kKmh},
    {1130, 10, D::kWord, 9, C::kN},
    {1134, 10, D::kWord, 10, C::kN},
    {1138, 10, D::kWord, 11, C::kN},
    {1142, 10, D::kWord, 12, C::kDeg},
    {1146, 10, D::kWord, 13, C::kDeg},
    {1150, 10, D::kWord, 14, C::kDeg},
    {1154, 10, D::kWord, 15, C::kDeg},
    {1158, 10, D::kWord, 16, C::kDeg},
    {1162, 10, D::kWord, 17, C::kDeg},
    {1166, 10, D::kWord, 25, C::kN},
    {1170, 10, D::kWord, 26, C::kN},
    {1174, 10, D::kByte, 0, C::kTrunc},
    {1178, 10, D::kByte, 1, C::kTrunc},
    {1182, 10, D::kWord, 1, C::kN},
    {1186, 10, D::kWord, 2, C::kDeg},
    {1190, 10, D::kWord, 3, C::kN},
    {1190, 10, D::kWord, 4, C::kN},
    {1194, 10, D::kWord, 33, C::kDeg},
    {1198, 10, D::kWord, 34, C::kN},
    {1202, 10, D::kByte, 2, C::kBit0},
    {1204, 10, D::kByte, 2, C::kBit1},
    {1206, 10, D::kWord, 18, C::kN},
    {1210, 10, D::kWord, 19, C::kN},
    {1214, 10, D::kWord, 20, C::kN},
    {1218, 10, D::kWord, 21, C::kN},
    {1222, 10, D::kWord, 44, C::kKmh},
    {1226, 10, D::kWord, 45, C::kKmh},
    {1230, 10, D::kWord, 46, C::kKmh},
    {1234, 10, D::kWord, 47, C::kN},
    {1238, 10, D::kWord, 48, C::kN},
    {1242, 10, D::kWord, 49, C::kN},
    {1246, 10, D::kWord, 50, C::kDeg},
    {1250, 10, D::kWord, 51, C::kDeg},
    {1254, 10, D::kWord, 52, C::kDeg},
    {1258, 10, D::kWord, 53, C::kDeg},
    {1262, 10, D::kWord, 54, C::kDeg},
    {1266, 10, D::kWord, 55, C::kDeg},
    {1270, 10, D::kWord, 63, C::kN},
    {1274, 10, D::kWord, 64, C::kN},
    {1278, 10, D::kByte, 152, C::kTrunc},
    {1282, 10, D::kByte, 153, C::kTrunc},
    {1286, 10, D::kWord, 39, C::kN},
    {1290, 10, D::kWord, 40, C::kDeg},
    {1294, 10, D::kWord, 41, C::kN},
    {1294, 10, D::kWord, 42, C::kN},
    {1298, 10, D::kWord, 35, C::kDeg},
    {1302, 10, D::kWord, 36, C::kN},
    {1306, 10, D::kByte, 154, C::kBit0},
    {1308, 10, D::kByte, 154, C::kBit1},
    {1310, 10, D::kWord, 56, C::kN},
    {1314, 10, D::kWord, 57, C::kN},
    {1318, 10, D::kWord, 58, C::kN},
    {1322, 10, D::kWord, 59, C::kN},
    {434, 8, D::kWord, 6, C::kKmh},
    {438, 8, D::kWord, 7, C::kKmh},
    {442, 8, D::kWord, 8, C::kKmh},
    {446, 8, D::kWord, 9, C::kN},
    {450, 8, D::kWord, 10, C::kN},
    {454, 8, D::kWord, 11, C::kN},
    {458, 8, D::kWord, 12, C::kDeg},
    {462, 8, D::kWord, 13, C::kDeg},
    {466, 8, D::kWord, 15, C::kDeg},
    {470, 8, D::kWord, 16, C::kDeg},
    {474, 8, D::kWord, 25, C::kN},
    {478, 8, D::kWord, 26, C::kN},
    {482, 8, D::kByte, 0, C::kTrunc},
    {486, 8, D::kByte, 1, C::kTrunc},
    {490, 8, D::kWord, 1, C::kN},
    {494, 8, D::kWord, 2, C::kDeg},
    {498, 8, D::kWord, 3, C::kN},
    {498, 8, D::kWord, 4, C::kN},
    {502, 8, D::kByte, 2, C::kBit0},
    {504, 8, D::kByte, 2, C::kBit1},
    {506, 8, D::kWord, 18, C::kN},
    {510, 8, D::kWord, 19, C::kN},
    {514, 8, D::kWord, 20, C::kN},
    {518, 8, D::kWord, 21, C::kN},
    {522, -1, D::kSampler, 0, C::kN},
    {526, -1, D::kSampler, 1, C::kN},
    {530, -1, D::kSampler, 2, C::kN},
    {534, -1, D::kSampler, 3, C::kN},
    {538, -1, D::kSampler, 4, C::kN},
    {542, -1, D::kSampler, 5, C::kN},
    {546, -1, D::kSampler, 6, C::kN},
    {550, -1, D::kSampler, 7, C::kN},
    {554, 9, D::kWord, 6, C::kKmh},
    {558, 9, D::kWord, 7, C::kKmh},
    {562, 9, D::kWord, 8, C::kKmh},
    {566, 9, D::kWord, 9, C::kN},
    {570, 9, D::kWord, 10, C::kN},
    {574, 9, D::kWord, 11, C::kN},
    {578, 9, D::kWord, 12, C::kDeg},
    {582, 9, D::kWord, 13, C::kDeg},
    {586, 9, D::kWord, 15, C::kDeg},
    {590, 9, D::kWord, 16, C::kDeg},
    {594, 9, D::kWord, 25, C::kN},
    {598, 9, D::kWord, 26, C::kN},
    {602, 9, D::kByte, 0, C::kTrunc},
    {606, 9, D::kByte, 1, C::kTrunc},
    {610, 9, D::kWord, 1, C::kN},
    {614, 9, D::kWord, 2, C::kDeg},
    {618, 9, D::kWord, 3, C::kN},
    {618, 9, D::kWord, 4, C::kN},
    {622, 9, D::kByte, 2, C::kBit0},
    {624, 9, D::kByte, 2, C::kBit1},
    {626, 9, D::kWord, 18, C::kN},
    {630, 9, D::kWord, 19, C::kN},
    {634, 9, D::kWord, 20, C::kN},
    {638, 9, D::kWord, 21, C::kN},
    {642, -1, D::kSampler, 8, C::kN},
    {646, -1, D::kSampler, 9, C::kN},
    {650, -1, D::kSampler, 10, C::kN},
    {654, -1, D::kSampler, 11, C::kN},
    {658, -1, D::kSampler, 12, C::kN},
    {662, -1, D::kSampler, 13, C::kN},
    {666, -1, D::kSampler, 14, C::kN},
    {670, -1, D::kSampler, 15, C::kN},
    {794, 7, D::kWord, 6, C::kKmh},
    {798, 7, D::kWord, 7, C::kKmh},
    {802, 7, D::kWord, 8, C::kKmh},
    {806, 7, D::kWord, 9, C::kN},
    {810, 7, D::kWord, 10, C::kN},
    {814, 7, D::kWord, 11, C::kN},
    {818, 7, D::kWord, 12, C::kDeg},
    {822, 7, D::kWord, 13, C::kDeg},
    {826, 7, D::kWord, 14, C::kDeg},
    {830, 7, D::kWord, 15, C::kDeg},
    {834, 7, D::kWord, 16, C::kDeg},
    {838, 7, D::kWord, 17, C::kDeg},
    {842, 7, D::kWord, 25, C::kN},
    {846, 7, D::kWord, 26, C::kN},
    {850, 7, D::kByte, 0, C::kTrunc},
    {854, 7, D::kByte, 1, C::kTrunc},
    {858, 7, D::kWord, 1, C::kN},
    {862, 7, D::kWord, 2, C::kDeg},
    {866, 7, D::kWord, 3, C::kN},
    {866, 7, D::kWord, 4, C::kN},
    {870, 7, D::kByte, 2, C::kBit0},
    {872, 7, D::kByte, 2, C::kBit1},
    {874, 7, D::kWord, 18, C::kN},
    {878, 7, D::kWord, 19, C::kN},
    {882, 7, D::kWord, 20, C::kN},
    {886, 7, D::kWord, 21, C::kN},
    {306, 13, D::kWord, 6, C::kKmh},
    {310, 13, D::kWord, 7, C::kKmh},
    {314, 13, D::kWord, 8, C::kKmh},
    {318, 13, D::kWord, 9, C::kN},
    {322, 13, D::kWord, 10, C::kN},
    {326, 13, D::kWord, 11, C::kN},
    {330, 13, D::kWord, 12, C::kDeg},
    {334, 13, D::kWord, 15, C::kDeg},
    {338, 13, D::kWord, 25, C::kN},
    {342, 13, D::kWord, 26, C::kN},
    {346, 13, D::kWord, 29, C::kN},
    {350, 13, D::kWord, 30, C::kN},
    {354, 13, D::kByte, 0, C::kTrunc},
    {358, 13, D::kByte, 1, C::kTrunc},
    {362, 13, D::kWord, 1, C::kN},
    {366, 13, D::kWord, 2, C::kDeg},
    {370, 13, D::kWord, 3, C::kN},
    {374, 13, D::kWord, 4, C::kN},
    {378, 13, D::kByte, 2, C::kBit0},
    {380, 13, D::kByte, 2, C::kBit1},
    {382, 13, D::kWord, 18, C::kN},
    {386, 13, D::kWord, 19, C::kN},
    {390, 13, D::kWord, 20, C::kN},
    {394, 13, D::kWord, 21, C::kN},
    {398, 13, D::kWord, 28, C::kN},
    {402, -1, D::kSampler, 16, C::kN},
    {406, -1, D::kSampler, 17, C::kN},
    {410, -1, D::kSampler, 18, C::kN},
    {414, -1, D::kSampler, 19, C::kN},
    {418, -1, D::kSampler, 20, C::kN},
    {422, -1, D::kSampler, 21, C::kN},
    {426, -1, D::kSampler, 22, C::kN},
    {430, -1, D::kSampler, 23, C::kN},
    {1790, 11, D::kWord, 6, C::kKmh},
    {1794, 11, D::kWord, 7, C::kKmh},
    {1798, 11, D::kWord, 8, C::kKmh},
    {1802, 11, D::kWord, 9, C::kN},
    {1806, 11, D::kWord, 10, C::kN},
    {1810, 11, D::kWord, 11, C::kN},
    {1814, 11, D::kWord, 12, C::kDeg},
    {1818, 11, D::kWord, 15, C::kDeg},
    {1822, 11, D::kWord, 25, C::kN},
    {1826, 11, D::kWord, 26, C::kN},
    {1830, 11, D::kByte, 0, C::kTrunc},
    {1834, 11, D::kByte, 1, C::kTrunc},
    {1838, 11, D::kWord, 1, C::kN},
    {1842, 11, D::kWord, 2, C::kDeg},
    {1846, 11, D::kWord, 3, C::kN},
    {1846, 11, D::kWord, 4, C::kN},
    {1850, 11, D::kByte, 2, C::kBit0},
    {1852, 11, D::kByte, 2, C::kBit1},
    {1854, 11, D::kWord, 18, C::kN},
    {1858, 11, D::kWord, 19, C::kN},
    {1862, 11, D::kWord, 20, C::kN},
    {1866, 11, D::kWord, 21, C::kN},
    {1430, 12, D::kWord, 6, C::kKmh},
    {1434, 12, D::kWord, 7, C::kKmh},
    {1438, 12, D::kWord, 8, C::kKmh},
    {1442, 12, D::kWord, 9, C::kN},
    {1446, 12, D::kWord, 10, C::kN},
    {1450, 12, D::kWord, 11, C::kN},
    {1454, 12, D::kWord, 12, C::kDeg},
    {1458, 12, D::kWord, 15, C::kDeg},
    {1462, 12, D::kWord, 25, C::kN},
    {1466, 12, D::kWord, 26, C::kN},
    {1470, 12, D::kWord, 29, C::kN},
    {1474, 12, D::kWord, 30, C::kN},
    {1478, 12, D::kByte, 0, C::kTrunc},
    {1482, 12, D::kByte, 1, C::kTrunc},
    {1486, 12, D::kWord, 1, C::kN},
    {1490, 12, D::kWord, 2, C::kDeg},
    {1494, 12, D::kWord, 3, C::kN},
    {1498, 12, D::kWord, 4, C::kN},
    {1502, 12, D::kByte, 2, C::kBit0},
    {1504, 12, D::kByte, 2, C::kBit1},
    {1506, 12, D::kWord, 18, C::kN},
    {1510, 12, D::kWord, 19, C::kN},
    {1514, 12, D::kWord, 20, C::kN},
    {1518, 12, D::kWord, 21, C::kN},
    {1522, 12, D::kWord, 28, C::kN},
    {1326, 14, D::kWord, 6, C::kKmh},
    {1330, 14, D::kWord, 7, C::kKmh},
    {1334, 14, D::kWord, 8, C::kKmh},
    {1338, 14, D::kWord, 9, C::kN},
    {1342, 14, D::kWord, 10, C::kN},
    {1346, 14, D::kWord, 11, C::kN},
    {1350, 14, D::kWord, 12, C::kDeg},
    {1354, 14, D::kWord, 15, C::kDeg},
    {1358, 14, D::kWord, 25, C::kN},
    {1362, 14, D::kWord, 26, C::kN},
    {1366, 14, D::kWord, 29, C::kN},
    {1370, 14, D::kByte, 1, C::kTrunc},
    {1374, 14, D::kWord, 1, C::kN},
    {1378, 14, D::kWord, 2, C::kDeg},
    {1382, 14, D::kWord, 3, C::kN},
    {1386, 14, D::kWord, 4, C::kN},
    {1390, 14, D::kByte, 2, C::kBit0},
    {1392, 14, D::kByte, 2, C::kBit1},
    {1394, -1, D::kValue, V::kBdmHudValue, C::kN},
    {1402, -1, D::kValue, V::kBdmValueB, C::kN},
    {1414, -1, D::kValue, V::kBdmValueC, C::kDeg},
    {1406, 27, D::kWord, 6, C::kKmh},
    {1410, 27, D::kWord, 13, C::kN},
    {1418, 27, D::kWord, 12, C::kN},
    {1422, 27, D::kWord, 7, C::kN},
    {1426, 27, D::kWord, 9, C::kN},
    {1618, 18, D::kWord, 6, C::kKmh},
    {1622, 18, D::kWord, 7, C::kKmh},
    {1626, 18, D::kWord, 8, C::kKmh},
    {1630, 18, D::kWord, 9, C::kN},
    {1634, 18, D::kWord, 10, C::kN},
    {1638, 18, D::kWord, 11, C::kN},
    {1642, 18, D::kWord, 12, C::kDeg},
    {1646, 18, D::kWord, 15, C::kDeg},
    {1650, 18, D::kWord, 25, C::kN},
    {1654, 18, D::kWord, 26, C::kN},
    {1658, 18, D::kWord, 27, C::kDeg},
    {1662, 18, D::kByte, 0, C::kTrunc},
    {1666, 18, D::kByte, 1, C::kTrunc},
    {1670, 18, D::kWord, 1, C::kN},
    {1674, 18, D::kWord, 2, C::kDeg},
    {1678, 18, D::kWord, 3, C::kN},
    {1682, 18, D::kWord, 4, C::kN},
    {1686, 18, D::kWord, 18, C::kN},
    {1690, 18, D::kWord, 19, C::kN},
    {1694, 18, D::kWord, 20, C::kN},
    {1698, 18, D::kWord, 21, C::kN},
    {1702, 18, D::kWord, 28, C::kN},
    {1706, 22, D::kWord, 6, C::kKmh},
    {1710, 22, D::kWord, 7, C::kKmh},
    {1714, 22, D::kWord, 8, C::kKmh},
    {1718, 22, D::kWord, 9, C::kN},
    {1722, 22, D::kWord, 10, C::kN},
    {1726, 22, D::kWord, 11, C::kN},
    {1730, 22, D::kWord, 12, C::kDeg},
    {1734, 22, D::kWord, 15, C::kDeg},
    {1738, 22, D::kWord, 25, C::kN},
    {1742, 22, D::kWord, 26, C::kN},
    {1746, 22, D::kWord, 27, C::kDeg},
    {1750, 22, D::kWord, 18, C::kN},
    {1754, 22, D::kWord, 19, C::kN},
    {1758, 22, D::kWord, 20, C::kN},
    {1762, 22, D::kWord, 21, C::kN},
    {1766, 22, D::kWord, 28, C::kN},
    {1770, 22, D::kByte, 0, C::kTrunc},
    {1774, 22, D::kByte, 1, C::kTrunc},
    {1778, 22, D::kWord, 1, C::kN},
    {1782, 22, D::kWord, 2, C::kDeg},
    {1786, 22, D::kWord, 3, C::kN},
    {1786, 22, D::kWord, 4, C::kN},
    {1526, 23, D::kWord, 6, C::kKmh},
    {1530, 23, D::kWord, 7, C::kKmh},
    {1534, 23, D::kWord, 8, C::kKmh},
    {1538, 23, D::kWord, 9, C::kN},
    {1542, 23, D::kWord, 10, C::kN},
    {1546, 23, D::kWord, 11, C::kN},
    {1550, 23, D::kWord, 12, C::kDeg},
    {1554, 23, D::kWord, 15, C::kDeg},
    {1558, 23, D::kWord, 25, C::kN},
    {1562, 23, D::kWord, 26, C::kN},
    {1566, 23, D::kWord, 29, C::kN},
    {1570, 23, D::kWord, 30, C::kN},
    {1574, 23, D::kByte, 0, C::kTrunc},
    {1578, 23, D::kByte, 1, C::kTrunc},
    {1582, 23, D::kWord, 1, C::kN},
    {1586, 23, D::kWord, 2, C::kDeg},
    {1590, 23, D::kWord, 3, C::kN},
    {1590, 23, D::kWord, 4, C::kN},
    {1594, 23, D::kByte, 2, C::kBit0},
    {1596, 23, D::kByte, 2, C::kBit1},
    {1598, 23, D::kWord, 18, C::kN},
    {1602, 23, D::kWord, 19, C::kN},
    {1606, 23, D::kWord, 20, C::kN},
    {1610, 23, D::kWord, 21, C::kN},
    {1614, 23, D::kWord, 28, C::kN},
    {2674, 15, D::kWord, 12, C::kN},
    {2678, 15, D::kWord, 7, C::kN},
    {2682, 15, D::kWord, 9, C::kN},
    {2686, 15, D::kWord, 6, C::kKmh},
    {2690, 15, D::kWord, 13, C::kNeg},
    {2694, 15, D::kWord, 3, C::kN},
    {2698, 15, D::kWord, 4, C::kN},
    {2702, 15, D::kWord, 30, C::kN},
    {2706, 15, D::kWord, 25, C::kN},
    {2710, 15, D::kWord, 27, C::kN},
    {2714, 15, D::kWord, 24, C::kKmh},
    {2718, 15, D::kWord, 31, C::kNeg},
    {2722, 15, D::kWord, 21, C::kN},
    {2726, 15, D::kWord, 22, C::kN},
    {2642, 16, D::kWord, 6, C::kKmh},
    {2646, 16, D::kWord, 13, C::kNeg},
    {2650, 16, D::kWord, 16, C::kN},
    {2654, 16, D::kWord, 17, C::kN},
    {2658, 16, D::kWord, 12, C::kN},
    {2662, 16, D::kWord, 7, C::kN},
    {2666, 16, D::kWord, 9, C::kN},
    {2670, 16, D::kWord, 3, C::kN},
    {2670, 16, D::kWord, 4, C::kN},
    {2162, 17, D::kWord, 1, C::kN},
    {2166, 17, D::kWord, 2, C::kDeg},
    {2170, 17, D::kWord, 3, C::kN},
    {2174, 17, D::kWord, 4, C::kN},
    {2178, 17, D::kByte, 2, C::kBit0},
    {2180, 17, D::kByte, 2, C::kBit1},
    {2182, 17, D::kWord, 6, C::kKmh},
    {2186, 17, D::kWord, 13, C::kNeg},
    {2190, 17, D::kWord, 14, C::kDeg},
    {2194, 17, D::kWord, 15, C::kN},
    {2198, 17, D::kWord, 12, C::kN},
    {2202, 17, D::kWord, 7, C::kN},
    {2206, 17, D::kWord, 9, C::kN},
    {2254, 17, D::kWord, 24, C::kKmh},
    {2258, 17, D::kWord, 31, C::kNeg},
    {2262, 17, D::kWord, 32, C::kDeg},
    {2266, 17, D::kWord, 33, C::kN},
    {2270, 17, D::kWord, 19, C::kN},
    {2274, 17, D::kWord, 20, C::kDeg},
    {2278, 17, D::kWord, 21, C::kN},
    {2278, 17, D::kWord, 22, C::kN},
    {2282, 17, D::kByte, 74, C::kBit0},
    {2284, 17, D::kByte, 74, C::kBit1},
    {2286, 17, D::kWord, 30, C::kN},
    {2290, 17, D::kWord, 25, C::kN},
    {2294, 17, D::kWord, 27, C::kN},
    {2730, 19, D::kWord, 6, C::kN},
    {2734, 19, D::kWord, 7, C::kN},
    {2738, 19, D::kWord, 3, C::kN},
    {2742, 19, D::kWord, 4, C::kN},
    {2498, 71, D::kWord, 6, C::kN},
    {2502, 71, D::kWord, 7, C::kKmh},
    {2506, 71, D::kWord, 8, C::kNeg},
    {2510, 71, D::kWord, 9, C::kN},
    {2514, 71, D::kWord, 10, C::kDeg},
    {2518, 71, D::kWord, 11, C::kN},
    {2522, 71, D::kWord, 13, C::kN},
    {2526, 71, D::kWord, 12, C::kN},
    {2530, 71, D::kWord, 3, C::kN},
    {2530, 71, D::kWord, 4, C::kN},
    {2534, 72, D::kWord, 6, C::kN},
    {2538, 72, D::kWord, 7, C::kKmh},
    {2542, 72, D::kWord, 8, C::kNeg},
    {2546, 72, D::kWord, 9, C::kN},
    {2550, 72, D::kWord, 10, C::kDeg},
    {2554, 72, D::kWord, 11, C::kN},
    {2558, 72, D::kWord, 13, C::kN},
    {2562, 72, D::kWord, 12, C::kN},
    {2566, 72, D::kWord, 3, C::kN},
    {2566, 72, D::kWord, 4, C::kN},
    {2570, 72, D::kWord, 20, C::kN},
    {2574, 72, D::kWord, 21, C::kKmh},
    {2578, 72, D::kWord, 22, C::kNeg},
    {2582, 72, D::kWord, 23, C::kN},
    {2586, 72, D::kWord, 24, C::kDeg},
    {2590, 72, D::kWord, 25, C::kN},
    {2594, 72, D::kWord, 27, C::kN},
    {2598, 72, D::kWord, 26, C::kN},
    {2602, 72, D::kWord, 17, C::kN},
    {2602, 72, D::kWord, 18, C::kN},
    {2606, 72, D::kWord, 34, C::kN},
    {2610, 72, D::kWord, 35, C::kKmh},
    {2614, 72, D::kWord, 36, C::kNeg},
    {2618, 72, D::kWord, 37, C::kN},
    {2622, 72, D::kWord, 38, C::kDeg},
    {2626, 72, D::kWord, 39, C::kN},
    {2638, 72, D::kWord, 31, C::kN},
    {2638, 72, D::kWord, 32, C::kN},
    {674, 24, D::kWord, 6, C::kKmh},
    {678, 24, D::kWord, 7, C::kKmh},
    {682, 24, D::kWord, 8, C::kKmh},
    {686, 24, D::kWord, 9, C::kN},
    {690, 24, D::kWord, 10, C::kN},
    {694, 24, D::kWord, 11, C::kN},
    {698, 24, D::kWord, 12, C::kDeg},
    {702, 24, D::kWord, 15, C::kDeg},
    {706, 24, D::kWord, 25, C::kN},
    {710, 24, D::kWord, 26, C::kN},
    {714, 24, D::kWord, 29, C::kN},
    {718, 24, D::kWord, 30, C::kN},
    {722, 24, D::kWord, 18, C::kN},
    {726, 24, D::kWord, 19, C::kN},
    {730, 24, D::kWord, 20, C::kN},
    {734, 24, D::kWord, 21, C::kN},
    {738, 24, D::kWord, 28, C::kN},
    {742, 24, D::kWord, 5, C::kN},
    {746, 24, D::kByte, 0, C::kTrunc},
    {750, 24, D::kByte, 1, C::kTrunc},
    {754, 24, D::kWord, 1, C::kN},
    {758, 24, D::kWord, 2, C::kDeg},
    {762, 24, D::kWord, 3, C::kN},
    {762, 24, D::kWord, 4, C::kHalf},
    {766, 24, D::kByte, 2, C::kBit0},
    {768, 24, D::kByte, 2, C::kBit1},
    {174, 25, D::kWord, 6, C::kKmh},
    {178, 25, D::kWord, 7, C::kKmh},
    {182, 25, D::kWord, 8, C::kKmh},
    {186, 25, D::kWord, 9, C::kN},
    {190, 25, D::kWord, 10, C::kN},
    {194, 25, D::kWord, 11, C::kN},
    {198, 25, D::kWord, 12, C::kDeg},
    {202, 25, D::kWord, 13, C::kDeg},
    {206, 25, D::kWord, 15, C::kDeg},
    {210, 25, D::kWord, 16, C::kDeg},
    {214, 25, D::kWord, 25, C::kN},
    {218, 25, D::kWord, 26, C::kN},
    {234, 25, D::kByte, 0, C::kTrunc},
    {238, 25, D::kByte, 1, C::kTrunc},
    {242, 25, D::kWord, 1, C::kN},
    {246, 25, D::kWord, 2, C::kDeg},
    {250, 25, D::kWord, 3, C::kN},
    {250, 25, D::kWord, 4, C::kHalf},
    {254, 25, D::kByte, 2, C::kBit0},
    {256, 25, D::kByte, 2, C::kBit1},
    {258, 25, D::kWord, 18, C::kN},
    {262, 25, D::kWord, 19, C::kN},
    {266, 25, D::kWord, 20, C::kN},
    {270, 25, D::kWord, 21, C::kN},
    {222, -1, D::kValue, V::kLagmValueA, C::kDeg},
    {230, -1, D::kValue, V::kLagmValueC, C::kN},
    {226, -1, D::kValue, V::kLagmValueB, C::kDeg},
    {274, -1, D::kSampler, 24, C::kN},
    {278, -1, D::kSampler, 25, C::kN},
    {282, -1, D::kSampler, 26, C::kN},
    {286, -1, D::kSampler, 27, C::kN},
    {290, -1, D::kSampler, 28, C::kN},
    {294, -1, D::kSampler, 29, C::kN},
    {298, -1, D::kSampler, 30, C::kN},
    {302, -1, D::kSampler, 31, C::kN},
    {2298, 26, D::kWord, 9, C::kN},
    {2302, 26, D::kWord, 7, C::kN},
    {2306, 26, D::kWord, 10, C::kN},
    {2310, 26, D::kWord, 11, C::kN},
    {2314, 26, D::kWord, 14, C::kN},
    {2318, 26, D::kWord, 15, C::kN},
    {2322, 26, D::kWord, 6, C::kKmh},
    {2326, 26, D::kWord, 12, C::kDeg},
    {2330, 26, D::kWord, 13, C::kN},
    {2334, 26, D::kWord, 8, C::kN},
    {2338, 26, D::kWord, 3, C::kN},
    {2338, 26, D::kWord, 4, C::kHalf},
    {1398, -1, D::kInt, V::kBdmValueA, C::kTruncInt},
};

constexpr SArmsTuneEntry kNpcTable[] = {
    {712, -1, D::kValue, V::kOneshotValue, C::kN},
    {16, -1, D::kGround, 0, C::kKmh},
    {20, -1, D::kGround, 1, C::kKmh},
    {24, -1, D::kGround, 2, C::kKmh},
    {28, -1, D::kGround, 3, C::kN},
    {0, -1, D::kGround, 4, C::kKmh},
    {4, -1, D::kGround, 5, C::kKmh},
    {8, -1, D::kGround, 6, C::kKmh},
    {12, -1, D::kGround, 7, C::kN},
    {32, -1, D::kGround, 8, C::kKmh},
    {36, -1, D::kGround, 9, C::kKmh},
    {40, -1, D::kGround, 10, C::kKmh},
    {44, -1, D::kGround, 11, C::kN},
    {56, -1, D::kValue, V::kNpcBulletA, C::kN},
    {52, -1, D::kValue, V::kNpcBulletB, C::kN},
    {48, -1, D::kValue, V::kNpcBulletC, C::kN},
    {632, 28, D::kWord, 10, C::kN},
    {636, 28, D::kWord, 11, C::kN},
    {640, 28, D::kWord, 13, C::kN},
    {644, 37, D::kWord, 10, C::kN},
    {648, 37, D::kWord, 11, C::kN},
    {652, 37, D::kWord, 13, C::kN},
    {656, 42, D::kWord, 10, C::kN},
    {660, 42, D::kWord, 11, C::kN},
    {664, 42, D::kWord, 13, C::kN},
    {668, 39, D::kWord, 10, C::kN},
    {672, 39, D::kWord, 11, C::kN},
    {676, 39, D::kWord, 13, C::kN},
    {680, 41, D::kWord, 10, C::kN},
    {684, 41, D::kWord, 11, C::kN},
    {688, 41, D::kWord, 13, C::kN},
    {704, 33, D::kWord, 10, C::kN},
    {708, 33, D::kWord, 11, C::kN},
    {60, 29, D::kWord, 8, C::kKmh},
    {64, 29, D::kWord, 11, C::kN},
    {68, 29, D::kWord, 12, C::kDeg},
    {72, 29, D::kWord, 13, C::kDeg},
    {76, 29, D::kWord, 14, C::kDeg},
    {80, 29, D::kWord, 16, C::kDeg},
    {84, 29, D::kWord, 17, C::kDeg},
    {88, 29, D::kWord, 25, C::kN},
    {92, 29, D::kWord, 26, C::kN},
    {96, 29, D::kWord, 19, C::kN},
    {100, 29, D::kWord, 20, C::kN},
    {104, 29, D::kWord, 21, C::kN},
    {364, 38, D::kWord, 8, C::kKmh},
    {368, 38, D::kWord, 11, C::kN},
    {372, 38, D::kWord, 12, C::kDeg},
    {376, 38, D::kWord, 25, C::kN},
    {380, 38, D::kWord, 26, C::kN},
    {384, 38, D::kWord, 19, C::kN},
    {388, 38, D::kWord, 20, C::kN},
    {392, 38, D::kWord, 21, C::kN},
    {396, 43, D::kWord, 8, C::kKmh},
    {400, 43, D::kWord, 11, C::kN},
    {404, 43, D::kWord, 12, C::kDeg},
    {408, 43, D::kWord, 25, C::kN},
    {412, 43, D::kWord, 26, C::kN},
    {416, 43, D::kWord, 19, C::kN},
    {420, 43, D::kWord, 20, C::kN},
    {424, 43, D::kWord, 21, C::kN},
    {492, 30, D::kWord, 8, C::kKmh},
    {496, 30, D::kWord, 12, C::kDeg},
    {500, 30, D::kWord, 25, C::kN},
    {504, 30, D::kWord, 26, C::kN},
    {508, 30, D::kWord, 19, C::kN},
    {512, 30, D::kWord, 20, C::kN},
    {516, 30, D::kWord, 21, C::kN},
    {428, 40, D::kWord, 8, C::kKmh},
    {432, 40, D::kWord, 11, C::kN},
    {436, 40, D::kWord, 12, C::kDeg},
    {440, 40, D::kWord, 25, C::kN},
    {444, 40, D::kWord, 26, C::kN},
    {448, 40, D::kWord, 19, C::kN},
    {452, 40, D::kWord, 20, C::kN},
    {456, 40, D::kWord, 21, C::kN},
    {460, 31, D::kWord, 8, C::kKmh},
    {464, 31, D::kWord, 11, C::kN},
    {468, 31, D::kWord, 12, C::kDeg},
    {472, 31, D::kWord, 25, C::kN},
    {476, 31, D::kWord, 26, C::kN},
    {480, 31, D::kWord, 19, C::kN},
    {484, 31, D::kWord, 20, C::kN},
    {488, 31, D::kWord, 21, C::kN},
    {148, 36, D::kWord, 8, C::kKmh},
    {152, 36, D::kWord, 11, C::kN},
    {156, 36, D::kWord, 12, C::kDeg},
    {160, 36, D::kWord, 15, C::kDeg},
    {164, 36, D::kWord, 25, C::kN},
    {168, 36, D::kWord, 26, C::kN},
    {172, 36, D::kWord, 19, C::kN},
    {176, 36, D::kWord, 20, C::kN},
    {180, 36, D::kWord, 21, C::kN},
    {692, 45, D::kWord, 10, C::kN},
    {696, 45, D::kWord, 11, C::kN},
    {700, 45, D::kWord, 13, C::kN},
    {520, 57, D::kWord, 19, C::kN},
    {524, 57, D::kWord, 20, C::kN},
    {528, 57, D::kWord, 21, C::kN},
    {532, 57, D::kWord, 8, C::kKmh},
    {536, 34, D::kWord, 6, C::kKmh},
    {540, 34, D::kWord, 8, C::kN},
    {544, 34, D::kWord, 10, C::kN},
    {548, 34, D::kWord, 11, C::kN},
    {552, 65, D::kWord, 6, C::kKmh},
    {556, 65, D::kWord, 8, C::kN},
    {560, 65, D::kWord, 10, C::kN},
    {564, 65, D::kWord, 11, C::kN},
    {568, 44, D::kWord, 6, C::kKmh},
    {572, 44, D::kWord, 8, C::kN},
    {576, 44, D::kWord, 10, C::kN},
    {580, 44, D::kWord, 11, C::kN},
    {584, 61, D::kWord, 6, C::kKmh},
    {588, 61, D::kWord, 8, C::kN},
    {592, 61, D::kWord, 10, C::kN},
    {596, 61, D::kWord, 11, C::kN},
    {600, 62, D::kWord, 6, C::kKmh},
    {604, 62, D::kWord, 8, C::kN},
    {608, 62, D::kWord, 10, C::kN},
    {612, 62, D::kWord, 11, C::kN},
    {184, 32, D::kWord, 6, C::kKmh},
    {188, 32, D::kWord, 7, C::kKmh},
    {192, 32, D::kWord, 8, C::kKmh},
    {196, 32, D::kWord, 10, C::kN},
    {200, 32, D::kWord, 12, C::kDeg},
    {204, 32, D::kWord, 15, C::kDeg},
    {208, 32, D::kWord, 19, C::kN},
    {212, 32, D::kWord, 20, C::kN},
    {216, 32, D::kWord, 21, C::kN},
    {220, 64, D::kWord, 6, C::kKmh},
    {224, 64, D::kWord, 7, C::kKmh},
    {228, 64, D::kWord, 8, C::kKmh},
    {232, 64, D::kWord, 10, C::kN},
    {236, 64, D::kWord, 12, C::kDeg},
    {240, 64, D::kWord, 15, C::kDeg},
    {244, 64, D::kWord, 19, C::kN},
    {248, 64, D::kWord, 20, C::kN},
    {252, 64, D::kWord, 21, C::kN},
    {256, 35, D::kWord, 6, C::kKmh},
    {260, 35, D::kWord, 7, C::kKmh},
    {264, 35, D::kWord, 8, C::kKmh},
    {268, 35, D::kWord, 10, C::kN},
    {272, 35, D::kWord, 12, C::kDeg},
    {276, 35, D::kWord, 15, C::kDeg},
    {280, 35, D::kWord, 19, C::kN},
    {284, 35, D::kWord, 20, C::kN},
    {288, 35, D::kWord, 21, C::kN},
    {108, 54, D::kWord, 6, C::kKmh},
    {112, 54, D::kWord, 7, C::kKmh},
    {116, 54, D::kWord, 8, C::kKmh},
    {120, 54, D::kWord, 10, C::kN},
    {124, 54, D::kWord, 12, C::kDeg},
    {128, 54, D::kWord, 15, C::kDeg},
    {132, 54, D::kWord, 19, C::kN},
    {136, 54, D::kWord, 20, C::kN},
    {140, 54, D::kWord, 21, C::kN},
    {144, 54, D::kWord, 28, C::kN},
    {292, 55, D::kWord, 6, C::kKmh},
    {296, 55, D::kWord, 7, C::kKmh},
    {300, 55, D::kWord, 8, C::kKmh},
    {304, 55, D::kWord, 10, C::kN},
    {308, 55, D::kWord, 12, C::kDeg},
    {312, 55, D::kWord, 15, C::kDeg},
    {316, 55, D::kWord, 19, C::kN},
    {320, 55, D::kWord, 20, C::kN},
    {324, 55, D::kWord, 21, C::kN},
    {328, 63, D::kWord, 6, C::kKmh},
    {332, 63, D::kWord, 7, C::kKmh},
    {336, 63, D::kWord, 8, C::kKmh},
    {340, 63, D::kWord, 10, C::kN},
    {344, 63, D::kWord, 12, C::kDeg},
    {348, 63, D::kWord, 15, C::kDeg},
    {352, 63, D::kWord, 19, C::kN},
    {356, 63, D::kWord, 20, C::kN},
    {360, 63, D::kWord, 21, C::kN},
    {616, 56, D::kWord, 6, C::kKmh},
    {620, 56, D::kWord, 8, C::kN},
    {624, 56, D::kWord, 9, C::kN},
    {628, 56, D::kWord, 10, C::kN},
};

constexpr uint32_t kTuningPackage = 0x32903A97u;

SArmsTunedValues MakeDefaults() {
  SArmsTunedValues v;
  std::memset(&v, 0, sizeof v);
  v.afValues[V::kLockFactor] = 1.0f;
  v.afValues[V::kDfmDamageFactor] = 1.0f;
  v.afValues[V::kLightRed] = 205.0f;
  v.afValues[V::kLightGreen] = 150.0f;
  v.afValues[V::kLightBlue] = 80.0f;
  // The dispenser's release distance, drop count and drop interval.
  v.afValues[V::kBdmHudValue] = 1000.0f;
  v.anInts[V::kBdmValueA] = 5;
  v.afValues[V::kBdmValueB] = 0.3f;
  return v;
}
SArmsTunedValues g_tuned = MakeDefaults();

float ReadFloat(const uint8_t* p, uint32_t uOffset) {
  float f;
  std::memcpy(&f, p + uOffset, sizeof f);
  return f;
}
int32_t ReadInt(const uint8_t* p, uint32_t uOffset) {
  int32_t n;
  std::memcpy(&n, p + uOffset, sizeof n);
  return n;
}
uint16_t ReadU16(const uint8_t* p, uint32_t uOffset) {
  return static_cast<uint16_t>(p[uOffset] | (p[uOffset + 1] << 8));
}

float Convert(float f, SArmsTuneEntry::EConv e) {
  switch (e) {
    case C::kKmh: return f * kKmhToMs;
    case C::kDeg: return f * kDegToRad;
    case C::kNeg: return -f;
    case C::kHalf: return f * 0.5f;
    default: return f;
  }
}
// Float to an integer towards zero; values outside the range give 0.
int32_t TruncInt(float f, double dMin, double dMax) {
  return f > dMin && f < dMax ? static_cast<int32_t>(f) : 0;
}

void ApplyEntry(const SArmsTuneEntry& e, const uint8_t* p) {
  switch (e.eDest) {
    case D::kWord:
    case D::kByte: {
      SArmsParamArea* pArea = GetArmsParamArea(e.nType);
      if (!pArea) return;
      if (e.eDest == D::kWord) {
        if (e.nIndex < pArea->nWords) SetArmsWordFloat(pArea->auWords, e.nIndex, Convert(ReadFloat(p, e.uOffset), e.eConv));
        return;
      }
      if (e.nIndex >= pArea->nWords * 4) return;
      if (e.eConv == C::kTrunc) {
        SetArmsByte(pArea->auWords, e.nIndex, static_cast<uint8_t>(TruncInt(ReadFloat(p, e.uOffset), -1.0, 256.0)));
      } else {
        const uint8_t uBit = e.eConv == C::kBit0 ? 0x1 : 0x2;
        uint8_t u = ArmsByte(pArea->auWords, e.nIndex);
        u = ReadU16(p, e.uOffset) != 0 ? static_cast<uint8_t>(u | uBit) : static_cast<uint8_t>(u & ~uBit);
        SetArmsByte(pArea->auWords, e.nIndex, u);
      }
      return;
    }
    case D::kValue: g_tuned.afValues[e.nIndex] = Convert(ReadFloat(p, e.uOffset), e.eConv); return;
    case D::kInt:
      g_tuned.anInts[e.nIndex] = e.eConv == C::kTruncInt ? TruncInt(ReadFloat(p, e.uOffset), -2147483648.0, 2147483648.0)
                                                         : ReadInt(p, e.uOffset);
      return;
    case D::kSampler: g_tuned.afSampler[e.nIndex / 4][e.nIndex % 4] = ReadFloat(p, e.uOffset); return;
    case D::kGround: g_tuned.afGround[e.nIndex / 4][e.nIndex % 4] = Convert(ReadFloat(p, e.uOffset), e.eConv); return;
  }
}

void SetWord(int32_t nType, int32_t nWord, float f) {
  if (SArmsParamArea* a = GetArmsParamArea(nType)) SetArmsWordFloat(a->auWords, nWord, f);
}
void SetByte(int32_t nType, int32_t nByte, uint8_t u) {
  if (SArmsParamArea* a = GetArmsParamArea(nType)) SetArmsByte(a->auWords, nByte, u);
}

// The prediction of lock-on shots reads these two.
void PublishGeneralTuning() {
  GetArmsGeneralTuning().fMinLockDistance = g_tuned.afValues[V::kMinLockDistance];
  GetArmsGeneralTuning().fLockFactor = g_tuned.afValues[V::kLockFactor];
}

bool FindTuningItem(uint32_t uItem, const void** ppData, uint32_t* puSize) {
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  COrv7Resource* r = pGroup ? pGroup->FindResource(MakeDplResourceKey(kTuningPackage), true) : nullptr;
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return false;
  const CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || uItem >= p->GetItemCount()) return false;
  *ppData = p->GetItemData(uItem);
  *puSize = p->GetItemSize(uItem);
  return *ppData != nullptr;
}

bool IsPursuit(const COrv7ObjBase* pShooter) {
  COrv7ObjManager* pObjects = CurrentObjManager();
  COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  return pPlayer && pPlayer == pShooter && pPlayer->IsInDfm();
}
COrv7ObjBase* PlayerObj() {
  COrv7ObjManager* pObjects = CurrentObjManager();
  return pObjects ? pObjects->GetPlayerObj() : nullptr;
}
const uint32_t* Block(int32_t nType, int32_t nIndex) {
  const SArmsParamArea* a = GetArmsParamArea(nType);
  return a ? a->Block(nIndex) : nullptr;
}
const uint32_t* Words(int32_t nType) {
  const SArmsParamArea* a = GetArmsParamArea(nType);
  return a ? a->auWords : nullptr;
}
float WordOf(int32_t nType, int32_t nWord, float fDefault) {
  const SArmsParamArea* a = GetArmsParamArea(nType);
  return a && nWord < a->nWords ? ArmsWordFloat(a->auWords, nWord) : fDefault;
}
int32_t AirframeClassOf(const COrv7ObjBase* pObj) { return pObj ? pObj->m_nAircraftClass : 0; }
bool HasAssist(const COrv7ObjBase* pPlayer) {
  const COrv7ObjBase* p = ArmsPlayerByKind(pPlayer);
  return p && ObjWorld().GetPlayerAssistMode(p);
}

const uint32_t kDefaultHead[5] = {0x30000u, 0u, 0u, 0x3E4CCCCDu, 0x3E4CCCCDu};
const float kDefaultSampler[4] = {0.0f, 0.0f, 32.0f, 18.0f};

}  // namespace

SArmsTunedValues& GetArmsTunedValues() { return g_tuned; }
float GetArmsDfmDamageFactor() { return g_tuned.afValues[V::kDfmDamageFactor]; }
void GetArmsMissileLightColour(float* pafRgb) {
  pafRgb[0] = g_tuned.afValues[V::kLightRed];
  pafRgb[1] = g_tuned.afValues[V::kLightGreen];
  pafRgb[2] = g_tuned.afValues[V::kLightBlue];
}
void ResetArmsTunedValues() {
  g_tuned = MakeDefaults();
  PublishGeneralTuning();
}

const SArmsTuneEntry* GetArmsPlayerTuneTable(int32_t* pnCount) {
  if (pnCount) *pnCount = static_cast<int32_t>(sizeof kPlayerTable / sizeof kPlayerTable[0]);
  return kPlayerTable;
}
const SArmsTuneEntry* GetArmsNpcTuneTable(int32_t* pnCount) {
  if (pnCount) *pnCount = static_cast<int32_t>(sizeof kNpcTable / sizeof kNpcTable[0]);
  return kNpcTable;
}

bool COrv7GeneralTunerBase::Apply(const void*, uint32_t) { return false; }

COrv7ArmsNewTuner& COrv7ArmsNewTuner::GetInstance() {
  static COrv7ArmsNewTuner s_tuner;
  return s_tuner;
}

bool COrv7ArmsNewTuner::Load(int32_t nVersus) {
  m_nVersus = nVersus;
  const void* pData = nullptr;
  uint32_t uSize = 0;
  if (!FindTuningItem(GetItemFor(nVersus), &pData, &uSize)) return false;
  return Apply(pData, uSize);
}

bool COrv7ArmsNewTuner::Apply(const void* pRecord, uint32_t uSize) {
  if (!pRecord || uSize < kRecordSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pRecord);
  for (const SArmsTuneEntry& e : kPlayerTable) ApplyEntry(e, p);
  SetWord(15, 14, 0.08726646f);
  SetWord(15, 32, 0.08726646f);
  SetByte(15, 2, 2);
  SetByte(15, 18 * 4 + 2, 2);
  SetByte(14, 0, 1);
  SetByte(17, 0, 1);
  SetByte(17, 18 * 4, 1);
  for (int32_t nType : {19, 71}) {
    SetByte(nType, 0, 0);
    SetByte(nType, 2, 0);
  }
  for (int32_t nWord : {0, 14, 28}) {
    SetByte(72, nWord * 4, 0);
    SetByte(72, nWord * 4 + 2, 0);
  }
  if (COrv7PlayMode::GetCurrentMissionId() == 18) g_tuned.afValues[V::kMinLockDistance] = 50.0f;
  PublishGeneralTuning();
  return true;
}

namespace {
void PutFloat(std::vector<uint8_t>& v, uint32_t uOffset, float f) { std::memcpy(v.data() + uOffset, &f, sizeof f); }
void PutInt(std::vector<uint8_t>& v, uint32_t uOffset, int32_t n) { std::memcpy(v.data() + uOffset, &n, sizeof n); }
// The record value that the entry's conversion turns into f.
float Unconvert(float f, SArmsTuneEntry::EConv e) {
  switch (e) {
    case C::kKmh: return f / kKmhToMs;
    case C::kDeg: return f / kDegToRad;
    case C::kNeg: return -f;
    case C::kHalf: return f * 2.0f;
    default: return f;
  }
}
// Writes the entry's current destination value into the record, as ApplyEntry reads it back.
void WriteEntry(const SArmsTuneEntry& e, std::vector<uint8_t>& v) {
  switch (e.eDest) {
    case D::kWord:
    case D::kByte: {
      const SArmsParamArea* pArea = GetArmsParamArea(e.nType);
      if (!pArea) return;
      if (e.eDest == D::kWord) {
        if (e.nIndex < pArea->nWords) PutFloat(v, e.uOffset, Unconvert(ArmsWordFloat(pArea->auWords, e.nIndex), e.eConv));
        return;
      }
      if (e.nIndex >= pArea->nWords * 4) return;
      const uint8_t u = ArmsByte(pArea->auWords, e.nIndex);
      if (e.eConv == C::kTrunc) {
        PutFloat(v, e.uOffset, static_cast<float>(u));
      } else {
        const uint8_t uBit = e.eConv == C::kBit0 ? 0x1 : 0x2;
        v[e.uOffset] = (u & uBit) != 0 ? 1 : 0;
        v[e.uOffset + 1] = 0;
      }
      return;
    }
    case D::kValue: PutFloat(v, e.uOffset, Unconvert(g_tuned.afValues[e.nIndex], e.eConv)); return;
    case D::kInt:
      if (e.eConv == C::kTruncInt) PutFloat(v, e.uOffset, static_cast<float>(g_tuned.anInts[e.nIndex]));
      else PutInt(v, e.uOffset, g_tuned.anInts[e.nIndex]);
      return;
    case D::kSampler: PutFloat(v, e.uOffset, g_tuned.afSampler[e.nIndex / 4][e.nIndex % 4]); return;
    case D::kGround: PutFloat(v, e.uOffset, Unconvert(g_tuned.afGround[e.nIndex / 4][e.nIndex % 4], e.eConv)); return;
  }
}
}  // namespace

std::vector<uint8_t> WriteArmsTuningRecord(const SArmsTuneOverride* pOverrides, int32_t nOverrides,
                                           int32_t* pnRefused) {
  std::vector<uint8_t> v(COrv7ArmsNewTuner::kRecordSize, 0);
  // Of two entries that read one offset (a word and its half, two reload words), the first writes it.
  std::vector<bool> written(v.size(), false);
  for (const SArmsTuneEntry& e : kPlayerTable) {
    if (written[e.uOffset]) continue;
    written[e.uOffset] = true;
    WriteEntry(e, v);
  }
  if (pnRefused) *pnRefused = -1;
  for (int32_t i = 0; i < nOverrides; ++i) {
    const SArmsTuneOverride& o = pOverrides[i];
    bool bFound = false;
    for (const SArmsTuneEntry& e : kPlayerTable) {
      if (e.eDest != o.eDest || e.nType != o.nType || e.nIndex != o.nIndex) continue;
      bFound = true;
      if (e.eDest == D::kByte && e.eConv != C::kTrunc) {
        v[e.uOffset] = o.fValue != 0.0f ? 1 : 0;
        v[e.uOffset + 1] = 0;
      } else if (e.eDest == D::kInt && e.eConv != C::kTruncInt) {
        PutInt(v, e.uOffset, static_cast<int32_t>(o.fValue));
      } else {
        PutFloat(v, e.uOffset, o.fValue);
      }
    }
    if (!bFound) {
      if (pnRefused) *pnRefused = i;
      return {};
    }
  }
  return v;
}

bool ApplyArmsNpcTuning(const void* pRecord, uint32_t uSize) {
  if (!pRecord || uSize < kArmsNpcRecordSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pRecord);
  for (const SArmsTuneEntry& e : kNpcTable) ApplyEntry(e, p);
  return true;
}

const void* GetLockParams(int32_t nType, const COrv7ObjBase* pShooter) {
  if (IsPursuit(pShooter) && (nType == 0 || nType == 6)) {
    const uint32_t* w = Words(nType);
    if (w) return w + (nType == 0 ? 24 : 34);
  }
  if (nType == 17 && pShooter && AirframeClassOf(pShooter) == 4) {
    if (const uint32_t* b = Block(17, 1)) return b;
  }
  if (COrv7ArmsTemplate* t = GetArmsTemplate(nType)) {
    if (const void* pParams = t->GetParams()) return pParams;
  }
  return kDefaultHead;
}

const float* GetLockSampler(int32_t nType) {
  if (!PlayerObj()) return kDefaultSampler;
  int32_t nIndex = -1;
  switch (nType) {
    case 8: nIndex = 0; break;
    case 9: nIndex = 1; break;
    case 13: nIndex = 2; break;
    case 25: nIndex = 3; break;
    default: return kDefaultSampler;
  }
  return g_tuned.afSampler[nIndex * 2 + (PlayerObj()->IsInDfm() ? 1 : 0)];
}

namespace {
float GunValue(int32_t nType, int32_t nPursuitWord, int32_t nNoAssistWord, int32_t nAssistWord, bool bOneToFive,
               float fOther) {
  COrv7ObjBase* pPlayer = PlayerObj();
  if (nType == 0) {
    if (!pPlayer) return WordOf(0, nAssistWord, fOther);
    if (pPlayer->IsInDfm()) return WordOf(0, nPursuitWord, fOther);
    return WordOf(0, HasAssist(pPlayer) ? nAssistWord : nNoAssistWord, fOther);
  }
  if ((nType >= 2 && nType <= 5) || (bOneToFive && nType == 1)) return WordOf(0, nAssistWord, fOther);
  if (nType == 1 || nType == 26) return 0.0f;
  if (nType == 21) return WordOf(21, nAssistWord, fOther);
  if (nType == 74) return WordOf(74, pPlayer && HasAssist(pPlayer) ? nAssistWord : nNoAssistWord, fOther);
  return fOther;
}
}  // namespace

float GetGunValueA(int32_t nType) { return GunValue(nType, 40, 18, 16, false, 8.0f); }
float GetGunValueB(int32_t nType) { return GunValue(nType, 41, 19, 17, true, 5.0f); }

float GetLockValue(int32_t nType, const COrv7ObjBase* pShooter) {
  if (nType == 72) {
    const SArmsParamArea* a = GetArmsParamArea(72);
    if (!a) return 2.0f;
    return ArmsWordFloat(a->Block(ChooseArmsBlock(EArmsResetRule::kFlareByAirframe, AirframeClassOf(pShooter))), 3);
  }
  COrv7ArmsTemplate* t = GetArmsTemplate(nType);
  const void* pParams = t ? t->GetParams() : nullptr;
  if (!pParams) return 2.0f;
  return ArmsWordFloat(static_cast<const uint32_t*>(pParams), IsPursuit(pShooter) ? 4 : 3);
}

bool IsLockFlagSet(int32_t nType, const COrv7ObjBase* pShooter) {
  return (static_cast<const uint32_t*>(GetLockParams(nType, pShooter))[0] & 1u) != 0;
}

static_assert(sizeof(SArmsLockParams) <= sizeof kDefaultHead, "the lock record is the parameter head");

const SArmsLockParams* GetArmsLockParams(int32_t nType, const COrv7ObjBase* pOwner) {
  return static_cast<const SArmsLockParams*>(GetLockParams(nType, pOwner));
}

void SetArmsLockParams(int32_t nType, const SArmsLockParams* pParams) {
  SArmsParamArea* a = GetArmsParamArea(nType);
  if (!a) return;
  uint32_t* pHead = a->Block(0);
  if (pParams) {
    std::memcpy(pHead, pParams, sizeof *pParams);
    return;
  }
  uint32_t auDefaults[kArmsParamAreaWords] = {};
  FillArmsDefaultBlock(a->eKind, auDefaults);
  std::memcpy(pHead, auDefaults, sizeof(SArmsLockParams));
}

float GetArmsFireInterval(int32_t nType, const COrv7ObjBase* pOwner) { return GetLockValue(nType, pOwner); }

}  // namespace ORV

/*
 * Provides the library's memory hooks, country code lookup and millisecond clock. KelvAlloc and
 * KelvFree forward to the installed allocator, or to malloc and free when none is set. A country
 * key is first turned into a table index, which KelvFormatCountry later turns into a three-letter
 * code, with row 0 as the fallback for both steps. Elapsed time is measured against an earlier
 * reading of the same clock.
 */
#include "net/KelvNetUtil.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

// Not owned: nothing here deletes it, so it must outlive its use. It is a plain pointer without
// synchronisation, so install it before other threads allocate.
KELV::IAllocator* g_pAllocator = nullptr;

struct CountryRow {
  const char* pszKey;
  const char* pszCode;
};

// A row's position is the index handed to callers, so inserting or reordering rows changes what
// indices kept elsewhere mean. The first row must stay first, because failed lookups answer 0.
constexpr CountryRow kCountries[] = {
    {"", "---"},
    {"AD", "AND"}, {"AE", "ARE"}, {"AF", "AFG"}, {"AG", "ATG"}, {"AI", "AIA"}, {"AL", "ALB"},
    {"AM", "ARM"}, {"AN", "ANT"}, {"AO", "AGO"}, {"AQ", "ATA"}, {"AR", "ARG"}, {"AS", "ASM"},
    {"AT", "AUT"}, {"AU", "AUS"}, {"AW", "ABW"}, {"AX", "ALA"}, {"AZ", "AZE"},
    {"BA", "BIH"}, {"BB", "BRB"}, {"BD", "BGD"}, {"BE", "BEL"}, {"BF", "BFA"}, {"BG", "BGR"},
    {"BH", "BHR"}, {"BI", "BDI"}, {"BJ", "BEN"}, {"BL", "BLM"}, {"BM", "BMU"}, {"BN", "BRN"},
    {"BO", "BOL"}, {"BR", "BRA"}, {"BS", "BHS"}, {"BT", "BTN"}, {"BV", "BVT"}, {"BW", "BWA"},
    {"BY", "BLR"}, {"BZ", "BLZ"},
    {"CA", "CAN"}, {"CC", "CCK"}, {"CD", "COD"}, {"CF", "CAF"}, {"CG", "COG"}, {"CH", "CHE"},
    {"CI", "CIV"}, {"CK", "COK"}, {"CL", "CHL"}, {"CM", "CMR"}, {"CN", "CHN"}, {"CO", "COL"},
    {"CR", "CRI"}, {"CU", "CUB"}, {"CV", "CPV"}, {"CX", "CXR"}, {"CY", "CYP"}, {"CZ", "CZE"},
    {"DE", "DEU"}, {"DJ", "DJI"}, {"DK", "DNK"}, {"DM", "DMA"}, {"DO", "DOM"}, {"DZ", "DZA"},
    {"EC", "ECU"}, {"EE", "EST"}, {"EG", "EGY"}, {"EH", "ESH"}, {"ER", "ERI"}, {"ES", "ESP"},
    {"ET", "ETH"},
    {"FI", "FIN"}, {"FJ", "FJI"}, {"FK", "FLK"}, {"FM", "FSM"}, {"FO", "FRO"}, {"FR", "FRA"},
    {"GA", "GAB"}, {"GB", "GBR"}, {"GD", "GRD"}, {"GE", "GEO"}, {"GF", "GUF"}, {"GG", "GGY"},
    {"GH", "GHA"}, {"GI", "GIB"}, {"GL", "GRL"}, {"GM", "GMB"}, {"GN", "GIN"}, {"GP", "GLP"},
    {"GQ", "GNQ"}, {"GR", "GRC"}, {"GS", "SGS"}, {"GT", "GTM"}, {"GU", "GUM"}, {"GW", "GNB"},
    {"GY", "GUY"},
    {"HK", "HKG"}, {"HM", "HMD"}, {"HN", "HND"}, {"HR", "HRV"}, {"HT", "HTI"}, {"HU", "HUN"},
    {"ID", "IDN"}, {"IE", "IRL"}, {"IL", "ISR"}, {"IM", "IMN"}, {"IN", "IND"}, {"IO", "IOT"},
    {"IQ", "IRQ"}, {"IR", "IRN"}, {"IS", "ISL"}, {"IT", "ITA"},
    {"JE", "JEY"}, {"JM", "JAM"}, {"JO", "JOR"}, {"JP", "JPN"},
    {"KE", "KEN"}, {"KG", "KGZ"}, {"KH", "KHM"}, {"KI", "KIR"}, {"KM", "COM"}, {"KN", "KNA"},
    {"KP", "PRK"}, {"KR", "KOR"}, {"KW", "KWT"}, {"KY", "CYM"}, {"KZ", "KAZ"},
    {"LA", "LAO"}, {"LB", "LBN"}, {"LC", "LCA"}, {"LI", "LIE"}, {"LK", "LKA"}, {"LR", "LBR"},
    {"LS", "LSO"}, {"LT", "LTU"}, {"LU", "LUX"}, {"LV", "LVA"}, {"LY", "LBY"},
    {"MA", "MAR"}, {"MC", "MCO"}, {"MD", "MDA"}, {"ME", "MNE"}, {"MF", "MAF"}, {"MG", "MDG"},
    {"MH", "MHL"}, {"MK", "MKD"}, {"ML", "MLI"}, {"MM", "MMR"}, {"MN", "MNG"}, {"MO", "MAC"},
    {"MP", "MNP"}, {"MQ", "MTQ"}, {"MR", "MRT"}, {"MS", "MSR"}, {"MT", "MLT"}, {"MU", "MUS"},
    {"MV", "MDV"}, {"MW", "MWI"}, {"MX", "MEX"}, {"MY", "MYS"}, {"MZ", "MOZ"},
    {"NA", "NAM"}, {"NC", "NCL"}, {"NE", "NER"}, {"NF", "NFK"}, {"NG", "NGA"}, {"NI", "NIC"},
    {"NL", "NLD"}, {"NO", "NOR"}, {"NP", "NPL"}, {"NR", "NRU"}, {"NU", "NIU"}, {"NZ", "NZL"},
    {"OM", "OMN"},
    {"PA", "PAN"}, {"PE", "PER"}, {"PF", "PYF"}, {"PG", "PNG"}, {"PH", "PHL"}, {"PK", "PAK"},
    {"PL", "POL"}, {"PM", "SPM"}, {"PN", "PCN"}, {"PR", "PRI"}, {"PS", "PSE"}, {"PT", "PRT"},
    {"PW", "PLW"}, {"PY", "PRY"},
    {"QA", "QAT"},
    {"RE", "REU"}, {"RO", "ROU"}, {"RS", "SRB"}, {"RU", "RUS"}, {"RW", "RWA"},
    {"SA", "SAU"}, {"SB", "SLB"}, {"SC", "SYC"}, {"SD", "SDN"}, {"SE", "SWE"}, {"SG", "SGP"},
    {"SH", "SHN"}, {"SI", "SVN"}, {"SJ", "SJM"}, {"SK", "SVK"}, {"SL", "SLE"}, {"SM", "SMR"},
    {"SN", "SEN"}, {"SO", "SOM"}, {"SR", "SUR"}, {"SS", "SSD"}, {"ST", "STP"}, {"SV", "SLV"},
    {"SY", "SYR"}, {"SZ", "SWZ"},
    {"TC", "TCA"}, {"TD", "TCD"}, {"TF", "ATF"}, {"TG", "TGO"}, {"TH", "THA"}, {"TJ", "TJK"},
    {"TK", "TKL"}, {"TL", "TLS"}, {"TM", "TKM"}, {"TN", "TUN"}, {"TO", "TON"}, {"TR", "TUR"},
    {"TT", "TTO"}, {"TV", "TUV"}, {"TW", "TWN"}, {"TZ", "TZA"},
    {"UA", "UKR"}, {"UG", "UGA"}, {"UM", "UMI"}, {"US", "USA"}, {"UY", "URY"}, {"UZ", "UZB"},
    {"VA", "VAT"}, {"VC", "VCT"}, {"VE", "VEN"}, {"VG", "VGB"}, {"VI", "VIR"}, {"VN", "VNM"},
    {"VU", "VUT"},
    {"WF", "WLF"}, {"WS", "WSM"},
    {"YE", "YEM"}, {"YT", "MYT"},
    {"ZA", "ZAF"}, {"ZM", "ZMB"}, {"ZW", "ZWE"},
};
// The lookup and the range check both rely on kCountryCount; a larger count than the table has
// rows would let them read past its end.
static_assert(sizeof(kCountries) / sizeof(kCountries[0]) == KELV::kCountryCount, "248 rows");

}  // namespace

// Answers the allocator just installed, not the previous one. Blocks carry no mark of their
// origin, so switching while some are live would release them through the wrong allocator.
KELV::IAllocator* KelvSetAllocator(KELV::IAllocator* pAllocator) {
  g_pAllocator = pAllocator;
  return pAllocator;
}

KELV::IAllocator* KelvGetAllocator() { return g_pAllocator; }

void* KelvAlloc(size_t nBytes) {
  if (g_pAllocator != nullptr) return g_pAllocator->Allocate(nBytes);
  // malloc(0) may return null, which callers would take for lack of memory, so at least one byte
  // is requested. An installed allocator gets the size unchanged, zero included.
  return std::malloc(nBytes == 0 ? 1 : nBytes);
}

void KelvFree(void* pBlock) {
  if (g_pAllocator != nullptr) {
    g_pAllocator->Release(pBlock);
    return;
  }
  std::free(pBlock);
}

// A linear, case-sensitive search: "AD" gives 1, while "ad" gives 0, as do null and unknown keys.
// An answer of 0 therefore doesn't tell which of these happened.
int KelvCountryIndex(const char* pszKey) {
  if (pszKey == nullptr) return 0;
  for (int i = 0; i < KELV::kCountryCount; ++i) {
    if (std::strcmp(kCountries[i].pszKey, pszKey) == 0) return i;
  }
  return 0;
}

void KelvFormatCountry(int nIndex, char* pszBuffer, int nCapacity) {
  if (pszBuffer == nullptr || nCapacity <= 0) return;
  const char* pszCode = (nIndex < 0 || nIndex >= KELV::kCountryCount) ? "---" : kCountries[nIndex].pszCode;
  // snprintf cuts the text to fit and terminates it. A full code needs 4 bytes; with a capacity of
  // 3, index 1 yields "AN".
  std::snprintf(pszBuffer, static_cast<size_t>(nCapacity), "%s", pszCode);
}

uint64_t KelvTickMs64() {
  timespec ts;
  // The monotonic clock is unaffected by changes to the wall time, so readings suit intervals but
  // not dates.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds are widened before multiplying, and part milliseconds are dropped: 12 s and 345678901
  // ns give 12345.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

double KelvElapsedSeconds(uint64_t nStartMs) {
  const uint64_t nNow = KelvTickMs64();
  // A start later than now gives 0.0, where the unsigned subtraction would wrap to a huge value. A
  // difference of 1500 ms gives 1.5.
  return nNow > nStartMs ? static_cast<double>(nNow - nStartMs) * 0.001 : 0.0;
}

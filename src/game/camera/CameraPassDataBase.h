// The camera-pass database: recorded camera moves found by camera-pass number, key or index.
// It never copies or frees pass data: records point into package memory that stays loaded.
//
// Pass table layout (little-endian): "PCP ", "1000", record count N, two reserved words (made
// self-relative offsets to the offset array and the record area on load), N record offsets
// from the record area, then the records.
#pragma once
#include <cstddef>
#include <cstdint>

class CDplPackage;
class CameraPassRecord;
struct CameraPassSample;

namespace ORV {

class COrv7CameraPassDataBase {
public:
  static constexpr int32_t kSpecialPassCount = 6;
  static constexpr int32_t kSpecialPassNumbers[kSpecialPassCount] = {406, 407, 415, 416, 63, 78};

  // Creates the singleton (nothing when it exists) and returns it.
  static COrv7CameraPassDataBase* Create();
  // Null until the Init worker creates it.
  static COrv7CameraPassDataBase* GetInstance();
  static void Destroy();

  COrv7CameraPassDataBase(const COrv7CameraPassDataBase&) = delete;
  COrv7CameraPassDataBase& operator=(const COrv7CameraPassDataBase&) = delete;
  virtual ~COrv7CameraPassDataBase();

  // Item 0 of the package becomes the common pass table.
  void LoadCommonPasses(CDplPackage* pPackage);
  // Items 10 to 12 of the game resource (cockpit passes), 13 (aircraft table) and 14 (the
  // camera parameter's look block).
  void LoadGameResourcePasses();
  // Items 0 to 5 become the special passes.
  void LoadSpecialPasses(CDplPackage* pPackage);
  void ClearSpecialPasses();

  // A table item with its size; false (no table) for a bad header. Bad records read as null.
  bool LoadCommonTable(void* pItem, size_t uSize);
  bool LoadAircraftTable(void* pItem, size_t uSize);
  void SetSpecialPass(int32_t nSlot, void* pItem, size_t uSize);
  void SetCockpitPass(int32_t nWhich, void* pItem, size_t uSize);  // 0 cockpit, 1 DFM, 2 ASM

  // The special passes by number, else the common table through the assign table's list.
  const CameraPassRecord* GetPass(int32_t nPass) const;
  const CameraPassRecord* GetCommonPass(int32_t nIndex) const;
  const CameraPassRecord* GetAircraftPassByIndex(int32_t nIndex) const;
  // The player aircraft's pass of the slot, through the assign table's aircraft-pass list.
  const CameraPassRecord* GetAircraftPass(int32_t nSlot) const;
  const CameraPassRecord* GetCockpitPass(int32_t nWhich) const;
  int32_t GetPassCount() const { return m_nCommon; }
  int32_t GetAircraftPassCount() const { return m_nAircraft; }
  // Index of the first record whose key is the hash, -1 when none or no table.
  int32_t FindPassIndex(uint32_t uKey) const;
  int32_t FindAircraftPassIndex(uint32_t uKey) const;
  int32_t FindInFirstTable(uint32_t uHash) const { return FindPassIndex(uHash); }
  int32_t FindInSecondTable(uint32_t uHash) const { return FindAircraftPassIndex(uHash); }

  // The pass at time t; true while the time is inside the pass in the playing direction. False,
  // with the output untouched, for a null, bad or unfixed record or a null output.
  static bool Sample(const CameraPassRecord* pPass, float t, bool bReverse, CameraPassSample* pOut);

private:
  COrv7CameraPassDataBase();
  static CameraPassRecord* LoadTable(void* pItem, size_t uSize, int32_t* pCount);

  CameraPassRecord* m_pCommon = nullptr;  // m_nCommon records
  int32_t m_nCommon = 0;
  CameraPassRecord* m_pAircraft = nullptr;
  int32_t m_nAircraft = 0;
  CameraPassRecord* m_pCockpit = nullptr;  // three: cockpit, DFM cockpit, ASM cockpit
  CameraPassRecord* m_pSpecial = nullptr;  // six
};

// The timed-axis pose of a pass: the basic modifier's look composition of the time, the signed
// axis value and the two values in [0, 1] (LookComposeModifier). False (output untouched)
// without a valid record.
bool SampleTimedAxisPass(const CameraPassRecord* pPass, float t, float fAxis, float fA, float fB,
                         CameraPassSample* pOut);

}  // namespace ORV

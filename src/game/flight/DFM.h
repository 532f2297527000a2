// The mission-wide DFM service: the recorder of the aircraft's recent states and the online
// host's arbitration of DFM requests, with the loading of the DFM tables from the mission's data
// package. One instance per mission (g_pDfm).
#pragma once
#include <cstdint>

#include "game/flight/DfmArbitration.h"
#include "game/flight/DfmRecorder.h"

class CDplPackage;

class COrv7DFM {
public:
  static constexpr uint32_t kDplList = 13;

  COrv7DFM();
  virtual ~COrv7DFM();
  COrv7DFM(const COrv7DFM&) = delete;
  COrv7DFM& operator=(const COrv7DFM&) = delete;

  // Sizes the recorder and loads the tables from the mission's DFM data package (none: the
  // tables keep their values).
  void Load();
  // The five tables from the package's items 0, 2, 1, 3 and 13.
  static void LoadFromPackage(const CDplPackage& package);
  void Start();
  // The arbitration, on the online host only.
  void Update();
  void ReleaseRecorder();

  ORV::COrv7DFM_Recorder m_recorder;
  ORV::COrv7DFM_Arbitration m_arbitration;

  // The game framework's calls: create and load, start, step, tear down.
  static void Create();
  static bool Exists();
  static void Setup();
  static void Reset();
  static void Update(float fDelta);
  // The recorder's step, after the objects' update.
  static void UpdatePlayer(float fDelta);
  static void Release();

  struct Counts {
    int nSetups = 0, nResets = 0, nUpdates = 0, nPlayerUpdates = 0, nReleases = 0;
  };
  static Counts& GetCounts();
};

extern COrv7DFM* g_pDfm;

// Deletes an instance left from before, then makes the mission's one (recorder, then arbitration).
void CreateDfm();
void DestroyDfm();

// Gives back the DFM data at teardown.
void ReleaseDfmData();

namespace ORV {
class COrv7Obj_Dfm;
class COrv7ObjBase;
// The online dogfight object of an online aircraft, owned by it, while the mission's DFM service
// exists (between CreateDfm and DestroyDfm); null otherwise.
COrv7Obj_Dfm* MakeOnlineAircraftDfm(COrv7ObjBase* pOwner);
}  // namespace ORV

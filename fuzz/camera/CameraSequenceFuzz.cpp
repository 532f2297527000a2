// Mission script camera requests and the area's sensor records of any content. The first byte
// chooses: 0 sensor mode record, 1 sensor blur record (parsed, then applied through a gunship
// sight switch), otherwise a stream of requests: op byte, name length and name bytes (a second
// name for stadium pairs), then value and action (int32 each): register a trigger, a stadium pair
// or a named value, or change a flag (which runs the triggers).
#include <cstdint>
#include <cstring>
#include <string>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraSensorRecord.h"
#include "game/object/core/ObjBase.h"
#include "render/ViewEffectObject.h"

namespace {

// Volatile, so the compiler must keep each write to it, and with it the reads that feed the sum.
volatile uint32_t g_uSink = 0;

// Copies the bits instead of converting the value: a NaN or a huge float has no defined conversion
// to an integer, while its bits can be added whatever they are.
void Sink(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof(u));
  g_uSink = g_uSink + u;
}

class FuzzWorld : public ORV::CameraDirectorWorld {
public:
  ORV::COrv7ObjBase* GetPlayer() override { return &player; }
  int32_t GetAircraftCategory() override { return 0; }
  bool IsPilotMission() override { return false; }
  int32_t GetGameModeType() override { return 0; }
  bool IsReplayPlayback() override { return false; }
  bool IsOnline() override { return false; }
  int32_t GetSetting(int32_t) override { return 0; }
  void SetSetting(int32_t, int32_t) override {}
  void TellViewMode(int32_t) override {}
  int32_t CrtRand() override { return nRand; }
  int32_t GetGunnerPlayType() override { return 5; }
  ViewEffectObject* GetViewEffect() override { return &effect; }
  // Answers only for the blur record, and only once pRecord is set; on false the outputs stay
  // untouched. The pointer handed out is the input itself, not a copy, so it is valid only during
  // the current run.
  bool GetAreaPostEffectRecord(int32_t nRecord, const void** ppData, size_t* pSize) override {
    if (nRecord != kSensorRecordBlur || !pRecord) return false;
    *ppData = pRecord;
    *pSize = uRecordSize;
    return true;
  }

  ORV::COrv7ObjBase player;
  ViewEffectObject effect;
  const void* pRecord = nullptr;
  size_t uRecordSize = 0;
  int32_t nRand = 0;
};

// uOffset never passes uSize, since each read checks what is left before it advances; that keeps
// the unsigned uSize - uOffset from wrapping.
struct Reader {
  const uint8_t* p;
  size_t uSize;
  size_t uOffset = 0;
  bool Byte(uint8_t* pOut) {
    if (uOffset >= uSize) return false;
    *pOut = p[uOffset++];
    return true;
  }
  bool Int(int32_t* pOut) {
    if (uSize - uOffset < 4) return false;
    std::memcpy(pOut, p + uOffset, 4);
    uOffset += 4;
    return true;
  }
  // A length of 0 gives an empty name and succeeds. With length 5 and 3 bytes left it fails with
  // the length byte already consumed, so the caller has to stop there.
  bool Name(std::string* pOut) {
    uint8_t uLength = 0;
    if (!Byte(&uLength) || uSize - uOffset < uLength) return false;
    pOut->assign(reinterpret_cast<const char*>(p + uOffset), uLength);
    uOffset += uLength;
    return true;
  }
};

void SinkRecord(const SensorBlurRecord& r) {
  Sink(r.blurNear);
  Sink(r.blurFar);
  Sink(r.sigma);
  Sink(r.gain);
  Sink(r.noise);
  for (const SensorNoiseCurve& c : r.curves) {
    g_uSink = g_uSink + c.keyCount;
    for (uint32_t i = 0; i < c.keyCount; ++i) {
      Sink(c.keys[i][0]);
      Sink(c.keys[i][1]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  const uint8_t uMode = pData[0];
  const uint8_t* pBody = pData + 1;
  const size_t uBody = uSize - 1;
  if (uMode == 0) {
    uint32_t u = 0;
    if (ParseSensorModeRecord(pBody, uBody, &u)) g_uSink = g_uSink + u;
    return 0;
  }
  // Declared before the director, which is given its address, so it is destroyed after it.
  FuzzWorld world;
  ORV::COrv7CameraGameDirector director;
  director.SetWorld(&world);
  director.Initialize(1);
  if (uMode == 1) {
    SensorBlurRecord r;
    if (ParseSensorBlurRecord(pBody, uBody, &r)) {
      SinkRecord(r);
      float taps[8];
      BuildSensorKernel(r.sigma, r.gain, taps);
      for (float f : taps) Sink(f);
    }
    // Set even when the parse above refused the record, so the director also meets refused ones.
    world.pRecord = pBody;
    world.uRecordSize = uBody;
    world.nRand = uBody > 0 ? pBody[0] : 0;
    director.SwitchCamera(72, 0, true);
    director.UpdatePostEffects();
    for (float f : world.effect.kernel) Sink(f);
    director.SwitchCamera(71, 0, true);
    director.UpdatePostEffects();
    return 0;
  }
  Reader in{pBody, uBody};
  uint8_t uOp = 0;
  std::string name, second;
  int32_t nValue = 0, nAction = 0;
  // Only the low two bits of the op count: 5 acts as 1 and reads a second name. A request cut
  // short ends the loop without being run; the earlier ones stay registered in the same director.
  while (in.Byte(&uOp) && in.Name(&name)) {
    if ((uOp & 3) == 1 && !in.Name(&second)) break;
    // Both integers are read for every op, although cases 1 and 2 ignore nAction, so the layout
    // after the names is the same for all.
    if (!in.Int(&nValue) || !in.Int(&nAction)) break;
    switch (uOp & 3) {
      case 0: director.RegisterCameraTrigger(name.c_str(), nValue, nAction, nullptr); break;
      case 1: director.RegisterStadiumImpactCamera(name.c_str(), second.c_str(), nValue); break;
      case 2: director.RegisterAutoPilotOnFocus(name.c_str(), nValue); break;
      default: director.RunCameraTriggers(name.c_str(), nAction, 0, nValue); break;
    }
  }
  g_uSink = g_uSink + static_cast<uint32_t>(director.m_eventContext.triggerCount + director.m_nRaisedEvents);
  return 0;
}

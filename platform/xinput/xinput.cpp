#include "xinput/xinput.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "win32/detail.h"
#include "win32/sim.h"
#include "xinput/script.h"
#include "xinput/sim.h"

namespace {

struct Port {
  bool bConnected = false;
  BYTE bSubType = XINPUT_DEVSUBTYPE_GAMEPAD;
  WORD wCapsFlags = 0;
  XINPUT_STATE state{};
  XINPUT_VIBRATION motors{};
  std::deque<DWORD> capsErrors, getErrors, setResults;
  std::deque<XINPUT_VIBRATION> setCalls;  // the last kKeptSetCalls
  size_t nSetCalls = 0, nRunning = 0;     // all sends, and those with a motor above zero
  unsigned nGetCalls = 0;
};
// A headless run may send every frame: the record keeps the last sends, the counts all of them.
constexpr size_t kKeptSetCalls = 256;

// One step of a timed pad script: from this frame on (of the script's clock) the port holds these
// controls.
// A step may wait for a line instead: N window frames after a line of debugger output holding
// its text ("TEXT+N"), or N window frames after the step before it played ("+N").
struct ScriptStep {
  uint32_t nFrame;
  DWORD dwPort;
  XINPUT_GAMEPAD pad;
  enum Kind : uint8_t { kFrame, kAfterLine, kAfterStep } kind = kFrame;
  std::string text;
  uint32_t nDelay = 0;
  bool bArmed = false;
  bool bDue = false;
  uint32_t nDue = 0;  // window frames, once known
  std::atomic<bool>* pSeen = nullptr;
};

struct State {
  std::mutex lock;
  bool bEnvRead = false;
  bool bReport = false;
  Port ports[XUSER_MAX_COUNT];
  std::vector<ScriptStep> script;
  std::deque<std::atomic<bool>> seen;  // the line watches' flags: never freed, the watches keep them
  size_t nNextStep = 0;
  bool bWindowClock = false;  // ORV_XINPUT_SCRIPT_CLOCK=window
  xinputscript::FrameSource pfnFrames = nullptr;
};
State& St() {
  static State s;
  return s;
}

void ExitReport() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i) {
    const Port& p = s.ports[i];
    if (!p.bConnected) continue;
    std::fprintf(stderr, "[xinput] pad %u: %u states read, %zu motor sends, %zu above zero (last %u/%u)\n", i,
                 p.nGetCalls, p.nSetCalls, p.nRunning, p.motors.wLeftMotorSpeed, p.motors.wRightMotorSpeed);
  }
  if (!s.script.empty()) {
    std::fprintf(stderr, "[xinput] script: %zu of %zu steps played\n", s.nNextStep, s.script.size());
  }
}

// One pad entry "port[:buttons[:lx,ly,rx,ry[:lt,rt]]]" (numbers in C notation); false for a
// port outside 0..3 or no number.
bool ParsePad(const char* p, DWORD* pdwPort, XINPUT_GAMEPAD* pPad) {
  long v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int n = 0;
  while (*p && n < 9) {
    char* pEnd = nullptr;
    v[n++] = std::strtol(p, &pEnd, 0);
    if (pEnd == p) break;
    p = pEnd;
    if (*p == ':' || *p == ',') ++p;
  }
  if (n < 1 || v[0] < 0 || v[0] >= static_cast<long>(XUSER_MAX_COUNT)) return false;
  *pdwPort = static_cast<DWORD>(v[0]);
  pPad->wButtons = static_cast<WORD>(v[1]);
  pPad->sThumbLX = static_cast<SHORT>(v[2]);
  pPad->sThumbLY = static_cast<SHORT>(v[3]);
  pPad->sThumbRX = static_cast<SHORT>(v[4]);
  pPad->sThumbRY = static_cast<SHORT>(v[5]);
  pPad->bLeftTrigger = static_cast<BYTE>(v[6]);
  pPad->bRightTrigger = static_cast<BYTE>(v[7]);
  return true;
}

// Calls f on each non-empty ';'-separated entry of the variable.
template <typename F>
void ForEachEntry(const char* pszName, F&& f) {
  const char* pEnv = std::getenv(pszName);
  if (!pEnv || !*pEnv) return;
  std::string all(pEnv);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    if (!entry.empty()) f(entry);
  }
}

// ORV_XINPUT_PADS: "port[:buttons[:lx,ly,rx,ry[:lt,rt]]];..." with numbers in C notation, e.g.
// "0:0x1000;2" plugs pads 0 and 2 and holds A on pad 0.
// ORV_XINPUT_SCRIPT: "frame@port[:buttons[:lx,ly,rx,ry[:lt,rt]]];..." plugs each port it names
// from the start (controls at rest) and gives it the entry's controls once the script's clock
// reaches the entry's frame: the game frames of the installed source (the mission's), or the
// frames the window has pumped with ORV_XINPUT_SCRIPT_CLOCK=window or without a source; entries
// must come in frame order (others are skipped).
void ReadEnvLocked(State& s) {
  if (s.bEnvRead) return;
  s.bEnvRead = true;
  ForEachEntry("ORV_XINPUT_PADS", [&](const std::string& entry) {
    DWORD dwPort = 0;
    XINPUT_GAMEPAD pad{};
    if (!ParsePad(entry.c_str(), &dwPort, &pad)) return;
    Port& port = s.ports[dwPort];
    port.bConnected = true;
    port.state.dwPacketNumber = 1;
    port.state.Gamepad = pad;
    s.bReport = true;
  });
  if (const char* pClock = std::getenv("ORV_XINPUT_SCRIPT_CLOCK")) {
    if (std::strcmp(pClock, "window") == 0) {
      s.bWindowClock = true;
    } else if (*pClock && std::strcmp(pClock, "mission") != 0) {
      std::fprintf(stderr, "[xinput] script clock \"%s\" unknown: the mission's frames count\n", pClock);
    }
  }
  int nEntry = 0;
  ForEachEntry("ORV_XINPUT_SCRIPT", [&](const std::string& entry) {
    ++nEntry;
    DWORD dwPort = 0;
    XINPUT_GAMEPAD pad{};
    ScriptStep step{};
    const size_t at = entry.rfind('@');
    const std::string when = at == std::string::npos ? std::string() : entry.substr(0, at);
    const uint32_t nLast = s.script.empty() ? 0 : s.script.back().nFrame;
    bool bGood = at != std::string::npos && !when.empty() && ParsePad(entry.c_str() + at + 1, &dwPort, &pad);
    if (bGood) {
      // "N", "+N" or "TEXT[+N]".
      const size_t plus = when.rfind('+');
      const bool bDigitsAfterPlus = plus != std::string::npos && plus + 1 < when.size() &&
                                    plus + 11 >= when.size() &&
                                    when.find_first_not_of("0123456789", plus + 1) == std::string::npos;
      char* pEnd = nullptr;
      const unsigned long nFrame = std::strtoul(when.c_str(), &pEnd, 0);
      if (std::isdigit(static_cast<unsigned char>(when[0])) && *pEnd == 0) {
        bGood = nFrame <= 0xFFFFFFFFul && nFrame >= nLast;
        step.nFrame = static_cast<uint32_t>(nFrame);
      } else {
        const unsigned long nDelay = bDigitsAfterPlus ? std::strtoul(when.c_str() + plus + 1, nullptr, 10) : 0;
        bGood = nDelay <= 0xFFFFFFFFul && (plus != 0 || bDigitsAfterPlus);
        step.nDelay = static_cast<uint32_t>(nDelay);
        step.nFrame = nLast;
        if (plus == 0) {
          step.kind = ScriptStep::kAfterStep;
        } else {
          step.kind = ScriptStep::kAfterLine;
          step.text = bDigitsAfterPlus ? when.substr(0, plus) : when;
        }
      }
    }
    if (!bGood) {
      std::fprintf(stderr, "[xinput] script entry %d \"%s\" skipped\n", nEntry, entry.c_str());
      return;
    }
    step.dwPort = dwPort;
    step.pad = pad;
    s.script.push_back(step);
    Port& port = s.ports[dwPort];
    if (!port.bConnected) {
      port.bConnected = true;
      port.state.dwPacketNumber = 1;
    }
    s.bReport = true;
  });
  if (s.bReport) win32sim::AddExitReport(ExitReport);
}

// Entries that wait for a line watch in order: each for a line written after the one the entry
// before it waited for (the first from the pads' first read); the line seen, the entry's time is
// its delay from then.
void WatchLinesLocked(State& s) {
  const uint32_t nWindow = win32sim::GetMostPumpedFrames();
  for (size_t i = s.nNextStep; i < s.script.size(); ++i) {
    ScriptStep& step = s.script[i];
    if (step.kind != ScriptStep::kAfterLine || step.bDue) continue;
    if (!step.bArmed) {
      step.bArmed = true;
      step.pSeen = &s.seen.emplace_back(false);
      win32detail::WatchLine(step.text.c_str(), step.pSeen);
    }
    if (!step.pSeen->load()) return;
    step.bDue = true;
    step.nDue = nWindow + step.nDelay;
  }
}

// Whether a step's time has come; one that counts from the step before it starts counting once
// that has played.
bool IsDueLocked(ScriptStep& step, uint32_t nNow) {
  if (step.kind == ScriptStep::kFrame) return step.nFrame <= nNow;
  const uint32_t nWindow = win32sim::GetMostPumpedFrames();
  if (step.kind == ScriptStep::kAfterStep && !step.bDue) {
    step.bDue = true;
    step.nDue = nWindow + step.nDelay;
  }
  return step.bDue && nWindow >= step.nDue;
}

// Applies the script steps whose frame has come.
void StepScriptLocked(State& s) {
  if (s.nNextStep >= s.script.size()) return;
  const uint32_t nNow =
      s.pfnFrames && !s.bWindowClock ? s.pfnFrames() : win32sim::GetMostPumpedFrames();
  WatchLinesLocked(s);
  while (s.nNextStep < s.script.size() && IsDueLocked(s.script[s.nNextStep], nNow)) {
    const ScriptStep& step = s.script[s.nNextStep++];
    Port& port = s.ports[step.dwPort];
    port.state.Gamepad = step.pad;
    ++port.state.dwPacketNumber;
  }
}

Port* Find(State& s, DWORD dwPort) {
  ReadEnvLocked(s);
  StepScriptLocked(s);
  return dwPort < XUSER_MAX_COUNT ? &s.ports[dwPort] : nullptr;
}

bool PopError(std::deque<DWORD>& q, DWORD* pdwError) {
  if (q.empty()) return false;
  *pdwError = q.front();
  q.pop_front();
  return true;
}

}  // namespace

DWORD XInputGetState(DWORD dwUserIndex, XINPUT_STATE* pState) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwUserIndex);
  if (!p || !pState) return ERROR_BAD_ARGUMENTS;
  ++p->nGetCalls;
  DWORD dwError;
  if (PopError(p->getErrors, &dwError)) return dwError;
  if (!p->bConnected) return ERROR_DEVICE_NOT_CONNECTED;
  *pState = p->state;
  return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD dwUserIndex, XINPUT_VIBRATION* pVibration) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwUserIndex);
  if (!p || !pVibration) return ERROR_BAD_ARGUMENTS;
  p->setCalls.push_back(*pVibration);
  if (p->setCalls.size() > kKeptSetCalls) p->setCalls.pop_front();
  ++p->nSetCalls;
  if (pVibration->wLeftMotorSpeed || pVibration->wRightMotorSpeed) ++p->nRunning;
  DWORD dwError;
  if (PopError(p->setResults, &dwError) && dwError != ERROR_SUCCESS) return dwError;
  if (!p->bConnected) return ERROR_DEVICE_NOT_CONNECTED;
  p->motors = *pVibration;
  return ERROR_SUCCESS;
}

DWORD XInputGetCapabilities(DWORD dwUserIndex, DWORD, XINPUT_CAPABILITIES* pCapabilities) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwUserIndex);
  if (!p || !pCapabilities) return ERROR_BAD_ARGUMENTS;
  DWORD dwError;
  if (PopError(p->capsErrors, &dwError)) return dwError;
  if (!p->bConnected) return ERROR_DEVICE_NOT_CONNECTED;
  std::memset(pCapabilities, 0, sizeof(*pCapabilities));
  pCapabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
  pCapabilities->SubType = p->bSubType;
  pCapabilities->Flags = p->wCapsFlags;
  pCapabilities->Gamepad.wButtons = 0xF3FF;
  pCapabilities->Gamepad.bLeftTrigger = pCapabilities->Gamepad.bRightTrigger = 0xFF;
  pCapabilities->Vibration.wLeftMotorSpeed = pCapabilities->Vibration.wRightMotorSpeed = 0xFFFF;
  return ERROR_SUCCESS;
}

namespace xinputsim {
void Connect(DWORD dwPort, BYTE bSubType, WORD wCapsFlags) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) {
    p->bConnected = true;
    p->bSubType = bSubType;
    p->wCapsFlags = wCapsFlags;
  }
}
void Disconnect(DWORD dwPort) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) p->bConnected = false;
}
void SetGamepad(DWORD dwPort, const XINPUT_GAMEPAD& pad) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) {
    p->state.Gamepad = pad;
    ++p->state.dwPacketNumber;
  }
}
void QueueCapabilitiesError(DWORD dwPort, DWORD dwError) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) p->capsErrors.push_back(dwError);
}
void QueueGetStateError(DWORD dwPort, DWORD dwError) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) p->getErrors.push_back(dwError);
}
void QueueSetStateResult(DWORD dwPort, DWORD dwError) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  if (Port* p = Find(s, dwPort)) p->setResults.push_back(dwError);
}
std::vector<XINPUT_VIBRATION> SetStateCalls(DWORD dwPort) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwPort);
  return p ? std::vector<XINPUT_VIBRATION>(p->setCalls.begin(), p->setCalls.end()) : std::vector<XINPUT_VIBRATION>{};
}
XINPUT_VIBRATION Motors(DWORD dwPort) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwPort);
  return p ? p->motors : XINPUT_VIBRATION{};
}
unsigned GetStateCalls(DWORD dwPort) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  Port* p = Find(s, dwPort);
  return p ? p->nGetCalls : 0;
}
void Reset() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  s.bEnvRead = true;
  for (Port& p : s.ports) p = Port{};
  s.script.clear();
  s.nNextStep = 0;
  s.bWindowClock = false;
}
}  // namespace xinputsim

namespace xinputscript {
void SetFrameSource(FrameSource pfnFrames) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  s.pfnFrames = pfnFrames;
}
}  // namespace xinputscript

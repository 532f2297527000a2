// Test stand-ins around the save-load manager: a dialog controller that answers scripted
// choices, a clock the test moves, a fixed local time, and a pump that steps the manager frame
// by frame until its job ends.
#pragma once
#include <ctime>
#include <deque>
#include <string>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

#include "file/FileManager.h"
#include "save/SaveLoadManager.h"
#include "save/platform/SaveLoadManagerSteam.h"

namespace savetest {

struct Dialogs {
  struct Shown {
    int32_t nMessage;
    int32_t nType;
  };
  bool bUi = true;       // the UI manager is initialised
  bool bDlgCtrl = true;  // the dialog controller exists
  std::vector<Shown> shown;                        // every message queued, in order
  std::map<int32_t, std::deque<int32_t>> answers;  // scripted answers by message
  std::map<int32_t, int32_t> queued;               // message -> type
  std::vector<int32_t> closed;                     // working messages the code closed
  std::set<int32_t> held;                          // messages the player leaves unanswered
  int32_t nQuestionDefault = 0;  // the answer of a question with none scripted (0: none)
  double dAutoStep = 0.0;        // when above 0, every read of the clock moves it on so much
  int32_t nIconShows = 0;
  bool bIcon = false;
  double dIconShownAt = -1.0, dIconClosedAt = -1.0;

  // Answers the next question of the message with the choice (1 first, 2 second).
  void Answer(int32_t nMessage, int32_t nChoice) { answers[nMessage].push_back(nChoice); }
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> v;
    for (const Shown& s : shown) v.push_back(s.nMessage);
    return v;
  }
};

inline Dialogs*& Current() {
  static Dialogs* s_p = nullptr;
  return s_p;
}
inline double& Clock() {
  static double s_d = 100.0;
  return s_d;
}

// Installs the fakes for the test's lifetime; restores the manager and the hooks after.
class Scope {
public:
  // bReset: the manager starts and ends reset (else its fields are left as they are).
  explicit Scope(Dialogs& d, bool bReset = true) : m_bReset(bReset) {
    Current() = &d;
    Clock() = 100.0;
    COrv7SaveLoadManager::SUi ui;
    ui.pfnIsInitialized = [] { return Current()->bUi; };
    ui.pfnHasDlgCtrl = [] { return Current()->bDlgCtrl; };
    ui.pfnIsDlgQueued = [](int32_t n) { return Current()->queued.count(n) != 0; };
    ui.pfnOpenDlg = [](int32_t n, int32_t t, int32_t, int32_t) {
      Current()->queued[n] = t;
      Current()->shown.push_back({n, t});
      return 0;
    };
    ui.pfnGetDlgResult = [](int32_t n) {
      Dialogs& d = *Current();
      auto q = d.queued.find(n);
      if (q == d.queued.end()) return -1;
      if (q->second == CSaveLoadManagerSteam::kDlgWorking || d.held.count(n) != 0) return 0;
      auto& a = d.answers[n];
      int32_t r = 0;
      if (!a.empty()) {
        r = a.front();
        a.pop_front();
      } else if (q->second == CSaveLoadManagerSteam::kDlgNotice) {
        r = 1;  // a notice is closed
      } else {
        r = d.nQuestionDefault;
      }
      if (r != 0) d.queued.erase(q);
      return r;
    };
    ui.pfnRemoveDlg = [](int32_t n) { Current()->queued.erase(n); };
    ui.pfnCloseWorkingDlg = [](int32_t n) {
      Current()->queued.erase(n);
      Current()->closed.push_back(n);
    };
    ui.pfnShowIcon = [](int32_t) {
      Dialogs& d = *Current();
      d.bIcon = true;
      ++d.nIconShows;
      if (d.dIconShownAt < 0) d.dIconShownAt = Clock();
    };
    ui.pfnCloseIcon = [](int32_t) {
      Current()->bIcon = false;
      Current()->dIconClosedAt = Clock();
    };
    ui.pfnIsIconShown = [](int32_t) { return Current()->bIcon ? 1 : 0; };
    ui.pfnGetText = [](const char* pszLabel, char16_t* pszOut, uint32_t uBytes) {
      const char16_t* p = std::string(pszLabel) == "AN00600_012" ? u"Falke" : nullptr;
      if (!p) return 0;
      uint32_t i = 0;
      for (; p[i] && i + 1 < uBytes / 2; ++i) pszOut[i] = p[i];
      pszOut[i] = 0;
      return 1;
    };
    COrv7SaveLoadManager::SetUi(ui);
    COrv7SaveLoadManager::SetClock([] { return Current() && Current()->dAutoStep > 0 ? Clock() += Current()->dAutoStep : Clock(); });
    COrv7SaveLoadManager::SetLocalTimeSource([](std::tm* p) {
      *p = std::tm{};
      p->tm_year = 2014 - 1900;
      p->tm_mon = 11;
      p->tm_mday = 31;
      p->tm_hour = 23;
      p->tm_min = 59;
      p->tm_sec = 59;
    });
    if (m_bReset) GetSaveLoadManager().Reset();
  }
  ~Scope() {
    if (m_bReset) GetSaveLoadManager().Reset();
    COrv7SaveLoadManager::SetUi({});
    COrv7SaveLoadManager::SetClock(nullptr);
    COrv7SaveLoadManager::SetLocalTimeSource(nullptr);
    Current() = nullptr;
  }

private:
  bool m_bReset;
};

// Steps the manager once a frame (the clock moving dStep seconds) until no job runs or waits;
// false when it is still busy after nFrames.
inline bool Pump(int32_t nFrames = 200, double dStep = 0.25) {
  COrv7SaveLoadManager& m = GetSaveLoadManager();
  for (int32_t i = 0; i < nFrames; ++i) {
    m.Update();
    if (m.IsIdle()) return true;
    Clock() += dStep;
    // Requests on the file manager's worker take real time.
    if (ORV::GetFileManager().IsRunning()) usleep(1000);
  }
  return m.IsIdle() != 0;
}

// Requests a job and pumps it to its end; the job's result, or 99 when it did not end.
inline int32_t Run(int32_t nKind, int32_t nFrames = 200) {
  GetSaveLoadManager().RequestJob(nKind);
  return Pump(nFrames) ? GetSaveLoadManager().m_nResult : 99;
}

}  // namespace savetest

// Rich presence: game code sets a presence code; once a frame the holder looks it up in the
// presence table, builds the records (the mode and up to two context values) for the local
// users and hands them to the platform's controller. This platform's controller applies nothing.
#pragma once
#include <cstdint>
#include <deque>

struct SOrv7PresenceRecord {
  int32_t userIndex;
  int32_t flag;  // always 0
  int32_t contextId;  // 0: value is the presence mode
  int32_t value;
};
using Orv7PresenceRecords = std::deque<SOrv7PresenceRecord>;

class COrv7PresenceCtrl {
public:
  virtual ~COrv7PresenceCtrl() = default;
  virtual void Apply(const Orv7PresenceRecords& records) { (void)records; }
  virtual void Clear() {}
};

class COrv7X360PresenceCtrl : public COrv7PresenceCtrl {
public:
  void Apply(const Orv7PresenceRecords& records) override;
};

// One row of the presence table; a context id of -1 means no context.
struct SOrv7PresenceRow {
  int32_t code;
  int32_t mode;
  int32_t contextId;
  int32_t contextValue;
};

class COrv7PresenceHolder {
public:
  static constexpr int32_t kRows = 68;
  static const SOrv7PresenceRow* GetTable();

  ~COrv7PresenceHolder();
  // Makes this platform's controller when there is none (start-up, after the profile manager).
  void CreatePresenceController();
  // True when the requested code changed (the first call always stores the code).
  bool SetPresence(int32_t nCode);
  // The presence code of the mission of a group and number (from the mission table).
  bool SetMissionPresence(int32_t nGroup, int32_t nNumber);
  // Once a frame: applies the requested code when it differs from the applied one and the
  // table holds it.
  void UpdatePresence();

  COrv7PresenceCtrl* GetController() const { return m_pController; }
  int32_t GetRequestedCode() const { return m_nRequestedCode; }
  int32_t GetAppliedCode() const { return m_nAppliedCode; }
  // Installs a controller (owned; the previous one is deleted), null drops it; clears the codes
  // when asked (tests).
  void SetController(COrv7PresenceCtrl* p);
  void ResetCodes();

  // The mission's presence code by its id; installed by the game (null: no code, nothing set).
  static void SetMissionCodeSource(int32_t (*pfnCode)(int32_t nGroup, int32_t nNumber));

private:
  void ApplyPresence(int32_t nCode);
  COrv7PresenceCtrl* m_pController = nullptr;
  int32_t m_nRequestedCode = 0;
  int32_t m_nAppliedCode = 0;
  int32_t m_bCodeSet = 0;
};

COrv7PresenceHolder& GetPresenceHolder();

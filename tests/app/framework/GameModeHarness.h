// The game's mode, transition and interrupt tables in a mode manager that starts at a named row.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/ModeManager.h"
#include "app/ModeTable.h"

namespace modetest {

// Registers the game's tables on construction; StartAt then creates and enters the named row's
// mode directly, without a transition, and the destructor destroys whichever mode is current by
// then.
class CGameModeHarness : public COrv7ModeManager {
public:
  CGameModeHarness() {
    RegisterModeTable(GetGameModeTable());
    RegisterTransitionTable(GetGameTransitionTable());
    RegisterInterruptTable(GetGameInterruptRecord());
  }
  ~CGameModeHarness() override {
    if (m_pCurrentMode) m_pCurrentMode->m_pDescriptor->pfnDestroy(m_pCurrentModeObject);
  }
  void StartAt(const char* pszName) {
    const SModeDescriptor* d = FindModeByName(pszName);
    // A failed assert returns from StartAt alone: the caller runs on with no mode entered.
    ASSERT_NE(d, nullptr);
    m_pCurrentMode = d->pfnCreate(&m_pCurrentModeObject);
    // Set before Enter; Current and the destructor also read the descriptor.
    m_pCurrentMode->m_pDescriptor = d;
    m_pCurrentMode->m_nArgument = d->nArgument;
    m_pCurrentMode->Enter();
  }
  std::string Current() const { return m_pCurrentMode ? m_pCurrentMode->m_pDescriptor->pszName : ""; }
  template <class T>
  T* As() const {
    // Unchecked: T must match the current mode's object.
    return static_cast<T*>(m_pCurrentModeObject);
  }
};

}  // namespace modetest

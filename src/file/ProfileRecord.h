// The active user's profile record as the file code reads it: the record's
// fourth word points to the user record, whose first word is the sign-in state
// (2 = signed in) and whose fourth word points to the user's 64-bit platform id.
#pragma once
#include <cstdint>

struct SOrv7ProfileUserRecord {
  int32_t nSignInState;
  uint32_t uReserved;
  uint32_t uPrivilege;
  const uint64_t* pUserId;
};

struct SOrv7ProfileRecord {
  uint32_t auWord[3];
  SOrv7ProfileUserRecord* pUser;
};

// The profile of the active user (index 0), or null. The record belongs to the
// calling thread and is refreshed by each call.
const SOrv7ProfileRecord* GetActiveProfileRecord();

// Registry reads of the Win32 stand-in.
#include <gtest/gtest.h>

#include <cstring>

#include "win32/registry.h"
#include "win32/sim_registry.h"

namespace {

// The simulated registry, its open handles and its call counters outlive a test, so they are
// cleared on both sides. The exact counts checked below depend on it.
class RegistryStandIn : public testing::Test {
protected:
  void SetUp() override { win32sim::RegistryReset(); }
  void TearDown() override { win32sim::RegistryReset(); }
};

TEST_F(RegistryStandIn, OpensKeysWithoutRegardToCaseAndReadsStrings) {
  win32sim::RegistrySetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Game", "Language", "1036");
  HKEY hKey = nullptr;
  // Differs from the stored path in case and by a trailing backslash; both must be ignored.
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "software\\MAKER\\game\\", &hKey), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_NE(hKey, nullptr);
  // Parents exist too.
  HKEY hParent = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker", &hParent), static_cast<LONG>(ERROR_SUCCESS));
  // Closed at once, so that only hKey is left for the handle count further down.
  EXPECT_EQ(RegCloseKey(hParent), static_cast<LONG>(ERROR_SUCCESS));

  char ab[16];
  // Filled with x so that the string comparison can pass only if the terminator was written too.
  std::memset(ab, 'x', sizeof ab);
  DWORD dwType = 0, cb = sizeof ab;
  ASSERT_EQ(RegQueryValueExA(hKey, "language", nullptr, &dwType, reinterpret_cast<BYTE*>(ab), &cb),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(dwType, REG_SZ);
  // The size includes the terminator: four digits and the zero byte make 5.
  EXPECT_EQ(cb, 5u);
  EXPECT_STREQ(ab, "1036");
  // Size query, short buffer, missing value.
  cb = 0;
  // A null data pointer asks for the size only, and a cb of 0 is then no error.
  EXPECT_EQ(RegQueryValueExA(hKey, "Language", nullptr, nullptr, nullptr, &cb), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(cb, 5u);
  // One byte too few for the 5 needed: the read fails, but cb comes back as the size to allocate.
  cb = 4;
  EXPECT_EQ(RegQueryValueExA(hKey, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(ab), &cb),
            static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(cb, 5u);
  EXPECT_EQ(RegQueryValueExA(hKey, "Other", nullptr, nullptr, reinterpret_cast<BYTE*>(ab), &cb),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(win32sim::RegistryOpenHandleCount(), 1u);
  EXPECT_EQ(RegCloseKey(hKey), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(RegCloseKey(hKey), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegQueryValueExA(hKey, "Language", nullptr, nullptr, nullptr, &cb), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(win32sim::RegistryOpenHandleCount(), 0u);
  // Two opens, hKey and hParent. The five queries include those that failed, even the one on the
  // closed handle.
  EXPECT_EQ(win32sim::RegistryOpenCalls(), 2);
  EXPECT_EQ(win32sim::RegistryQueryCalls(), 5);
}

TEST_F(RegistryStandIn, MissingKeysAndOtherRootsFail) {
  win32sim::RegistrySetDword(HKEY_CURRENT_USER, "Software\\A", "Value", 0x01020304u);
  // Non-null at first, so the null below shows that a failed open clears the handle.
  HKEY hKey = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\A", &hKey), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(hKey, nullptr);
  // A root has to be one of the predefined keys or an open handle; any other value is an invalid
  // handle, not a missing key.
  EXPECT_EQ(RegOpenKeyA(reinterpret_cast<HKEY>(0x1234), "Software", &hKey), static_cast<LONG>(ERROR_INVALID_HANDLE));
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\A", &hKey), static_cast<LONG>(ERROR_SUCCESS));
  BYTE ab[4];
  DWORD dwType = 0, cb = sizeof ab;
  ASSERT_EQ(RegQueryValueExA(hKey, "Value", nullptr, &dwType, ab, &cb), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(dwType, REG_DWORD);
  // The DWORD is stored low byte first: 0x01020304 reads as 04 03 02 01.
  EXPECT_EQ(ab[0], 4);
  EXPECT_EQ(ab[3], 1);
  RegCloseKey(hKey);
  // A key without values can be opened; only the query for a value in it fails.
  win32sim::RegistryCreateKey(HKEY_LOCAL_MACHINE, "Empty\\Key");
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "empty\\key", &hKey), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(RegQueryValueExA(hKey, "Value", nullptr, &dwType, ab, &cb), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(hKey);
}

}  // namespace

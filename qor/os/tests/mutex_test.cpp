#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "qor/os/mutex.h"
#include "tests/support/win/child_process.h"

namespace qor::os {
namespace {

std::wstring UniqueName(const wchar_t* what) {
  static int counter = 0;
  return std::wstring(L"QorMutexTest") + what + std::to_wstring(::GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter);
}

TEST(Mutex, UnknownNameDoesNotExist) {
  const std::wstring name = UniqueName(L"Unknown");
  EXPECT_FALSE(Mutex::Exists(name));
  Mutex mutex;
  EXPECT_FALSE(mutex.HoldsHandle());
}

TEST(Mutex, CreateMarksTheNameUntilReleased) {
  const std::wstring name = UniqueName(L"Own");
  Mutex mutex;
  mutex.Create(name);
  ASSERT_TRUE(mutex.HoldsHandle());
  EXPECT_TRUE(Mutex::Exists(name));
  EXPECT_TRUE(Mutex::Exists(name)) << "testing keeps no handle that changes the answer";
  mutex.Release();
  EXPECT_FALSE(mutex.HoldsHandle());
  EXPECT_FALSE(Mutex::Exists(name));
  mutex.Release();  // a second release has nothing to do
  EXPECT_FALSE(mutex.HoldsHandle());
}

TEST(Mutex, DestructionReleases) {
  const std::wstring name = UniqueName(L"Scoped");
  {
    Mutex mutex;
    mutex.Create(name);
    ASSERT_TRUE(Mutex::Exists(name));
  }
  EXPECT_FALSE(Mutex::Exists(name));
}

TEST(Mutex, CreateOfAnExistingNameHoldsNothing) {
  const std::wstring name = UniqueName(L"Twice");
  Mutex first;
  first.Create(name);
  Mutex second;
  second.Create(name);
  EXPECT_FALSE(second.HoldsHandle());
  first.Release();
  EXPECT_FALSE(Mutex::Exists(name)) << "the second object kept no handle";
}

using win::test::ChildProcess;

const std::wstring& Holder() {
  static const std::wstring path = ChildProcess::Sibling(L"mutex_holder.exe");
  return path;
}

TEST(Mutex, AnotherProcessSeesTheMarkerUntilItIsReleased) {
  const std::wstring name = UniqueName(L"Holder");
  ChildProcess holder(Holder(), name);
  ASSERT_TRUE(holder.WaitReady());
  EXPECT_TRUE(Mutex::Exists(name));
  Mutex mine;
  mine.Create(name);
  EXPECT_FALSE(mine.HoldsHandle());
  EXPECT_EQ(holder.Finish(), 0u) << "the holder created the mutex";
  EXPECT_FALSE(Mutex::Exists(name)) << "the name goes with its only holder";
}

TEST(Mutex, AnotherProcessFindsTheMarkerAndCreatesNone) {
  const std::wstring name = UniqueName(L"Second");
  Mutex mine;
  mine.Create(name);
  ASSERT_TRUE(mine.HoldsHandle());
  ChildProcess holder(Holder(), name);
  ASSERT_TRUE(holder.WaitReady());
  mine.Release();
  EXPECT_FALSE(Mutex::Exists(name)) << "the other process holds no handle while it still runs";
  EXPECT_EQ(holder.Finish(), 3u);
}

}  // namespace
}  // namespace qor::os

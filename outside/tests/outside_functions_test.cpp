#include "outside/outside_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "outside/fatal_error.h"

namespace sorvelin {
namespace {

namespace fs = std::filesystem;

// A temporary run directory, filled with copies of the stand-in library under the names the
// program looks for.
class RunDirectory {
 public:
  RunDirectory() {
    // The process id and a counter keep apart the directories of parallel test processes and of
    // successive fixtures.
    path_ = fs::temp_directory_path() /
            ("sorvelin-binding-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~RunDirectory() { fs::remove_all(path_); }
  void Put(const char* library, const char* as_name) { fs::copy_file(library, path_ / as_name); }
  std::string Path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Released first so that no binding or library left from an earlier test answers for this one.
    OutsideFunctionTable::Instance().ReleaseLibraries();
    OutsideFunctionTable::Instance().SetRunDirectory(run_directory_.Path());
  }
  void TearDown() override { OutsideFunctionTable::Instance().ReleaseLibraries(); }

  RunDirectory run_directory_;
};

TEST_F(BindingTest, BindsEveryFunctionFromTheRunDirectory) {
  run_directory_.Put(FAKE_LIBRARY, "msc.dll");
  run_directory_.Put(FAKE_LIBRARY, "SkinH_EL.dll");

  EXPECT_EQ(outside::QTTSInit("server_url=x"), 101);
  int error = -1;
  EXPECT_STREQ(outside::QTTSSessionBegin("ssm=1", &error), "fake-session");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(outside::QTTSTextPut("fake-session", "abc", 3, ""), 3);
  int length = -1;
  int status = -1;
  EXPECT_EQ(outside::QTTSAudioGet("fake-session", &length, &status, &error), nullptr);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(outside::QTTSSessionEnd("fake-session", "正常关闭"), 104);
  EXPECT_EQ(outside::QTTSFini(), 105);
  const unsigned char image[5] = {};
  EXPECT_EQ(outside::SkinH_AttachRes(image, 5, "", 0, 0, 0), 5);
}

TEST_F(BindingTest, AFakeReplacesTheLibraryFunctionUntilRemoved) {
  run_directory_.Put(FAKE_LIBRARY, "msc.dll");
  // A lambda without captures converts to the plain function pointer type that the table entry
  // stores.
  QTTSInitFunction fake = [](const char*) { return 7; };
  OutsideFunctionTable::Instance().SetFake(OutsideFunction::kQTTSInit,
                                           reinterpret_cast<void*>(fake));
  EXPECT_EQ(outside::QTTSInit(""), 7);
  OutsideFunctionTable::Instance().SetFake(OutsideFunction::kQTTSInit, nullptr);
  EXPECT_EQ(outside::QTTSInit(""), 101);
}

TEST_F(BindingTest, FakesNeedNoLibraryAtAll) {
  // No library is put in the run directory: Resolve returns an entry that is already set before it
  // looks for any library.
  QTTSFiniFunction fake = [] { return 9; };
  OutsideFunctionTable::Instance().SetFake(OutsideFunction::kQTTSFini,
                                           reinterpret_cast<void*>(fake));
  EXPECT_EQ(outside::QTTSFini(), 9);
}

using BindingDeathTest = BindingTest;

TEST_F(BindingDeathTest, AMissingLibraryIsFatalWithExitCodeMinusOne) {
  // kFatalExitCode is -1 and only the exit status's low eight bits survive, so the child exits
  // with 255. The standard error reporter writes the title, a colon and the message.
  EXPECT_EXIT(
      outside::QTTSInit(""), ::testing::ExitedWithCode(255),
      "错误: 运行时出错!\n\n错误信息：无法找到指定DLL库文件“msc.dll”中的输出命令“QTTSInit”");
}

TEST_F(BindingDeathTest, AMissingFunctionIsFatalWithExitCodeMinusOne) {
  // QTTSInit binds from this library first, so only the missing QTTSFini export makes the later
  // call fatal.
  run_directory_.Put(FAKE_LIBRARY_PARTIAL, "msc.dll");
  EXPECT_EQ(outside::QTTSInit(""), 101);
  EXPECT_EXIT(outside::QTTSFini(), ::testing::ExitedWithCode(255),
              "无法找到指定DLL库文件“msc.dll”中的输出命令“QTTSFini”");
}

TEST_F(BindingDeathTest, TheSkinLibraryIsLookedUpUnderItsOwnName) {
  run_directory_.Put(FAKE_LIBRARY, "msc.dll");
  // SkinH_AttachRes is looked up only in SkinH_EL.dll, so the msc.dll present here does not help,
  // even though it exports that function.
  EXPECT_EXIT(outside::SkinH_AttachRes(nullptr, 0, "", 0, 0, 0), ::testing::ExitedWithCode(255),
              "无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”");
}

TEST(LibraryHandle, OneOwnerAtATimeAndEmptyWhenNotFound) {
  EXPECT_FALSE(LibraryHandle::Open("/no/such/folder/msc.dll").IsLoaded());
  EXPECT_EQ(LibraryHandle().Find("QTTSInit"), nullptr);

  LibraryHandle first = LibraryHandle::Open(FAKE_LIBRARY);
  ASSERT_TRUE(first.IsLoaded());
  LibraryHandle second = std::move(first);
  // The moved-from handle holds nothing, so it cannot release the library a second time.
  EXPECT_FALSE(first.IsLoaded());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(first.Find("QTTSInit"), nullptr);
  EXPECT_NE(second.Find("QTTSInit"), nullptr);
  // Move assignment releases the library that second held before taking the new one.
  second = LibraryHandle::Open(FAKE_LIBRARY_PARTIAL);
  EXPECT_EQ(second.Find("QTTSFini"), nullptr);
  second.Reset();
  EXPECT_FALSE(second.IsLoaded());
}

TEST(OutsideFunctionMessages, UnbalancedStack) {
  EXPECT_EQ(UnbalancedStackMessage(),
            "运行时出错!\n\n错误代码：6\n\n错误信息：调用DLL命令后发现堆栈错误");
}

}  // namespace
}  // namespace sorvelin

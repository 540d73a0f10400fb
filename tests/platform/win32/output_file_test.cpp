// The output file on Windows: an existing file is replaced with what
// ReplaceFileW keeps of it (its attributes), a new one is moved into place,
// devices are written directly, and every failure leaves the earlier file as
// it was and no temporary file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "platform/win32/wide_text.h"
#include "statsfile/totals_examples.h"
#include "statsfile/writer.h"
#include "test_support.h"

namespace {

using OutputFileTest = ScratchFolderTest;

std::wstring Wide(const std::string& text) {
  static wchar_t out[WideNameCapacity];
  size_t units = 0;
  WidenText(text.data(), text.size(), out, WideNameCapacity, &units);
  return std::wstring(out, units);
}

TEST_F(OutputFileTest, ReplacesAnExistingFileKeepingItsAttributes) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  const std::wstring wide = Wide(Path("total.txt"));
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(OutputFileTest, MakesANewFileAndWritesDevicesDirectly) {
  WriteTotals(2, Path("new.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("new.txt")), WorkedExample);
  WriteTotals(2, "NUL", WorkedExampleTotals());
  EXPECT_EQ(Names(), std::set<std::string>{"new.txt"});
}

// An earlier file with a second hard link, and one that another program
// holds open for writing without sharing its deletion, are rewritten in
// place: every name shows the new content, no temporary file stays.
TEST_F(OutputFileTest, RewritesInPlaceWhereTheReplacementWouldNotDo) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  ASSERT_TRUE(CreateHardLinkW(Wide(Path("other.txt")).c_str(), Wide(Path("total.txt")).c_str(), nullptr));
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(Contents(Path("other.txt")), WorkedExample);
  EXPECT_EQ(Names(), (std::set<std::string>{"other.txt", "total.txt"}));

  std::ofstream(Path("held.txt"), std::ios::binary) << "the earlier totals";
  HANDLE held = CreateFileW(Wide(Path("held.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteTotals(2, Path("held.txt").c_str(), WorkedExampleTotals());
  CloseHandle(held);
  EXPECT_EQ(Contents(Path("held.txt")), WorkedExample);
  EXPECT_EQ(Names(), (std::set<std::string>{"held.txt", "other.txt", "total.txt"}));
}

using OutputFileDeathTest = OutputFileTest;

TEST_F(OutputFileDeathTest, AFileAPlainCreateCouldNotWriteIsRefused) {
  std::ofstream(Path("read-only.txt"), std::ios::binary) << "protected";
  ASSERT_TRUE(SetFileAttributesW(Wide(Path("read-only.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  auto write = [&](const std::string& name) {
    SetStopReporter(ReportToStandardError);
    WriteTotals(2, Path(name).c_str(), WorkedExampleTotals());
    std::_Exit(0);
  };
  EXPECT_EXIT(write("read-only.txt"), ::testing::ExitedWithCode(5), ReportPattern(5));
  EXPECT_EQ(Contents(Path("read-only.txt")), "protected");
  SetFileAttributesW(Wide(Path("read-only.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Names(), std::set<std::string>{"read-only.txt"});
}

TEST_F(OutputFileDeathTest, AFileInUseWithoutSharingIsRefusedAndKept) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "in use";
  // Another program holds the file open and shares nothing.
  HANDLE held = CreateFileW(Wide(Path("total.txt")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto write = [&] {
    SetStopReporter(ReportToStandardError);
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    std::_Exit(0);
  };
  EXPECT_EXIT(write(), ::testing::ExitedWithCode(32), ReportPattern(32));
  CloseHandle(held);
  EXPECT_EQ(Contents(Path("total.txt")), "in use");
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(OutputFileDeathTest, AFailedCreateStopsWithTheSystemsCode) {
  std::ofstream(Path("a.txt")) << "a file";
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("folder")).c_str(), nullptr));
  const struct {
    std::string Name;
    int Number;
  } cases[] = {
      {Path("missing/total.txt"), 3},
      {Path("folder"), 5},
      {Path("bad\x01name.txt"), 123},
  };
  for (const auto& c : cases) {
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      WriteTotals(50, c.Name.c_str(), LargeTotals());
      std::_Exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(c.Number), ReportPattern(c.Number)) << c.Name;
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "folder"}));
}

}  // namespace

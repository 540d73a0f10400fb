// The files on Windows: names in UTF-8 reach the system as UTF-16, long
// names whole, the existence test, and reads and writes byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "driver/file_exists.h"
#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "test_support.h"

namespace {

using FilesTest = ScratchFolderTest;

std::wstring Wide(const std::string& text) {
  static wchar_t out[WideNameCapacity];
  size_t units = 0;
  EXPECT_TRUE(WidenText(text.data(), text.size(), out, WideNameCapacity, &units));
  return std::wstring(out, units);
}

TEST(WideTextTest, ConvertsBothWaysAndKeepsWhatIsNotUtf8) {
  EXPECT_EQ(Wide("a\xC3\xA4\xE2\x82\xAC"), L"a\u00E4\u20AC");
  EXPECT_EQ(Wide("\xF0\x9F\x98\x80"), std::wstring(L"\xD83D\xDE00"));
  // A byte that is no part of a UTF-8 character stands for itself.
  EXPECT_EQ(Wide("\xE4x"), L"\u00E4x");
  char back[32];
  const wchar_t text[] = L"\u00E4\xD83D\xDE00\xD800";  // a lone surrogate is kept too
  size_t length = NarrowText(text, 4, back, sizeof back);
  EXPECT_EQ(std::string(back, length), "\xC3\xA4\xF0\x9F\x98\x80\xED\xA0\x80");
  EXPECT_EQ(Wide(std::string(back, length)), std::wstring(text, 4));
}

TEST_F(FilesTest, TheExistenceTestOpensFilesOnly) {
  std::ofstream(Path("a file with blanks.txt")) << "1";
  EXPECT_TRUE(FileExists(SystemFileOperations, Path("a file with blanks.txt").c_str()));
  EXPECT_TRUE(FileExists(SystemFileOperations, ""));  // standard input
  EXPECT_TRUE(FileExists(SystemFileOperations, "NUL"));
  EXPECT_FALSE(FileExists(SystemFileOperations, Path("missing").c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, Path("missing/x").c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, Folder.c_str()));
}

TEST_F(FilesTest, NamesAreUtf8InsideAndWholeWhateverTheirLength) {
  // "ä.txt" in UTF-8 names the file whose UTF-16 name is "ä.txt".
  const std::string name = Path("\xC3\xA4.txt");
  HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(FileExists(SystemFileOperations, name.c_str()));
  // A name longer than the system's classic limit of 260 units.
  std::string deep = Folder;
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, char('a' + i));
    std::wstring wide = L"\\\\?\\" + Wide(std::filesystem::absolute(deep).string());
    for (wchar_t& c : wide)
      if (c == L'/') c = L'\\';
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string longName = deep + "/total.txt";
  ASSERT_GT(longName.size(), 300u);
  OpenedOutput output;
  ASSERT_EQ(SystemFileOperations.CreateOutput(longName.c_str(), output), 0);
  size_t put = 0;
  ASSERT_EQ(SystemFileOperations.Write(output.File, "x\r\n", 3, put), 0);
  ASSERT_EQ(SystemFileOperations.CommitOutput(output), 0);
  EXPECT_TRUE(FileExists(SystemFileOperations, longName.c_str()));
  SystemFile file;
  ASSERT_EQ(SystemFileOperations.OpenInput(longName.c_str(), file), 0);
  char bytes[8];
  size_t got = 0;
  ASSERT_EQ(SystemFileOperations.Read(file, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "x\r\n");
  EXPECT_EQ(SystemFileOperations.Close(file), 0);
}

TEST_F(FilesTest, ReadsBytesAsTheyAreWithoutAnEndAtCtrlZ) {
  const std::string bytes("1\r\n2\n\x1a" "3\r", 8);
  std::ofstream(Path("in.txt"), std::ios::binary) << bytes;
  SystemFile file;
  ASSERT_EQ(SystemFileOperations.OpenInput(Path("in.txt").c_str(), file), 0);
  char buffer[64];
  size_t got = 0;
  ASSERT_EQ(SystemFileOperations.Read(file, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), bytes);
  ASSERT_EQ(SystemFileOperations.Read(file, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(SystemFileOperations.Close(file), 0);
}

TEST_F(FilesTest, AFailedOpenGivesTheSystemsCode) {
  SystemFile file;
  EXPECT_EQ(SystemFileOperations.OpenInput(Path("missing.txt").c_str(), file), 2);
  EXPECT_EQ(SystemFileOperations.OpenInput(Path("missing/in.txt").c_str(), file), 3);
  EXPECT_EQ(SystemFileOperations.OpenInput(Folder.c_str(), file), 5);
}

}  // namespace

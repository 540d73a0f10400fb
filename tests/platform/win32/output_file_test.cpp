// The output file on Windows: an existing file is replaced with what
// ReplaceFileW keeps of it (its attributes, the spelling of its name), a new
// one is moved into place, devices and streams are written directly, every
// failure leaves the earlier file as it was and no temporary file, and the
// names formed on the way are ones the system takes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/process.h"
#include "platform/win32/names.h"
#include "platform/win32/plain_create.h"
#include "platform/win32/room.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/wide_text.h"
#include "statsfile/totals_examples.h"
#include "platform/run_write.h"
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
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE));
  const DWORD before = GetFileAttributesW(wide.c_str());
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(GetFileAttributesW(wide.c_str()), before);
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

  // Held for reading, and for reading and writing, sharing both.
  for (DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_READ | GENERIC_WRITE)}) {
    std::ofstream(Path("held.txt"), std::ios::binary) << "the earlier totals";
    HANDLE held = CreateFileW(Wide(Path("held.txt")).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    WriteTotals(2, Path("held.txt").c_str(), WorkedExampleTotals());
    CloseHandle(held);
    EXPECT_EQ(Contents(Path("held.txt")), WorkedExample) << access;
    EXPECT_EQ(Names(), (std::set<std::string>{"held.txt", "other.txt", "total.txt"})) << access;
  }
}

TEST_F(OutputFileTest, AReplacedFileKeepsTheSpellingOfItsName) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  WriteTotals(2, Path("TOTAL.TXT").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
}

// The names the room forms: a temporary name never cuts a character in two
// and takes the long-path form wherever the full name exceeds the classic
// limit, as does a short name in a deep current folder.
TEST_F(OutputFileTest, FormsNamesTheSystemTakesWhateverTheirLength) {
  wchar_t formed[WideNameCapacity];
  const std::wstring folder = L"C:\\data\\";
  const std::wstring emoji = L"\xD83D\xDE00";
  const struct {
    std::wstring Full;
    std::wstring Temporary;
  } cases[] = {
      {folder + L"t.txt", folder + L".t.txt.bimix-0123456789ab"},
      // The 180th unit is the first half of a pair: both halves go.
      {folder + std::wstring(179, L'a') + emoji + L".txt",
       folder + L"." + std::wstring(179, L'a') + L".bimix-0123456789ab"},
      {folder + std::wstring(178, L'a') + emoji + L".txt",
       folder + L"." + std::wstring(178, L'a') + emoji + L".bimix-0123456789ab"},
      // A full name of 259 units is short enough, its temporary name is not.
      {folder + std::wstring(170, L'b') + L"\\" + std::wstring(80, L'c'),
       L"\\\\?\\" + folder + std::wstring(170, L'b') + L"\\." + std::wstring(80, L'c') + L".bimix-0123456789ab"},
      {L"\\\\server\\share\\" + std::wstring(100, L'f') + L"\\" + std::wstring(240, L'd'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(100, L'f') + L"\\." + std::wstring(180, L'd') +
           L".bimix-0123456789ab"},
      {L"\\\\?\\" + folder + L"t.txt", L"\\\\?\\" + folder + L".t.txt.bimix-0123456789ab"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TemporaryNameFor(c.Full.c_str(), L"0123456789ab", formed, WideNameCapacity));
    EXPECT_EQ(std::wstring(formed), c.Temporary) << c.Full.size();
  }
  // The random part: 60 of the 64 bits, five to a letter or digit.
  const unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0x21};
  wchar_t random[RandomPartLength];
  RandomPartOf(bytes, random);
  EXPECT_EQ(std::wstring(random, RandomPartLength), L"110000000000");
  EXPECT_TRUE(NamesStream(L"C:\\data\\o.txt:alt"));
  EXPECT_FALSE(NamesStream(L"C:\\data\\o.txt"));
  // The file's own main stream is the file.
  const struct {
    const wchar_t* Name;
    const wchar_t* File;  // null: no main stream's name to drop
  } streams[] = {{L"o.txt::$DATA", L"o.txt"},
                 {L"C:\\data\\o.txt::$data", L"C:\\data\\o.txt"},
                 {L"o.txt:alt", nullptr},
                 {L"o.txt:alt:$DATA", nullptr},
                 {L"::$DATA", nullptr}};
  for (const auto& c : streams) {
    std::wstring name = c.Name;
    EXPECT_EQ(DropMainStream(name.data()), c.File != nullptr) << c.Name;
    if (c.File != nullptr) {
      EXPECT_EQ(std::wstring(name.c_str()), c.File);
    }
  }
  // What a plain create with ordinary attributes refuses of an existing file.
  const struct {
    DWORD Attributes;
    bool Refused;
  } attributes[] = {{FILE_ATTRIBUTE_NORMAL, false},
                    {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, false},
                    {FILE_ATTRIBUTE_READONLY, true},
                    {FILE_ATTRIBUTE_HIDDEN, true},
                    {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, true}};
  for (const auto& c : attributes) EXPECT_EQ(PlainCreateRefuses(c.Attributes), c.Refused) << c.Attributes;
  EXPECT_TRUE(IsPipeName(L"\\\\.\\pipe\\totals"));
  EXPECT_TRUE(IsPipeName(L"//./PIPE/totals"));
  EXPECT_FALSE(IsPipeName(L"\\\\.\\pipe\\"));
  EXPECT_FALSE(IsPipeName(L"\\\\.\\NUL"));

  // A relative name of a few characters in a current folder 250 deep.
  std::string deep = std::filesystem::absolute(Folder).string();
  while (deep.size() < 250) {
    deep += "\\" + std::string(std::min<size_t>(60, 250 - deep.size() + 1), 'e');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Wide(deep)).c_str(), nullptr)) << GetLastError();
  }
  wchar_t here[WideNameCapacity];
  GetCurrentDirectoryW(WideNameCapacity, here);
  ASSERT_TRUE(SetCurrentDirectoryW((L"\\\\?\\" + Wide(deep)).c_str()));
  bool made = SystemName("total.txt", formed);
  SetCurrentDirectoryW(here);
  ASSERT_TRUE(made);
  EXPECT_EQ(std::wstring(formed).substr(0, 4), L"\\\\?\\");
  ASSERT_TRUE(SystemName("total.txt", formed));
  EXPECT_EQ(std::wstring(formed), L"total.txt");
}

TEST_F(OutputFileTest, ANameCutInsideAPairOfSurrogatesIsWritten) {
  const std::string name = std::string(179, 'a') + "\xF0\x9F\x98\x80.txt";
  WriteTotals(2, Path(name).c_str(), WorkedExampleTotals());
  std::ifstream written(std::filesystem::path(Wide(Path(name))), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), WorkedExample);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(Path("*")).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::set<std::wstring> names;
  do {
    names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(names, (std::set<std::wstring>{L".", L"..", Wide(name)}));
}

// The room's calls made to fail or watched (system_calls.h).
class OutputCallsTest : public OutputFileTest {
 protected:
  void TearDown() override {
    Sys = RealSystemCalls;
    OutputFileTest::TearDown();
  }

  // The whole of content written to name through the output operations.
  int WriteThrough(const std::string& name, const std::string& content) {
    OpenedOutput output;
    if (int outcome = SystemFileOperations.CreateOutput(name.c_str(), output)) return outcome;
    if (!output.Replacing) {
      if (int outcome = SystemFileOperations.BeginDirectOutput(output)) return outcome;
    }
    size_t put = 0;
    if (int outcome = SystemFileOperations.Write(output.File, content.data(), content.size(), put)) return outcome;
    EXPECT_EQ(put, content.size());
    return SystemFileOperations.CommitOutput(output);
  }

  // The names beginning with the temporary names' dot.
  std::set<std::string> Temporaries() const {
    std::set<std::string> found;
    for (const std::string& name : Names())
      if (name[0] == '.') found.insert(name);
    return found;
  }
};

// ReplaceFileW leaves the new file under its temporary name after it took
// the old one's away (1176), or after it moved the old one aside (1177):
// the new file is moved into place; if that fails too, it stays whole
// under its temporary name and the move's failure is reported.  Whatever
// ends the process during ReplaceFileW leaves the temporary file.
TEST_F(OutputCallsTest, AReplacementLeftHalfDoneIsFinishedOrKept) {
  static DWORD failure;
  static bool moveFails;
  Sys.ReplaceFileW = [](LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) -> BOOL {
    RunEndCleanups();  // the console closed meanwhile: the temporary file must stay
    if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      DeleteFileW(replaced);
    } else {
      MoveFileW(replaced, (std::wstring(replaced) + L".aside").c_str());
    }
    SetLastError(failure);
    return FALSE;
  };
  Sys.MoveFileExW = [](LPCWSTR from, LPCWSTR to, DWORD flags) -> BOOL {
    if (!moveFails) return MoveFileExW(from, to, flags);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  };
  for (DWORD code : {DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT), DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)}) {
    failure = code;
    moveFails = false;
    std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 0) << code;
    EXPECT_EQ(Contents(Path("total.txt")), "the new totals") << code;
    EXPECT_TRUE(Temporaries().empty()) << code;

    // The name holds no file when the move fails: the temporary file keeps
    // the only complete content.
    std::filesystem::remove(Path("total.txt.aside"));
    moveFails = true;
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the newer totals"), 5) << code;
    std::set<std::string> left = Temporaries();
    ASSERT_EQ(left.size(), 1u) << code;
    EXPECT_EQ(Contents(Path(*left.begin())), "the newer totals") << code;
    for (const auto& name : Names()) std::filesystem::remove(Path(name));
  }
}

// From just before the earlier file is cut, the complete temporary file
// stays whatever ends the process (here the close of the console, whose
// clean-ups run on a thread of their own).  A cut that is refused (another
// program maps the file) leaves the file as it was and no temporary file.
TEST_F(OutputCallsTest, TheTemporaryFileStaysFromTheCutOfARewriteInPlace) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  ASSERT_TRUE(CreateHardLinkW(Wide(Path("other.txt")).c_str(), Wide(Path("total.txt")).c_str(), nullptr));
  static std::string folder;
  static int cuts;
  static bool kept;
  static bool refused;
  folder = Folder;
  Sys.SetEndOfFile = [](HANDLE file) -> BOOL {
    RunEndCleanups();
    ++cuts;
    kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".total.txt.bimix-", 0) == 0)
        kept = std::filesystem::file_size(entry.path()) == 14;
    if (refused) {
      SetLastError(ERROR_USER_MAPPED_FILE);
      return FALSE;
    }
    return SetEndOfFile(file);
  };
  for (bool refuse : {false, true}) {
    refused = refuse;
    cuts = 0;
    const std::string expected = refuse ? Contents(Path("other.txt")) : "the new totals";
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), refuse ? 32 : 0) << refuse;
    EXPECT_EQ(cuts, 1) << refuse;
    EXPECT_TRUE(kept) << refuse;
    EXPECT_EQ(Contents(Path("other.txt")), expected) << refuse;
    EXPECT_TRUE(Temporaries().empty()) << refuse;
  }
}

// The console's close just before the commit (its clean-ups run on a thread
// of their own) has taken the temporary file away: the earlier file is then
// neither cut for a rewrite in place nor replaced, for the process ends
// with nothing left to fill it from.  The close comes during the test of
// whether the file can be replaced, the last call before the choice; that
// test finds the file held by another program without sharing its deletion
// (a rewrite in place), or free (ReplaceFileW).
TEST_F(OutputCallsTest, AnEndJustBeforeTheCommitLeavesTheFileAsItWas) {
  static bool held;
  static int probes;
  static int replacements;
  Sys.CreateFileW = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) -> HANDLE {
    if (access == (DELETE | FILE_READ_ATTRIBUTES)) {
      ++probes;
      RunEndCleanups();
      if (held) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
    }
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
  };
  Sys.SetEndOfFile = [](HANDLE) -> BOOL {
    ADD_FAILURE() << "the file was cut";
    return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  };
  Sys.ReplaceFileW = [](LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) -> BOOL {
    ++replacements;
    return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  };
  for (bool hold : {true, false}) {
    held = hold;
    probes = 0;
    replacements = 0;
    std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), FileInterrupted) << hold;
    EXPECT_EQ(probes, 1) << hold;
    EXPECT_EQ(replacements, 0) << hold;
    EXPECT_EQ(Contents(Path("total.txt")), "the earlier totals") << hold;
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << hold;
  }
}

// A new file is moved into place from its temporary name; should another
// file have taken that name by then, it is left to whoever put it there.
TEST_F(OutputCallsTest, ATemporaryNameThatIsNoLongerThisRunsFileIsLeftAlone) {
  static std::wstring aside;
  aside = Wide(Path("aside"));
  Sys.MoveFileExW = [](LPCWSTR from, LPCWSTR, DWORD) -> BOOL {
    // Moved aside, not deleted: a file made at once would otherwise be given
    // its number again under wine, where the file ID is the inode's.
    MoveFileW(from, aside.c_str());
    HANDLE h = CreateFileW(from, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    WriteFile(h, "someone else's", 14, &n, nullptr);
    CloseHandle(h);
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  };
  EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 31);
  std::set<std::string> left = Temporaries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(Contents(Path(*left.begin())), "someone else's");
  EXPECT_EQ(Names(), (std::set<std::string>{"aside", *left.begin()}));
}

// Where the final path of the file that was opened cannot be found, the
// file opened is rewritten in place through its handle.
TEST_F(OutputCallsTest, WhereTheFinalPathCannotBeFoundItIsRewrittenInPlace) {
  Sys.GetFinalPathNameByHandleW = [](HANDLE, LPWSTR, DWORD, DWORD) -> DWORD { return 0; };
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 0);
  EXPECT_EQ(Contents(Path("total.txt")), "the new totals");
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

// A name whose file lost it while the run held it (the file was deleted or
// its deletion is pending, so it has no link left or is about to lose its
// last one; or the name leads to another file now) gets the new content:
// the temporary file is moved to the name, for a file that would be
// replaced and for one that would be rewritten in place alike, rather than
// written into a file that nothing leads to.  (Wine shows none of these
// while a file is held open: a deletion waits for the last handle, a rename
// onto a held file is refused, and no deletion is reported pending; the
// system's answers are given through the table.)
TEST_F(OutputCallsTest, ANameThatLostTheHeldFileGetsTheNewContent) {
  enum Loss { DeletionPending, NoLinkLeft, NameGone, AnotherFileAtTheName };
  static Loss loss;
  static std::wstring elsewhere;
  elsewhere = Wide(Path("elsewhere.txt"));
  Sys.GetFileInformationByHandleEx = [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) -> BOOL {
    BOOL done = GetFileInformationByHandleEx(file, kind, info, size);
    auto* standard = static_cast<FILE_STANDARD_INFO*>(info);
    if (done && kind == FileStandardInfo && loss == DeletionPending) standard->DeletePending = TRUE;
    if (done && kind == FileStandardInfo && loss == NoLinkLeft) standard->NumberOfLinks = 0;
    return done;
  };
  // The look at what the name leads to at the commit.
  Sys.CreateFileW = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) -> HANDLE {
    if (access == (DELETE | FILE_READ_ATTRIBUTES) && loss == NameGone)
      return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
    if (access == (DELETE | FILE_READ_ATTRIBUTES) && loss == AnotherFileAtTheName) name = elsewhere.c_str();
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
  };
  for (bool linked : {false, true}) {
    for (Loss lost : {DeletionPending, NoLinkLeft, NameGone, AnotherFileAtTheName}) {
      SCOPED_TRACE(std::string(linked ? "hard-linked, " : "") + std::to_string(int(lost)));
      loss = lost;
      for (const std::string& name : Names()) std::filesystem::remove(Path(name));
      std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
      std::ofstream(Path("elsewhere.txt"), std::ios::binary) << "another file";
      if (linked) {
        ASSERT_TRUE(CreateHardLinkW(Wide(Path("other.txt")).c_str(), Wide(Path("total.txt")).c_str(), nullptr));
      }
      EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 0);
      EXPECT_EQ(Contents(Path("total.txt")), "the new totals");
      EXPECT_EQ(Contents(Path("elsewhere.txt")), "another file");
      std::set<std::string> expected = {"elsewhere.txt", "total.txt"};
      if (linked) {
        expected.insert("other.txt");
        EXPECT_EQ(Contents(Path("other.txt")), "the earlier totals");
      }
      EXPECT_EQ(Names(), expected);
    }
  }
}

// Other runs replacing the same name at the same time: ReplaceFileW finds no
// file (another run's replacement took it away for a moment), and the move
// that follows is refused while the name holds a file again.  The run tries
// again, a bounded number of times; if it never gets the name, its
// temporary file goes and the refusal is reported, the name keeping the
// other run's whole file.
TEST_F(OutputCallsTest, AReplacementThatOtherRunsKeepTakingIsTriedAgainThenGivenUp) {
  static int refusals, moves;
  Sys.ReplaceFileW = [](LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) -> BOOL {
    return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
  };
  Sys.MoveFileExW = [](LPCWSTR from, LPCWSTR to, DWORD flags) -> BOOL {
    if (++moves <= refusals) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
    return MoveFileExW(from, to, flags);
  };
  for (int refused : {2, 1000}) {
    SCOPED_TRACE(refused);
    refusals = refused;
    moves = 0;
    std::ofstream(Path("total.txt"), std::ios::binary) << "another run's whole totals";
    const bool given = refused > 100;
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), given ? 5 : 0);
    EXPECT_EQ(Contents(Path("total.txt")), given ? "another run's whole totals" : "the new totals");
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
    if (!given) {
      EXPECT_EQ(moves, 3);
    }
  }
}

// A folder that takes new files but refuses their renaming and removal: a
// new name is made by a plain create and filled from the temporary file,
// an existing file held by another program is rewritten in place, and the
// temporary file that cannot be removed is named.
TEST_F(OutputCallsTest, AFolderThatRefusesRenamesAndRemovalsStillGetsTheFile) {
  Sys.MoveFileExW = [](LPCWSTR, LPCWSTR, DWORD) -> BOOL { return SetLastError(ERROR_ACCESS_DENIED), FALSE; };
  Sys.DeleteFileW = [](LPCWSTR) -> BOOL { return SetLastError(ERROR_ACCESS_DENIED), FALSE; };
  Sys.SetFileInformationByHandle = [](HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) -> BOOL {
    return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  };
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    for (const std::string& name : Names()) std::filesystem::remove(Path(name));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (existing) {
      std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals, longer than the new ones";
      held = CreateFileW(Wide(Path("total.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    OpenedOutput output;
    ASSERT_EQ(SystemFileOperations.CreateOutput(Path("total.txt").c_str(), output), 0);
    size_t put = 0;
    ASSERT_EQ(SystemFileOperations.Write(output.File, "the new totals", 14, put), 0);
    EXPECT_EQ(SystemFileOperations.CommitOutput(output), 0);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(Contents(Path("total.txt")), "the new totals");
    const OutputLeftover left = LeftoverOf(output);
    ASSERT_NE(left.Path, nullptr);
    EXPECT_FALSE(left.Complete);
    const std::set<std::string> temporaries = Temporaries();
    ASSERT_EQ(temporaries.size(), 1u);
    const std::string path = left.Path;
    EXPECT_EQ(path.substr(path.size() - temporaries.begin()->size()), *temporaries.begin());
  }
}

// A full disk, a used-up quota or a full volume at the temporary file's
// create stops with 101, as at its writes.
TEST_F(OutputCallsTest, NoRoomForTheTemporaryFileIs101) {
  static DWORD failure;
  Sys.CreateFileW = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) -> HANDLE {
    if (disposition == CREATE_NEW && std::wstring(name).find(L".bimix-") != std::wstring::npos)
      return SetLastError(failure), INVALID_HANDLE_VALUE;
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
  };
  for (DWORD code : {DWORD(ERROR_DISK_FULL), DWORD(ERROR_HANDLE_DISK_FULL), DWORD(1295)}) {  // 1295: the quota used up
    failure = code;
    std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
    EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 101) << code;
    EXPECT_EQ(Contents(Path("total.txt")), "the earlier totals") << code;
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << code;
  }
}

// The unguessable part of a temporary name comes from the system's random
// source; a file that is in the way under a name drawn is left alone and
// another name is drawn.
TEST_F(OutputCallsTest, AFileUnderADrawnTemporaryNameIsLeftAlone) {
  static int draws;
  draws = 0;
  Sys.RandomBytes = [](void* bytes, ULONG count) {
    memset(bytes, draws++ == 0 ? 0 : 0x5a, count);
    return true;
  };
  const unsigned char zeros[8] = {};
  wchar_t random[RandomPartLength];
  RandomPartOf(zeros, random);
  const std::string taken = ".total.txt.bimix-" + std::string(random, random + RandomPartLength);
  std::ofstream(Path(taken), std::ios::binary) << "another user's";
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  EXPECT_EQ(WriteThrough(Path("total.txt"), "the new totals"), 0);
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(Contents(Path("total.txt")), "the new totals");
  EXPECT_EQ(Contents(Path(taken)), "another user's");
  EXPECT_EQ(Names(), (std::set<std::string>{taken, "total.txt"}));
}

// "o.txt::$DATA" names the file's own main stream: the file itself, which
// is replaced as the file is.
TEST_F(OutputCallsTest, TheMainStreamIsTheFileItself) {
  static int temporaries;
  temporaries = 0;
  Sys.CreateFileW = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) -> HANDLE {
    if (disposition == CREATE_NEW && std::wstring(name).find(L".bimix-") != std::wstring::npos) ++temporaries;
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
  };
  std::ofstream(Path("o.txt"), std::ios::binary) << "the earlier totals";
  EXPECT_EQ(WriteThrough(Path("o.txt::$DATA"), "the new totals"), 0);
  EXPECT_EQ(temporaries, 1);
  EXPECT_EQ(Contents(Path("o.txt")), "the new totals");
  EXPECT_EQ(Names(), std::set<std::string>{"o.txt"});
}

// A stream of a file ("o.txt:alt") is opened as a plain create opens it,
// with no temporary file beside it.  (Wine has no streams: the stream's
// open is given a file of its own here.)
TEST_F(OutputCallsTest, AStreamIsWrittenDirectly) {
  static std::wstring stand;
  static std::wstring opened;
  static int temporaries;
  stand = Wide(Path("stand-in"));
  opened.clear();
  temporaries = 0;
  Sys.CreateFileW = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) -> HANDLE {
    std::wstring n(name);
    if (n.find(L".bimix-") != std::wstring::npos) ++temporaries;
    if (n.size() > 4 && n.substr(n.size() - 4) == L":alt") {
      opened = n;
      EXPECT_EQ(disposition, DWORD(OPEN_ALWAYS));
      EXPECT_TRUE(access & GENERIC_WRITE);
      return CreateFileW(stand.c_str(), access, share, security, disposition, flags, templateFile);
    }
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
  };
  std::ofstream(Path("o.txt"), std::ios::binary) << "the file itself";
  std::ofstream(Path("stand-in"), std::ios::binary) << "the earlier stream, longer than the new one";
  EXPECT_EQ(WriteThrough(Path("o.txt:alt"), "the new totals"), 0);
  EXPECT_EQ(opened, Wide(Path("o.txt:alt")));
  EXPECT_EQ(temporaries, 0);
  EXPECT_EQ(Contents(Path("stand-in")), "the new totals");
  EXPECT_EQ(Contents(Path("o.txt")), "the file itself");
  EXPECT_EQ(Names(), (std::set<std::string>{"o.txt", "stand-in"}));
}

using OutputFileDeathTest = OutputFileTest;

// A read-only, a hidden and a system file are refused with 5, as a plain
// create with ordinary attributes refuses them (wine does not refuse the
// hidden and system ones itself: the refusal is the program's).
TEST_F(OutputFileDeathTest, AFileAPlainCreateCouldNotWriteIsRefused) {
  const DWORD kinds[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM};
  for (DWORD attributes : kinds) {
    std::ofstream(Path("protected.txt"), std::ios::binary) << "protected";
    ASSERT_TRUE(SetFileAttributesW(Wide(Path("protected.txt")).c_str(), attributes));
    auto write = [&](const std::string& name) {
      SetStopReporter(ReportToStandardError);
      WriteTotals(2, Path(name).c_str(), WorkedExampleTotals());
      std::_Exit(0);
    };
    EXPECT_EXIT(write("protected.txt"), ::testing::ExitedWithCode(5), ReportPattern(5)) << attributes;
    EXPECT_EQ(Contents(Path("protected.txt")), "protected");
    SetFileAttributesW(Wide(Path("protected.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Names(), std::set<std::string>{"protected.txt"});
  }
}

// A stop that ends the process before the commit point without abandoning
// the output (the stop of an arithmetic fault) leaves what a failure leaves:
// the earlier file as it was, or for a new name no file at all.
// (A death test's child is a new run of the test program here, with a
// scratch folder of its own: it is given the parent's by the environment.)
TEST_F(OutputFileDeathTest, AnEndOfTheProcessBeforeTheCommitLeavesNoTemporaryFile) {
  const char* given = std::getenv("BIMIX_TEST_PARENT_FOLDER");
  if (given != nullptr) {
    std::filesystem::remove_all(Folder);
    Folder = given;
  }
  ASSERT_EQ(_putenv_s("BIMIX_TEST_PARENT_FOLDER", Folder.c_str()), 0);
  const std::string earlier = "the earlier totals, which must survive\r\n";
  for (bool existing : {true, false}) {
    if (given == nullptr) {
      std::filesystem::remove(Path("total.txt"));
      if (existing) std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    }
    auto end = [&] {
      OpenedOutput output{};
      if (SystemFileOperations.CreateOutput(Path("total.txt").c_str(), output) != 0) std::_Exit(90);
      size_t put = 0;
      if (SystemFileOperations.Write(output.File, "new totals\r\n", 12, put) != 0) std::_Exit(91);
      EndProcess(3);
    };
    EXPECT_EXIT(end(), ::testing::ExitedWithCode(3), "") << existing;
    if (given != nullptr) continue;
    if (existing) {
      EXPECT_EQ(Contents(Path("total.txt")), earlier);
      EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
    } else {
      EXPECT_TRUE(Names().empty());
    }
  }
  _putenv_s("BIMIX_TEST_PARENT_FOLDER", "");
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

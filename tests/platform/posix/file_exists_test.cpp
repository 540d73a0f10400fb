// The existence test of the dialogue.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "driver/file_exists.h"

namespace {

TEST(FileExistsTest, SaysYesOnlyForWhatOpensForReadingAsAFile) {
  char pattern[] = "/tmp/bimix-exists-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/a file with blanks.txt") << "1";
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("missing", (folder + "/dangling").c_str()), 0);

  EXPECT_TRUE(FileExists(SystemFileOperations, (folder + "/a file with blanks.txt").c_str()));
  EXPECT_TRUE(FileExists(SystemFileOperations, ""));  // standard input
  EXPECT_TRUE(FileExists(SystemFileOperations, "/dev/null"));
  // A FIFO without a writer does not make the test wait.
  EXPECT_TRUE(FileExists(SystemFileOperations, (folder + "/fifo").c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, (folder + "/missing").c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, (folder + "/missing/x").c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, (folder + "/dangling").c_str()));
  // A folder opens for reading but cannot be read as a file.
  EXPECT_FALSE(FileExists(SystemFileOperations, folder.c_str()));
  // A long name is looked for as it is, not cut.
  std::string longName = folder + "/" + std::string(200, 'n') + ".txt";
  std::ofstream(longName) << "1";
  EXPECT_TRUE(FileExists(SystemFileOperations, longName.c_str()));
  EXPECT_FALSE(FileExists(SystemFileOperations, longName.substr(0, 79).c_str()));

  std::string command = "rm -rf '" + folder + "'";
  EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace

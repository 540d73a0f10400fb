/* bench_io: the physical floor of a whole run.  It makes the system calls
 * that a run of BimixD without a terminal makes, in the same order, and
 * computes nothing:
 *
 *   the checks of the standard streams, the signal set-up (the interrupt,
 *   every signal whose default ends the process, the fault), the attempt to
 *   open the terminal; the existence test of both inputs and of the output
 *   (open without blocking, fstat, close); for an existing output the
 *   program's own path and the overwrite question on standard error; both
 *   inputs opened and read in 4096-byte blocks, the two in turn, until each
 *   gives a short block; both closed; the output opened as a plain create
 *   opens it (exclusively first, with the ending signals held, then without),
 *   its test, its folder opened and tested (file system, entry, inode
 *   flags), a temporary file made in that folder (exclusively, with the
 *   ending signals held) and tested, the totals' bytes handed over in
 *   4096-byte blocks, the temporary file flushed, kept by a second
 *   descriptor and closed, the tests of the file (its links, extended
 *   attributes) and of the temporary file, its final mode and the test
 *   again, the entry's test, the rename relative to the folder (the ending
 *   signals held), the closes, the folder flushed and closed; the finish
 *   line.
 *
 * usage: bench_io OUTPUT-BYTES INPUT1 INPUT2 OUTPUT [ANSWER]
 * OUTPUT-BYTES is the length of the totals that BimixD writes for the inputs
 * (the benchmark takes it from a checked run); the bytes are lines of fields
 * as a total file holds them, one fixed block of them written again and
 * again (blanks alone would be cheaper for this machine's storage to take).  OUTPUT names a file in the current folder. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

enum { BlockSize = 4096 };

static unsigned char Block[BlockSize];

/* 64 bytes of a total file's line, 64 times over: one output block. */
#define LINE " -0.6536950031  0.4924477223  0.5534642215 -0.2659512043  0.31\r\n"
#define EIGHT(x) x x x x x x x x
static const char Text[BlockSize + 1] = EIGHT(EIGHT(LINE));

static void Ignore(int signal) { (void)signal; }

static void Handle(int number, int flags) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = Ignore;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, NULL);
}

static void Say(const char* text) {
  if (write(STDERR_FILENO, text, strlen(text)) < 0) exit(1);
}

static int Exists(const char* name) {
  int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  int regular = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return regular;
}

/* Reads one block; 1 while the file may hold more. */
static int ReadBlock(int fd) {
  ssize_t n = read(fd, Block, BlockSize);
  if (n < 0) exit(1);
  return n == BlockSize;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: bench_io OUTPUT-BYTES INPUT1 INPUT2 OUTPUT [ANSWER]\n");
    return 2;
  }
  const long outputBytes = strtol(argv[1], NULL, 10);
  const char* output = argv[4];

  for (int fd = 0; fd < 3; ++fd) fcntl(fd, F_GETFD);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  Handle(SIGINT, 0);
  // Every signal whose default ends the process, as the run's clean-ups do.
  const int ending[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
                        SIGABRT, SIGBUS,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,    SIGSTKFLT};
  for (size_t i = 0; i < sizeof ending / sizeof ending[0]; ++i) Handle(ending[i], 0);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) Handle(number, 0);
  Handle(SIGFPE, SA_SIGINFO);
  int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  (void)terminal;

  if (!Exists(argv[2]) || !Exists(argv[3])) return 1;
  const int exists = Exists(output);
  if (exists) {
    char path[4096], line[8400];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length < 0) return 1;
    path[length] = '\0';
    snprintf(line, sizeof line, "%s\\%s\n", path, output);
    Say("\n");
    Say("output-file\n");
    Say(line);
    Say("exists already. Overwrite? (Y/N) ");
    Say("\n");
  }

  int first = open(argv[2], O_RDONLY | O_CLOEXEC);
  int second = open(argv[3], O_RDONLY | O_CLOEXEC);
  if (first < 0 || second < 0) return 1;
  int firstMore = 1, secondMore = 1;
  while (firstMore || secondMore) {
    if (firstMore) firstMore = ReadBlock(first);
    if (secondMore) secondMore = ReadBlock(second);
  }
  close(first);
  close(second);

  sigset_t held, previous;
  sigfillset(&held);
  sigprocmask(SIG_BLOCK, &held, &previous);
  int fd = open(output, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  sigprocmask(SIG_SETMASK, &previous, NULL);
  struct stat info, entry;
  if (fd < 0) {
    // The name is there: whether it is a link that leads to nothing yet.
    stat(output, &info);
    fd = open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  struct statfs system;
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fstatfs(folder, &system) != 0 || fstatat(folder, output, &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return 1;
  int flags = 0;
  ioctl(folder, FS_IOC_GETFLAGS, &flags);
  fstatfs(folder, &system);
  char temporary[300];
  snprintf(temporary, sizeof temporary, ".%s.bimix-%d-0", output, (int)getpid());
  sigprocmask(SIG_BLOCK, &held, &previous);
  int temp = openat(folder, temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  sigprocmask(SIG_SETMASK, &previous, NULL);
  struct stat now;
  if (temp < 0 || fstat(temp, &now) != 0) return 1;
  for (long left = outputBytes; left > 0; left -= BlockSize) {
    size_t count = left < BlockSize ? (size_t)left : BlockSize;
    if (write(temp, Text, count) != (ssize_t)count) return 1;
  }
  if (fsync(temp) != 0) return 1;
  int copy = fcntl(temp, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || close(temp) != 0) return 1;
  if (fstat(fd, &info) != 0) return 1;
  flistxattr(fd, NULL, 0);
  if (fstat(copy, &now) != 0 ||
      fchmod(copy, info.st_mode & 07777) != 0 || fstat(copy, &now) != 0)
    return 1;
  if (fstatat(folder, output, &entry, AT_SYMLINK_NOFOLLOW) != 0) return 1;
  sigprocmask(SIG_BLOCK, &held, &previous);
  int renamed = renameat(folder, temporary, folder, output);
  sigprocmask(SIG_SETMASK, &previous, NULL);
  if (renamed != 0 || close(copy) != 0 || close(fd) != 0) return 1;
  if (fsync(folder) != 0 && errno != EINVAL) return 1;
  close(folder);
  Say("\n");
  Say("BimixD finished.\n");
  _exit(0);
}

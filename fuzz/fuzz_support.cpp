// The shared part of the fuzz targets (see fuzz_support.h).
#include "fuzz_support.h"

#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pooling/float_env.h"
#include "runtime/stop.h"

namespace {

sigjmp_buf Escape;
bool EscapeArmed = false;
int StopNumber = 0;

// The stop reporter of the targets.  A stop raised from the fault handler
// arrives with SIGFPE blocked (the handler runs without SA_NODEFER): that is
// an unmasked x87 fault, which the code under test must never raise.
void JumpBackFromStop(const char* text, size_t length) {
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  if (sigismember(&blocked, SIGFPE)) FuzzFailure("unmasked floating-point fault: %.*s", int(length), text);
  if (!EscapeArmed) FuzzFailure("run-time stop outside a guarded call: %.*s", int(length), text);
  // "Runtime error NNN at ...": the number is at 14..16.
  StopNumber = (text[14] - '0') * 100 + (text[15] - '0') * 10 + (text[16] - '0');
  EscapeArmed = false;
  siglongjmp(Escape, 1);
}

// The x87 environment as fnstenv stores it in 64-bit mode (28 bytes).
struct FloatEnvironmentImage {
  uint16_t ControlWord, Unused0;
  uint16_t StatusWord, Unused1;
  uint16_t TagWord, Unused2;
  uint32_t Rest[4];
};

}  // namespace

void InitFuzzTarget() {
  static bool done = false;
  if (done) return;
  done = true;
  InitFloatEnvironment();
  SetStopReporter(JumpBackFromStop);
}

bool RunGuarded(void (*body)(void*), void* context) {
  StopNumber = 0;
  // No signal mask is saved: a jump never leaves a signal handler (a fault
  // aborts instead).
  if (sigsetjmp(Escape, 0) != 0) return false;
  EscapeArmed = true;
  body(context);
  EscapeArmed = false;
  return true;
}

void LeaveGuardedCall() {
  if (!EscapeArmed) FuzzFailure("a handler of the code under test ran outside a guarded call");
  EscapeArmed = false;
  siglongjmp(Escape, 1);
}

int LastStopNumber() { return StopNumber; }

void FuzzFailure(const char* format, ...) {
  fputs("fuzz: ", stderr);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
  abort();
}

void CheckFloatUnitClean(const char* where) {
  // fnstenv masks every fault after storing; fldenv puts the image back.
  FloatEnvironmentImage image;
  asm volatile("fnstenv %0\n\tfldenv %0" : "+m"(image)::"memory");
  // Bit 6 is reserved; the unit may read it back as 1.
  if ((image.ControlWord & ~0x0040) != RunControlWord)
    FuzzFailure("after %s the control word is %04X, not %04X", where, image.ControlWord, RunControlWord);
  // Invalid operation, division by zero, overflow, stack fault, error summary.
  if (image.StatusWord & 0x00CD)
    FuzzFailure("after %s fault flags are pending: status word %04X", where, image.StatusWord);
  if (image.TagWord != 0xFFFF)
    FuzzFailure("after %s the register stack is not empty: tag word %04X", where, image.TagWord);
}

BitImage BitImageOf(Extended value) {
  ExtendedBits bits = BitsOf(value);
  BitImage image;
  snprintf(image.Text, sizeof image.Text, "%04X:%016llX", bits.SignExponent,
           static_cast<unsigned long long>(bits.Significand));
  return image;
}

namespace {

struct Narrowing {
  Extended Value;
  Real6 Result;
};

void CallExtendedToReal6(void* context) {
  Narrowing& narrowing = *static_cast<Narrowing*>(context);
  narrowing.Result = ExtendedToReal6(narrowing.Value);
}

}  // namespace

bool NarrowGuarded(Extended value, Real6* result) {
  Narrowing narrowing{value, {}};
  if (!RunGuarded(CallExtendedToReal6, &narrowing)) return false;
  *result = narrowing.Result;
  return true;
}

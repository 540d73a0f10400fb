// The chain of BimixD runs, bimix_chain:
//
//   BimixD n f1 f2 t;  BimixD n t f3 t y;  ...
//
// Each step's two inputs are read in lock step, as the run reads them: for
// every element both files are checked, then the first is read, then the
// second.  Each input is read on its own here, and its first failure kept
// with the element and the phase at which the run meets it (the element
// check, or the read: a token that breaks the syntax, a value beyond the
// six-byte range, a failed read); the step stops at the earliest of the
// two in the run's order.  A file too short for n is BimixD's own stop; here
// it is BIMIX_NOT_ENOUGH naming that file.  The total between the steps is
// the bytes the run writes, read back by the next step.
#include <memory>
#include <string>
#include <vector>

#include "bimix.h"
#include "library/bimixd_run.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/reading.h"
#include "library/stats_object.h"
#include "statsfile/layout.h"

namespace {

// When the run meets an input's failure: at an element, in one of its
// phases; the first input's before the second's in each phase.
enum class Phase { Check = 0, Read = 1, Close = 2 };

// One input of a step as the run's read stage meets it.
struct StepInput {
  SampleStats Record;  // its six-byte values (up to a failure)
  bool Failed = false;
  uint64_t Element = 0;
  Phase When = Phase::Check;
  bimix_error Error{};
};

// The order of the run: element, then phase, then which input.
bool Before(const StepInput& first, const StepInput& second) {
  if (first.Element != second.Element) return first.Element < second.Element;
  return int(first.When) <= int(second.When);
}

}  // namespace

struct bimix_chain {
  int Variables = -1;  // -1 until the first file gives it
  bool Hooked = false;
  bimix_hooks Hooks{};
  uint64_t Files = 0;
  uint64_t Steps = 0;
  bool Stopped = false;
  bimix_error Stop{};
  std::unique_ptr<StepInput> First;  // the first input of the next step
  std::string Total;                 // the last step's bytes
  std::unique_ptr<SampleInput> Input;

  const bimix_hooks* HooksInForce() const { return Hooked ? &Hooks : nullptr; }
};

namespace {

// The input of a reading: its failure as the run meets it, else its values.
void TakeReading(StepInput& input, int kind, const SampleReading& reading, int n, const bimix_error& error) {
  const uint64_t beyond = reading.FirstBeyond.Element;
  input.Failed = false;
  if (kind != BIMIX_OK) {
    input.Failed = true;
    input.Error = error;
    input.Element = reading.FailedElement;
    input.When = reading.FailedAtCheck ? Phase::Check : Phase::Read;
    if (error.kind == BIMIX_FILE && error.operation == BIMIX_OP_CLOSE) {
      input.Element = uint64_t(LayoutElementCount(n)) + 1;
      input.When = Phase::Close;
    }
  }
  // A value beyond the six-byte range stops the read stage at that element.
  if (beyond != 0 && (!input.Failed || beyond < input.Element)) {
    input.Failed = true;
    input.Element = beyond;
    input.When = Phase::Read;
    NoError(&input.Error);
    bimix_error& e = input.Error;
    e.element = beyond;
    e.variables = n;
    e.sample = error.sample;
    NameFile(&e, error.file);
    e.offset = reading.FirstBeyond.Offset;
    e.line = reading.FirstBeyond.Line;
    e.column = reading.FirstBeyond.Column;
    NameToken(&e, reading.FirstBeyond.Token);
    Fail(&e, BIMIX_ARITHMETIC, 205);
  }
  if (!input.Failed) {
    const CallerFloatScope arithmetic;
    RecordOfViews(n, reading.Views, input.Record);
  }
}

// Ends the chain with error (given to the caller too).
int StopChain(bimix_chain& chain, const bimix_error& error, bimix_error* out) {
  chain.Stopped = true;
  chain.Stop = error;
  if (out != nullptr) *out = error;
  return error.kind;
}

int Stopped(const bimix_chain& chain, bimix_error* error) {
  if (error != nullptr) *error = chain.Stop;
  return chain.Stop.kind;
}

// Reads an input of the chain for n (or, for the first file without n,
// for the n of its element count).  Gives BIMIX_OK with input made, or the
// kind of a failure that ends the chain at once: a file that cannot be
// opened, an interrupt, or a first file that gives no n.
int ReadInput(bimix_chain& chain, const SampleOrigin& origin, uint64_t sample, StepInput& input,
              bimix_error* error) {
  if (!chain.Input) chain.Input.reset(new SampleInput);
  SampleReading reading;
  reading.Variables = chain.Variables;
  reading.MaxVariables = BIMIX_MAX_VARIABLES;
  reading.SixByte = true;
  reading.Hooks = chain.HooksInForce();
  reading.Sample = sample;
  std::vector<ExactNumber> elements;
  bimix_error found{};
  const int kind = ReadSample(*chain.Input, origin, reading, elements, &found);
  const bool atOnce = kind == BIMIX_INTERRUPTED || kind == BIMIX_NO_MEMORY ||
                      (kind == BIMIX_FILE && found.operation == BIMIX_OP_OPEN) || chain.Variables < 0;
  if (kind != BIMIX_OK && atOnce) return StopChain(chain, found, error);
  if (chain.Variables < 0) chain.Variables = reading.Found;
  TakeReading(input, kind, reading, chain.Variables, found);
  return BIMIX_OK;
}

// A held sample as an input: the run stops with 205 at its first value
// beyond the six-byte range.
int HeldInput(bimix_chain& chain, const bimix_stats& stats, uint64_t sample, StepInput& input, bimix_error* error) {
  if (chain.Variables < 0 && stats.Variables > BIMIX_MAX_VARIABLES) {
    NoError(error);
    Refuse(error, "n is " + std::to_string(stats.Variables) + ": a chain has 0 to 50 variables");
    return BIMIX_BAD_ARGUMENT;
  }
  if (chain.Variables >= 0 && stats.Variables != chain.Variables) {
    bimix_error mismatch{};
    mismatch.sample = sample;
    NameFile(&mismatch, stats.Name.c_str());
    FailMismatch(&mismatch, stats.Variables, chain.Variables);
    return StopChain(chain, mismatch, error);
  }
  chain.Variables = stats.Variables;
  input.Failed = false;
  const uint64_t beyond = FirstBeyondElement(stats);
  if (beyond != 0) {
    input.Failed = true;
    input.Element = beyond;
    input.When = Phase::Read;
    FailBeyondAt(stats, beyond, sample, &input.Error);
    return BIMIX_OK;
  }
  const CallerFloatScope arithmetic;
  SixByteRecord(stats, input.Record);
  return BIMIX_OK;
}

// The step of the file just added (second): the earliest failure of its two
// inputs, else the pooling and the written total.
int RunStep(bimix_chain& chain, StepInput& first, StepInput& second, const char* name, uint64_t sample,
            bimix_error* error) {
  if (first.Failed || second.Failed) {
    const StepInput& stop = first.Failed && (!second.Failed || Before(first, second)) ? first : second;
    return StopChain(chain, stop.Error, error);
  }
  std::string text;
  if (const int number = PoolAndWrite(first.Record, second.Record, chain.Variables, text)) {
    bimix_error stop{};
    stop.sample = sample;
    stop.variables = chain.Variables;
    NameFile(&stop, name);
    Fail(&stop, BIMIX_ARITHMETIC, number);
    return StopChain(chain, stop, error);
  }
  chain.Total = std::move(text);
  ++chain.Steps;
  // The next step's first input: the total as the run reads it back.
  const SampleOrigin total = BytesOrigin(chain.Total.data(), chain.Total.size(), nullptr);
  return ReadInput(chain, total, sample + 1, first, error);
}

int AddInput(bimix_chain* chain, const SampleOrigin* origin, const bimix_stats* stats, bimix_error* error) {
  NoError(error);
  if (chain == nullptr) return Refuse(error, "chain is NULL");
  if (chain->Stopped) return Stopped(*chain, error);
  const uint64_t sample = chain->Files + 1;
  std::unique_ptr<StepInput> input(new StepInput);
  const int taken = origin != nullptr ? ReadInput(*chain, *origin, sample, *input, error)
                                      : HeldInput(*chain, *stats, sample, *input, error);
  if (taken != BIMIX_OK) return taken;
  ++chain->Files;
  if (sample == 1) {
    chain->First = std::move(input);
    return BIMIX_OK;
  }
  const char* name = origin != nullptr ? origin->Label() : stats->Name.c_str();
  const std::string kept = name;
  return RunStep(*chain, *chain->First, *input, kept.c_str(), sample, error);
}

}  // namespace

extern "C" {

bimix_chain* bimix_chain_new(int n) { return bimix_chain_create(n, nullptr); }

bimix_chain* bimix_chain_create(int n, bimix_error* error) {
  NoError(error);
  if (n != BIMIX_INFER && (n < 0 || n > BIMIX_MAX_VARIABLES)) {
    Refuse(error, "n is " + std::to_string(n) + ", not 0 to " + std::to_string(BIMIX_MAX_VARIABLES) +
                      " (or BIMIX_INFER)");
    return nullptr;
  }
  return GuardPointer(error, [&]() -> bimix_chain* {
    std::unique_ptr<bimix_chain> chain(new bimix_chain);
    chain->Variables = n;
    return chain.release();
  });
}

void bimix_chain_free(bimix_chain* chain) { delete chain; }

void bimix_chain_set_hooks(bimix_chain* chain, const bimix_hooks* hooks) {
  if (chain == nullptr) return;
  chain->Hooked = hooks != nullptr;
  chain->Hooks = hooks != nullptr ? *hooks : bimix_hooks{};
}

int bimix_chain_add_path(bimix_chain* chain, const char* path, bimix_error* error) {
  return Guard(error, [&]() -> int {
    if (path == nullptr) {
      NoError(error);
      return Refuse(error, "path is NULL");
    }
    const SampleOrigin origin = PathOrigin(path);
    return AddInput(chain, &origin, nullptr, error);
  });
}

int bimix_chain_add_bytes(bimix_chain* chain, const void* bytes, size_t length, const char* name,
                          bimix_error* error) {
  return Guard(error, [&]() -> int {
    if (bytes == nullptr && length != 0) {
      NoError(error);
      return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
    }
    const SampleOrigin origin = BytesOrigin(bytes, length, name);
    return AddInput(chain, &origin, nullptr, error);
  });
}

int bimix_chain_add_stats(bimix_chain* chain, const bimix_stats* stats, bimix_error* error) {
  return Guard(error, [&]() -> int {
    if (stats == nullptr) {
      NoError(error);
      return Refuse(error, "stats is NULL");
    }
    return AddInput(chain, nullptr, stats, error);
  });
}

uint64_t bimix_chain_steps(const bimix_chain* chain) { return chain == nullptr ? 0 : chain->Steps; }

int bimix_chain_format(bimix_chain* chain, const char** text, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (chain == nullptr || text == nullptr || length == nullptr)
      return Refuse(error, chain == nullptr ? "chain is NULL" : text == nullptr ? "text is NULL" : "length is NULL");
    if (chain->Stopped) return Stopped(*chain, error);
    if (chain->Steps == 0) return Refuse(error, "no step has run (a chain needs two files)");
    *text = chain->Total.data();
    *length = chain->Total.size();
    return BIMIX_OK;
  });
}

bimix_stats* bimix_chain_result(bimix_chain* chain, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    const char* text = nullptr;
    size_t length = 0;
    if (bimix_chain_format(chain, &text, &length, error) != BIMIX_OK) return nullptr;
    return ReadWritten(chain->Total, chain->Variables, error);
  });
}

}  // extern "C"

// Static objects of every kind, for the static-state check's test of itself
// (static_state.py --self-test): the mutable ones carry "Mutable" in their
// names, the others "Fixed".  What comments and macros say counts for nothing,
// and a variable that nothing changes is no state (the compiler folds it).
extern int MutableInNamespace;
int MutableInNamespace;

namespace {
int MutableHidden = 3;
}  // namespace

struct Holder {
  static int MutableMember;
};
int Holder::MutableMember = 0;

thread_local int MutablePerThread;

int MutableCounter() {
  static int MutableCalls;
  ++MutableHidden;
  return ++MutableCalls;
}

// const, but computed at run time: writable until then, and so mutable.
extern const int MutableComputed;
const int MutableComputed = MutableCounter() + MutableHidden + MutablePerThread;

extern const int FixedTable[4];
constexpr int FixedTable[4] = {1, 2, 3, 4};
extern const char* const FixedNames[];
const char* const FixedNames[] = {"a", "b"};  // read-only once relocated
extern const int FixedExported;
const int FixedExported = 7;

/* int MutableInAComment; */
// static int MutableInALineComment;
#define NOT_A_VARIABLE static int MutableInAMacro

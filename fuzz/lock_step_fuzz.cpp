// Fuzz target for the read stage: two sample statistics files read in lock
// step by ReadSamples, from files held in memory behind the system-call seam.
//
// A case: byte 0 gives n (modulo 51), byte 1 the sizes in which the two files
// hand out their bytes (low and high four bits, an index into ReadSizes), and
// the rest is the first file, then the marker "|second|" and the second file.
// Without the marker both files hold the same bytes.
//
// Each file is also read by a model of the byte rules, written from the rules
// rather than from the reader: the data end at the first byte 26; before each
// element a line end is skipped, and then a CR or the end means too few
// elements; a read skips every byte up to 32, takes at most 64 bytes above 32
// and converts them (ConvertNumberToken, judged by its own target) and narrows
// them (ExtendedToReal6, which refuses a value beyond the Real6 range: 205).  The model gives each file's elements and the place
// where it ends: the element, and whether its check or its read ended it.
//
// Judged, besides not crashing:
//   - ReadSamples ends as the two models and the lock step order say: at the
//     earlier element at which a file ends, and there with the first of
//     check 1, check 2, read 1, read 2 that ends it;
//   - both records hold exactly the elements read so far, in reading order,
//     with the models' values, and nothing else (no slot outside 1..n, no
//     sample size unless the stage finished);
//   - the same bytes as both files give equal records, whatever the read
//     sizes;
//   - the only stops are 106 and 205, each given back with the file it
//     concerns; each file is opened once, read until its end at most once,
//     and closed.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "pooling/stats.h"
#include "platform/files.h"
#include "statsfile/number_syntax.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"

namespace {

// The read sizes a file may hand out: whole blocks, single bytes, and sizes
// that put block ends inside tokens and between CR and LF.
constexpr size_t ReadSizes[16] = {ProgramInputBlock, 1, 2, 3, 5, 7, 13, 31, 64, 65, 100, 255, 511, 1000, 2049, 4095};

constexpr char Marker[] = "|second|";
constexpr size_t MarkerLength = sizeof Marker - 1;

// A file of the case, as one opening sees it.
struct MemoryFile {
  const uint8_t* Data;
  size_t Length;
  size_t Position;
  size_t ReadSize;
  bool Open;
  bool Ended;  // a read has returned 0
};

constexpr intptr_t FirstFile = 1000;
constexpr const char* OpeningNames[2] = {"first", "second"};
MemoryFile Openings[2];

int OpeningOfFile(SystemFile file) {
  if (file.Value != FirstFile && file.Value != FirstFile + 1)
    FuzzFailure("a file operation on file %lld", (long long)file.Value);
  return int(file.Value - FirstFile);
}

int MemoryOpenInput(const char* path, SystemFile& opened) {
  for (int i = 0; i < 2; ++i) {
    if (strcmp(path, OpeningNames[i]) != 0) continue;
    if (Openings[i].Open) FuzzFailure("'%s' opened twice", path);
    Openings[i].Open = true;
    opened = SystemFile{FirstFile + i};
    return 0;
  }
  return ENOENT;
}

int MemoryRead(SystemFile opened, void* buffer, size_t count, size_t& got) {
  MemoryFile& file = Openings[OpeningOfFile(opened)];
  if (!file.Open) FuzzFailure("a read of a closed file");
  if (file.Ended) FuzzFailure("a read after the end of the file was met");
  size_t n = file.Length - file.Position;
  if (n > count) n = count;
  if (n > file.ReadSize) n = file.ReadSize;
  memcpy(buffer, file.Data + file.Position, n);
  file.Position += n;
  if (n == 0) file.Ended = true;
  got = n;
  return 0;
}

int MemoryClose(SystemFile opened) {
  MemoryFile& file = Openings[OpeningOfFile(opened)];
  if (!file.Open) FuzzFailure("a close of a closed file");
  file.Open = false;
  return 0;
}

bool NoExistenceTest(const char*) { FuzzFailure("the read stage tested a name"); }
int NoWrite(SystemFile, const void*, size_t, size_t&) { FuzzFailure("the read stage wrote to a file"); }
int NoCreate(const char*, OpenedOutput&) { FuzzFailure("the read stage created a file"); }
int NoBegin(OpenedOutput&) { FuzzFailure("the read stage began writing a file"); }
int NoCommit(OpenedOutput&) { FuzzFailure("the read stage put a file in place"); }
void NoAbandon(OpenedOutput&) { FuzzFailure("the read stage abandoned a file"); }

const FileOperations MemoryFiles = {NoExistenceTest, MemoryOpenInput, MemoryRead, NoWrite,  MemoryClose,
                                    NoCreate,        NoBegin,         NoCommit,   NoAbandon};

// A slot that ReadSamples has not written: e = 0 with other bytes set is a
// zero that ExtendedToReal6 never makes (its zero is six zero bytes).
constexpr Real6 Unwritten = {{0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
constexpr uint16_t UnwrittenSize = 0xEEEE;

// A record with every slot unwritten.
SampleStats UnwrittenRecord;

void PrepareUnwrittenRecord() {
  UnwrittenRecord.Means.fill(Unwritten);
  UnwrittenRecord.StdDevs.fill(Unwritten);
  for (VariableArray& line : UnwrittenRecord.Correlations) line.fill(Unwritten);
  UnwrittenRecord.Size = UnwrittenSize;
}

int ElementCount(int n) { return 2 * n + n * n; }  // without the sample size

// Element k of a file in reading order, 0 <= k < ElementCount(n).
Real6& Element(SampleStats& stats, int n, int k) {
  if (k < n) return stats.Means[size_t(k + 1)];
  if (k < 2 * n) return stats.StdDevs[size_t(k - n + 1)];
  const int c = k - 2 * n;
  return stats.Correlations[size_t(c % n + 1)][size_t(c / n + 1)];
}

const Real6& Element(const SampleStats& stats, int n, int k) { return Element(const_cast<SampleStats&>(stats), n, k); }

// How a reading ends, and where: the element (the sample size is element
// ElementCount(n)), and whether the check or the read before it ended it.
enum class Ending { Complete, ShortFile, Stop };
enum class Phase { Check, Read };

struct FileEnd {
  Ending How;
  int Stop;     // the stop number
  int Element;  // INT_MAX when complete
  Phase Where;
};

// One file as the model reads it alone.
struct ModelReading {
  FileEnd End;
  Real6 Elements[2 * StatsCapacity + StatsCapacity * StatsCapacity + 1];
  uint16_t Size;
};


constexpr uint8_t CR = 13, LF = 10, EndOfData = 26;

void ModelFile(const uint8_t* bytes, size_t length, int n, ModelReading& model) {
  const void* end = memchr(bytes, EndOfData, length);
  if (end != nullptr) length = size_t(static_cast<const uint8_t*>(end) - bytes);
  size_t at = 0;
  for (int k = 0; k <= ElementCount(n); ++k) {
    if (at < length && bytes[at] == CR && ++at < length && bytes[at] == LF) ++at;
    if (at == length || bytes[at] == CR) {
      model.End = FileEnd{Ending::ShortFile, 0, k, Phase::Check};
      return;
    }
    while (at < length && bytes[at] <= 32) ++at;
    if (at == length) {
      model.End = FileEnd{Ending::ShortFile, 0, k, Phase::Read};
      return;
    }
    const size_t start = at;
    while (at < length && bytes[at] > 32 && at - start < MaxTokenLength) ++at;
    Extended value;
    if (!ConvertNumberToken(bytes + start, at - start, &value)) {
      model.End = FileEnd{Ending::Stop, 106, k, Phase::Read};
      return;
    }
    if (!ExtendedToReal6(value, model.Elements[k])) {
      model.End = FileEnd{Ending::Stop, 205, k, Phase::Read};
      return;
    }
  }
  model.End = FileEnd{Ending::Complete, 0, INT_MAX, Phase::Read};
  model.Size = TruncToCount(Real6ToExtended(model.Elements[ElementCount(n)]));
}

// One file's bytes and read size.
struct CaseFile {
  const uint8_t* Data;
  size_t Length;
  size_t ReadSize;
};

TextInput Inputs[2];

// What ReadSamples did: how it ended, and which file it ended at.
struct ReadEnd {
  Ending How;
  int Stop;
  int Opening;
};

// Reads the two files in lock step into records, then closes them, as the
// run driver does (also after a short file or a stop).
ReadEnd ReadInLockStep(int n, const CaseFile (&files)[2], SampleStats (&records)[2]) {
  for (int i = 0; i < 2; ++i) {
    Openings[i] = MemoryFile{files[i].Data, files[i].Length, 0, files[i].ReadSize, false, false};
    records[i] = UnwrittenRecord;
  }
  const InputSettings settings{&MemoryFiles, InterruptHook{}, ProgramInputBlock};
  for (int i = 0; i < 2; ++i)
    if (!OpenTextInput(Inputs[i], settings, OpeningNames[i]).Ok()) FuzzFailure("'%s' did not open", OpeningNames[i]);

  const Outcome outcome = ReadSamples(n, Inputs[0], Inputs[1], records[0], records[1]);
  ReadEnd end{Ending::Complete, 0, -1};
  switch (outcome.Kind) {
    case OutcomeKind::Done: break;
    case OutcomeKind::NotEnough: end = ReadEnd{Ending::ShortFile, 0, outcome.Source}; break;
    case OutcomeKind::Stop: end = ReadEnd{Ending::Stop, outcome.Number, outcome.Source}; break;
    case OutcomeKind::Break: FuzzFailure("the read stage ended with a break");
  }
  if (!outcome.Ok() && (outcome.Source < 0 || outcome.Source > 1 || outcome.Element == 0))
    FuzzFailure("an outcome names input %d, element %llu", outcome.Source, (unsigned long long)outcome.Element);
  CheckFloatUnitClean("the read stage");
  for (int i = 0; i < 2; ++i)
    if (!CloseTextInput(Inputs[i]).Ok()) FuzzFailure("'%s' did not close", OpeningNames[i]);
  for (int i = 0; i < 2; ++i)
    if (Openings[i].Open) FuzzFailure("'%s' left open", OpeningNames[i]);
  return end;
}

// The record that a file's model says holds its first stored elements.
void ExpectedRecord(const ModelReading& model, int n, int stored, bool complete, SampleStats& record) {
  record = UnwrittenRecord;
  for (int k = 0; k < stored; ++k) Element(record, n, k) = model.Elements[k];
  if (complete) record.Size = model.Size;
}

void CheckRecord(const SampleStats& actual, const SampleStats& expected, int n, const char* which) {
  if (memcmp(&actual, &expected, sizeof actual) == 0) return;
  for (int k = 0; k < ElementCount(n); ++k)
    if (!(Element(actual, n, k) == Element(expected, n, k)))
      FuzzFailure("the %s record differs from the model at element %d", which, k);
  if (actual.Size != expected.Size)
    FuzzFailure("the %s record has the sample size %04X, the model %04X", which, actual.Size, expected.Size);
  FuzzFailure("the %s record has a slot written outside the elements of n = %d", which, n);
}

const char* OutcomeText(Ending how, int stop, int opening, char (&text)[40]) {
  if (how == Ending::Complete) snprintf(text, sizeof text, "complete");
  if (how == Ending::ShortFile) snprintf(text, sizeof text, "short file %s", opening >= 0 ? OpeningNames[opening] : "?");
  if (how == Ending::Stop) snprintf(text, sizeof text, "stop %d", stop);
  return text;
}

ModelReading Models[2];
SampleStats Records[2], Expected[2];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTarget();
  if (UnwrittenRecord.Size != UnwrittenSize) PrepareUnwrittenRecord();
  if (size < 2) return -1;
  CheckFloatUnitClean("the previous case");

  const int n = data[0] % (StatsCapacity + 1);
  const uint8_t* body = data + 2;
  const size_t bodyLength = size - 2;
  CaseFile files[2] = {{body, bodyLength, ReadSizes[data[1] & 15]}, {body, bodyLength, ReadSizes[data[1] >> 4]}};
  const void* marker = memmem(body, bodyLength, Marker, MarkerLength);
  if (marker != nullptr) {
    files[0].Length = size_t(static_cast<const uint8_t*>(marker) - body);
    files[1].Data = body + files[0].Length + MarkerLength;
    files[1].Length = bodyLength - files[0].Length - MarkerLength;
  }

  for (int i = 0; i < 2; ++i) ModelFile(files[i].Data, files[i].Length, n, Models[i]);
  const ReadEnd outcome = ReadInLockStep(n, files, Records);
  if (outcome.How == Ending::Stop && outcome.Stop != 106 && outcome.Stop != 205)
    FuzzFailure("the read stage stopped with %d", outcome.Stop);

  // The expected end: at the earlier element at which a file ends; there the
  // first in the order check 1, check 2, read 1, read 2 that ends a file.
  const FileEnd& end1 = Models[0].End;
  const FileEnd& end2 = Models[1].End;
  const int at = end1.Element < end2.Element ? end1.Element : end2.Element;
  int opening = -1;  // the file whose end ends the stage
  if (at != INT_MAX) {
    const int rank1 = end1.Element == at ? (end1.Where == Phase::Check ? 0 : 2) : INT_MAX;
    const int rank2 = end2.Element == at ? (end2.Where == Phase::Check ? 1 : 3) : INT_MAX;
    opening = rank1 < rank2 ? 0 : 1;
  }
  const FileEnd expectedEnd = opening < 0 ? end1 : Models[opening].End;
  const bool sameEnd = outcome.How == expectedEnd.How && (outcome.How == Ending::Complete || outcome.Opening == opening) &&
                       (outcome.How != Ending::Stop || outcome.Stop == expectedEnd.Stop);
  if (!sameEnd) {
    char actualText[40], expectedText[40];
    FuzzFailure("n = %d: the read stage ends with %s, the models with %s at element %d", n,
                OutcomeText(outcome.How, outcome.Stop, outcome.Opening, actualText),
                OutcomeText(expectedEnd.How, expectedEnd.Stop, opening, expectedText), at);
  }

  // The elements stored: all when complete; else those before the end, and
  // for the first file also the ending element when only the second file's
  // read ended the stage (the sample size is never stored in the arrays).
  const bool complete = opening < 0;
  int stored[2] = {ElementCount(n), ElementCount(n)};
  if (!complete) {
    stored[0] = stored[1] = at;
    if (opening == 1 && expectedEnd.Where == Phase::Read && at < ElementCount(n)) stored[0] = at + 1;
  }
  for (int i = 0; i < 2; ++i) ExpectedRecord(Models[i], n, stored[i], complete, Expected[i]);
  CheckRecord(Records[0], Expected[0], n, "first");
  CheckRecord(Records[1], Expected[1], n, "second");
  if (marker == nullptr && memcmp(&Records[0], &Records[1], sizeof Records[0]) != 0)
    FuzzFailure("one file read twice gives two different records");
  CheckFloatUnitClean("the checks");
  return 0;
}

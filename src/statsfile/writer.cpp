// WriteTotals (see writer.h): the bytes of the totals (totals_text.h) handed
// to the output file.
#include "statsfile/writer.h"

#include "statsfile/text_output.h"
#include "statsfile/totals_text.h"

namespace {

TextOutput OutputFile;

void PutInFile(void* context, const char* bytes, size_t count) {
  WriteOutputBytes(*static_cast<TextOutput*>(context), bytes, count);
}

}  // namespace

void WriteTotals(int n, const char* outputName, const TotalStats& totals) {
  CreateTextOutput(OutputFile, outputName);
  LayTotals(n, totals, PutInFile, &OutputFile);
  CloseTextOutput(OutputFile);
}

// bimix_read_path, bimix_read_bytes and bimix_count_elements: a sample file
// read by the exact reader (the read stage's byte rules and number syntax),
// each element kept both as the exact value of its text and as the six-byte
// real that BimixD's read stage stores for it.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bimix.h"
#include "exact/sample_input.h"
#include "library/input_origin.h"
#include "library/library_errors.h"
#include "library/sample_records.h"
#include "pooling/float_env.h"
#include "pooling/real6.h"
#include "statsfile/layout.h"

namespace {


// The six-byte view, element by element, as the read stage converts a
// token: its extended value, narrowed.  The first element beyond the range
// is noted; the view is then not given.
struct SixByteView {
  SampleStats Stats;
  int N;
  Real6 Size;
  int Status;
  uint64_t Element;
};

void ViewElement(void* context, uint64_t element, const NumberParts& parts) {
  SixByteView& view = *static_cast<SixByteView*>(context);
  if (view.Status != 0) return;
  Extended value = 0;
  NumberValue(parts, &value);  // within the extended range: the reader has checked
  Real6 stored;
  if (!ExtendedToReal6(value, stored)) {
    view.Status = 205;
    view.Element = element;
    return;
  }
  const int n = view.N;
  const uint64_t k = element - 1, v = uint64_t(n);
  if (k < v) {
    view.Stats.Means[k + 1] = stored;
  } else if (k < 2 * v) {
    view.Stats.StdDevs[k - v + 1] = stored;
  } else if (k < 2 * v + v * v) {
    const uint64_t c = k - 2 * v;
    view.Stats.Correlations[c % v + 1][c / v + 1] = stored;
  } else {
    view.Size = stored;
  }
}

int ReadSample(SampleInput& input, const InputOrigin& origin, const char* name, int n, bimix_sample* sample,
               bimix_error* error) {
  NoError(error);
  NameFile(error, name);
  if (n < 1 || n > BIMIX_MAX_VARIABLES || sample == nullptr) return Fail(error, BIMIX_BAD_ARGUMENT, 0);
  std::unique_ptr<SixByteView> view(new SixByteView{});
  view->N = n;
  std::vector<ExactNumber> elements;
  const ElementWatcher watcher{ViewElement, view.get()};
  const int read = ReadOriginElements(input, origin, LayoutElementCount(n), 0, elements, error, &watcher);
  if (read != BIMIX_OK) return read;

  memset(sample, 0, sizeof *sample);
  sample->n = n;
  sample->real6_status = view->Status;
  sample->real6_element = view->Element;
  if (view->Status == 0) {
    const CallerFloat sizing = EnterCallerFloat();
    view->Stats.Size = TruncToCount(Real6ToExtended(view->Size));
    LeaveCallerFloat(sizing);
    StatsToSample(view->Stats, n, *sample);
  }
  for (int i = 0; i < n; ++i) {
    DecimalOf(elements[size_t(i)], sample->exact_means[i]);
    DecimalOf(elements[size_t(n + i)], sample->exact_sds[i]);
  }
  for (int l = 0; l < n; ++l)
    for (int p = 0; p < n; ++p) DecimalOf(elements[size_t(2 * n + l * n + p)], sample->exact_corr[l][p]);
  DecimalOf(elements[size_t(LayoutElementCount(n) - 1)], sample->exact_size);
  return BIMIX_OK;
}

}  // namespace

extern "C" {

int bimix_read_path(const char* path, int n, bimix_sample* sample, bimix_error* error) {
  try {
    NoError(error);
    if (path == nullptr || path[0] == '\0') return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    std::unique_ptr<SampleInput> input(new SampleInput);
    const int opened = OpenSampleInput(*input, path);
    if (opened != 0) {
      NameFile(error, path);
      return Fail(error, BIMIX_FILE, opened);
    }
    const InputOrigin origin{path, nullptr, 0};
    return ReadSample(*input, origin, path, n, sample, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

int bimix_read_bytes(const void* bytes, size_t length, const char* name, int n, bimix_sample* sample,
                     bimix_error* error) {
  try {
    NoError(error);
    if (bytes == nullptr && length != 0) return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    std::unique_ptr<SampleInput> input(new SampleInput);
    OpenSampleMemory(*input, bytes, length);
    const InputOrigin origin{nullptr, bytes, length};
    return ReadSample(*input, origin, name, n, sample, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

int bimix_count_elements(const void* bytes, size_t length, uint64_t limit, uint64_t* count, bimix_error* error) {
  try {
    NoError(error);
    if ((bytes == nullptr && length != 0) || count == nullptr || limit > (uint64_t(1) << 40))
      return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    std::unique_ptr<SampleInput> input(new SampleInput);
    OpenSampleMemory(*input, bytes, length);
    std::vector<ExactNumber> elements;
    InputFault fault;
    const CallerFloat caller = EnterCallerFloat();
    const bool read = ReadElements(*input, -1, int64_t(limit), elements, fault);
    LeaveCallerFloat(caller);
    if (!read && fault.Kind == InputFaultKind::None) {
      *count = limit + 1;
      return BIMIX_OK;
    }
    if (!read) {
      const InputOrigin origin{nullptr, bytes, length};
      return FailReading(error, fault, *input, ReopenOrigin, const_cast<InputOrigin*>(&origin));
    }
    *count = elements.size();
    return BIMIX_OK;
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

}  // extern "C"

// The saved state of a summary (see summary_state.h).
#include "exact/summary_state.h"

#include <cstring>
#include <iterator>

namespace {

constexpr char Marker[8] = {'B', 'I', 'M', 'I', 'X', 'S', 'U', 'M'};

// CRC-32 with the reflected polynomial 0xEDB88320, as zlib computes it.
struct CrcTable {
  uint32_t Values[256];
  constexpr CrcTable() : Values() {
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      Values[k] = c;
    }
  }
};
constexpr CrcTable Crc;

uint32_t Crc32(const uint8_t* bytes, size_t length) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t k = 0; k < length; ++k) c = Crc.Values[(c ^ bytes[k]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutUnsigned(std::string& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += char(uint8_t(value >> (8 * k)));
}

void PutInteger(std::string& out, const BigInteger& value) {
  if (value == 0) {
    PutUnsigned(out, 0, 1);
    PutUnsigned(out, 0, 4);
    return;
  }
  std::vector<uint8_t> magnitude;
  const BigInteger positive = abs(value);
  export_bits(positive, std::back_inserter(magnitude), 8, false);
  while (!magnitude.empty() && magnitude.back() == 0) magnitude.pop_back();
  PutUnsigned(out, value < 0 ? 1 : 0, 1);
  PutUnsigned(out, magnitude.size(), 4);
  out.append(reinterpret_cast<const char*>(magnitude.data()), magnitude.size());
}

// The bytes of a state, read forward; every take fails past the end.
struct StateBytes {
  const uint8_t* At;
  size_t Left;

  bool Take(uint64_t& value, int bytes) {
    if (Left < size_t(bytes)) return false;
    value = 0;
    for (int k = 0; k < bytes; ++k) value |= uint64_t(At[k]) << (8 * k);
    At += bytes;
    Left -= size_t(bytes);
    return true;
  }
  bool TakeInteger(BigInteger& value) {
    uint64_t sign, length;
    if (!Take(sign, 1) || !Take(length, 4) || sign > 1 || length > Left) return false;
    if (length == 0) {
      value = 0;
      return sign == 0;
    }
    if (At[length - 1] == 0) return false;  // not canonical
    value = 0;
    import_bits(value, At, At + length, 8, false);
    if (sign == 1) value = -value;
    At += length;
    Left -= length;
    return true;
  }
};

}  // namespace

void SaveSummaryState(const SummarySums& sums, const std::vector<std::string>* names, std::string& bytes) {
  const int n = sums.Variables;
  bytes.assign(Marker, sizeof Marker);
  PutUnsigned(bytes, SummaryStateVersion, 4);
  PutUnsigned(bytes, uint64_t(n), 4);
  PutUnsigned(bytes, sums.Count, 8);
  PutUnsigned(bytes, sums.Dropped, 8);
  PutUnsigned(bytes, names != nullptr ? 1 : 0, 1);
  if (names != nullptr) {
    for (const std::string& name : *names) {
      PutUnsigned(bytes, name.size(), 4);
      bytes += name;
    }
  }
  for (const SummaryScale& scale : sums.Scales) {
    PutUnsigned(bytes, uint64_t(scale.Decimal), 4);
    PutUnsigned(bytes, uint64_t(scale.Binary), 4);
  }
  for (const BigInteger& sum : sums.Sums) PutInteger(bytes, sum);
  for (const BigInteger& cell : sums.Between) PutInteger(bytes, cell);
  PutUnsigned(bytes, Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 4);
}

StateProblem LoadSummaryState(const uint8_t* bytes, size_t length, SummarySums& sums, bool& named,
                              std::vector<std::string>& names, uint32_t* version) {
  if (length < sizeof Marker || memcmp(bytes, Marker, sizeof Marker) != 0) return StateProblem::NotAState;
  StateBytes in{bytes + sizeof Marker, length - sizeof Marker};
  uint64_t value;
  if (!in.Take(value, 4)) return StateProblem::Damaged;
  *version = uint32_t(value);
  if (value != SummaryStateVersion) return StateProblem::OtherVersion;
  // The check first: what follows is read only from bytes as written.
  if (length < sizeof Marker + 4 + 4) return StateProblem::Damaged;
  uint64_t check = 0;
  for (int k = 0; k < 4; ++k) check |= uint64_t(bytes[length - 4 + size_t(k)]) << (8 * k);
  if (Crc32(bytes, length - 4) != check) return StateProblem::Damaged;
  in.Left -= 4;
  uint64_t n, count, dropped, hasNames;
  if (!in.Take(n, 4) || n > MostStateVariables || !in.Take(count, 8) || !in.Take(dropped, 8) ||
      !in.Take(hasNames, 1) || hasNames > 1)
    return StateProblem::Damaged;
  // Each integer takes 5 bytes at least: a length beyond the bytes is told
  // before anything is made for it.
  if ((uint64_t(n) + SummaryCells(int(n))) * 5 > in.Left) return StateProblem::Damaged;
  StartSummarySums(sums, int(n));
  sums.Count = count;
  sums.Dropped = dropped;
  named = hasNames == 1;
  names.clear();
  if (named) {
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t size;
      if (!in.Take(size, 4) || size > in.Left) return StateProblem::Damaged;
      names.emplace_back(reinterpret_cast<const char*>(in.At), size_t(size));
      in.At += size;
      in.Left -= size_t(size);
    }
  }
  for (SummaryScale& scale : sums.Scales) {
    uint64_t decimal, binary;
    if (!in.Take(decimal, 4) || !in.Take(binary, 4) || decimal > MostStateScale || binary > MostStateScale)
      return StateProblem::Damaged;
    scale = SummaryScale{int(decimal), int(binary)};
  }
  for (BigInteger& sum : sums.Sums)
    if (!in.TakeInteger(sum)) return StateProblem::Damaged;
  for (BigInteger& cell : sums.Between)
    if (!in.TakeInteger(cell)) return StateProblem::Damaged;
  if (in.Left != 0) return StateProblem::Damaged;
  return StateProblem::None;
}

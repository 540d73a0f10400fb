// The groups' file names and the index (see group_files.h).
#include "table/group_files.h"

#include <set>

namespace {

constexpr size_t MostStem = 100;

bool Kept(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return lower;
}

bool IsDeviceName(const std::string& stem) {
  const std::string lower = Lower(stem);
  // The device names, also before an extension ("con.txt").
  const std::string base = lower.substr(0, lower.find('.'));
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

std::string Stem(const std::string& value) {
  std::string stem;
  for (unsigned char c : value) stem += Kept(c) ? char(c) : '_';
  if (stem.size() > MostStem) stem.resize(MostStem);
  if (stem.empty()) stem = "_";
  if (stem.front() == '.') stem.front() = '_';
  if (stem.back() == '.') stem.back() = '_';
  if (IsDeviceName(stem)) stem.insert(0, "_");
  return stem;
}

}  // namespace

std::vector<std::string> GroupFileNames(const std::vector<std::string>& groups, const std::string& extension) {
  std::set<std::string> taken = {IndexStem};
  std::vector<std::string> names;
  for (const std::string& group : groups) {
    const std::string stem = Stem(group);
    std::string name = stem;
    for (int k = 2; taken.count(Lower(name)) != 0; ++k) name = stem + "-" + std::to_string(k);
    taken.insert(Lower(name));
    names.push_back(name + extension);
  }
  return names;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos && !text.empty() && text.front() != ' ' &&
      text.back() != ' ')
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string GroupIndex(const std::vector<std::string>& groups, const std::vector<std::string>& files,
                       const std::vector<unsigned long long>& rows) {
  std::string index = "group,file,rows\r\n";
  for (size_t k = 0; k < groups.size(); ++k)
    index += CsvField(groups[k]) + "," + CsvField(files[k]) + "," + std::to_string(rows[k]) + "\r\n";
  return index;
}

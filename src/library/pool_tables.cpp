// The tables of a pooled result (see pool_tables.h).  Both tables hold the
// same texts: each value rounded once by the layout's rule (exact/exact_text.h)
// without its field's padding, the diagonal correlation of a variable with
// spread the exact 1, and no correlation at all for a variable without
// spread (an empty CSV field, a JSON null).
#include "library/pool_tables.h"

#include <set>

#include "exact/exact_text.h"

namespace {

// A value's text: the layout's, without the blank of the scientific form.
std::string Text(const ExactValue& x, int decimals) {
  char text[MaxExactTextLength];
  const size_t length = FormatExactValue(x, decimals, text);
  return text[0] == ' ' ? std::string(text + 1, length - 1) : std::string(text, length);
}

std::string One(int decimals) { return "1." + std::string(size_t(decimals), '0'); }

// The texts of every value, in the file's cell order ([i][j] at
// (j - 1) n + (i - 1)); an empty text for a correlation that is not there.
struct Texts {
  std::string Size, Divisor;
  std::vector<std::string> Means, Deviations, Correlations, Covariances;

  Texts(const PooledStatistics& s, int decimals) : Size(s.Size().str()), Divisor(s.Divisor().str()) {
    const int n = s.Variables();
    std::vector<bool> spread(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
      spread[size_t(i)] = s.HasSpread(i);
      Means.push_back(Text(s.Mean(i), decimals));
      Deviations.push_back(Text(s.StdDev(i), decimals));
    }
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        const bool defined = spread[size_t(i)] && spread[size_t(j)];
        Correlations.push_back(!defined ? std::string() : i == j ? One(decimals) : Text(s.Correlation(i, j), decimals));
        Covariances.push_back(Text(s.Covariance(i, j), decimals));
      }
    }
  }
};

bool ValidUtf8(const std::string& text) {
  size_t k = 0;
  while (k < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    size_t more;
    uint32_t point;
    if (c < 0x80) {
      ++k;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    if (k + more >= text.size()) return false;
    for (size_t m = 1; m <= more; ++m) {
      const unsigned char d = static_cast<unsigned char>(text[k + m]);
      if ((d & 0xC0) != 0x80) return false;
      point = (point << 6) | (d & 0x3F);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if ((more == 2 && point < 0x800) || (more == 3 && point < 0x10000) || (point >= 0xD800 && point <= 0xDFFF) ||
        point > 0x10FFFF)
      return false;
    k += more + 1;
  }
  return true;
}

// A CSV field: quoted (its quotes doubled) when it holds a comma, a quote or
// a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

// A JSON string.
std::string JsonString(const std::string& text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += Hex[u >> 4];
      out += Hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A JSON array of the texts [from, from + count), as numbers or strings;
// an empty text is null.
std::string JsonArray(const std::vector<std::string>& texts, size_t from, size_t count, bool strings) {
  std::string out = "[";
  for (size_t k = 0; k < count; ++k) {
    if (k != 0) out += ", ";
    const std::string& text = texts[from + k];
    out += text.empty() ? "null" : strings ? JsonString(text) : text;
  }
  return out + "]";
}

// A matrix of n lines, each the cells of one correlation line.
std::string JsonMatrix(const std::vector<std::string>& cells, int n, bool strings, const char* indent) {
  if (n == 0) return "[]";
  std::string out = "[\n";
  for (int j = 0; j < n; ++j) {
    out += indent;
    out += "  ";
    out += JsonArray(cells, size_t(j) * size_t(n), size_t(n), strings);
    out += j + 1 < n ? ",\n" : "\n";
  }
  return out + indent + "]";
}

}  // namespace

bool TableNames(int n, const char* const* names, std::vector<std::string>& out, std::string* problem) {
  out.clear();
  std::set<std::string> seen;
  for (int i = 1; i <= n; ++i) {
    if (names == nullptr) {
      out.push_back("x" + std::to_string(i));
      continue;
    }
    if (names[i - 1] == nullptr) {
      *problem = "name " + std::to_string(i) + " of " + std::to_string(n) + " is NULL";
      return false;
    }
    const std::string name = names[i - 1];
    if (name.empty()) {
      *problem = "name " + std::to_string(i) + " is empty";
      return false;
    }
    if (!ValidUtf8(name)) {
      *problem = "name " + std::to_string(i) + " is not UTF-8";
      return false;
    }
    if (!seen.insert(name).second) {
      *problem = "the name '" + name + "' is given twice";
      return false;
    }
    out.push_back(name);
  }
  return true;
}

void CsvTable(const PooledStatistics& statistics, int decimals, const std::vector<std::string>& names,
              std::string& out) {
  const int n = statistics.Variables();
  const Texts texts(statistics, decimals);
  out += "variable,size,df,mean,sd";
  for (const std::string& name : names) out += "," + CsvField("cor_" + name);
  for (const std::string& name : names) out += "," + CsvField("cov_" + name);
  out += "\r\n";
  for (int j = 1; j <= n; ++j) {
    const size_t v = size_t(j - 1);
    out += CsvField(names[v]) + "," + texts.Size + "," + texts.Divisor + "," + texts.Means[v] + "," +
           texts.Deviations[v];
    for (int i = 1; i <= n; ++i) out += "," + texts.Correlations[v * size_t(n) + size_t(i - 1)];
    for (int i = 1; i <= n; ++i) out += "," + texts.Covariances[v * size_t(n) + size_t(i - 1)];
    out += "\r\n";
  }
}

void JsonTable(const PooledStatistics& statistics, bool within, int decimals, const std::vector<std::string>& names,
               std::string& out) {
  const int n = statistics.Variables();
  const size_t count = size_t(n);
  const Texts texts(statistics, decimals);
  std::string variables = "[";
  for (size_t k = 0; k < count; ++k) variables += (k != 0 ? ", " : "") + JsonString(names[k]);
  variables += "]";
  out += "{\n";
  out += "  \"statistics\": " + JsonString(within ? "within" : "joined") + ",\n";
  out += "  \"variables\": " + variables + ",\n";
  out += "  \"samples\": " + std::to_string(statistics.Samples()) + ",\n";
  out += "  \"size\": " + texts.Size + ",\n";
  out += "  \"df\": " + texts.Divisor + ",\n";
  out += "  \"decimals\": " + std::to_string(decimals) + ",\n";
  out += "  \"mean\": " + JsonArray(texts.Means, 0, count, false) + ",\n";
  out += "  \"sd\": " + JsonArray(texts.Deviations, 0, count, false) + ",\n";
  out += "  \"correlation\": " + JsonMatrix(texts.Correlations, n, false, "  ") + ",\n";
  out += "  \"covariance\": " + JsonMatrix(texts.Covariances, n, false, "  ") + ",\n";
  out += "  \"decimal\": {\n";
  out += "    \"size\": " + JsonString(texts.Size) + ",\n";
  out += "    \"df\": " + JsonString(texts.Divisor) + ",\n";
  out += "    \"mean\": " + JsonArray(texts.Means, 0, count, true) + ",\n";
  out += "    \"sd\": " + JsonArray(texts.Deviations, 0, count, true) + ",\n";
  out += "    \"correlation\": " + JsonMatrix(texts.Correlations, n, true, "    ") + ",\n";
  out += "    \"covariance\": " + JsonMatrix(texts.Covariances, n, true, "    ") + "\n";
  out += "  }\n";
  out += "}\n";
}

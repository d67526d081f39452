// The layouts in which the constant-group printers write a record.
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace pnsimio {

namespace {

// Five items of 2 blanks and 14 columns make a line of 80; ten integers of 2 and 3 columns make
// 50.
constexpr std::size_t kValuesPerLine = 5;
constexpr std::size_t kIntegersPerLine = 10;

void LabelLine(std::string_view label) { zlt::Out() << ' ' << label << '\n'; }

// Items of `width`-column layouts, `perLine` to a line, each after two blanks.
template <class T, class Format>
void ValueLines(std::span<const T> values, std::size_t perLine, Format format) {
  auto& out = zlt::Out();
  std::string line;
  for (std::size_t k = 0; k < values.size(); ++k) {
    line += "  ";
    line += format(values[k]);
    // A line is written when it is full or the values end: 7 values at 5 per line give lines of 5
    // and 2. An empty span writes no line, so only the label appears.
    if ((k + 1) % perLine == 0 || k + 1 == values.size()) {
      out << line << '\n';
      line.clear();
    }
  }
}

// Six decimals in 14 columns: 0.00125 is written as 1.250000E-03 after two blanks.
std::string Scientific(float value) { return ffmt::ES(value, 14, 6); }

}  // namespace

void DumpHeading(std::string_view heading) {
  auto& out = zlt::Out();
  out << ' ' << heading << '\n';
  out << ' ' << std::string(45, '*') << '\n';
  out << '\n';
}

void DumpValues(std::string_view label, std::span<const float> values) {
  LabelLine(label);
  ValueLines(values, kValuesPerLine, Scientific);
}

void DumpIntegers(std::string_view label, std::span<const int> values) {
  LabelLine(label);
  ValueLines(values, kIntegersPerLine, [](int v) { return ffmt::I(v, 3); });
}

// Repeats the label before every value, one to a line; with no values nothing is written, not even
// the label.
void DumpLabelled(std::string_view label, std::span<const float> values) {
  auto& out = zlt::Out();
  for (float v : values) out << ' ' << label << Scientific(v) << '\n';
}

void DumpFree(std::string_view label, float value) {
  LabelLine(label);
  zlt::Out() << ffmt::ListReal(value) << '\n';
}

}  // namespace pnsimio

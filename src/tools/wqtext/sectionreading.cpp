/*
 * Reads value lines into caller-supplied targets and turns unusable values into console reports.
 * Read fills the targets and rejects non-finite numbers; Within then tests one value against its
 * bound. Each failure prints the shared report first and its detail line second, and yields false,
 * which callers can pass straight up. Nothing is kept between calls, so Within must run before the
 * next read moves the file's line number on.
 */
#include "tools/wqtext/sectionreading.hpp"

#include <cmath>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"

namespace sectionreading {

bool RefusedAt(const listdirected::Input& file, std::string_view group, std::string_view label, double value,
               std::string_view rule, int line, std::optional<int> iteration) {
  keywordfile::REPORTDATAREADERRORINFO(group, label, iteration);
  zlt::Out() << "    File: " << file.name() << ", line " << ffmt::I0(line) << ": "
             << ftext::TrimLeft(ffmt::ES(value, 14, 6)) << " cannot be used: " << rule << '\n';
  return false;
}

namespace {

bool Refused(const listdirected::Input& file, std::string_view group, std::string_view label, double value,
             std::string_view rule, std::optional<int> iteration) {
  return RefusedAt(file, group, label, value, rule, file.lineNumber(), iteration);
}

}  // namespace

bool Within(const listdirected::Input& file, std::string_view group, std::string_view label, float value,
            Bound bound, std::optional<int> iteration) {
  switch (bound) {
    case Bound::Any:
      return true;
    case Bound::NotNegative:
      // NaN fails this comparison, and those of the two cases below, so it is refused; positive
      // infinity passes here and is caught only by Read.
      return value >= 0.0F || Refused(file, group, label, value, "it must not be negative", iteration);
    case Bound::Positive:
      return value > 0.0F || Refused(file, group, label, value, "it must be positive", iteration);
    case Bound::Fraction:
      return (value >= 0.0F && value <= 1.0F) ||
             Refused(file, group, label, value, "a fraction must lie in 0 to 1", iteration);
  }
  return true;
}

bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
          std::span<const listdirected::Target> targets, std::optional<int> iteration) {
  const listdirected::ReadResult result = file.Read(targets);
  if (result.ok()) {
    for (const listdirected::Target& t : targets) {
      // Stays 0 for a target that is neither float nor double, so the finite test below passes it.
      double v = 0.0;
      if (const auto* f = std::get_if<float*>(&t)) {
        v = **f;
      } else if (const auto* d = std::get_if<double*>(&t)) {
        v = **d;
      }
      // The targets are already overwritten by now, so a refused value stays in the caller's
      // variable.
      if (!std::isfinite(v)) return Refused(file, group, label, v, "it must be a finite number", iteration);
    }
    return true;
  }
  keywordfile::REPORTDATAREADERRORINFO(group, label, iteration);
  ReportWhere(file, result);
  return false;
}

void ReportWhere(const listdirected::Input& file, const listdirected::ReadResult& result) {
  auto& out = zlt::Out();
  // A negative status means the file ended, so there is no offending text to quote.
  if (result.status < 0) {
    out << "    File: " << file.name() << " ends after line " << ffmt::I0(file.lineNumber()) << '\n';
  } else {
    out << "    File: " << file.name() << ", line " << ffmt::I0(result.line) << ": '" << result.value
        << "' is not a valid " << result.expected << '\n';
  }
}

keywordfile::Section FlaggedSection(std::string_view first, std::string_view second, keywordfile::SecondWord rule,
                                    bool& flag, std::function<bool()> read) {
  // The flag is captured by reference and must outlive the returned section. A failed read leaves
  // it as it was.
  return {first, second, rule, [&flag, read = std::move(read)] {
            if (!read()) return keywordfile::SectionResult::Failed;
            flag = true;
            return keywordfile::SectionResult::Read;
          }};
}

}  // namespace sectionreading

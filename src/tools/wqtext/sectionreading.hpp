// What the section readers of the geochemistry and sediment files share:
// value lines read as keywordfile::SectionInput reads them, and sections that
// record that they were read.
//
// A value that cannot be read gets the shared read-error report
// (REPORTDATAREADERRORINFO) followed by one detail line saying where the file
// ended or which text stood where the value was expected, so a missing or
// truncated section is found by file and line.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "common/listdirected.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace sectionreading {

// One read of the targets from the next line on; false after the report.
// A real target that is given a value that is not a finite number is a
// value that cannot be read: no constant of these files can be one.
bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
          std::span<const listdirected::Target> targets, std::optional<int> iteration = std::nullopt);
inline bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
                 std::initializer_list<listdirected::Target> targets, std::optional<int> iteration = std::nullopt) {
  return Read(file, group, label, std::span<const listdirected::Target>(targets.begin(), targets.size()), iteration);
}

// What a value read must be beyond finite: what no lake can hold is refused.
enum class Bound : std::uint8_t { Any, NotNegative, Positive, Fraction };

// Whether `value`, read last from `file`, keeps its bound; when it does
// not, the read-error report with a detail line "    File: <name>, line
// <n>: <value> cannot be used: <rule>" and false.
bool Within(const listdirected::Input& file, std::string_view group, std::string_view label, float value,
            Bound bound, std::optional<int> iteration = std::nullopt);

// The read-error report of `value`, read from line `line`, that cannot be
// used for `rule` (the detail line as Within writes it); false.
bool RefusedAt(const listdirected::Input& file, std::string_view group, std::string_view label, double value,
               std::string_view rule, int line, std::optional<int> iteration = std::nullopt);

// The detail line of a failed read: "    File: <name>, line <n>: '<text>' is
// not a valid <kind>" or "    File: <name> ends after line <n>".
void ReportWhere(const listdirected::Input& file, const listdirected::ReadResult& result);

// A section of the keyword table whose reader returns true when it has read
// the section; `flag` is then set.
keywordfile::Section FlaggedSection(std::string_view first, std::string_view second, keywordfile::SecondWord rule,
                                    bool& flag, std::function<bool()> read);

}  // namespace sectionreading

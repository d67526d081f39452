// What the section readers of the geochemistry and sediment files share:
// value lines read as keywordfile::SectionInput reads them, and sections that
// record that they were read.
//
// A value that cannot be read gets the shared read-error report
// (REPORTDATAREADERRORINFO) followed by one detail line saying where the file
// ended or which text stood where the value was expected, so a missing or
// truncated section is found by file and line.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "common/listdirected.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace sectionreading {

// One read of the targets from the next line on; false after the report.
bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
          std::span<const listdirected::Target> targets, std::optional<int> iteration = std::nullopt);
inline bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
                 std::initializer_list<listdirected::Target> targets, std::optional<int> iteration = std::nullopt) {
  return Read(file, group, label, std::span<const listdirected::Target>(targets.begin(), targets.size()), iteration);
}

// The detail line of a failed read: "    File: <name>, line <n>: '<text>' is
// not a valid <kind>" or "    File: <name> ends after line <n>".
void ReportWhere(const listdirected::Input& file, const listdirected::ReadResult& result);

// A section of the keyword table whose reader returns true when it has read
// the section; `flag` is then set.
keywordfile::Section FlaggedSection(std::string_view first, std::string_view second, keywordfile::SecondWord rule,
                                    bool& flag, std::function<bool()> read);

}  // namespace sectionreading

#include "tools/wqtext/sectionreading.hpp"

#include "common/console.hpp"
#include "common/fortranformat.hpp"

namespace sectionreading {

bool Read(listdirected::Input& file, std::string_view group, std::string_view label,
          std::span<const listdirected::Target> targets, std::optional<int> iteration) {
  const listdirected::ReadResult result = file.Read(targets);
  if (result.ok()) return true;
  keywordfile::REPORTDATAREADERRORINFO(group, label, iteration);
  ReportWhere(file, result);
  return false;
}

void ReportWhere(const listdirected::Input& file, const listdirected::ReadResult& result) {
  auto& out = zlt::Out();
  if (result.status < 0) {
    out << "    File: " << file.name() << " ends after line " << ffmt::I0(file.lineNumber()) << '\n';
  } else {
    out << "    File: " << file.name() << ", line " << ffmt::I0(result.line) << ": '" << result.value
        << "' is not a valid " << result.expected << '\n';
  }
}

keywordfile::Section FlaggedSection(std::string_view first, std::string_view second, keywordfile::SecondWord rule,
                                    bool& flag, std::function<bool()> read) {
  return {first, second, rule, [&flag, read = std::move(read)] {
            if (!read()) return keywordfile::SectionResult::Failed;
            flag = true;
            return keywordfile::SectionResult::Read;
          }};
}

}  // namespace sectionreading

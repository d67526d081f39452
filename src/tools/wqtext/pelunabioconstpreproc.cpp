/*
 * Fills the biological part of the constants record from a text file of keyword sections, writes
 * it to a simulation file and can list it on standard output. Reading turns the table from
 * BioConstSections into handlers for WalkSections; a handler marks its section as found and runs
 * slotsection::ReadItems on the group of that section. The marks are then compared with what the
 * configuration simulates. Writing and listing are driven by two fixed tables of groups and expect
 * a record that has already been filled.
 */
#include "tools/wqtext/pelunabioconstpreproc.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/listdirected.hpp"
#include "common/stop.hpp"
#include "tools/wqtext/bioconstsections.hpp"
#include "tools/wqtext/constgroupwriter.hpp"
#include "tools/wqtext/keywordfile.hpp"
#include "tools/wqtext/slotsection.hpp"

namespace pelunaBioConstPreproc {

namespace {

// Stops when the configuration simulates a group whose section the file
// did not hold, naming every such section.
void CheckNeededSections(const std::string& fileName, const pnlayout::ConfigValues& config,
                         const std::vector<bool>& found) {
  bool missing = false;
  const auto sections = BioConstSections();
  // found must have the order and length of BioConstSections, since both are indexed by the same
  // k.
  for (std::size_t k = 0; k < sections.size(); ++k) {
    if (found[k] || !sections[k].needed(config)) continue;
    zlt::Out() << " READPELUNACONSTANTS: the configuration simulates " << sections[k].groups
               << " groups, but the physiological parameters file " << fileName << " has no " << sections[k].keyword
               << " section\n";
    missing = true;
  }
  if (missing) zlt::Stop("Stop due to missing sections of the physiological parameters text file");
}

// The eight groups in writing order, with the word of their failure line.
const std::array<constgroupwriter::GroupToWrite, 8> kGroups{{
    {&pnlayout::kGeneralGroup, "General"},
    {&pnlayout::kPhytoGroup, "Phytoplankton"},
    {&pnlayout::kJFGroup, "Jellyfish"},
    {&pnlayout::kZoopGroup, "Zooplankton"},
    {&pnlayout::kFishGroup, "Fish"},
    {&pnlayout::kBenthicGroup, "Benthic"},
    {&pnlayout::kBioConGroup, "Common biological"},
    {&pnlayout::kPathGroup, "Common pathogens"},
}};

// The groups REPORTINPUTVALUES lists, under their headings.
const std::array<std::pair<std::string_view, const pnlayout::ConstGroup*>, 6> kReportedGroups{{
    {"GENERAL CONSTANTS:", &pnlayout::kGeneralGroup},
    {"PHYTOPLANKTON", &pnlayout::kPhytoGroup},
    {"JELLYFISH", &pnlayout::kJFGroup},
    {"ZOOPLANKTON", &pnlayout::kZoopGroup},
    {"BENTHIC", &pnlayout::kBenthicGroup},
    {"BIOLOGICAL CONSTANTS", &pnlayout::kBioConGroup},
}};

}  // namespace

bool READPELUNACONSTANTS(const std::string& fileName, const pnlayout::ConfigValues& config,
                         pnlayout::Constants& constants) {
  listdirected::Input file;
  const int status = file.Open(fileName);
  if (status != 0) {
    auto& out = zlt::Out();
    out << " Error while attempting to open " << fileName << '\n';
    out << "    IOSTAT = " << ffmt::I(status, 5) << '\n';
    return false;
  }
  const auto tables = BioConstSections();
  std::vector<bool> found(tables.size(), false);
  std::vector<keywordfile::Section> sections;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    // k is captured by value because the handler runs after this loop has ended. The rest is
    // captured by reference, so file, tables and found must live until WalkSections returns.
    auto read = [&, k] {
      // Set before the items are read: the mark says that the section was met, not that it was
      // read well. A failure travels through the result instead.
      found[k] = true;
      const bool ok = slotsection::ReadItems(file, tables[k].group, tables[k].items, constants, &config);
      return ok ? keywordfile::SectionResult::Read : keywordfile::SectionResult::Failed;
    };
    sections.push_back({tables[k].keyword, {}, keywordfile::SecondWord::Any, read});
    // The alias shares the handler and its k, so either keyword sets the same mark and the check
    // for needed sections does not ask for both.
    if (!tables[k].alias.empty()) sections.push_back({tables[k].alias, {}, keywordfile::SecondWord::Any, read});
  }
  keywordfile::WalkSections(file, fileName, sections);
  file.Close();
  CheckNeededSections(fileName, config, found);
  return true;
}

bool writePNConstNCFields(int ncid, const pnlayout::Constants& constants) {
  return constgroupwriter::WriteConstGroups(ncid, kGroups, constants);
}

void REPORTINPUTVALUES(const pnlayout::Constants& constants) {
  auto& out = zlt::Out();
  // The field bindings take a mutable record, hence the cast; storing through the values they
  // return would change the caller's constants.
  auto& record = const_cast<pnlayout::Constants&>(constants);  // NOLINT: the bindings are only read here
  for (const auto& [heading, group] : kReportedGroups) {
    out << ' ' << std::string(24, '-') << '\n';
    out << ' ' << heading << '\n';
    for (const pnlayout::ConstVariable& v : group->variables) {
      out << ' ' << v.title << ':';
      // A constant whose field holds neither float nor int slots gets just its title.
      if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        for (float x : (*f)(record)) out << ffmt::ListReal(x);
      } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
        for (int n : (*i)(record)) out << ffmt::ListInt(n);
      }
      out << '\n';
    }
  }
}

}  // namespace pelunaBioConstPreproc

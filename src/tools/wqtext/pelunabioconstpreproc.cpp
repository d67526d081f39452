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

namespace pelunaBioConstPreproc {

namespace {

using SectionReader = bool (*)(listdirected::Input&, pnlayout::Constants&);

// A section of the file, and the configured groups that cannot do without it.
struct SectionDef {
  std::string_view keyword;
  std::string_view alias;  // a second keyword of the section (quoted in the file)
  SectionReader read;
  std::string_view groups;  // empty: needed by none
  bool (*needed)(const pnlayout::ConfigValues&);
};

bool NeededByNone(const pnlayout::ConfigValues& /*config*/) { return false; }

constexpr std::array<SectionDef, 7> kSections{{
    {"LIGHT", {}, READPELUNAGENERAL, {}, NeededByNone},
    {"PHYTOPLANKTON", {}, READPHYTOPLANKTON, "phytoplankton",
     [](const pnlayout::ConfigValues& c) { return c.nphy > 0; }},
    {"JELLYFISH", {}, READJELLYFISH, "jellyfish", [](const pnlayout::ConfigValues& c) { return c.njel > 0; }},
    {"ZOOPLANKTON", {}, READZOOPLANKTON, "zooplankton", [](const pnlayout::ConfigValues& c) { return c.nzoo > 0; }},
    {"FISH", {}, READFISH, "fish or egg and larvae",
     [](const pnlayout::ConfigValues& c) { return c.nfsh > 0 || c.negg > 0; }},
    {"BENTHIC", {}, READBENTHIC, "seagrass, macroalgae, clam or invertebrate",
     [](const pnlayout::ConfigValues& c) { return c.nsea > 0 || c.nmac > 0 || c.nclm > 0 || c.ninv > 0; }},
    {"PATHOGEN", "PATHOGEN/MICROBIAL", READPATHOGENS, "pathogen",
     [](const pnlayout::ConfigValues& c) { return c.npath > 0; }},
}};

// Stops when the configuration simulates a group whose section the file
// did not hold, naming every such section.
void CheckNeededSections(const std::string& fileName, const pnlayout::ConfigValues& config,
                         const std::array<bool, kSections.size()>& found) {
  bool missing = false;
  for (std::size_t k = 0; k < kSections.size(); ++k) {
    if (found[k] || !kSections[k].needed(config)) continue;
    zlt::Out() << " READPELUNACONSTANTS: the configuration simulates " << kSections[k].groups
               << " groups, but the physiological parameters file " << fileName << " has no " << kSections[k].keyword
               << " section\n";
    missing = true;
  }
  if (missing) zlt::Stop("Stop due to missing sections of the physiological parameters text file");
}

// The eight groups in writing order, with the text of their failure line.
struct GroupWriter {
  const pnlayout::ConstGroup* group;
  std::string_view text;
};

const std::array<GroupWriter, 8> kGroupWriters{{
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
  std::array<bool, kSections.size()> found{};
  std::vector<keywordfile::Section> sections;
  for (std::size_t k = 0; k < kSections.size(); ++k) {
    auto read = [&, k] {
      found[k] = true;
      return kSections[k].read(file, constants) ? keywordfile::SectionResult::Read : keywordfile::SectionResult::Failed;
    };
    sections.push_back({kSections[k].keyword, {}, keywordfile::SecondWord::Any, read});
    if (!kSections[k].alias.empty()) sections.push_back({kSections[k].alias, {}, keywordfile::SecondWord::Any, read});
  }
  keywordfile::WalkSections(file, fileName, sections);
  file.Close();
  CheckNeededSections(fileName, config, found);
  return true;
}

bool writePNConstNCFields(int ncid, const pnlayout::Constants& constants) {
  for (const GroupWriter& writer : kGroupWriters) {
    if (keywordfile::WriteAndCheck(constgroupwriter::WriteConstGroup(ncid, *writer.group, constants))) continue;
    zlt::Out() << " writePNConstNCFields: Unable to write the " << writer.text
               << " constants/parameters to the simulation file.\n";
    return false;
  }
  return true;
}

void REPORTINPUTVALUES(const pnlayout::Constants& constants) {
  auto& out = zlt::Out();
  auto& record = const_cast<pnlayout::Constants&>(constants);  // NOLINT: the bindings are only read here
  for (const auto& [heading, group] : kReportedGroups) {
    out << ' ' << std::string(24, '-') << '\n';
    out << ' ' << heading << '\n';
    for (const pnlayout::ConstVariable& v : group->variables) {
      out << ' ' << v.title << ':';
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

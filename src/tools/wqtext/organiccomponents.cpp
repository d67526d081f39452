// The organic components section of the geochemistry file: up to five
// biologically active chemical components, the phytoplankton groups that
// take them up, a limitation model per component and group, and five uptake
// and concentration parameters per component and group.
//
// Layout after the keyword line and the line the walker passes over:
//   a heading line
//   the component count (at most 5)
//   the component names (one read: they may run on over further lines)
//   the number of phytoplankton groups of interest
//   their group numbers
//   a heading line
//   a header of count + 1 words, the last count of them the component names
//   the limitation-model table: up to 7 lines "group  model per component"
//   a heading line
//   the parameter table: up to 7 blocks of a group line followed by the KX,
//   UXmax, IXmax, IXmin and Xo lines, one value per component each
// Both tables must list the groups of interest in the order of the group
// list; a line or block of another group is dropped (the limitation table
// says so on standard output) and counts towards the 7.
//
// Names become parts of variable identifiers and file names in the model, so
// they are refused rather than cut or changed when they are longer than 12
// characters or hold characters other than letters, digits and ()+-_. Group
// numbers index the tables and must lie between 1 and 7, and at most 7 groups
// can be listed. Every value the section needs is read under a check: one
// that cannot be read is reported with the group "Organic Component" and the
// section fails, so no table is filled from a line that was not understood.
#include <algorithm>
#include <array>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "tools/wqtext/geochemsections.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace geochemsections {

namespace {

using pnlayout::OrgCompConsts;
using pnlayout::OrgCompSlot;

constexpr std::string_view kGroupLabel = "Organic Component";

using Matrix = std::array<float, pnlayout::kOrgCompMatrixSize>;

// The five parameter lines of a block of the parameter table, in file order.
constexpr std::array<std::pair<std::string_view, Matrix OrgCompConsts::*>, 5> kParameterLines{{
    {"KX", &OrgCompConsts::KX},
    {"UXmax", &OrgCompConsts::UXmax},
    {"IXmax", &OrgCompConsts::IXmax},
    {"IXmin", &OrgCompConsts::IXmin},
    {"Xo", &OrgCompConsts::Xo},
}};

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
         c == '+' || c == '-' || c == '_';
}

void WriteLocation(const listdirected::Input& file) {
  zlt::Out() << "    File: " << file.name() << ", line " << ffmt::I0(file.lineNumber()) << '\n';
}

// A value the section cannot use: the reason and where it stands; the
// section then fails.
bool Refuse(const listdirected::Input& file, const std::string& reason) {
  zlt::Out() << " READORGANICCOMPONENTS:  " << reason << '\n';
  WriteLocation(file);
  return false;
}

bool NameUsable(const listdirected::Input& file, std::string_view name) {
  const std::string quoted = "'" + std::string(name) + "'";
  if (name.size() > static_cast<std::size_t>(pnlayout::kOrgCompNameWidth)) {
    return Refuse(file, "the organic component name " + quoted + " has " +
                            ffmt::I0(static_cast<long long>(name.size())) + " characters; at most " +
                            ffmt::I0(pnlayout::kOrgCompNameWidth) + " are allowed.");
  }
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) {
    return Refuse(file, "the organic component name " + quoted +
                            " may hold only letters, digits and the characters ()+-_");
  }
  return true;
}

std::vector<listdirected::Target> RowTargets(int& group, std::span<int> row) {
  std::vector<listdirected::Target> targets{&group};
  for (int& v : row) targets.emplace_back(&v);
  return targets;
}

}  // namespace

bool READORGANICCOMPONENTS(listdirected::Input& file, pnlayout::OrgCompConsts& oc) {
  auto& out = zlt::Out();
  keywordfile::SectionInput in(file, kGroupLabel);

  in.SkipIgnoringFailure(1);
  if (!in.Values("noch", {&oc.noch})) return false;
  if (oc.noch <= 0) return true;  // only the count is replaced
  if (oc.noch > pnlayout::kOrgCompMaxComponents) {
    out << " Current input for OrgChm is limited to 5 inputs, please extend\n";
    WriteLocation(file);
    zlt::Stop();
  }
  const auto noch = static_cast<std::size_t>(oc.noch);

  for (std::string& name : oc.aoch) name.assign(pnlayout::kOrgCompNameWidth, ' ');
  std::vector<std::string> names(noch);
  if (!in.Values("aoch", listdirected::TargetsFor(names))) return false;
  for (std::size_t c = 0; c < noch; ++c) {
    const std::string_view name = ftext::TrimRight(names[c]);
    if (!NameUsable(file, name)) return false;
    oc.aoch[c] = ftext::Pad(name, pnlayout::kOrgCompNameWidth);
  }

  // The phytoplankton groups of interest, in the order the tables list them.
  int numGroups = 0;
  if (!in.Values("number of phytoplankton groups", {&numGroups})) return false;
  if (numGroups > pnlayout::kOrgCompGroups) {
    return Refuse(file, "at most " + ffmt::I0(pnlayout::kOrgCompGroups) + " phytoplankton groups can be listed; " +
                            ffmt::I0(numGroups) + " are given.");
  }
  if (numGroups <= 0) oc.noch = 0;  // the rest of the section is read, and sets nothing
  const auto numComps = static_cast<std::size_t>(oc.noch);
  std::vector<int> groups(static_cast<std::size_t>(std::max(numGroups, 0)));
  if (!in.Values("phytoplankton groups", listdirected::TargetsFor(groups))) return false;
  for (int g : groups) {
    if (g < 1 || g > pnlayout::kOrgCompGroups) {
      return Refuse(file, "phytoplankton group " + ffmt::I0(g) + " is not a group number (1 to 7).");
    }
  }

  in.SkipIgnoringFailure(1);
  std::vector<std::string> header(numComps + 1);
  if (!in.Values("component header", listdirected::TargetsFor(header))) return false;
  for (std::size_t c = 0; c < numComps; ++c) {
    if (ftext::TrimRight(header[c + 1]) != ftext::TrimRight(oc.aoch[c])) {
      out << " Given org chm cmp is not matching\n";
      WriteLocation(file);
      zlt::Stop("STOPPING");
    }
  }

  // Limitation-model table: each listed group's row, matched in list order.
  using ModelRow = std::array<int, pnlayout::kOrgCompMaxComponents>;
  std::vector<ModelRow> models(groups.size(), ModelRow{});
  std::size_t expected = 0;
  for (int line = 1; line <= pnlayout::kOrgCompGroups && expected < groups.size(); ++line) {
    int group = 0;
    ModelRow row{};
    const auto targets = RowTargets(group, std::span<int>(row.data(), numComps));
    if (!in.Values("ChmLimitationModel", targets, line)) return false;
    if (group == groups[expected]) {
      models[expected++] = row;
    } else {
      out << " Given algal line is not a simulated algal group of interest: " << ffmt::I(group, 12) << '\n';
    }
  }

  in.SkipIgnoringFailure(1);
  for (const auto& [label, matrix] : kParameterLines) (oc.*matrix).fill(0.0F);
  expected = 0;
  for (int block = 1; block <= pnlayout::kOrgCompGroups && expected < groups.size(); ++block) {
    int group = 0;
    if (!in.Values("phytoplankton group", {&group}, block)) return false;
    if (group != groups[expected]) {
      in.SkipIgnoringFailure(static_cast<int>(kParameterLines.size()));
      continue;
    }
    for (const auto& [label, matrix] : kParameterLines) {
      std::vector<listdirected::Target> targets;
      for (std::size_t c = 1; c <= numComps; ++c) {
        targets.emplace_back(&(oc.*matrix)[OrgCompSlot(static_cast<int>(c), group)]);
      }
      if (!in.Values(label, targets, group)) return false;
    }
    ++expected;
  }

  oc.ChmLimitationModel.fill(0);
  for (std::size_t c = 1; c <= numComps; ++c) {
    for (std::size_t j = 0; j < groups.size(); ++j) {
      oc.ChmLimitationModel[OrgCompSlot(static_cast<int>(c), groups[j])] = models[j][c - 1];
    }
  }
  return true;
}

}  // namespace geochemsections

// The chemistry name lists of the configuration and the biologically active
// components: which dissolved components algae take up, and the names of
// their dissolved organic, particulate organic and algal internal forms.
#include <algorithm>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"

namespace peluna_geochem {

namespace {

// A name without its trailing blanks.
std::string_view Trimmed(std::string_view s) {
  // For "PO4  " the last non-blank is at index 2, so the first 3 characters stay; an empty or
  // all-blank name has none and gives an empty view.
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// A constructed column name, cut to the identifier width.
std::string ColumnName(std::string_view s) {
  // The cut comes before the padding, so names that differ only beyond kIdentWidth become equal.
  return ftext::Pad(s.substr(0, std::min(s.size(), peluna::kIdentWidth)), peluna::kIdentWidth);
}

// Each array gets one zeroed entry per active component, in the order of OrgChm; WRITEGEOCHEMTS
// indexes them by the position it finds there.
void SizeDiagnostics(peluna::GeochemState& g, int noch, bool itsf) {
  const auto n = static_cast<std::size_t>(noch);
  for (auto* v : {&g.algXUptake, &g.algXExMort, &g.POXDecomp, &g.POXMinlzn, &g.algXSett, &g.POXSett, &g.POXResus}) {
    v->assign(n, 0.0f);
  }
  // The mean arrays can stay unsized without itsf, because WRITEGEOCHEMTS leaves its mean pass
  // before reading them.
  if (!itsf) return;
  for (auto* v :
       {&g.algXUptakei, &g.algXExMorti, &g.POXDecompi, &g.POXMinlzni, &g.algXSetti, &g.POXSetti, &g.POXResusi}) {
    v->assign(n, 0.0f);
  }
}

// Must not return: setupGeochemistry dereferences its search result right after this call, and
// here that result is the end of the list.
[[noreturn]] void UnmatchedComponents(const peluna::Model& m, std::span<const std::string> aoch) {
  auto& out = zlt::Out();
  out << " ERROR:   Biologically active inorganic components have\n"
      << "          been selected, but the requested vars do not\n"
      << "          match those being simulated\n";
  out << "   listofCompNames: ";
  for (const auto& name : m.config.agch) out << ftext::Pad(name, 64);
  out << "\n   listOfOrgComps : ";
  for (const auto& name : aoch) out << ftext::Pad(name, 64);
  out << '\n';
  zlt::Stop();
}

}  // namespace

// Rebuilds the lists in chem and may change the caller's noch and the switches in m. With
// geochemistry and simOrgChm on, aoch must hold at least noch names.
void setupGeochemistry(peluna::Model& m, peluna::ChemistryLists& chem, int& noch,
                       std::span<const std::string> aoch) {
  chem = peluna::ChemistryLists{};
  auto& g = m.geochem;
  if (!m.sw.simGeochem) {
    if (m.sw.simNutrients) {
      chem.DICHM = {"DO", "PO4", "NH4", "NO3"};
      if (m.sw.simSilica) chem.DICHM.push_back("SiO2");
    }
    for (auto& name : chem.DICHM) name = ColumnName(name);
    noch = 0;
    m.sw.simOrgChm = false;
    zlt::Out() << " WARNING: Biologically active inorganic components have\n"
               << "          been disabled, since the geochemistry module is\n"
               << "          not switched on. Setting noch to 0\n";
    return;
  }

  const peluna_gcsolver::GeochemConfigInput in{m.config.agch, m.config.apps, m.sw.simNutrients, m.sw.simSilica};
  const auto lists = peluna_gcsolver::ConfigureGeochem(g.gc, m.chemDatabase, in);
  for (const auto& name : lists.dichmNames) chem.DICHM.push_back(ColumnName(name));
  for (const auto& name : lists.pichmNames) chem.PICHM.push_back(ColumnName(name));
  // The solver's configuration can only switch inorganic carbon on; a switch already set stays
  // set.
  if (lists.simInorganicC) m.sw.simInorganicC = true;
  g.cellD.assign(chem.DICHM.size(), 0.0);
  g.cellP.assign(chem.PICHM.size(), 0.0);

  g.gchcv.assign(m.config.apps.size(), 0.0f);
  if (m.config.itsf) g.gchcvi.assign(m.config.apps.size(), 0.0f);
  // Emptied before the early return, so that without active components WRITEGEOCHEMTS finds no
  // match and writes the short row for each dissolved component.
  g.OrgChm.clear();
  if (!m.sw.simOrgChm || noch < 1) return;

  // Every component algae take up must be one of the dissolved components.
  const auto& aphy = m.config.aphy;
  std::vector<std::string> dochm, pochm, intPhy;
  for (int i = 0; i < noch; ++i) {
    // Both sides are compared without trailing blanks, since the listed names are padded and the
    // requested ones may be padded differently.
    const std::string_view wanted = Trimmed(aoch[static_cast<std::size_t>(i)]);
    const auto found = std::find_if(chem.DICHM.begin(), chem.DICHM.end(),
                                    [&](const std::string& name) { return Trimmed(name) == wanted; });
    if (found == chem.DICHM.end()) UnmatchedComponents(m, aoch);
    const std::string name(Trimmed(*found));
    // The suffixes go onto the trimmed name, or blanks would land inside it: "PO4" gives "POPO4L",
    // "DOPO4L" and, for group 2, "IPO4_2".
    pochm.push_back(ColumnName("PO" + name + "L"));
    dochm.push_back(ColumnName("DO" + name + "L"));
    for (const int group : aphy) intPhy.push_back(ColumnName("I" + name + "_" + std::to_string(group)));
    // Stored 1-based: a match at index 1 is kept as 2, the form WRITEGEOCHEMTS searches for.
    g.OrgChm.push_back(static_cast<int>(found - chem.DICHM.begin()) + 1);
  }
  chem.POCHM = std::move(pochm);
  chem.DOCHM = std::move(dochm);
  chem.IntPhy = std::move(intPhy);
  SizeDiagnostics(g, noch, m.config.itsf);
}

void LinkNumberedColumns(peluna::Model& m) {
  // The position is 1-based and 0 means none. A negative one is raised to 0 before the unsigned
  // cast, and one beyond the list also links column 0. colDICHM must be filled before this call.
  const auto position = static_cast<std::size_t>(std::max(m.geochem.gc.colCHGBAL, 0));
  const auto& dichm = m.cols.colDICHM;
  m.sediment.colCHGBAL = position >= 1 && position <= dichm.size() ? dichm[position - 1] : 0;
}

}  // namespace peluna_geochem

// The configured geochemical system as a block of the configuration report,
// and the dump of the component records when the solver gives up on a cell.
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

namespace peluna_gcsolver {

namespace {

// A text in w columns: right-aligned when shorter, its first w characters
// when longer; trailing blanks do not count.
std::string A(std::string_view text, int width) { return ffmt::RightIn(ftext::TrimRight(text), width); }

// "     #  3:" and the name columns shared by the component lists.
std::string Entry(int position, std::string_view eltName, std::string_view compName, int compWidth) {
  return "     #" + ffmt::I(position, 3) + ":   " + A(eltName, 10) + " (" + A(compName, compWidth) + ")";
}

}  // namespace

// Each list makes its own pass over allComponents and picks rows by CompType, so the printed order
// is that of the vector. The number in a row is the position in the whole vector, not in the list:
// with mass-balance components at indices 0 and 2 and another type at 1, the first list shows 1
// and 3.
void REPORTGEOCHEMCONFIG(const GeochemSystem& gc, float DTgch, std::ostream& out) {
  out << '\n' << std::string(47, '-') << '\n';
  out << "GEOCHEMISTRY CONFIGURATION\n";
  // The value is printed as passed in, so a default step shows as 0 and not as the step that
  // results from it.
  out << '\n' << " Geochemistry module time step (0=default) = " << ffmt::F(DTgch, 8, 4) << " (days)\n";

  out << '\n' << " Prinicipal components being simulated:\n";
  out << std::string(20, ' ') << "Name        Charge  MolWeight(g/mol)\n";
  for (std::size_t i = 0; i < gc.allComponents.size(); ++i) {
    const GeochemComponent& c = gc.allComponents[i];
    if (c.CompType != kMassBalance) continue;
    // The component name gets 5 columns here against 10 in the other lists; a longer one keeps its
    // first 5 characters.
    out << Entry(static_cast<int>(i + 1), c.EltName, c.CompName, 5) << ffmt::I(c.Charge, 8) << "  "
        << ffmt::F(c.MolWeight, 8, 3) << '\n';
  }

  out << '\n' << " Compulsory components being simulated:\n";
  out << std::string(20, ' ') << "Name\n";
  for (std::size_t i = 0; i < gc.allComponents.size(); ++i) {
    const GeochemComponent& c = gc.allComponents[i];
    // This list is chosen by exclusion: a component of any type other than these two lands here,
    // including a type added later.
    if (c.CompType == kPurePhase || c.CompType == kMassBalance) continue;
    out << Entry(static_cast<int>(i + 1), c.EltName, c.CompName, 10) << '\n';
  }

  // The count picks the branch while the rows are picked by CompType, so numPurePhases has to
  // agree with the components held.
  if (gc.numPurePhases > 0) {
    out << '\n' << " Pure phases being simulated:\n";
    out << std::string(20, ' ') << "Name             logK(25C) deltaH(kj/mol) settlingVel(m/s)\n";
    for (std::size_t i = 0; i < gc.allComponents.size(); ++i) {
      const GeochemComponent& c = gc.allComponents[i];
      if (c.CompType != kPurePhase) continue;
      // PPData is dereferenced without a test, so every pure-phase component must have its data
      // attached before the report is written.
      const PurePhaseData& pp = *c.PPData;
      out << Entry(static_cast<int>(i + 1), c.EltName, c.CompName, 10) << "  " << "   " << ffmt::F(pp.logKat25, 8, 3)
          << "   " << ffmt::F(pp.deltaH, 8, 3) << "   " << ffmt::F(pp.SettlingVel, 8, 3) << '\n';
    }
  } else {
    out << '\n' << "Pure phases being simulated:\n";
    out << "     None\n";
  }

  out << '\n' << " Aqueous species being simulated (dynamically \n";
  out << "      determined from available components): \n";
  out << std::string(15, ' ') << "   Name Charge  logK(25C)  deltaH(kj/mol)\n";
  // Species are listed without a filter, so the number shown is the 1-based position in
  // allSpecies, the same numbering gcDerivedIndex uses for species.
  for (std::size_t i = 0; i < gc.allSpecies.size(); ++i) {
    const AqueousSpecies& s = gc.allSpecies[i];
    out << "     #" << ffmt::I(static_cast<long long>(i + 1), 3) << ":  " << A(s.Name, 10) << ffmt::I(s.Charge, 8)
        << ffmt::F(s.logKat25, 8, 3) << ffmt::F(s.deltaH, 10, 3) << '\n';
  }
}

void OUTPUTCOMPONENTDATA(const std::vector<GeochemComponent>& comps) {
  auto& out = zlt::Out();
  // Positions and equation rows are shown counted from 1, 0 for none.
  auto shown = [](int index) { return static_cast<long long>(index >= 0 ? index + 1 : 0); };
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const GeochemComponent& c = comps[i];
    out << " ----> :     " << ffmt::ListInt(static_cast<long long>(i + 1)) << '\n';
    out << "  CompName:   " << c.CompName << '\n';
    out << "  EltName:    " << c.EltName << '\n';
    out << "  CompType:  " << ffmt::ListInt(c.CompType) << '\n';
    out << "  CompIndex: " << ffmt::ListInt(shown(c.CompIndex)) << '\n';
    out << "  eqIndex:   " << ffmt::ListInt(shown(c.eqIndex)) << '\n';
    // Unlike the two indices above, wqIndex is printed as stored: a stored 4 shows as 4 here, but
    // as 5 for CompIndex or eqIndex, where -1 shows as 0.
    out << "  wqIndex:   " << ffmt::ListInt(c.wqIndex) << '\n';
    out << "  delta:     " << ffmt::ListDouble(c.delta) << '\n';
    out << "  Value:     " << ffmt::ListDouble(c.Value) << '\n';
    out << "  Total:     " << ffmt::ListDouble(c.Total) << '\n';
    // The pointer is tested as well as the type, so a pure phase without data still gets its
    // general fields dumped.
    if (c.CompType == kPurePhase && c.PPData) {
      out << "  ppData%logK  :  " << ffmt::ListDouble(c.PPData->logK) << '\n';
      out << "  ppData%moles :  " << ffmt::ListDouble(c.PPData->moles) << '\n';
      out << "  ppData%stoich:  ";
      // The coefficients follow one another on a single line in stored order; an empty Stoich
      // leaves only the label.
      for (float a : c.PPData->Stoich) out << ffmt::ListReal(a);
      out << '\n';
    }
    out << "   --<\n";
  }
}

}  // namespace peluna_gcsolver

/*
 * Defines the dimensions, variables and note of a chemical database in an open netCDF file, then
 * writes one row per component, species and phase. One function drives the work: it takes the
 * three record counts from the stores, turns the layout tables into netCDF definitions, and then
 * writes the values. Two arrays indexed by the layout's enumerators carry the netCDF ids from step
 * to step, so dimensions come before variables and variables before rows. A phase count of zero
 * switches off the phase variables and the dimension that counts phases.
 */
#include "tools/wqtext/chemdatabasewriter.hpp"

#include <array>
#include <vector>

#include "common/console.hpp"
#include "common/hlnetcdfops.hpp"
#include "wq/simfile/pndatabaselayout.hpp"

namespace pelunaGeochemPreproc {

namespace {

using pnlayout::DbDim;
using pnlayout::DbKind;
using pnlayout::DbVar;

// The routine named as the caller of each definition.
std::string_view DimensionCaller(DbDim dim) {
  switch (dim) {
    case DbDim::StrLen:
      return "Define_generalDims";
    case DbDim::NumComps:
      return "Define_CompsDims";
    case DbDim::NumSpecies:
    case DbDim::NumStoichSpecies:
      return "Define_SpeciesDims";
    case DbDim::NumPhases:
    case DbDim::NumStoichPhases:
      return "Define_PhasesDims";
  }
  // Reached only for a value outside the enumerators above; the empty view keeps the result
  // defined.
  return {};
}

std::string_view VariableCaller(DbKind kind) {
  switch (kind) {
    case DbKind::Component:
      return "DefineChemComponentsNCvars";
    case DbKind::Species:
      return "DefineChemSpeciesNCvars";
    case DbKind::Phase:
      return "DefineChemPhasesNCvars";
  }
  return {};
}

using Ids = std::array<int, pnlayout::kNumDbVars>;

// Translates the layout's dimension enumerators into netCDF ids, so the entries of dimIds that v
// uses must already be set. The new id lands in varIds at the variable's own enumerator, which is
// where Rows looks it up. The local array has two places, so a rank above 2 does not fit.
void DefineVariable(int ncid, const pnlayout::DbVariableDef& v, const std::array<int, pnlayout::kNumDbDims>& dimIds,
                    Ids& varIds) {
  std::array<int, 2> dims{};
  for (std::size_t k = 0; k < v.rank; ++k) dims[k] = dimIds[static_cast<std::size_t>(v.dims[k])];
  const std::span<const int> shape(dims.data(), v.rank);
  const std::string_view caller = VariableCaller(v.kind);
  int& id = varIds[static_cast<std::size_t>(v.var)];
  switch (v.type) {
    case pnlayout::DbType::Char:
      hlnetcdfops::DefineNCVarAndAttribs_nD_CHR(ncid, v.name, shape, v.longName, pnlayout::kDbFillText, caller, id);
      break;
    case pnlayout::DbType::Int:
      hlnetcdfops::DefineNCVarAndAttribs_nD_INT(ncid, v.name, shape, v.longName, v.units, pnlayout::kDbFillInt,
                                                caller, id);
      break;
    case pnlayout::DbType::Double:
      hlnetcdfops::DefineNCVarAndAttribs_nD_DP(ncid, v.name, shape, v.longName, v.units, pnlayout::kDbFillDouble,
                                               caller, id);
      break;
    case pnlayout::DbType::Float:
      hlnetcdfops::DefineNCVarAndAttribs_nD_SP(ncid, v.name, shape, v.longName, v.units, pnlayout::kDbFillFloat,
                                               caller, id);
      break;
  }
}

// Writes through the variable's id, naming the variable in a failure report.
class Rows {
 public:
  Rows(int ncid, const Ids& ids) : ncid_(ncid), ids_(ids) {}
  void Text(DbVar v, int row, std::string_view text) const {
    hlnetcdfops::WriteNC_var_1Dinto2D_CHR(ncid_, text, Id(v), row, Name(v));
  }
  void Int(DbVar v, int index, int value) const {
    hlnetcdfops::WriteNC_var_0Dinto1D_INT(ncid_, value, Id(v), index, Name(v));
  }
  void Double(DbVar v, int index, double value) const {
    hlnetcdfops::WriteNC_var_0Dinto1D_DP(ncid_, value, Id(v), index, Name(v));
  }
  void Floats(DbVar v, int row, std::span<const float> values, int count) const {
    hlnetcdfops::WriteNC_var_1Dinto2D_SP(ncid_, values, count, Id(v), row, Name(v));
  }

 private:
  int Id(DbVar v) const { return ids_[static_cast<std::size_t>(v)]; }
  static std::string_view Name(DbVar v) { return pnlayout::DatabaseVariable(v).name; }
  int ncid_;
  // Held by reference: the id array must outlive this object.
  const Ids& ids_;
};

}  // namespace

bool writePNGeochemNCFields(int ncid, const pelunaConfigPreproc::GeochemSectionsFound& found,
                            const geochemsections::DatabaseStores& stores) {
  using namespace pelunaGeochemData;
  // A missing section counts as success, and the return comes before define mode is entered, so
  // the file stays untouched.
  if (!found.database) {
    zlt::Out() << " No Geochemistry Database Info to Write to NC File\n";
    return true;
  }
  const int numComps = NumOfComps(stores);
  const int numSpecies = NumOfSpecies(stores);
  const int numPhases = NumOfPhases(stores);
  // Indexed by the value of DbDim, so the order must follow the enumerators. Both stoichiometry
  // lengths are numComps, as a row holds one coefficient per component. With 5 components, 20
  // species and 3 phases the entries after the name length are 5, 20, 5, 3, 5.
  const std::array<int, pnlayout::kNumDbDims> lengths{pnlayout::kChemNameLength, numComps, numSpecies,
                                                      numComps,                  numPhases, numComps};

  hlnetcdfops::ReDefineNCfile(ncid);
  std::array<int, pnlayout::kNumDbDims> dimIds{};
  // Zero is a valid netCDF id, so the zeroed array could not show which dimensions were left
  // undefined.
  dimIds.fill(hlnetcdfops::kMissingId);
  for (const pnlayout::DbDimensionDef& d : pnlayout::DatabaseDimensions()) {
    // NetCDF takes a length of 0 as a request for an unlimited dimension. The phases'
    // stoichiometry dimension passes this test, its length being numComps.
    if (d.dim == DbDim::NumPhases && numPhases == 0) continue;
    const auto k = static_cast<std::size_t>(d.dim);
    hlnetcdfops::DefineNCdimension(ncid, d.name, lengths[k], DimensionCaller(d.dim), dimIds[k]);
  }
  Ids varIds{};
  varIds.fill(hlnetcdfops::kMissingId);
  for (const pnlayout::DbVariableDef& v : pnlayout::DatabaseVariables()) {
    // Has to agree with the test on dimensions above, or a phase variable would be defined over an
    // id that was never set.
    if (v.kind == DbKind::Phase && numPhases == 0) continue;
    DefineVariable(ncid, v, dimIds, varIds);
  }
  hlnetcdfops::WriteNCGlobalAttrib(ncid, pnlayout::kGeochemNoteAttribute, pnlayout::kGeochemNote);
  hlnetcdfops::EndNCdefMode(ncid);

  const Rows rows(ncid, varIds);
  // Records count from 1, in the store lookup as well as in the row handed to the writer.
  for (int k = 1; k <= numComps; ++k) {
    const ChemComponent& c = GetCompInfo_IndexKey(stores, k);
    rows.Text(DbVar::COMP_EltName, k, c.EltName);
    rows.Text(DbVar::COMP_CompName, k, c.CompName);
    rows.Double(DbVar::COMP_MolWeight, k, c.MolWeight);
    rows.Int(DbVar::COMP_Charge, k, c.Charge);
  }
  for (int k = 1; k <= numSpecies; ++k) {
    const ChemSpecies& s = GetSpeciesInfo_IndexKey(stores, k);
    rows.Text(DbVar::SPEC_Name, k, s.Name);
    rows.Int(DbVar::SPEC_Charge, k, s.Charge);
    rows.Double(DbVar::SPEC_logKat25, k, s.logKat25);
    rows.Double(DbVar::SPEC_deltaH, k, s.deltaH);
    // Coefficient j of a row belongs to the component written in row j, because both follow store
    // order.
    rows.Floats(DbVar::SPEC_StoichCoeffs, k, s.Stoich, numComps);
  }
  // Without phases the body never runs, so the ids left missing above are not used.
  for (int k = 1; k <= numPhases; ++k) {
    const ChemComponent& p = GetPhaseInfo_IndexKey(stores, k);
    // A phase shares the component's record type and keeps its own constants behind PPData, so
    // each stored phase must carry that data.
    const PurePhaseData& pp = *p.PPData;
    rows.Text(DbVar::PP_EltName, k, p.EltName);
    rows.Text(DbVar::PP_CompName, k, p.CompName);
    rows.Int(DbVar::PP_Charge, k, p.Charge);
    rows.Double(DbVar::PP_logKat25, k, pp.logKat25);
    rows.Double(DbVar::PP_deltaH, k, pp.deltaH);
    rows.Double(DbVar::PP_SettlingVel, k, pp.SettlingVel);
    rows.Floats(DbVar::PP_StoichCoeffs, k, pp.Stoich, numComps);
  }
  return true;
}

}  // namespace pelunaGeochemPreproc

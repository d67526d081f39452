// Reader of the chemical database: the counts from the dimensions, then the
// components, species and phases row by row, each row's names at 32
// characters and its numbers and coefficients, through the high-level netCDF
// operations (a failed read stops the run there).
#include "wq/simfile/pnsimio_geochem.hpp"

#include <netcdf.h>

#include <array>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/zltutils.hpp"
#include "wq/simfile/pndatabaselayout.hpp"

namespace pnsimio {

namespace {

using pnlayout::DbDim;
using pnlayout::DbVar;

constexpr std::string_view kCaller = "InitGeochemRdr";
constexpr auto kWidth = static_cast<std::size_t>(pnlayout::kChemNameLength);

std::string_view DimName(DbDim dim) { return pnlayout::DatabaseDimensions()[static_cast<std::size_t>(dim)].name; }
std::string_view VarName(DbVar var) { return pnlayout::DatabaseVariable(var).name; }

// Row i (1-based) of the database's variables; looked up once per list.
class Rows {
 public:
  Rows(int ncid, std::initializer_list<DbVar> vars) : ncid_(ncid) {
    for (DbVar var : vars) {
      const int id = hlnetcdfops::NC_VarID(ncid, VarName(var));
      hlnetcdfops::CheckIDValue(id, false, kCaller, VarName(var));
      ids_[static_cast<std::size_t>(var)] = id;
    }
  }
  std::string Name(DbVar var, int row) const {
    std::string name(kWidth, ' ');
    hlnetcdfops::ReadNC_var_1Dfrom2D_CHR(ncid_, VarName(var), static_cast<int>(kWidth), row, kCaller, name, Id(var));
    return name;
  }
  int Int(DbVar var, int row) const {
    int value = 0;
    hlnetcdfops::ReadNC_var_0Dfrom1D_INT(ncid_, VarName(var), row, kCaller, value, Id(var));
    return value;
  }
  double Double(DbVar var, int row) const {
    double value = 0.0;
    hlnetcdfops::ReadNC_var_0Dfrom1D_DP(ncid_, VarName(var), row, kCaller, value, Id(var));
    return value;
  }
  std::vector<float> Coefficients(DbVar var, int row, int count) const {
    std::vector<float> values(static_cast<std::size_t>(count));
    hlnetcdfops::ReadNC_var_1Dfrom2D_FULL_SP(ncid_, VarName(var), row, kCaller, values, Id(var));
    return values;
  }

 private:
  int Id(DbVar var) const { return ids_[static_cast<std::size_t>(var)]; }
  int ncid_;
  std::array<int, pnlayout::kNumDbVars> ids_{};
};

void Header(DbVar var) {
  zlt::Out() << ' ' << kCaller << ":  Output from netCDF variable " << VarName(var) << " .\n";
}

void Listing(std::string_view list, int i, int width, std::string_view name) {
  zlt::Out() << "    " << list << '(' << ffmt::I(i, width) << ") = '" << name << "'\n";
}

// The number of phases: 0 when the file has no Num_Phases dimension, which
// the writer leaves out for a database without phases.
int NumPhases(int ncid) {
  int dimId = 0;
  const std::string name(DimName(DbDim::NumPhases));
  if (nc_inq_dimid(ncid, name.c_str(), &dimId) != NC_NOERR) return 0;
  return hlnetcdfops::NC_DimSize(ncid, name);
}

}  // namespace

void InitGeochemRdr(const PnSimIO& io, peluna_gcsolver::ChemDatabase& db) {
  db = {};
  const int ncid = io.ncid;
  const int numComps = hlnetcdfops::NC_DimSize(ncid, DimName(DbDim::NumComps));
  const int numSpecies = hlnetcdfops::NC_DimSize(ncid, DimName(DbDim::NumSpecies));
  const int numPhases = NumPhases(ncid);

  Header(DbVar::COMP_EltName);
  if (numComps > 0) {
    const Rows rows(ncid, {DbVar::COMP_EltName, DbVar::COMP_CompName, DbVar::COMP_MolWeight, DbVar::COMP_Charge});
    db.components.reserve(static_cast<std::size_t>(numComps));
    for (int i = 1; i <= numComps; ++i) {
      peluna_gcsolver::ChemDbComponent& c = db.components.emplace_back();
      c.EltName = rows.Name(DbVar::COMP_EltName, i);
      c.CompName = rows.Name(DbVar::COMP_CompName, i);
      c.MolWeight = rows.Double(DbVar::COMP_MolWeight, i);
      c.Charge = rows.Int(DbVar::COMP_Charge, i);
      Listing("comp_EltNames_V", i, 3, c.EltName);
    }
  }

  Header(DbVar::SPEC_Name);
  if (numSpecies > 0) {
    const Rows rows(ncid, {DbVar::SPEC_Name, DbVar::SPEC_Charge, DbVar::SPEC_logKat25, DbVar::SPEC_deltaH,
                           DbVar::SPEC_StoichCoeffs});
    db.species.reserve(static_cast<std::size_t>(numSpecies));
    for (int i = 1; i <= numSpecies; ++i) {
      peluna_gcsolver::ChemDbSpecies& s = db.species.emplace_back();
      s.Name = rows.Name(DbVar::SPEC_Name, i);
      s.Charge = rows.Int(DbVar::SPEC_Charge, i);
      s.logKat25 = rows.Double(DbVar::SPEC_logKat25, i);
      s.deltaH = rows.Double(DbVar::SPEC_deltaH, i);
      s.Stoich = rows.Coefficients(DbVar::SPEC_StoichCoeffs, i, std::max(numComps, 0));
      Listing("spec_Names_V", i, 2, s.Name);
    }
  }

  Header(DbVar::PP_CompName);
  if (numPhases > 0) {
    const Rows rows(ncid, {DbVar::PP_EltName, DbVar::PP_CompName, DbVar::PP_Charge, DbVar::PP_logKat25,
                           DbVar::PP_deltaH, DbVar::PP_SettlingVel, DbVar::PP_StoichCoeffs});
    db.phases.reserve(static_cast<std::size_t>(numPhases));
    for (int i = 1; i <= numPhases; ++i) {
      peluna_gcsolver::ChemDbPhase& p = db.phases.emplace_back();
      p.EltName = rows.Name(DbVar::PP_EltName, i);
      p.CompName = rows.Name(DbVar::PP_CompName, i);
      p.Charge = rows.Int(DbVar::PP_Charge, i);
      p.logKat25 = rows.Double(DbVar::PP_logKat25, i);
      p.deltaH = rows.Double(DbVar::PP_deltaH, i);
      p.SettlingVel = rows.Double(DbVar::PP_SettlingVel, i);
      p.Stoich = rows.Coefficients(DbVar::PP_StoichCoeffs, i, std::max(numComps, 0));
      Listing("PP_CompNames_V", i, 2, p.CompName);
    }
  }

  // A count that could not be read leaves nothing the set-up could use.
  zltutils::ASSERT(numComps >= 0, "numComps >= 0", "NumOfCompsNumber of components must be >= 0", true);
  zltutils::ASSERT(numSpecies >= 0, "numSpecies >= 0", "NumOfSpeciesNumber of species must be >= 0", true);
}

}  // namespace pnsimio

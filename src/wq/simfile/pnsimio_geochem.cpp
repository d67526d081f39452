// Reader of the chemical database: the counts from the dimensions, then the
// components, species and phases row by row, each row's names at 32
// characters and its numbers and coefficients, through the high-level netCDF
// operations (a failed read stops the run there).
#include "wq/simfile/pnsimio_geochem.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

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

// The listing line of an entry: the list's name and the width of its position.
struct ListingOf {
  std::string_view list;
  int width;
};

// One list of the database: its header line; then, when it has entries, its
// variables looked up and each row read by `fill`, which returns the name
// listed for it.
template <class Entry, class Fill>
void ReadEntries(int ncid, DbVar header, int count, std::initializer_list<DbVar> vars, ListingOf listing,
                 std::vector<Entry>& entries, Fill fill) {
  zlt::Out() << ' ' << kCaller << ":  Output from netCDF variable " << VarName(header) << " .\n";
  if (count <= 0) return;
  const Rows rows(ncid, vars);
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const std::string& name = fill(rows, i, entries.emplace_back());
    zlt::Out() << "    " << listing.list << '(' << ffmt::I(i, listing.width) << ") = '" << name << "'\n";
  }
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

  const int n = std::max(numComps, 0);  // coefficients per species and phase
  ReadEntries(ncid, DbVar::COMP_EltName, numComps,
              {DbVar::COMP_EltName, DbVar::COMP_CompName, DbVar::COMP_MolWeight, DbVar::COMP_Charge},
              {"comp_EltNames_V", 3}, db.components,
              [](const Rows& rows, int i, peluna_gcsolver::ChemDbComponent& c) -> const std::string& {
                c.EltName = rows.Name(DbVar::COMP_EltName, i);
                c.CompName = rows.Name(DbVar::COMP_CompName, i);
                c.MolWeight = rows.Double(DbVar::COMP_MolWeight, i);
                c.Charge = rows.Int(DbVar::COMP_Charge, i);
                return c.EltName;
              });
  ReadEntries(
      ncid, DbVar::SPEC_Name, numSpecies,
      {DbVar::SPEC_Name, DbVar::SPEC_Charge, DbVar::SPEC_logKat25, DbVar::SPEC_deltaH, DbVar::SPEC_StoichCoeffs},
      {"spec_Names_V", 2}, db.species,
      [n](const Rows& rows, int i, peluna_gcsolver::ChemDbSpecies& s) -> const std::string& {
        s.Name = rows.Name(DbVar::SPEC_Name, i);
        s.Charge = rows.Int(DbVar::SPEC_Charge, i);
        s.logKat25 = rows.Double(DbVar::SPEC_logKat25, i);
        s.deltaH = rows.Double(DbVar::SPEC_deltaH, i);
        s.Stoich = rows.Coefficients(DbVar::SPEC_StoichCoeffs, i, n);
        return s.Name;
      });
  // The phase listing shows the phases' component names.
  ReadEntries(ncid, DbVar::PP_CompName, numPhases,
              {DbVar::PP_EltName, DbVar::PP_CompName, DbVar::PP_Charge, DbVar::PP_logKat25, DbVar::PP_deltaH,
               DbVar::PP_SettlingVel, DbVar::PP_StoichCoeffs},
              {"PP_CompNames_V", 2}, db.phases,
              [n](const Rows& rows, int i, peluna_gcsolver::ChemDbPhase& p) -> const std::string& {
                p.EltName = rows.Name(DbVar::PP_EltName, i);
                p.CompName = rows.Name(DbVar::PP_CompName, i);
                p.Charge = rows.Int(DbVar::PP_Charge, i);
                p.logKat25 = rows.Double(DbVar::PP_logKat25, i);
                p.deltaH = rows.Double(DbVar::PP_deltaH, i);
                p.SettlingVel = rows.Double(DbVar::PP_SettlingVel, i);
                p.Stoich = rows.Coefficients(DbVar::PP_StoichCoeffs, i, n);
                return p.CompName;
              });

  // A count that could not be read leaves nothing the set-up could use.
  zltutils::ASSERT(numComps >= 0, "numComps >= 0", "NumOfCompsNumber of components must be >= 0", true);
  zltutils::ASSERT(numSpecies >= 0, "numSpecies >= 0", "NumOfSpeciesNumber of species must be >= 0", true);
}

}  // namespace pnsimio

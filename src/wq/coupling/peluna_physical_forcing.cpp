#include "wq/coupling/peluna_physical_forcing.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/input/peluna_fdrout.hpp"
#include "wq/input/peluna_input.hpp"

namespace peluna_initial {

namespace {

using peluna_input::PnFileRecord;

constexpr std::string_view kCaller = "WQ_Data_init";
constexpr std::size_t kReadWidth = 64;  // words are read whole, then checked
constexpr std::size_t kControlNameWidth = 50;

static_assert(peluna_fdrout::kNoCell == peluna::kNoCell);

std::string Trimmed(std::string text) {
  text.resize(ftext::TrimRight(text).size());
  return text;
}

bool IsNull(std::string_view name) { return ftext::EqualPadded(name, "NULL"); }

// Call numbers of the reads of one control text, in the order of its lines.
struct ControlCalls {
  int open, count, iden, bathy, files, fileName, idCount, ids;
};
constexpr ControlCalls kBoundaryCalls{1, 1, 2, 3, 4, 5, 6, 7};
constexpr ControlCalls kThreeDimCalls{2, 8, 9, 10, 11, 12, 13, 14};

// What a control text gives WQ_Data_init: each entry's identifier and value,
// and the identifiers its data texts supply.
struct ControlText {
  std::vector<std::string> iden;
  std::vector<float> bathy;
  std::vector<std::string> suppliedIdents;
};

ControlText ReadControlText(peluna::Model& m, const std::string& name, const ControlCalls& calls) {
  auto& out = zlt::Out();
  auto& input = m.input;
  PnFileRecord record;
  peluna_input::Open_Forcing_File(input, name, record, kCaller, calls.open);
  out << "    bunitFile%var_id = " << ffmt::I(record.var_id, 5) << "   bunitFile%file_id = "
      << ffmt::I(record.file_id, 5) << "   bunitFile%line_num = " << ffmt::I(record.line_num, 5) << '\n';
  const auto refuse = [&](const std::string& what) {
    zlt::Stop("WQ_Data_init:  " + what + " in the forcing control file " + name);
  };
  int count = 0;
  peluna_input::Get_Forcing_DataItem_Int(input, record, count, kCaller, calls.count);
  if (count < 0) refuse("negative number of inflows or regions (" + std::to_string(count) + ")");
  ControlText text;
  for (int r = 0; r < count; ++r) {
    std::string iden;
    float bathy = 0.0f;
    int files = 0;
    peluna_input::Get_Forcing_DataItem_Str(input, record, "*", iden, kReadWidth, kCaller, calls.iden);
    iden = Trimmed(std::move(iden));
    if (iden.size() > peluna::kIdentWidth) refuse("identifier '" + iden + "' longer than 10 characters");
    peluna_input::GET_FORCING_DATAITEM_REAL_SNGL(input, record, bathy, kCaller, calls.bathy);
    peluna_input::Get_Forcing_DataItem_Int(input, record, files, kCaller, calls.files);
    if (files < 0) refuse("negative number of data files (" + std::to_string(files) + ") of " + iden);
    for (int f = 0; f < files; ++f) {
      std::string dataName;
      int k = 0;
      peluna_input::Get_Forcing_DataItem_Str(input, record, "*", dataName, kReadWidth, kCaller, calls.fileName);
      peluna_input::Get_Forcing_DataItem_Int(input, record, k, kCaller, calls.idCount);
      if (k < 0) refuse("negative number of identifiers (" + std::to_string(k) + ") of " + iden);
      std::vector<std::string> ids(static_cast<std::size_t>(k));
      peluna_input::Get_Forcing_DataItem_VecStr(input, record, ids, kReadWidth, k, kCaller, calls.ids);
      for (std::string& id : ids) text.suppliedIdents.push_back(Trimmed(std::move(id)));
    }
    text.iden.push_back(std::move(iden));
    text.bathy.push_back(bathy);
  }
  return text;
}

peluna_fdrout::SetupInputs SetupOf(const peluna::Model& m, const std::string& control, int fkind,
                                   std::span<const std::string> allIden) {
  peluna_fdrout::SetupInputs in;
  in.controlName = control;
  in.simTime = m.run.startTime;
  in.allIden = allIden;
  in.names3D = m.ident.names3D;
  in.na3d = m.cols.na3d;
  in.fkind = fkind;
  return in;
}

}  // namespace

void WQ_Data_init(peluna::Model& m) {
  auto& out = zlt::Out();
  peluna::ForcingData& f = m.forcing;
  out << "     WQ_Data_init entry point...\n";
  const std::vector<std::string> allIden = SET_ALLIDEN(peluna::kIdentWidth);
  const std::string& bnd = m.config.bnd_name;
  const std::string& forName = m.config.for_name;
  out << "     WQ_Data_init:  bnd_name = " << ftext::Pad(bnd, kControlNameWidth) << "\n\n";
  if (IsNull(bnd)) {
    f.inf_marks.assign(1, 0.0f);
  } else {
    out << " WQ_Data_init [#d]:  Test of Open_Forcing_File bnd_name = " << Trimmed(bnd) << '\n';
    ControlText text = ReadControlText(m, Trimmed(bnd), kBoundaryCalls);
    f.ninf = static_cast<int>(text.iden.size());
    f.inf_iden = std::move(text.iden);
    f.inf_bathy = std::move(text.bathy);
    f.inf_marks.assign(1, 0.0f);
    f.inf_marks.insert(f.inf_marks.end(), f.inf_bathy.begin(), f.inf_bathy.end());
  }
  out << "     WQ_init:  for_name = " << ftext::Pad(forName, kControlNameWidth) << '\n';
  if (!IsNull(forName)) {
    ControlText text = ReadControlText(m, Trimmed(forName), kThreeDimCalls);
    f.nreg3d = static_cast<int>(text.iden.size());
    f.reg_iden = std::move(text.iden);
    f.reg_bathy = std::move(text.bathy);
    // A variable that forcing data impose is not computed by the model.
    for (const std::string& id : text.suppliedIdents) {
      const int c = peluna_utilities::GetPELUNAColNum(m, id);
      if (c >= 1 && c <= m.cols.na3d) m.cols.simulatedColumn[static_cast<std::size_t>(c - 1)] = false;
    }
  }
  const std::string forControl = Trimmed(forName);
  const std::string bndControl = Trimmed(bnd);
  peluna_fdrout::FD_Data_init(m.input, f.set3D, SetupOf(m, forControl, peluna_fdrout::kThreeDimKind, allIden));
  peluna_fdrout::FD_Data_init(m.input, f.setBoundary, SetupOf(m, bndControl, peluna_fdrout::kBoundaryKind, allIden));
  if (IsNull(bnd)) f.ninf = 0;
}

namespace {

void Abandon(peluna::Model& m, const std::string& screen, const std::string& report) {
  zlt::Out() << screen;
  peluna::ConfigReport(m.reports) << report;
  m.forcing.nreg3d = 0;
}

// The bathymetry of a cell: the depth of its column's bottom cell; none
// (negative) for a column without a bottom cell.
float Bathymetry(const peluna::Grid& grid, std::span<const float> LZ, int cell) {
  const int bottom = grid.ColMap(grid.BottomRow(), grid.CELL2COL[static_cast<std::size_t>(cell)]);
  return bottom == peluna::kNoCell ? -1.0f : LZ[static_cast<std::size_t>(bottom)];
}

// The band (position in the regions' depth order) of a bathymetry b: region
// o(k) takes value(o(k+1)) < b <= value(o(k)), the shallowest region every
// b up to its value. -1 for a cell below every region value (or a NaN depth).
int BandOf(const peluna::ForcingData& f, float b) {
  for (int k = f.nreg3d - 1; k >= 0; --k) {
    if (b <= f.reg_bathy[static_cast<std::size_t>(f.regOrder[static_cast<std::size_t>(k)])]) return k;
  }
  return -1;
}

// Writes the cells of every band, in the order of the grid's cell list,
// from the front of its region's row, the rest of the row kNoCell. The rows
// were sized at set-up for the most cells they can hold; nothing is
// allocated, so the lake's surface maps can call it at every step.
void PlaceBands(peluna::Model& m) {
  peluna::ForcingData& f = m.forcing;
  const auto width = static_cast<std::size_t>(f.regLocsWidth);
  int* const locs = f.reg_locs.data();
  for (std::size_t r = 0; r < f.regCells.size(); ++r) {
    std::fill_n(locs + r * width, f.regCells[r], peluna::kNoCell);
    f.regCells[r] = 0;
  }
  const std::span<const float> LZ = m.grid.DWQ.LZ;
  for (const int cell : m.grid.vec) {
    if (cell == peluna::kNoCell) continue;
    const float b = Bathymetry(m.grid, LZ, cell);
    if (b < 0.0f) continue;  // no bottom cell: no depth to place it by
    const int k = BandOf(f, b);
    if (k < 0) continue;
    const auto r = static_cast<std::size_t>(f.regOrder[static_cast<std::size_t>(k)]);
    int& count = f.regCells[r];
    if (static_cast<std::size_t>(count) < width) locs[r * width + static_cast<std::size_t>(count++)] = cell;
  }
}

// Warns when the deepest cell lies below the largest region value: the
// cells below it are not forced.
void CheckDepth(const peluna::Model& m) {
  const peluna::ForcingData& f = m.forcing;
  const std::vector<float>& LZ = m.grid.DWQ.LZ;
  const float deepest = LZ.empty() ? 0.0f : *std::max_element(LZ.begin(), LZ.end());
  const float largest = f.reg_bathy[static_cast<std::size_t>(f.regOrder.front())];
  if (largest < deepest) {
    zlt::Out() << "\nWARNING : Maximum 3D forcing bathymetry is less than the maximum depth.\n"
               << "Maximum depth = " << ffmt::F(deepest, 8, 0) << '\n'
               << "Maximum 3D forcing bathymetry value = " << ffmt::F(largest, 8, 0) << '\n';
  }
}

void ReportRegions(peluna::Model& m) {
  std::ostream& rep = peluna::ConfigReport(m.reports);
  const peluna::ForcingData& f = m.forcing;
  rep << "\nNumber of 3D forcing regions = " << ffmt::I(f.nreg3d, 3) << '\n';
  const peluna_fdrout::RegionCells regions = f.Regions();
  for (int r = 0; r < f.nreg3d; ++r) {
    const std::string iden8 = ftext::Pad(std::string_view(f.reg_iden[static_cast<std::size_t>(r)]).substr(0, 8), 8);
    const std::span<const int> row = regions.Row(r);
    const auto cells = std::count_if(row.begin(), row.end(), [](int c) { return c != peluna::kNoCell; });
    rep << "\nRegion #    Identifier    Bathymetry value   # sparse locations\n";
    rep << "  " << ffmt::I(r + 1, 2) << std::string(11, ' ') << iden8 << std::string(11, ' ')
        << ffmt::F(f.reg_bathy[static_cast<std::size_t>(r)], 6, 0) << std::string(14, ' ') << ffmt::I(cells, 5)
        << "\n\n";
    if (cells == 0) rep << "** WARNING ** : " << iden8 << "Inflow locations not defined\n\n";
    rep << "Number  Identifiers  Array position\n";
    const int nvar = f.set3D.Nvar(r);
    for (int j = 1; j <= nvar; ++j) {
      const peluna_fdrout::ForcingBracket& b = f.set3D.Bracket(r, j);
      rep << "  " << ffmt::I(j, 4) << "     " << ftext::Pad(b.iden, 8) << "        " << ffmt::I(b.col, 3) << '\n';
    }
  }
}

}  // namespace

void GET_FORCELOC(peluna::Model& m, bool for3df) {
  peluna::DebugLine(m.debug, "  Start 3D forcing data locations");
  const std::vector<int>& vec = m.grid.vec;
  peluna::ForcingData& f = m.forcing;
  f.followLayers = false;
  const auto wet = static_cast<std::size_t>(
      std::count_if(vec.begin(), vec.end(), [](int c) { return c != peluna::kNoCell; }));

  if (for3df) {
    if (f.nreg3d != 0) {
      f.regLocsWidth = static_cast<int>(wet);
      f.reg_locs.clear();
      for (int r = 0; r < f.nreg3d; ++r) {
        std::copy_if(vec.begin(), vec.end(), std::back_inserter(f.reg_locs),
                     [](int c) { return c != peluna::kNoCell; });
      }
    }
  } else {
    const int n = f.nreg3d;
    if (n == 0) return;
    for (int r = 1; r < n; ++r) {
      if (f.set3D.Nvar(r) == f.set3D.Nvar(0)) continue;
      const std::string differ = "Forcing identifiers for regions 1 and " + ffmt::I(r + 1, 2) + " differ.";
      Abandon(m,
              "\n  WARNING : All forcing regions must contain the same forcing identifiers\n" + std::string(12, ' ') +
                  differ + "\n" + std::string(12, ' ') + "Proceeding without 3D forcing.\n\n",
              "\nWARNING : All forcing regions must contain the same forcing identifiers.\n" + differ +
                  "\nProceeding without 3D forcing.\n\n");
      return;
    }
    // Regions by decreasing bathymetry value, the lower number first on a tie.
    f.regOrder.resize(static_cast<std::size_t>(n));
    std::iota(f.regOrder.begin(), f.regOrder.end(), 0);
    std::stable_sort(f.regOrder.begin(), f.regOrder.end(), [&](int a, int b) {
      return f.reg_bathy[static_cast<std::size_t>(a)] > f.reg_bathy[static_cast<std::size_t>(b)];
    });
    // Under the lake model the layers move, and with them the cells of every
    // band: the rows are made wide enough for every cell, the bands placed
    // again on each surface map, and the depth weighed on the lake's own
    // layers at their first packing, not on the uniform layers that stand in
    // for them until then.
    const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
    std::vector<std::size_t> counts(static_cast<std::size_t>(n), 0);
    for (const int cell : vec) {
      if (cell == peluna::kNoCell) continue;
      const float b = Bathymetry(m.grid, m.grid.DWQ.LZ, cell);
      const int k = b < 0.0f ? -1 : BandOf(f, b);
      if (k >= 0) ++counts[static_cast<std::size_t>(k)];
    }
    if (!lake) CheckDepth(m);
    const std::size_t largest = *std::max_element(counts.begin(), counts.end());
    if (largest == 0) {
      Abandon(m, "\nWARNING : No 3D forcing wet points can be found.\nProceeding without 3D forcing.\n\n",
              "\nWARNING : No 3D forcing wet points can be found.\nProceeding without 3D forcing.\n");
      return;
    }
    f.regLocsWidth = static_cast<int>(lake ? wet : largest);
    f.reg_locs.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(f.regLocsWidth), peluna::kNoCell);
    f.regCells.assign(static_cast<std::size_t>(n), 0);
    PlaceBands(m);
    f.followLayers = lake;
    f.depthChecked = !lake;
  }
  ReportRegions(m);
  peluna::DebugLine(m.debug, "    3D forcing data file info printed OK");
  peluna::DebugLine(m.debug, "  3D forcing data locations OK");
}

void PlaceForcingRegions(peluna::Model& m) {
  peluna::ForcingData& f = m.forcing;
  if (!f.followLayers || f.nreg3d == 0) return;
  PlaceBands(m);
  if (!f.depthChecked && m.grid.packed) {
    f.depthChecked = true;
    CheckDepth(m);
  }
}

}  // namespace peluna_initial

// The configuration report: grid, time steps, time-series location, memory
// estimate, switches, hard-wired settings, level depths, group names and the
// state variables with their mean initial values, in peluna_confg.out.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/output/peluna_fileio_print.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/output/peluna_reportwriter.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;

// Writes the settings and the initial state of a configured model as one text report.
// WRITEWQCONFIG, at the end, creates a single ReportWriter and passes it through one helper per
// section; the helpers take the model, the grid and the collected inputs by const reference and
// share nothing but the writer, so the order of the calls is the order of the text. Lines are laid
// out by Fortran format strings, some of them assembled from a label at run time. Group numbers
// and table columns count from 1 and are shifted where they index a vector, while cells count from
// 0.
constexpr int kNameWidth = static_cast<int>(peluna_initial::kGroupNameWidth);
constexpr int kFileNameWidth = 50;
constexpr int kIdentWidth = static_cast<int>(peluna::kIdentWidth);
// The memory estimate takes every counted value as four bytes, whatever its element type, and the
// report prints this number as both KINDs.
constexpr int kBytesPerValue = 4;  // integer and real kind
constexpr double kBytesPerMb = 1.0e6;
// Used only for the printed limits. The debug step tables test against constants of their own, so
// a change here alters the report and not the checks.
constexpr float kNumericalMax = 1.0e30f;
constexpr float kNumericalMin = 1.0e-30f;

// Benthic names: macroalga m is slot m, seagrass s slot s + 4, invertebrate v slot v + 5.
constexpr int kSeagrassSlot = 4;
// Seagrass 1 falls on slot 5 and invertebrate 1 on slot 6. Both shifts have to follow the order of
// the names behind BenthicName.
constexpr int kInvertSlot = 5;

// Gives each group name the same field width, whichever name function it comes from.
Padded Name(std::string_view name) { return {name, kNameWidth}; }

// 100 * count / total, truncated; 0 without a total.
int Percent(long long count, long long total) {
  // The cast to int drops the fraction, so 2 of 3 gives 66 and 1 of 3 gives 33, and shares of one
  // total may add up to less than 100.
  return total > 0 ? static_cast<int>(100.0 * static_cast<double>(count) / static_cast<double>(total)) : 0;
}

// Takes a count of values, not bytes, and uses decimal megabytes: 250 000 values are 1 000 000
// bytes, or 1.0.
double Mb(double values) { return kBytesPerValue * values / kBytesPerMb; }

// The row count is widened before the multiplication, so the product is formed in 64 bits even
// where it would not fit an int.
template <class T>
long long Elements(const peluna::Table<T>& t) { return static_cast<long long>(t.rows()) * t.cols(); }

// A section opening: empty lines, then an empty line and a rule.
void Section(ReportWriter& r, int emptyLines, std::string_view heading) {
  // The one added is the empty line that belongs to the rule; a caller asking for 2 gets three
  // empty lines in all.
  r.Empty(emptyLines + 1);
  r.Rule();
  r.Text(heading);
}

void Banner(ReportWriter& r) {
  r.Empty();
  r.Rule();
  r.Text("*                   PELUNA                    *");
  r.Text("*                 V3.0 Series                 *");
  r.Text("*                                             *");
  r.Text("*              Input Parameters               *");
  r.Text("*               & configuration               *");
  r.Rule();
}

void Location(ReportWriter& r, const peluna::Model& m, const ConfigReportInputs& in) {
  r.Empty(2);
  r.Text("LOCATION CHARACTERISTICS:");
  const float lat = m.run.latitude;
  // The sign becomes a letter: -33.5 is printed as 33.5 S, and the equator counts as north.
  if (lat >= 0.0f) {
    r.Line(R"~("Latitude of the simulation = ",F5.1," N",/)~", lat);
  } else {
    r.Line(R"~("Latitude of the simulation = ",F5.1," S",/)~", -lat);
  }
  r.Line(R"~("Altitude                   = ",F10.2," m ASL",/)~", m.run.altitude);
  r.Line(R"~("Wind speed sensor height   = ",F5.1," m",/)~", in.windSensorHeight);
}

void GridLines(ReportWriter& r, const peluna::Model& m, const GridView& g) {
  // The wet count is the length of the processing vector vec, whereas the memory section counts
  // the wet cells from the WPM map.
  const long long wet = static_cast<long long>(g.vec.size());
  // Only sediment points with a bottom cell above them are counted; the entries of SED2BOT without
  // one hold kNoCell.
  const long long sediment = std::count_if(g.SED2BOT.begin(), g.SED2BOT.end(), [](int b) { return b != kNoCell; });
  r.Empty(2);
  r.Text("GRID CHARACTERISTICS:");
  r.Line(R"~("Grid dimensions            = ",I3," x",I3," x",I3)~", g.xn, g.yn, g.zn);
  r.Line(R"~("Total valid points in the 3D grid (including sediment layer) = ",I8)~", g.ngrids);
  r.Line(R"~("Total wet points in the 3D grid = ",I8," (",I3,"%)")~", wet, Percent(wet, g.ngrids));
  r.Line(R"~("Total sediment points = ",I8," (",I3,"%)")~", sediment, Percent(sediment, g.ngrids));
  r.Line(R"~(/,"Total valid points in the 2D grid = ",I5)~", g.ngrids2d);
  const auto wet2d = static_cast<long long>(g.v2d.size());
  r.Line(R"~("Total wet points in the 2D grid = ",I5," (",I2,"%)")~", wet2d, Percent(wet2d, g.ngrids2d));
  r.Line(R"~(/,"Total number of 3D arrays = ",I5)~", m.cols.na3d);
  r.Line(R"~("Total number of 2D arrays = ",I5)~", m.cols.na2d);
}

// The three steps are printed in the units they are held in, seconds, days and minutes, with no
// conversion.
void TimeSteps(ReportWriter& r, const peluna::Model& m) {
  Section(r, 2, "TIME STEPS");
  r.Line(R"~("Time step = ",F8.1," (sec)")~", m.run.DT);
  r.Line(R"~("Output file print time step = ",F6.2," (days)")~", m.config.DTprt);
  r.Line(R"~("Time series print time step = ",F7.2," (minutes)")~", m.config.DTtim);
}

// The selected group, or every listed group when none is selected.
void SelectedOrListed(ReportWriter& r, std::string_view label, int selected, const std::vector<int>& list,
                      std::string_view (*name)(int)) {
  // The label becomes a quoted literal inside the format string, so it must not contain a double
  // quote itself.
  const std::string text = "4X,\"" + std::string(label) + "\"";
  if (selected != 0) {
    r.Line(text + R"~(,I3," : ",A)~", selected, Name(name(selected)));
  } else if (!list.empty()) {
    // The label stands on a line of its own and the groups follow, indented, one to a line. With
    // nothing selected and an empty list the whole entry is left out.
    r.Line(text);
    for (int g : list) r.Line(R"~(20X,I3," : ",A)~", g, Name(name(g)));
  }
}

// Zero means no selection and writes nothing. The callers look the name up before this test, so
// the name functions are also called with 0 and have to return something for it.
void Selected(ReportWriter& r, std::string_view label, int selected, std::string_view name) {
  if (selected != 0) r.Line("4X,\"" + std::string(label) + R"~(",I3," : ",A)~", selected, Name(name));
}

void TimeSeries(ReportWriter& r, const peluna::Model& m, const GridView& g, const ConfigReportInputs& in) {
  const auto& c = m.config;
  Section(r, 2, "TIME SERIES");
  // The third coordinate is the level number from the inputs; the configuration itself holds the
  // vertical position as a depth, c.ks, printed on the next line.
  r.Line(R"~("Time series output coordinates = (",3(I3,1X),")")~", c.is, c.js, in.tsLevel);
  r.Line(R"~("Depth below free surface at time series point = ",F8.2," (m)")~", c.ks);
  // The depth map is stored with x running fastest and the coordinates count from 1. With xn = 10,
  // the point (3, 2) gives 2 + 10 * 1 = 12.
  const long long at = static_cast<long long>(c.is - 1) + static_cast<long long>(g.xn) * (c.js - 1);
  // The upper limit of js is tested only through the size of the map. The test on is cannot be
  // dropped, since an is beyond xn would land in the next row and still lie within the map.
  const bool inside = c.is >= 1 && c.is <= g.xn && c.js >= 1 && at < static_cast<long long>(in.depthMap.size());
  // A point outside the grid is reported with depth 0 instead of reading past the map.
  r.Line(R"~("Water depth at time series point = ",F8.2," (m)")~",
         inside ? in.depthMap[static_cast<std::size_t>(at)] : 0.0f);
  r.Line(R"~("3D sparse coordinate = ",I7)~", in.tsCell);
  r.Line(R"~("2D sparse coordinate = ",I7)~", in.tsPoint);
  r.Line(R"~(2X,"Time points in processing vectors :")~");
  r.Line(R"~(4X,"In wet point vector vec (vs) = ",I5)~", in.vs);
  r.Line(R"~(4X,"In surface layer of vector vec (vss) = ",I5)~", in.vss);
  r.Line(R"~(4X,"In bottom layer of vector vec (vsb) = ",I5)~", in.vsb);
  r.Line(R"~(4X,"In bottom layer vector vc2d (vsc) = ",I5)~", in.vsc);
  r.Line(R"~(4X,"In 2D wet point vector v2d (vs2) = ",I5)~", in.vs2);
  r.Line(R"~(2X,"Time series groups :")~");
  // These selections are group numbers already, so they go to the name functions unchanged, unlike
  // the benthic ones below.
  SelectedOrListed(r, "Phytoplankton : ", c.gs, c.aphy, peluna_initial::AlgaeName);
  SelectedOrListed(r, "Zooplankton : ", c.zs, c.azoo, peluna_initial::ZooName);
  Selected(r, "Jellyfish : ", c.jes, peluna_initial::JellyName(c.jes));
  Selected(r, "Fish : ", c.fs, peluna_initial::FishName(c.fs));
  // The benthic selections are positions in their lists once the model is
  // initialised: the line names the group at that position.
  auto listed = [](int pos, const std::vector<int>& list) {
    // Positions count from 1: with the list {2, 3}, position 2 gives group 3. A position outside
    // the list is returned unchanged, so 0 stays 0 and Selected writes no line for it.
    return pos >= 1 && pos <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(pos - 1)] : pos;
  };
  const int sea = listed(c.ss, c.asea), mac = listed(c.ms, c.amac), inv = listed(c.ivs, c.ainv);
  // The number printed is the group's own, and the shift serves only the name lookup. Without a
  // selection the lookup is made for slot 4, but Selected discards the name.
  Selected(r, "Seagrass : ", sea, peluna_initial::BenthicName(sea + kSeagrassSlot));
  Selected(r, "Macroalgae : ", mac, peluna_initial::BenthicName(mac));
  Selected(r, "Invertebrates : ", inv, peluna_initial::BenthicName(inv + kInvertSlot));
}

// Counts values per structure and converts them to megabytes only when printing. The counts are
// kept as doubles, so large products cannot overflow an integer. Container sizes are used, not
// their reserved capacity.
void Memory(ReportWriter& r, const peluna::Model& m, const GridView& g) {
  const auto& W = m.WQ3D;
  const long long nwet = std::count_if(g.WPM.begin(), g.WPM.end(), [](int w) { return w != kNoCell; });
  const long long nfsh = m.config.nfsh;
  const double A = static_cast<double>(Elements(W.a3d));
  const double S = static_cast<double>(Elements(W.sed));
  const double B = static_cast<double>(Elements(W.buf));
  // One value per wet cell and 3D column: 50 000 wet cells with 20 columns make 1 000 000 values,
  // printed as 4.000 Mb.
  const double F3 = static_cast<double>(nwet) * m.cols.na3d;
  // The same nfsh + 2 is printed as the number of 2D arrays further down; the two expressions have
  // to change together.
  const double F2 = static_cast<double>(nfsh + 2) * g.ngrids2d;
  const double Fs = static_cast<double>(peluna::kNumSedCols) * g.sgrids;
  const double F = Fs + F2 + F3;
  const double V = static_cast<double>(g.vec.size() + g.v2d.size());
  const double D = static_cast<double>(g.DX.size() + g.DY.size() + g.DZ.size() + g.LZ.size() + g.fetchValues);
  // The sizes of the index maps plus six further values per grid point; the latter are counted by
  // formula and not taken from a container.
  const double M = static_cast<double>(g.FSMb.size() + g.FSM.size() + g.WPM.size() + g.colMap.size() +
                                       g.CELL2PT.size()) +
                   6.0 * g.ngrids;
  r.Empty();
  r.Rule();
  r.Text("MEMORY USE");
  r.Line(R"~("Integer KIND = ",I2,", real KIND = ",I2)~", kBytesPerValue, kBytesPerValue);
  r.Line(R"~("Total memory used = ",F8.3," Mb")~", Mb(F + V));
  r.Text("  Includes :");
  r.Line(R"~("  Water quality data structure; WQ3D (",F6.3," Mb)")~", Mb(A + S + B));
  r.Line(R"~(4X,"Total 3D state variable memory (WQ3D%a3d) = ",F8.3," Mb")~", Mb(A));
  r.Line(R"~(4X,"Total sediment state variable memory (WQ3D%sed) = ",F8.3," Mb")~", Mb(S));
  r.Line(R"~(4X,"Total buffer memory (WQ3D%buf) = ",F8.3," Mb")~", Mb(B));
  r.Line(R"~(2X,"Forward time buffer data structure; WQ3F (",F6.3," Mb)")~", Mb(F));
  r.Line(R"~(4X,I3," 3D forward time stepping arrays (WQ3F%a3d) = ",F6.3," Mb")~", m.cols.na3d, Mb(F3));
  r.Line(R"~(4X,I3," 2D forward time stepping arrays (WQ3F%buf) = ",F6.3," Mb")~", nfsh + 2, Mb(F2));
  r.Line(R"~(4X,I3," sediment forward time stepping arrays  = ",F6.3," Mb")~", peluna::kNumSedCols, Mb(Fs));
  r.Line(R"~(2X,"Constant arrays; DWQ%DX,DWQ%DY,DWQ%DZ,DWQ%LZ (",F8.3," Mb)")~", Mb(D));
  r.Line(R"~(2X,"Mapping arrays (",F8.3," Mb)")~", Mb(M));
  r.Line(R"~(2X,"Processing location vectors (",F8.3," Mb)")~", Mb(V));
  r.Text("Check stacksize using <limit>");
  r.Text("Set stacksize using <limit stacksize #>, # in Kb");
}

// Compares the whole string, so a name with trailing blanks does not count as NULL here. The 2D
// names in Variables are trimmed before their test.
bool IsNull(std::string_view name) { return name == "NULL"; }

void Flags(ReportWriter& r, const peluna::Model& m) {
  const auto& c = m.config;
  Section(r, 2, "FLAGS");
  // A driver without a case here gets no type line, and the section simply goes on.
  switch (m.run.DriverID) {
    case peluna::kDriverNAVRO: r.Text("Hydrodynamic driver type : NAVRO"); break;
    case peluna::kDriverTOVRAL: r.Text("Hydrodynamic driver type : TOVRAL"); break;
    case peluna::kDriverPONTA: r.Text("Hydrodynamic driver type : PONTA"); break;
    default: break;
  }
  r.Text("WQ variables transported externally");
  {
    // This line is list-directed, not formatted, so it is built in a string and goes to the stream
    // directly once End has closed it.
    std::string line;
    ffmt::ListLine l(line);
    l.Put("Configuration file now in SimFile, name not maintained");
    l.End();
    r.stream() << line;
  }
  // By the Fortran rule, A30 shows the first 30 characters of a longer field, so the end of a long
  // file name does not appear in the report.
  r.Line(R"~("Initial conditions read from file : ",A30)~", Padded{c.init_name, kFileNameWidth});
  // Both names stand for the built-in constants; any other name is reported as the file the
  // constants were read from.
  if (c.const_name == "DEFAULT" || c.const_name == "DEFAULT_WRITE") {
    r.Text("Water quality parameters set in WQ_cons");
  } else {
    r.Line(R"~("Water quality parameters read from file : ",A30)~", Padded{c.const_name, kFileNameWidth});
  }
  if (!IsNull(c.bnd_name)) r.Line(R"~("Boundary inflow data file : ",A30)~", Padded{c.bnd_name, kFileNameWidth});
  if (!IsNull(c.for_name)) r.Line(R"~("3D forcing data file : ",A30)~", Padded{c.for_name, kFileNameWidth});

  // Groups simulated against the water type they belong to.
  auto foreign = [&](bool (*isForeign)(int phsal)) {
    for (int g : c.aphy) {
      // Group numbers outside the known range are passed over, because their slot would index
      // outside phsal and Bep.
      if (g < 1 || g > peluna::kNumPhytoGroupNumbers) continue;
      const auto slot = static_cast<std::size_t>(peluna::GroupSlot(g));
      if (!isForeign(m.params.phyto.phsal[slot])) continue;
      r.Line(R"~(2X,"Group ",I3," : ",A," : Bep = ",F6.2)~", g, Name(peluna_initial::AlgaeName(g)),
             m.params.biocon.Bep[slot]);
    }
  };
  // Only the fresh and marine modes list foreign groups. The heading is written even when no group
  // follows it.
  switch (m.hw.wmode) {
    case 0:
      r.Text("Fresh water aquatic environment simulated");
      r.Text("Non-freshwater species to be simulated as freshwater : ");
      // A group with phsal 2 is listed in fresh as well as in marine water; 0 is foreign only to
      // marine water and 1 only to fresh. The lambda must stay without captures, since it is
      // passed as a plain function pointer.
      foreign([](int phsal) { return phsal == 1 || phsal == 2; });
      break;
    case 1:
      r.Text("Marine water aquatic environment simulated");
      r.Text("Non-marine species to be simulated as marine : ");
      foreign([](int phsal) { return phsal == 0 || phsal == 2; });
      break;
    case 2: r.Text("Estuarine water aquatic environment simulated"); break;
    default: break;
  }
  // Values of obf other than 0 and 1 write no line.
  if (c.obf == 0) r.Text("No upstream advection condition on open boundaries");
  if (c.obf == 1) r.Text("Upstream advection condition invoked on open boundaries");
  // Here every value other than 0 counts as the approximation.
  r.Text(c.sednf == 0 ? "Sediment flux is explicitly calculated"
                      : "Sediment flux is approximated as a function of DO and pH");
}

void HardwireFlags(ReportWriter& r, const peluna::Model& m, const ConfigReportInputs& in) {
  const auto& hw = m.hw;
  Section(r, 2, "HARDWIRE FLAGS");
  r.Line(R"~("Absolute maximum numerical limit = ",E12.4)~", kNumericalMax);
  r.Line(R"~("Absolute minimum numerical limit (excepting zero) = ",E12.4)~", kNumericalMin);
  auto onOff = [&](bool on, std::string_view yes, std::string_view no) { r.Text(on ? yes : no); };
  onOff(hw.resuf, "Resuspension simulated", "Resuspension not simulated");
  onOff(hw.inflag, "Ghost points used to specify inflow locations", "Wet points used to specify inflow locations");
  onOff(hw.mtranf, "Horizontal transport only for motile phytoplankton groups",
        "Horizontal and vertical transport for motile phytoplankton groups");
  // The region setting matters only with 3D forcing, so the line is left out when no variable is
  // forced.
  if (in.nForc3D != 0) {
    onOff(hw.for3df, "The region used for 3D forcing is the whole domain.",
          "The region used for 3D forcing is depth dependent.");
  }
  onOff(hw.settf, "Vertical migration / settling is performed.", "Vertical migration/settling is not performed.");
  onOff(hw.stoke_sed, "Stokes settling is allowed into the sediment layer.",
        "Stokes settling is not allowed into the sediment layer.");
  onOff(hw.motil_sed, "Motile phytoplankton migration is allowed into the sediment layer.",
        "Motile phytoplankton migration is not allowed into the sediment layer.");
  // The position in this table is the value of exrf, so entries may not be reordered. The empty
  // entry keeps 4 in its place and makes that value write nothing.
  constexpr std::string_view kExperiments[] = {
      "No preset experimental configuration : exrf = ",
      "General experimental configuration set: exrf = ",
      "Benthic chamber DO experimental configuration : exrf = ",
      "Light attenuation experimental configuration : exrf = ",
      {},
      "Zooplankton grazing experimental configuration : exrf = ",
      "Lake Marovale experimental configuration : exrf = ",
      "Lake Sedrimos experimental configuration : exrf = ",
  };
  // A value outside the table writes no line; the test must come before the value is used as an
  // index.
  if (hw.exrf >= 0 && hw.exrf < static_cast<int>(std::size(kExperiments))) {
    const std::string_view text = kExperiments[static_cast<std::size_t>(hw.exrf)];
    if (!text.empty()) r.Line("A,I2", text, hw.exrf);
  }
}

void LevelDepths(ReportWriter& r, const GridView& g, const ConfigReportInputs& in) {
  Section(r, 2, "LEVEL DEPTHS");
  // The deepest position of the depth map, the first one in (y, x) order.
  float deepest = -std::numeric_limits<float>::max();
  // Position (0, 0) remains if no map entry is found, and the column walk below then starts there.
  int di = 0;
  int dj = 0;
  for (int j = 0; j < g.yn; ++j) {
    for (int i = 0; i < g.xn; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) + static_cast<std::size_t>(g.xn) * j;
      // The strict comparison keeps the first of several equally deep positions. The size test
      // comes first, so a map shorter than the grid is not read past its end.
      if (at < in.depthMap.size() && in.depthMap[at] > deepest) {
        deepest = in.depthMap[at];
        di = i;
        dj = j;
      }
    }
  }
  // Depths of the level tops of that column, from its surface cell down.
  std::vector<float> level(static_cast<std::size_t>(std::max(g.zn, 0)), 0.0f);
  // The grid lookup is made only when the grid has at least one position. A position without a
  // column gives kNoCell, and the walk is then skipped.
  const int column = g.xn > 0 && g.yn > 0 ? g.FSMbAt(di, dj) : kNoCell;
  int cell = column == kNoCell ? kNoCell : g.ColMap(g.SurfaceRow(), column);
  // Entry 0 stays at the surface, depth 0, and each step fills the next one. Comparing k + 1 with
  // the size keeps the write inside the vector and also covers a grid without levels.
  for (std::size_t k = 0; cell != kNoCell && k + 1 < level.size(); ++k) {
    level[k + 1] = level[k] + g.DZ[static_cast<std::size_t>(cell)];
    const int below = g.KM1[static_cast<std::size_t>(cell)];
    // The column ends at a cell with nothing below, or where the cell below is its own lower
    // neighbour; that last cell's thickness is not added. The kNoCell test must stand first,
    // because the second one uses below as an index.
    if (below == kNoCell || below == g.KM1[static_cast<std::size_t>(below)]) break;
    cell = below;
  }
  // Counts the nonzero depths and adds one for the surface entry, which is zero itself.
  // Thicknesses 1, 2 and 3 with zn = 5 give 0, 1, 3, 6, 0, so three nonzero depths and four
  // entries written. The minimum keeps the count at 0 when the vector is empty.
  const auto written = std::min<std::size_t>(
      level.size(), 1 + static_cast<std::size_t>(std::count_if(level.begin(), level.end(), [](float d) { return d != 0.0f; })));
  {
    std::string line;
    ffmt::ListLine l(line);
    for (std::size_t k = 0; k < written; ++k) l.Put(level[k]);
    l.End();
    r.stream() << line;
  }
  // The indices were kept from 0 and are printed from 1, like the time-series coordinates.
  r.Line(R"~(/,"Maximum depth = ",F8.2," (m) at (",I3,",",I3,")")~", deepest, di + 1, dj + 1);
  // These extremes come from the cells of the model grid, not from the depth map used above, so
  // the two maxima may differ. The starting values are replaced by the first point that has a
  // bottom cell.
  float maxUsed = -std::numeric_limits<float>::max();
  float minUsed = std::numeric_limits<float>::max();
  for (int s : g.v2d) {
    const int b = g.SED2BOT[static_cast<std::size_t>(s)];
    if (b == kNoCell) continue;
    // The thickness is added to LZ of the bottom cell to include that cell in the depth.
    const float depth = g.LZ[static_cast<std::size_t>(b)] + g.DZ[static_cast<std::size_t>(b)];
    maxUsed = std::max(maxUsed, depth);
    minUsed = std::min(minUsed, depth);
  }
  r.Line(R"~("Maximum depth used = ",F8.2," (m)")~", maxUsed);
  r.Line(R"~("Minimum depth used = ",F8.2," (m)")~", minUsed);
}

void GroupNames(ReportWriter& r, const peluna::Model& m, const ConfigReportInputs& in) {
  const auto& c = m.config;
  const auto& ph = m.phyto;
  r.Empty(2);
  // Together with the line before, this leaves four empty lines ahead of the rule: two here, one
  // asked for and one from Section itself.
  Section(r, 1, "GROUP NAMES");
  // A list after an empty line.
  auto list = [&](std::string_view heading, const std::vector<int>& groups, auto name, auto listed) {
    r.Empty();
    r.Text(heading);
    for (int g : groups) {
      // The filter decides which groups appear, while the number printed stays the group's own.
      // The name function may translate that number to a slot first.
      if (listed(g)) r.Line(R"~("  group ",I3," : ",A)~", g, Name(name(g)));
    }
  };
  // The filter for lists that show each of their groups.
  auto all = [](int) { return true; };
  auto phytoFlag = [](const peluna::PhytoGroupFlags& flags) {
    return [&flags](int g) {
      // The range is tested before GroupSlot is used as an index. The returned filter refers to
      // the flags without copying them, so they must outlive it; those passed below belong to the
      // model and the inputs.
      return g >= 1 && g <= peluna::kNumPhytoGroupNumbers && flags[static_cast<std::size_t>(peluna::GroupSlot(g))] != 0;
    };
  };
  auto algae = peluna_initial::AlgaeName;
  if (c.nphy != 0) {
    r.Text("Phytoplankton groups :");
    for (int g : c.aphy) r.Line(R"~("  group ",I3," : ",A)~", g, Name(algae(g)));
  }
  // The heading is written only if some flag is set. The inputs hold no count for these groups, so
  // the flags are searched.
  if (std::any_of(in.mpbFlag.begin(), in.mpbFlag.end(), [](int f) { return f != 0; })) {
    list("Phytoplankton groups simulated as microphytobenthos :", c.aphy, algae, phytoFlag(in.mpbFlag));
  }
  // The count decides whether the heading appears and idx, read as flags by slot, decides which of
  // the simulated groups are listed under it.
  if (ph.IN.count != 0) list("Phytoplankton groups with internal nitrogen stores :", c.aphy, algae, phytoFlag(ph.IN.idx));
  if (ph.IP.count != 0) list("Phytoplankton groups with internal phosphorus stores :", c.aphy, algae, phytoFlag(ph.IP.idx));
  if (ph.IC.count != 0) list("Phytoplankton groups with internal carbon stores :", c.aphy, algae, phytoFlag(ph.IC.idx));
  if (ph.DN.count != 0) list("Phytoplankton groups with variable density :", c.aphy, algae, phytoFlag(ph.DN.idx));
  if (c.nzoo != 0) list("Zooplankton groups :", c.azoo, peluna_initial::ZooName, all);
  if (c.njel != 0) list("Jellyfish groups :", c.ajel, peluna_initial::JellyName, all);
  if (c.nfsh != 0) list("Fish groups :", c.afsh, peluna_initial::FishName, all);
  if (c.nmac != 0) list("Macroalgae groups :", c.amac, peluna_initial::BenthicName, all);
  if (c.nsea != 0) {
    // The shift to the seagrass slot is made inside the name function, so the line shows the
    // seagrass number and not the slot.
    list("Seagrass groups :", c.asea, [](int s) { return peluna_initial::BenthicName(s + kSeagrassSlot); }, all);
  }
  if (c.ninv != 0) {
    list("Invertebrate groups :", c.ainv, [](int v) { return peluna_initial::BenthicName(v + kInvertSlot); },
         all);
  }
  if (c.colf) r.Line(R"~(/,"Colour simulated")~");
  if (c.dicf) r.Line(R"~(/,"pH simulated")~");
}

// Columns count from 1 and flags from 0. Column 0 would wrap round to a huge index and fail the
// size test, as does a column beyond the flags, so both count as not listed.
bool Listed(std::span<const int> flags, int column) {
  const auto at = static_cast<std::size_t>(column - 1);
  return at < flags.size() && flags[at] != 0;
}

void Variables(ReportWriter& r, const peluna::Model& m, const GridView& g, const ConfigReportInputs& in) {
  const auto& cols = m.cols;
  const auto& names3D = m.ident.names3D;
  r.Empty(2);
  Section(r, 1, "VARIABLES SIMULATED");
  r.Empty();
  r.Text("3D keyword identifier simulated :");
  r.Empty();
  r.Line("2A15,A24,A15", "Array location", "Identifier", "Mean Initial Condition", "Status");
  // A column counts as transported if it is in either list; groups that move by themselves may be
  // in the motile table only.
  auto transported = [&](int column) {
    return std::find(cols.transportList.begin(), cols.transportList.end(), column) != cols.transportList.end() ||
           std::find(cols.motileTransTable.begin(), cols.motileTransTable.end(), column) != cols.motileTransTable.end();
  };
  for (int i = 1; i <= cols.na3d; ++i) {
    // A column beyond the list of names is still reported, with a blank name, so that its number
    // does not disappear from the table.
    const Padded name{i <= static_cast<int>(names3D.size()) ? std::string_view(names3D[static_cast<std::size_t>(i - 1)])
                                                            : std::string_view(),
                      kIdentWidth};
    // Mean over the wet cells, in single precision.
    float sum = 0.0f;
    int wet = 0;
    for (int n = 0; n < m.WQ3D.a3d.rows(); ++n) {
      // The table may have more rows than the wet-cell map; the size test passes over those rows
      // as if they were dry.
      if (static_cast<std::size_t>(n) < g.WPM.size() && g.WPM[static_cast<std::size_t>(n)] != kNoCell) {
        sum += m.WQ3D.a3d(n, i);
        ++wet;
      }
    }
    // Without a wet cell the mean is reported as 0, which avoids a division by zero.
    const float mean = wet > 0 ? sum / static_cast<float>(wet) : 0.0f;
    // Transport is tested first, so a column that is both transported and used for 3D forcing is
    // reported as simulated.
    if (transported(i)) {
      if (in.nForcBnd != 0 && Listed(in.inflowForced, i)) {
        r.Line(R"~(I15,A15,F15.5,12X,"Simulated variable : inflow forced")~", i, name, mean);
      } else {
        r.Line(R"~(I15,A15,F15.5,12X,"Simulated variable")~", i, name, mean);
      }
    } else if (in.nForc3D != 0 && Listed(in.forced3D, i)) {
      r.Line(R"~(I15,A15,F15.2,12X,"Used as a forcing variable")~", i, name, mean);
    } else {
      // The 27 blanks replace the mean and its gap, 15 + 12 in the other layouts, so the status
      // texts stay aligned.
      r.Line(R"~(I15,A15,27X,"Not simulated")~", i, name);
    }
  }
  r.Empty(2);
  r.Text("2D keyword identifier simulated :");
  r.Empty();
  r.Line("2A15", "Array location", "Identifier");
  // Stops at the shorter of the name list and the column count, so neither is exceeded.
  for (int i = 1; i <= static_cast<int>(m.ident.names2D.size()) && i <= cols.na2d; ++i) {
    const std::string& name = m.ident.names2D[static_cast<std::size_t>(i - 1)];
    // Trailing blanks are cut before the comparison. A name of blanks only becomes empty, since
    // npos + 1 is 0, and is therefore listed. Skipped columns leave a gap in the numbers, because
    // i remains the array location.
    if (name.substr(0, name.find_last_not_of(' ') + 1) != "NULL") r.Line("I15,A15", i, Padded{name, kIdentWidth});
  }
  r.Empty(2);
  r.Text("Transported variables :");
  r.Empty();
  r.Line("3A15", "Array location", "Identifier", "Tag");
  r.Empty(2);
}

}  // namespace

// Expects an initialised model: the initial means are read from the state table, and the benthic
// time-series selections are looked up as list positions.
void WRITEWQCONFIG(peluna::Model& model, const GridView& grid, const ConfigReportInputs& inputs,
                   peluna_units::Units& units) {
  ReportWriter r(peluna::ConfigReport(model.reports));
  Banner(r);
  // Goes through units and not through the writer, so this step alone needs the units argument.
  PRINT_2C(units, grid, inputs.depthMap, kTopographyName);
  Location(r, model, inputs);
  GridLines(r, model, grid);
  TimeSteps(r, model);
  TimeSeries(r, model, grid, inputs);
  r.Empty(2);
  r.Line(R"~("Total number of WQ variables to transport = ",I5)~", model.cols.ntrans);
  Memory(r, model, grid);
  Flags(r, model);
  HardwireFlags(r, model, inputs);
  LevelDepths(r, grid, inputs);
  GroupNames(r, model, inputs);
  Variables(r, model, grid, inputs);
}

}  // namespace peluna_fileio

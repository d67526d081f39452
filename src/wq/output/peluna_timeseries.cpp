// The catalogue of the time-series files: names, conditions, opening and
// closing.
#include "wq/output/peluna_timeseries.hpp"

#include <algorithm>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"

namespace peluna_fileio {

namespace {

using peluna_units::Mode;
using peluna_units::UnitId;
using peluna_units::Units;

// Indexed by the numeric value of a Series, so the order here must follow the enum in the header
// line for line; a swapped pair would still compile and send one series' rows to another's file.
constexpr std::string_view kNames[] = {
    "Files/AllVariables.WC",  "Files/MassBalance.WC",    "Files/MassBalance.SED",   "Files/AllVariables.VAR",
    "Files/Hydrodynamics.VAR", "Files/VolAndArea.WC",    "Files/3Derror.dat",       "Files/Hydrodynamics.WC",
    "Files/AllVariables.ITS", "Files/Hydrodynamics.ITS", "Files/Jellyfish.WC",      "Files/ZoopCarbonFlux.WC",
    "Files/FishCarbonFlux.WC", "Files/FishGrazing.WC",   "Files/Fish.WC",           "Files/Phytoplankton.WC",
    "Files/Zooplankton.WC",   "Files/ZoopGrazing.WC",    "Files/Macroalgae.BEN",    "Files/Seagrass.BEN",
    "Files/Bivalve.BEN",      "Files/Polychaetes.BEN",   "Files/Crustacean.BEN",    "Files/Oxygen.WC",
    "Files/Oxygen.ITS",       "Files/Oxygen.SED",        "Files/Nitrogen.WC",       "Files/Nitrogen.SED",
    "Files/Nitrogen.ITS",     "Files/Phosphorus.WC",     "Files/Phosphorus.SED",    "Files/Phosphorus.ITS",
    "Files/Carbon_Org.WC",    "Files/Carbon_Org.SED",    "Files/Carbon_Org.ITS",    "Files/Bacteria.WC",
    "Files/Bacteria.SED",     "Files/Bacteria.ITS",      "Files/Carbon_Inorg.WC",   "Files/Carbon_Inorg.ITS",
    "Files/Silica.WC",        "Files/SuspSolids.WC",     "Files/SuspSolids.ITS",    "Files/AcidSulfateSoils.ITS",
};
// Catches a name added or dropped without its enumerator, as Count equals the number of
// enumerators before it. It does not see a wrong order.
static_assert(std::size(kNames) == static_cast<std::size_t>(Series::Count));

// Serves two ends: the prefix of names built at run time, and the length that CommonLine cuts from
// the front of a name.
constexpr std::string_view kFolder = "Files/";
// Record length of Files/Jellyfish.WC.
constexpr int kJellyfishRecordLength = 150;

// Free-form lines on standard output, then a stop without a message.
[[noreturn]] void StopWith(std::initializer_list<std::string_view> lines) {
  // The lines are gathered in one string and written together before the stop, so the message is
  // out before the run ends.
  std::string out;
  for (std::string_view line : lines) {
    ffmt::ListLine l(out);
    l.Put(line);
    l.End();
  }
  zlt::Out() << out;
  zlt::Stop();
}

// The line most open failures write: the file named without its folder.
std::string CommonLine(std::string_view name) {
  // Cuts as many characters as kFolder has without comparing them: "Files/Oxygen.WC" is reported
  // as "Oxygen.WC". A name shorter than the folder would make substr throw.
  return "Open_ts_files(): Error on attempt to open " + std::string(name.substr(kFolder.size()));
}

// Takes the error number that Units::Open returned and words it through the generic category,
// which reads it as an errno value.
void StopUntestedOpen(std::string_view name, int error) {
  zlt::StopUntested("Open error on " + std::string(name) + ": " + std::generic_category().message(error));
}

// Identifiers may carry trailing blanks from a fixed declared length; left in, they would end up
// inside file names, before the suffix.
std::string Trimmed(std::string_view identifier) { return std::string(ftext::TrimRight(identifier)); }

// Couples registering a name with one of three answers to a failed open: stop with a printed line
// (Reported), stop as an untested failure (Keep) or carry on (Ignore). It holds references, so the
// model, the registry and the catalogue must outlive it. The Series variants also store the id in
// the catalogue; the UnitId variants leave that to the caller.
class Opener {
 public:
  Opener(const peluna::Model& model, Units& units, TimeSeriesFiles& ts) : m_(model), units_(units), ts_(ts) {}

  // A fixed file in replace mode whose failure stops with the given line.
  void Reported(Series s, std::string_view failureLine) {
    // The id is stored before the open is tried, so the catalogue entry is set whatever the
    // result.
    const UnitId id = Register(s);
    if (units_.Open(id, Mode::Replace) != 0) StopWith({failureLine});
  }
  // The same with the common line.
  void ReportedCommon(Series s) {
    const UnitId id = Register(s);
    if (units_.Open(id, Mode::Replace) != 0) {
      // StopWith takes views, so the text needs an owner that lives until the call; the named
      // string is that owner.
      const std::string line = CommonLine(kNames[Index(s)]);
      StopWith({line});
    }
  }
  void Kept(Series s, int recordLength = 0) { Keep(Register(s), recordLength); }
  void Ignored(Series s) { Ignore(Register(s)); }

  void Keep(UnitId id, int recordLength = 0) {
    // Unlike the reported opens this uses Mode::Keep, and a non-zero result goes into the message
    // as the error number.
    const int error = units_.Open(id, Mode::Keep, recordLength);
    if (error != 0) StopUntestedOpen(units_.Name(id), error);
  }
  // The result is dropped on purpose: a missing group or class file does not end the run, and the
  // id stays usable for the writers.
  void Ignore(UnitId id) { (void)units_.Open(id, Mode::Replace); }

  // Files/<identifier of the 3-D column><suffix>
  UnitId Column(int column, std::string_view suffix, std::string_view prefix = {}) {
    // With prefix "GCH_" and suffix ".WC" the name is "Files/GCH_", the trimmed identifier, then
    // ".WC". This registers the name without opening the file.
    return units_.Id(std::string(kFolder) + std::string(prefix) + Identifier3D(column) + std::string(suffix));
  }
  std::string Identifier3D(int column) const {
    // Columns count from 1 and the name table from 0. A column of 0 would wrap to a huge index, so
    // callers must pass a configured column.
    return Trimmed(m_.ident.names3D[static_cast<std::size_t>(column - 1)]);
  }
  std::string Identifier2D(int column) const {
    // Two-dimensional columns are numbered on from the three-dimensional ones: with na3d = 40,
    // column 43 reads names2D[2]. A column of na3d or less would wrap below zero.
    return Trimmed(m_.ident.names2D[static_cast<std::size_t>(column - m_.cols.na3d - 1)]);
  }
 private:
  static std::size_t Index(Series s) { return static_cast<std::size_t>(s); }
  UnitId Register(Series s) {
    ts_[s] = units_.Id(kNames[Index(s)]);
    return ts_[s];
  }

  const peluna::Model& m_;
  Units& units_;
  TimeSeriesFiles& ts_;
};

// A selection of 0 takes in all groups. Otherwise the group's number must match, not its position
// in the list.
bool Selected(int selection, int group) { return selection == 0 || selection == group; }

// A list shorter than the family yields 0 instead of a read past its end. Group 0 then passes
// Selected only when the selection itself is 0.
int GroupNumber(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : 0; }

// The name of salinity class i: the stem and the class number.
std::string ClassName(std::string_view stem, int i) { return std::string(kFolder) + std::string(stem) + ffmt::I0(i); }

// Entry g - 1 belongs to invertebrate group number g, so 1 is Bivalve, 2 Polychaetes and 3
// Crustacean. Opening and closing both index this table and take its size as the upper limit of
// valid numbers.
constexpr Series kInvertebrates[] = {Series::Bivalve, Series::Polychaetes, Series::Crustacean};

// Files/MassLedger.WC with its two heading lines: what the fields hold and
// the state column of each.
void OpenLedger(const peluna::Model& model, Units& units, TimeSeriesFiles& ts) {
  constexpr std::string_view kName = "Files/MassLedger.WC";
  ts.ledger = units.Id(kName);
  // The string made by CommonLine is a temporary, but it lives to the end of the full expression
  // and so outlasts the view passed to StopWith.
  if (units.Open(ts.ledger, Mode::Replace) != 0) StopWith({CommonLine(kName)});
  // The literal holds the whole first heading line and the start of the second, which the loops
  // below extend by one blank and one name per column.
  std::string line =
      "% time (d); per state column below, the total of its sediment store (the column's unit times m^3; "
      "for a benthic column its amount summed over the points), then per column what the minimum biomasses "
      "and concentration floors added since the start (likewise)\n"
      "% columns:";
  // Bounded by the column count and by the size of the name table, so a table shorter than the
  // count gives fewer names rather than a read past its end.
  for (int c = 1; c <= model.cols.na3d && static_cast<std::size_t>(c) <= model.ident.iden3D.size(); ++c) {
    line += ' ';
    line += Trimmed(model.ident.iden3D[static_cast<std::size_t>(c - 1)].name);
  }
  // Here k counts from 1 within the two-dimensional columns, so no na3d offset is taken off as in
  // Identifier2D. These names must follow the three-dimensional ones to match the order the
  // heading announces.
  for (int k = 1; k <= model.cols.na2d && static_cast<std::size_t>(k) <= model.ident.names2D.size(); ++k) {
    line += ' ';
    line += Trimmed(model.ident.names2D[static_cast<std::size_t>(k - 1)]);
  }
  line += '\n';
  units.Write(ts.ledger, line);
}

}  // namespace

// Series::Count is a size, not a file; passing it would read one past the table.
std::string_view SeriesName(Series s) { return kNames[static_cast<std::size_t>(s)]; }

// Steps through the catalogue in a fixed order and tests the configuration as it goes. Ids are
// stored as the files are registered, so a stop partway leaves the later entries unset.
void Open_ts_files(const peluna::Model& model, Units& units, TimeSeriesFiles& ts) {
  const auto& c = model.config;
  const auto& cols = model.cols;
  const auto& sw = model.sw;
  const bool itsf = c.itsf;
  Opener open(model, units, ts);
  // Assigned in place, so the reference held by the Opener above stays valid. The reset empties
  // the family lists, which are filled by push_back below and would otherwise grow on a second
  // call, and sets the budget heading and progress counters back.
  ts = TimeSeriesFiles{};
  (void)units.CreateOutputFolders();  // a folder that cannot be made fails the first open below
  // Before any series is replaced: from here to the normal end of the run
  // the series may be cut short. A folder that cannot take the marker
  // cannot take the series either, whose opening below says why.
  (void)units.MarkUnfinished();

  // 1. Always.
  {
    // Opened by hand rather than through Reported, because its failure message has three lines and
    // it is where a missing folder first shows.
    const UnitId first = units.Id(SeriesName(Series::AllVariablesWC));
    ts[Series::AllVariablesWC] = first;
    if (units.Open(first, Mode::Replace) != 0) {
      StopWith({"Open_ts_files(): Error on attempt to open 1st ts file:",
                "      Ensure you have created a \"Files/\" subdirectory",
                "      for PELUNA to write the time series output."});
    }
  }
  open.Reported(Series::MassBalanceWC, "Open_ts_files(): Error on attempt to open mb file:");
  open.Reported(Series::MassBalanceSED, "Open_ts_files(): Error on attempt to open mb file:");
  open.Reported(Series::AllVariablesVAR, "Open_ts_files(): Error on attempt to open variance file:");
  open.Reported(Series::HydrodynamicsVAR, "Open_ts_files(): Error on attempt to open hydro var file:");
  open.Reported(Series::VolAndAreaWC, "Open_ts_files(): Error on attempt to open vol & area file:");
  open.Reported(Series::Error3D, "Open_ts_files(): Error on attempt to open 3D error file:");
  open.ReportedCommon(Series::HydrodynamicsWC);
  // Has no Series entry, so its id has its own field and its name comes from the header constant.
  ts.budget = units.Id(kBudgetFile);
  if (units.Open(ts.budget, Mode::Replace) != 0) StopWith({CommonLine(kBudgetFile)});

  // 2. Integrated series.
  if (itsf) {
    open.Reported(Series::AllVariablesITS, "Open_ts_files(): Error on attempt to open ITS file:");
    open.Reported(Series::HydrodynamicsITS, "Open_ts_files(): Error on attempt to open ITS file:");
  }

  // 3. Salinity classes: five files each, failures ignored.
  const int nsdiv = std::max(c.nsdiv, 0);
  // Sized before the loops below, which assign by index i - 1. A negative nsdiv was clamped to 0
  // first, since the cast would turn it into a huge size.
  ts.salinity.resize(static_cast<std::size_t>(nsdiv));
  // Pointers to members let one loop fill the five fields. Entry f here must belong to stem f in
  // the list below; a changed order in one of them would put ids under the wrong field.
  UnitId SalinityClassFiles::*const kClassFiles[] = {&SalinityClassFiles::means, &SalinityClassFiles::variances,
                                                     &SalinityClassFiles::hydroMeans,
                                                     &SalinityClassFiles::hydroVariances, &SalinityClassFiles::volume};
  constexpr std::string_view kClassStems[] = {"ALLSALser", "ALLSVser", "HYSALser", "HYSVser", "SVOLser"};
  for (std::size_t f = 0; f < std::size(kClassStems); ++f) {
    // The file kind is the outer loop, so the files of one stem are opened for classes 1 to nsdiv
    // before the next stem begins.
    for (int i = 1; i <= nsdiv; ++i) {
      UnitId& id = ts.salinity[static_cast<std::size_t>(i - 1)].*kClassFiles[f];
      id = units.Id(ClassName(kClassStems[f], i));
      open.Ignore(id);
    }
  }

  // 4. Phytoplankton groups.
  for (std::size_t i = 0; i < cols.colPhyto.size(); ++i) {
    // Both ids are registered for each group, opened or not, so position i means the same group in
    // colPhyto, phyWC and phyITS.
    ts.phyWC.push_back(open.Column(cols.colPhyto[i], ".WC"));
    ts.phyITS.push_back(open.Column(cols.colPhyto[i], ".ITS"));
    // With gs = 2 and aphy = {1, 3, 2}, the group at position 2 is opened and the first two are
    // merely registered.
    if (Selected(c.gs, GroupNumber(c.aphy, i))) {
      open.Ignore(ts.phyWC.back());
      if (itsf) open.Ignore(ts.phyITS.back());
    }
  }

  // 5. Algal stores.
  const std::pair<const std::vector<int>*, std::vector<UnitId>*> stores[] = {
      {&cols.colTX, &ts.txWC}, {&cols.colIN, &ts.inWC}, {&cols.colIP, &ts.ipWC}, {&cols.colIC, &ts.icWC}};
  // The stores follow neither the group selection nor itsf: each column in the four lists gets one
  // .WC file.
  for (const auto& [columns, ids] : stores) {
    for (int column : *columns) {
      ids->push_back(open.Column(column, ".WC"));
      open.Ignore(ids->back());
    }
  }

  // 6. Jellyfish.
  if (c.njel > 0) open.Kept(Series::Jellyfish, kJellyfishRecordLength);

  // 7, 8. Zooplankton groups.
  for (std::size_t i = 0; i < cols.colZoop.size(); ++i) {
    ts.zooWC.push_back(open.Column(cols.colZoop[i], ".WC"));
    ts.zooITS.push_back(open.Column(cols.colZoop[i], ".ITS"));
    if (Selected(c.zs, GroupNumber(c.azoo, i))) {
      // The two files of a group differ in weight: a failed .WC stops the run, a failed .ITS is
      // passed over.
      open.Keep(ts.zooWC.back());
      if (itsf) open.Ignore(ts.zooITS.back());
    }
  }
  if (c.nzoo > 0) open.Reported(Series::ZoopCarbonFlux, "Open_ts_files(): Error on attempt to open ZoopCarbonFlux.WC:");

  // 9. Fish groups.
  for (std::size_t i = 0; i < cols.colFish.size(); ++i) {
    ts.fishWC.push_back(open.Column(cols.colFish[i], ".WC"));
    if (Selected(c.fs, GroupNumber(c.afsh, i))) open.Keep(ts.fishWC.back());
  }

  // 10. Egg and larvae groups, whether or not the integrated series are on.
  for (std::size_t i = 0; i < cols.colEgg.size() && i < cols.colLarvae.size(); ++i) {
    ts.eggITS.push_back(units.Id(std::string(kFolder) + open.Identifier3D(cols.colEgg[i]) +
                                open.Identifier3D(cols.colLarvae[i]) + ".ITS"));
    open.Keep(ts.eggITS.back());
  }

  // 11. Fish fluxes.
  if (c.nfsh > 0) {
    open.Reported(Series::FishCarbonFlux, "Open_ts_files(): Error on attempt to open FishCarbonFlux.WC:");
    open.Reported(Series::FishGrazing, "Open_ts_files(): Error on attempt to open FishGrazing.WC:");
    open.Reported(Series::Fish, "Open_ts_files(): Error on attempt to open Fish.WC:");
  }

  // 12, 13.
  if (sw.simPhyto) open.Kept(Series::Phytoplankton);
  if (sw.simZoo) {
    open.Kept(Series::Zooplankton);
    open.Kept(Series::ZoopGrazing);
  }

  // 14. Pathogens, by their viable column.
  if (sw.simPathogens) {
    for (int p = 0; p < cols.colPath.rows; ++p) {
      ts.pathWC.push_back(open.Column(cols.colPath.at(p, peluna::kPathViable), ".WC"));
      open.Keep(ts.pathWC.back());
    }
    if (itsf) {
      // A second pass, so the .WC files of all pathogens are opened before the first .ITS file.
      // Without itsf pathITS stays empty, unlike phyITS and zooITS, whose ids are registered in
      // any case.
      for (int p = 0; p < cols.colPath.rows; ++p) {
        ts.pathITS.push_back(open.Column(cols.colPath.at(p, peluna::kPathViable), ".ITS"));
        open.Keep(ts.pathITS.back());
      }
    }
  }

  // 15. Benthic files.
  if (c.nmac > 0) open.ReportedCommon(Series::Macroalgae);
  if (c.nsea > 0) open.ReportedCommon(Series::Seagrass);

  // 16. Clams.
  for (std::size_t i = 0; i < cols.colClam.size(); ++i) {
    // Clams are benthic columns, so their names come from the two-dimensional table.
    ts.clamBEN.push_back(units.Id(std::string(kFolder) + open.Identifier2D(cols.colClam[i]) + ".BEN"));
    if (units.Open(ts.clamBEN.back(), Mode::Replace) != 0) {
      // The message gives the clam's position counted from 1, not its file name: a failure at i =
      // 0 ends in 1.
      const std::string line = "Open_ts_files(): Error on attempt to open CLAMx.BEN " + ffmt::I0(static_cast<long long>(i) + 1);
      StopWith({line});
    }
  }

  // 17. Invertebrates by group number.
  for (int i = 0; i < std::max(c.ninv, 0); ++i) {
    const int g = GroupNumber(c.ainv, static_cast<std::size_t>(i));
    // Numbers outside the table open nothing. That includes the 0 that GroupNumber returns when
    // ninv exceeds the length of ainv.
    if (g >= 1 && g <= static_cast<int>(std::size(kInvertebrates))) {
      open.ReportedCommon(kInvertebrates[g - 1]);
    }
  }

  // 18. Nutrients.
  if (sw.simNutrients) {
    // Pairs a file with its condition, so the opening order reads straight from the table. With
    // simBacteria on and itsf off, for example, BacteriaWC and BacteriaSED are opened and
    // BacteriaITS is not.
    struct Row {
      Series s;
      bool wanted;
    };
    const Row rows[] = {
        {Series::OxygenWC, true},
        {Series::OxygenITS, itsf},
        {Series::OxygenSED, true},
        {Series::NitrogenWC, true},
        {Series::NitrogenSED, true},
        {Series::NitrogenITS, itsf},
        {Series::PhosphorusWC, true},
        {Series::PhosphorusSED, true},
        {Series::PhosphorusITS, itsf},
        {Series::CarbonOrgWC, true},
        {Series::CarbonOrgSED, true},
        {Series::CarbonOrgITS, itsf},
        {Series::BacteriaWC, sw.simBacteria},
        {Series::BacteriaSED, sw.simBacteria},
        {Series::BacteriaITS, sw.simBacteria && itsf},
        {Series::CarbonInorgWC, sw.simInorganicC},
        {Series::CarbonInorgITS, sw.simInorganicC && itsf},
        {Series::SilicaWC, sw.simSilica},
    };
    for (const Row& r : rows) {
      if (r.wanted) open.ReportedCommon(r.s);
    }
    OpenLedger(model, units, ts);
  }

  // 19. Suspended solids.
  if (sw.simSSOL) {
    open.ReportedCommon(Series::SuspSolidsWC);
    if (itsf) open.ReportedCommon(Series::SuspSolidsITS);
  }

  // 20. Geochemistry: every dissolved, then every particulate component.
  if (sw.simGeochem) {
    // Both lists append to the same two vectors, so particulate ids start at position
    // colDICHM.size(): with 3 dissolved components the first particulate one is at index 3.
    // Writers depend on this order.
    for (const auto* list : {&cols.colDICHM, &cols.colPICHM}) {
      for (int column : *list) {
        ts.gchWC.push_back(open.Column(column, ".WC", "GCH_"));
        ts.gchITS.push_back(open.Column(column, ".ITS", "GCH_"));
        open.Ignore(ts.gchWC.back());
        if (itsf) open.Ignore(ts.gchITS.back());
      }
    }
  }

  // 21. Acid sulfate soils.
  if (sw.simASS && itsf) open.Ignored(Series::AcidSulfateSoilsITS);

  // 22.
  if (c.debug) peluna::DebugLine(model.debug, "  time series files opened OK");

  // One zeroed volume per row of the water-column state; the clamp keeps a negative row count from
  // becoming a huge size in the cast.
  ts.volume.assign(static_cast<std::size_t>(std::max(model.WQ3D.a3d.rows(), 0)), 0.0f);
  // A salinity class can at most hold all cells, and classPoints likewise all sediment points, so
  // these capacities spare the step writers any growth.
  ts.classCells.reserve(ts.volume.size());
  ts.classPoints.reserve(static_cast<std::size_t>(std::max(model.WQ3D.sed.rows(), 0)));
  // A starting capacity, not a limit: a longer row makes the string grow.
  ts.row.reserve(512);
}

// The conditions are tested again on the model as it is now rather than remembered from the
// opening. The catalogue is const here, so its ids stay as they were after the files are closed.
void CLOSE_TS_FILES(const peluna::Model& model, Units& units, const TimeSeriesFiles& ts) {
  const auto& c = model.config;
  const auto& sw = model.sw;
  const bool itsf = c.itsf;
  auto close = [&](Series s) { units.Close(ts[s]); };
  auto closeAll = [&](const std::vector<UnitId>& ids) {
    for (UnitId id : ids) units.Close(id);
  };

  // 1.
  close(Series::AllVariablesWC);
  if (itsf) {
    for (Series s : {Series::AllVariablesITS, Series::HydrodynamicsITS, Series::OxygenITS, Series::NitrogenITS,
                     Series::CarbonOrgITS, Series::PhosphorusITS}) {
      close(s);
    }
  }
  for (Series s : {Series::AllVariablesVAR, Series::VolAndAreaWC, Series::HydrodynamicsVAR}) close(s);
  // 2.
  for (const auto& f : ts.salinity) {
    // Runs over the classes the opening created, not over nsdiv, so a changed nsdiv cannot make it
    // miss or overrun one.
    for (UnitId id : {f.means, f.variances, f.hydroMeans, f.hydroVariances, f.volume}) units.Close(id);
  }
  // 3. The selected groups as the selections stand now.
  for (std::size_t i = 0; i < ts.phyWC.size(); ++i) {
    // If gs was 0 at the opening and is 2 now, all groups were opened but just group 2 is closed
    // here; the others wait for the registry to close.
    if (Selected(c.gs, GroupNumber(c.aphy, i))) units.Close(ts.phyWC[i]);
  }
  for (std::size_t i = 0; i < ts.zooWC.size(); ++i) {
    if (Selected(c.zs, GroupNumber(c.azoo, i))) units.Close(ts.zooWC[i]);
  }
  if (c.nfsh > 0) {
    for (std::size_t i = 0; i < ts.fishWC.size(); ++i) {
      if (Selected(c.fs, GroupNumber(c.afsh, i))) units.Close(ts.fishWC[i]);
    }
    close(Series::FishCarbonFlux);
    close(Series::FishGrazing);
  }
  // 4.
  close(Series::Jellyfish);
  if (c.nmac > 0) close(Series::Macroalgae);
  if (c.nsea > 0) close(Series::Seagrass);
  closeAll(ts.clamBEN);
  for (const auto* ids : {&ts.txWC, &ts.inWC, &ts.ipWC, &ts.icWC}) closeAll(*ids);
  for (int i = 0; i < std::max(c.ninv, 0); ++i) {
    const int g = GroupNumber(c.ainv, static_cast<std::size_t>(i));
    // The same number and range test as in the opening, so the same invertebrate files are picked
    // as long as ainv is unchanged.
    if (g >= 1 && g <= static_cast<int>(std::size(kInvertebrates))) close(kInvertebrates[g - 1]);
  }
  // 5.
  for (Series s : {Series::Phytoplankton, Series::Zooplankton, Series::Fish, Series::OxygenWC, Series::OxygenSED,
                   Series::NitrogenWC, Series::NitrogenSED, Series::PhosphorusWC, Series::PhosphorusSED}) {
    close(s);
  }
  if (sw.simSSOL) {
    close(Series::SuspSolidsWC);
    if (itsf) close(Series::SuspSolidsITS);
  }
  close(Series::CarbonOrgWC);
  close(Series::CarbonOrgSED);
  if (sw.simBacteria) {
    close(Series::BacteriaWC);
    close(Series::BacteriaSED);
  }
  if (sw.simInorganicC) {
    close(Series::CarbonInorgWC);
    if (itsf) close(Series::CarbonInorgITS);
  }
  close(Series::ZoopGrazing);
  close(Series::HydrodynamicsWC);
  // 6.
  if (sw.simPathogens) {
    closeAll(ts.pathWC);
    if (itsf) closeAll(ts.pathITS);
  }
  // 7.
  if (sw.simSilica) close(Series::SilicaWC);
}

}  // namespace peluna_fileio

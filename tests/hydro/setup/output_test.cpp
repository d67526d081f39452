/*
 * Checks how results travel from the layer stores into the netCDF simulation file. A word symbol
 * is resolved to a parameter record and a column number, SetUpForParamOutputs binds the selected
 * columns and defines the file's variables, and the Output calls then write profiles, outflows and
 * time series. The tests fill the stores through mapped layers or the initial profile, close the
 * file with EXITTRSIMIO_OK, and read it back with Reader. Along the way salinity changes from a
 * mass fraction to psu, and layers are stored with the bottom one last.
 */
#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/paraminfomodule.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "setupfixture.hpp"
#include "support/wqstandin.hpp"

using setupfixture::Load;
using testsupport::Lines;
namespace pim = paraminfomodule;

namespace {

// The unnamed namespace gives this helper internal linkage, so the function of the same name in
// the forcing tests cannot clash with it when both are linked into one program.
int EnumOf(const char* symbol) {
  int value = 0;
  simulateableclass::NameToParam(symbol, value);
  return value;
}

// Twenty state columns: DINOF in column 14, EXTC last.
wqstandin::Columns ModelWithDinof(int numColumns = 20) {
  // The loop makes numColumns - 1 names and EXTC completes the count. Because index 13 is
  // overwritten before EXTC is added, numColumns must be at least 15.
  std::vector<std::string> names;
  for (int i = 1; i < numColumns; ++i) names.push_back("C" + std::to_string(i));
  names[13] = "DINOF";
  names.push_back("EXTC");
  return wqstandin::Columns{names, {"SLOUGH"}, std::vector<int>(numColumns, 1)};
}

// Reads variables of a closed simulation file.
class Reader {
 public:
  // Records a failed open but cannot end the test, since fatal googletest assertions are not
  // allowed in a constructor. Construct it after EXITTRSIMIO_OK has succeeded, so that the results
  // are in the file.
  explicit Reader(const std::string& path) { EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR); }
  ~Reader() { nc_close(id_); }
  bool Has(const std::string& name) const {
    int v;
    return nc_inq_varid(id_, name.c_str(), &v) == NC_NOERR;
  }
  // Returns the whole variable flattened, whatever its number of dimensions. The length is the
  // product of the dimension lengths, and the last dimension varies fastest: with 40 positions to
  // a record, position p of record r (both from 1) is at index (r - 1) * 40 + p - 1.
  std::vector<float> Floats(const std::string& name) const {
    int v = -1, ndims = 0;
    EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &v), NC_NOERR) << name;
    nc_inq_varndims(id_, v, &ndims);
    std::vector<int> dims(ndims);
    nc_inq_vardimid(id_, v, dims.data());
    // Starting at 1 makes a variable without dimensions yield one value.
    std::size_t n = 1;
    for (int d : dims) {
      std::size_t len = 0;
      nc_inq_dimlen(id_, d, &len);
      n *= len;
    }
    std::vector<float> values(n);
    EXPECT_EQ(nc_get_var_float(id_, v, values.data()), NC_NOERR) << name;
    return values;
  }
  // Passes the address of a single index, so it suits variables of one dimension only; netCDF
  // reads one index per dimension from that address.
  int IntAt(const std::string& name, std::size_t index) const {
    int v = -1, value = 0;
    nc_inq_varid(id_, name.c_str(), &v);
    EXPECT_EQ(nc_get_var1_int(id_, v, &index, &value), NC_NOERR) << name;
    return value;
  }
  double DoubleAt(const std::string& name, std::size_t index) const {
    int v = -1;
    double value = 0;
    nc_inq_varid(id_, name.c_str(), &v);
    EXPECT_EQ(nc_get_var1_double(id_, v, &index, &value), NC_NOERR) << name;
    return value;
  }

 private:
  int id_ = -1;
};

// A scratch layer holding its own values, as the outflow aliquots do.
layerclass::Layer Aliquot(float volume, float temperature, float salinityFrac) {
  layerclass::Layer layer;
  // Slots 0 to 12 are the physical attributes and slot 13 the absorption coefficient. Attribute
  // numbers map to slots by subtracting 501: 502, temperature, is slot 1, and 510, volume, is slot
  // 9.
  layer.owned = std::make_unique<float[]>(14);
  // These raw pointers point into the block held by owned. Moving a unique_ptr leaves the block
  // where it is, so they stay valid as long as that block has an owner.
  layer.PhysAttrib = layer.owned.get();
  layer.AbsorpCoeff = layer.owned.get() + 13;
  layer.PhysAttrib[9] = volume;
  layer.PhysAttrib[1] = temperature;
  // A mass fraction, not psu: 0.0005 here appears in the file as 0.5.
  layer.PhysAttrib[2] = salinityFrac;
  return layer;
}

// Keeps the stores, the layers mapped onto them and the output together for a test's lifetime.
// Members are destroyed in reverse order, so out and layers go before the stores, and the run goes
// last.
struct Lake {
  std::unique_ptr<setupfixture::Run> run;
  physdatastruct::PhysDataStore phys;
  wqdatastruct::WQDataStore wqStore;
  peluna::Model model;
  std::vector<layerclass::Layer> layers;
  troutput::Output out;
};

// Builds the stores of one basin with R rows per list and sets up the output.
void Build(Lake& lake, const simfixture::Spec& spec, int R, bool withWQ) {
  // The second argument makes Load read the model parameters too; the stores below take them from
  // run.consts.
  lake.run = Load(spec, true);
  // A fatal assertion here returns from Build only; the calling test carries on with a half-built
  // Lake.
  ASSERT_FALSE(lake.run->outcome.stopped) << lake.run->outcome.stopMessage;
  auto& run = *lake.run;
  physdatastruct::InstantiatePhysDataStore(lake.phys, run.setup, run.consts, 1, R);
  const auto symbols = trsetupdata::WordSymbolsV(run.setup);
  if (withWQ) {
    ASSERT_TRUE(run.Step([&] {
      wqdatastruct::InstantiateWQDataStore(lake.wqStore, lake.model, run.setup, run.consts, 2000060, 1, R, 1.0f,
                                           symbols, ModelWithDinof());
    })) << run.outcome.stopMessage;
  }
  // Sized before the mapping, because the loop writes pointers into the elements themselves.
  lake.layers.resize(R);
  physdatastruct::FlagNewLLforPhysData(lake.phys);
  if (withWQ) wqdatastruct::FlagNewLLforWQData(lake.wqStore);
  // Row k of the stores becomes layers[k]. Lake layers count from 1 at the bottom, so row 0 does
  // not appear in the profiles and R rows give at most R - 1 wet layers.
  for (int k = 0; k < R; ++k) {
    auto& l = lake.layers[k];
    // After this the layer and the store share memory: a value written through layers[k] is what
    // the output later reads.
    physdatastruct::MapTovralLayerPhys(lake.phys, l.PhysAttrib, l.AbsorpCoeff, k);
    if (withWQ) wqdatastruct::MapTovralLayerWQ(lake.wqStore, lake.model, l.WQAttrib, l.AbsorpCoeff, l.TotsAttrib, k);
  }
  ASSERT_TRUE(run.Step([&] {
    troutput::SetUpForParamOutputs(lake.out, run.sim, lake.phys, lake.wqStore, lake.model, symbols, R - 1,
                                   trsetupdata::TotNumOfProfiles(run.setup), trsetupdata::TotNumOfTimeSteps(run.setup),
                                   withWQ);
  })) << run.outcome.stopMessage << run.outcome.out;
}

}  // namespace

// Follows the lookup of a word symbol through its outcomes: a physical column, a state column, a
// derived total and the refusals. The log is part of what is checked, because its second line
// shows whether a column had to be looked up.
TEST(OutputParamList, PhysicalAndWaterQualitySelections) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  std::unique_ptr<setupfixture::Run> run = Load(spec, true);
  peluna::Model model;
  wqdatastruct::WQDataStore store;
  // TN is not among the model's state columns, so the store adds it as a derived total behind
  // them; with twenty state columns it becomes column 21.
  std::vector<std::string> symbols = {"TEMPTURE", "DINOF", "TN"};
  ASSERT_TRUE(run->Step([&] {
    wqdatastruct::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, 27, 1.0f, symbols,
                                         ModelWithDinof());
  }));
  pim::ParamList list;
  pim::InitialiseParamList(list, true);
  // The list holds its symbols padded with blanks to 20 characters, while callers pass them
  // unpadded.
  EXPECT_EQ(list.paramInfo_V[0].wordSymbol, "TEMPTURE            ");
  EXPECT_EQ(list.paramInfo_V[6].wordSymbol, "LAYER_HTS           ");
  EXPECT_EQ(list.paramInfo_V[460].wordSymbol, "VOL                 ");

  struct Case {
    const char* word;
    // A value of -1 skips the position check, as for TN.
    std::ptrdiff_t record;  // 0-based position in the list
    int enumVal;
    int column;
    // True when the call must log a column number. That holds for the two water-quality symbols;
    // the physical ones have numbers of 502 and 508 without a lookup.
    bool columnLine;
  } cases[] = {{"TEMPTURE", 0, 2, 502, false},
               {"SIGMA_T", 3, 4, 508, false},
               {"DINOF", 8, 9, 14, true},
               {"TN", -1, EnumOf("TN"), 21, true}};
  for (const auto& c : cases) {
    // Emptied before each call so that lines[0] is the first line of this lookup.
    run->log.str("");
    const pim::ParamInfoRecord* rec = nullptr;
    ASSERT_TRUE(run->Step([&] { pim::MapToParamInfoRecord(list, c.word, rec, model, store); }))
        << c.word << " " << run->outcome.stopMessage;
    if (c.record >= 0) {
      // Compares addresses: the caller gets a pointer into the list, not a copy, so the list must
      // outlive it.
      EXPECT_EQ(rec, &list.paramInfo_V[c.record]) << c.word;
    }
    EXPECT_EQ(pim::ParamEnumVal(rec), c.enumVal) << c.word;
    EXPECT_EQ(pim::ColumnNum(rec), c.column) << c.word;
    const auto lines = Lines(run->logText());
    EXPECT_EQ(lines[0], " MapToParamInfoRecord:  |word symbol| = |" + std::string(c.word) + "|");
    EXPECT_EQ(lines.size(), c.columnLine ? 2u : 1u) << c.word;
    if (c.columnLine) {
      EXPECT_EQ(lines[1], std::string(25, ' ') + "Column Number = " + ffmt::I(c.column, 3));
    }
  }
  // The same symbol again: the same record, only the first line.
  run->log.str("");
  const pim::ParamInfoRecord* again = nullptr;
  pim::MapToParamInfoRecord(list, "DINOF", again, model, store);
  EXPECT_EQ(again, &list.paramInfo_V[8]);
  // The missing second line shows that the record remembers its column number after the first
  // lookup.
  EXPECT_EQ(Lines(run->logText()).size(), 1u);

  // LAYER_HTS is refused like DINOF when water quality is off, although it stands among the first
  // records. SLOUGH is known to the model, but as a benthic column, so it has no valid state
  // column. The leading blank in " TEMPTURE" is significant and makes the symbol unknown.
  struct Failure {
    const char* word;
    bool doWQ;
    const char* stop;
  } failures[] = {
      {"DINOF", false, "MapTOParamInfoRecord:  WQ word symbol but WQ not selected error"},
      {"LAYER_HTS", false, "MapTOParamInfoRecord:  WQ word symbol but WQ not selected error"},
      {"NIL", true, "MapToParamInfoRecord:  invalid WQ column number returned from PELUNA"},
      {"SLOUGH", true, "MapToParamInfoRecord:  invalid WQ column number returned from PELUNA"},
      {" TEMPTURE", true, "MapToParamInfoRecord:  word symbol not found error"},
      {"NOSUCHSYM", true, "MapToParamInfoRecord:  word symbol not found error"},
  };
  for (const auto& f : failures) {
    // A new list for each case, because lookups leave their results in the records and doWQ is
    // fixed when the list is initialised.
    pim::ParamList fresh;
    pim::InitialiseParamList(fresh, f.doWQ);
    const pim::ParamInfoRecord* rec = nullptr;
    EXPECT_FALSE(run->Step([&] { pim::MapToParamInfoRecord(fresh, f.word, rec, model, store); })) << f.word;
    EXPECT_EQ(run->outcome.stopMessage, f.stop) << f.word;
  }
}

// The worked example: 40 layer positions, 12 wet layers.
TEST(ResultOutput, ProfileRecordLayoutAndPsu) {
  Lake lake;
  Build(lake, simfixture::Spec{}, 41, false);
  auto& run = *lake.run;
  // The fixture selects TEMPTURE and SALINITY by default.
  EXPECT_EQ(lake.out.parameter_V.size(), 2u);
  const auto log = run.logText();
  EXPECT_NE(log.find(" TrOutput.SetUpForParamOutputs:\n    Contents of wordSymbol_V:-\n   TEMPTURE     SALINITY  \n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("      maxNumOfWetLayers = 40   totNumOfProfiles = 3   doWQCalcns = F\n"), std::string::npos);
  EXPECT_NE(log.find(" Output parameter number   2:\n    WordSymbol = SALINITY            \n"), std::string::npos);

  troutput::OutputMappedColumns(lake.out);
  EXPECT_NE(run.logText().find("   layer attribute (= column number) =  502\n"), std::string::npos);

  // The time is the year and day number with the fraction of the day, so .5 means noon.
  troutput::OutputProfiles(lake.out, run.sim, 2000060.5, 12);
  // Has to come before the Reader, which opens the file by path on its own.
  ASSERT_TRUE(trsimio::EXITTRSIMIO_OK(run.sim));

  Reader file(run.path());
  EXPECT_EQ(file.IntAt("tovralLayerCount", 0), 12);
  EXPECT_DOUBLE_EQ(file.DoubleAt("tovralTime", 0), simfixture::JulianDay(2000060, 0.5));
  const auto heights = file.Floats("tovralLAYER_HTS_Var");
  const auto temps = file.Floats("tovralTEMPTURE_Var");
  const auto sals = file.Floats("tovralSALINITY_Var");
  // Three profile records of 40 positions each, all allocated even though only the first is
  // written.
  ASSERT_EQ(heights.size(), 3u * 40u);
  // Positions 1..28 of record 1 are not written; 29 is the top layer slot,
  // 40 the bottom layer (the profile's first point).
  for (int p = 1; p <= 28; ++p) EXPECT_FLOAT_EQ(heights[p - 1], -9999.9f) << p;
  // Layer k is at position 41 - k, so twelve wet layers fill positions 29 to 40. The initial
  // profile has three points, which leaves the upper nine wet layers with a height of 0; they are
  // written all the same.
  for (int p = 29; p <= 37; ++p) EXPECT_FLOAT_EQ(heights[p - 1], 0.0f) << p;
  // The third and highest profile point: layer 3, position 38, index 37.
  EXPECT_FLOAT_EQ(heights[37], 9.0f);
  EXPECT_FLOAT_EQ(heights[38], 5.0f);
  EXPECT_FLOAT_EQ(heights[39], 2.0f);
  EXPECT_FLOAT_EQ(temps[39], 8.0f);
  EXPECT_FLOAT_EQ(sals[37], 0.4f);  // 0.0004 mass fraction
  EXPECT_FLOAT_EQ(sals[39], 0.5f);
  EXPECT_FLOAT_EQ(sals[27], -9999.9f);
  // Index 40 is the first position of the second record.
  EXPECT_FLOAT_EQ(heights[40], -9999.9f);  // record 2 never opened
  // The store itself still holds mass fractions.
  EXPECT_FLOAT_EQ(lake.phys.physclAttribsArray.At(40, 503), 0.0005f);
}

// Covers the outputs that are not profiles. Outflows are matched to their variables by position in
// the vector, and each time series has its own place in the file that moves on with the calls.
TEST(ResultOutput, OutflowsAndDailySeries) {
  Lake lake;
  simfixture::Spec spec;
  spec.doNonNeutralAtmosCalc = 1;
  Build(lake, spec, 27, false);
  auto& run = *lake.run;
  std::vector<layerclass::Layer> aliquots;
  // Outlets come first in set-up order and the overflow last; swapping the two would put the
  // values under the wrong names.
  aliquots.push_back(Aliquot(1000.0f, 11.0f, 0.0005f));  // outlet OUT1
  aliquots.push_back(Aliquot(250.0f, 13.0f, 0.0002f));   // overflow
  troutput::OutputProfiles(lake.out, run.sim, 2000060.5, 3);
  troutput::OutputOutflows(lake.out, run.sim, 2000061.0, aliquots);
  // Two calls in a row must land in entries 0 and 1, without a time being passed in.
  troutput::OutputTimeStepEvap(run.sim, 1.0e-4f);
  troutput::OutputTimeStepEvap(run.sim, 2.0e-4f);
  troutput::OutputLmon_ob(run.sim, -12.5f);
  troutput::OutputDailyEvap(run.sim, 3.0e-3f);
  troutput::OutputSunriseSunsetTimes(run.sim, 23000, 64000);
  ASSERT_TRUE(trsimio::EXITTRSIMIO_OK(run.sim));

  Reader file(run.path());
  struct Entry {
    const char* name;
    float value;
  } entries[] = {{"withdrawal_OUT1VOL_Var", 1000.0f}, {"withdrawal_OUT1TEMPTURE_Var", 11.0f},
                 {"withdrawal_OUT1SALINITY_Var", 0.5f}, {"overflow_VOL_Var", 250.0f},
                 {"overflow_TEMPTURE_Var", 13.0f},      {"overflow_SALINITY_Var", 0.2f}};
  // Using at() turns an empty result into an exception instead of a read past the end.
  for (const auto& e : entries) EXPECT_FLOAT_EQ(file.Floats(e.name).at(0), e.value) << e.name;
  const auto profile = file.Floats("tovralSALINITY_Var");
  // With R = 27 a record has 26 positions, so the third and top wet layer is at position 24, index
  // 23.
  EXPECT_FLOAT_EQ(profile[23], 0.4f);
  const auto evap = file.Floats("tovralEVAP_TIMESTEP_Var");
  EXPECT_FLOAT_EQ(evap[0], 1.0e-4f);
  EXPECT_FLOAT_EQ(evap[1], 2.0e-4f);
  // The third step was not output, so its entry keeps the fill value.
  EXPECT_FLOAT_EQ(evap[2], -9999.9f);
  EXPECT_FLOAT_EQ(file.Floats("tovralL_MON_OB_Var")[0], -12.5f);
  EXPECT_FLOAT_EQ(file.Floats("tovralEVAP_DAILY_Var")[0], 3.0e-3f);
  EXPECT_EQ(file.IntAt("tovralSUNRISE_Var", 0), 23000);
  EXPECT_EQ(file.IntAt("tovralSUNSET_Var", 0), 64000);
}

// Selections keep their order in parameter_V, so the indices checked below follow spec.selections:
// 1 is DINOF and 2 is TN.
TEST(ResultOutput, MixOfPhysicalAndWaterQualityProfiles) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  spec.selections = {2, 9, EnumOf("TN"), 1};  // TEMPTURE, DINOF, TN, SALINITY
  // Stated separately from the list, so it has to be kept equal to the number of selections.
  spec.numOutputSelections = 4;
  Lake lake;
  Build(lake, spec, 27, true);
  auto& run = *lake.run;
  ASSERT_EQ(lake.out.parameter_V.size(), 4u);
  EXPECT_EQ(pim::ColumnNum(lake.out.parameter_V[1].record), 14);
  EXPECT_EQ(pim::ColumnNum(lake.out.parameter_V[2].record), 21);
  // The view covers R - 1 = 26 layers, leaving out row 0.
  EXPECT_EQ(lake.out.parameter_V[1].view.size(), 26);
  // Starts at 1 because the bottom lake layer is row 1. The values differ from layer to layer, so
  // a reversed or shifted order would be noticed.
  for (int k = 1; k <= 3; ++k) {
    lake.layers[k].WQAttrib[13] = 1.5f * k;  // DINOF
    lake.layers[k].TotsAttrib[0] = 10.0f * k;  // TN
  }
  troutput::OutputProfiles(lake.out, run.sim, 2000060.5, 3);
  std::vector<layerclass::Layer> aliquots;
  aliquots.push_back(Aliquot(10.0f, 9.0f, 0.001f));
  aliquots.push_back(Aliquot(0.0f, 9.0f, 0.0f));
  // Both aliquots point at these same two arrays and do not own them, so the arrays must live
  // until OutputOutflows returns.
  std::vector<float> wq(20, 0.0f), tots(1, 0.0f);
  wq[13] = 2.5f;
  tots[0] = 7.0f;
  for (auto& a : aliquots) {
    a.WQAttrib = wq.data();
    a.TotsAttrib = tots.data();
    // The two counts tell how an attribute number divides: 1 to 20 are read from WQAttrib and 21,
    // TN, from TotsAttrib.
    a.numWQ = 20;
    a.numTots = 1;
  }
  troutput::OutputOutflows(lake.out, run.sim, 2000061.0, aliquots);
  ASSERT_TRUE(trsimio::EXITTRSIMIO_OK(run.sim));

  Reader file(run.path());
  const auto dinof = file.Floats("tovralDINOF_Var");
  const auto tn = file.Floats("tovralTN_Var");
  // Layer k is written at position 27 - k: bottom layer last.
  EXPECT_FLOAT_EQ(dinof[25], 1.5f);
  // Layer 3 gives 1.5 * 3 = 4.5 at position 24, index 23. Index 22, just above the top wet layer,
  // must still hold the fill value.
  EXPECT_FLOAT_EQ(dinof[23], 4.5f);
  EXPECT_FLOAT_EQ(tn[24], 20.0f);
  EXPECT_FLOAT_EQ(dinof[22], -9999.9f);
  EXPECT_FLOAT_EQ(file.Floats("withdrawal_OUT1DINOF_Var")[0], 2.5f);
  EXPECT_FLOAT_EQ(file.Floats("withdrawal_OUT1TN_Var")[0], 7.0f);
  EXPECT_FLOAT_EQ(file.Floats("withdrawal_OUT1SALINITY_Var")[0], 1.0f);
}

// Build has already defined the result variables, so this file counts as one with results even
// though no profile was written. Defining them a second time must be stopped.
TEST(ResultOutput, FileWithResultsIsRefused) {
  Lake lake;
  Build(lake, simfixture::Spec{}, 27, false);
  auto& run = *lake.run;
  ASSERT_TRUE(trsimio::EXITTRSIMIO_OK(run.sim));
  // The open refuses a file with results; opened past it, the definitions
  // refuse it too.
  trsimio::SimFile second;
  // The outer check expects true because InitTrSimIO_OK reports the refusal by returning false and
  // does not stop the run.
  EXPECT_TRUE(run.Step([&] { EXPECT_FALSE(trsimio::InitTrSimIO_OK(second, run.path())); }));
  ASSERT_EQ(second.file.Open(run.path(), true), NC_NOERR);
  // Set by hand because InitTrSimIO_OK did not accept the file, and SetUpForParamOutputs gets its
  // file through this SimFile.
  second.ncid = second.file.id();
  run.log.str("");
  troutput::Output out;
  EXPECT_FALSE(run.Step([&] {
    // The same sizes as in Build: 27 - 1 = 26 layers, 3 daily profiles and 3 * 24 = 72 hourly
    // steps. Only the earlier definitions can therefore be the reason for the stop.
    troutput::SetUpForParamOutputs(out, second, lake.phys, lake.wqStore, lake.model,
                                   trsetupdata::WordSymbolsV(run.setup), 26, 3, 72, false);
  }));
  EXPECT_EQ(run.outcome.stopMessage, "InitialiseOutputSimFile:  Error in setting sizes for results in output file");
  EXPECT_NE(run.logText().find(" InitialiseOutputSimFile:  Error in setting sizes for results in the output file\n"
                               "    (Check that it is not a previously written-to output file.)\n"),
            std::string::npos);
}

TEST(ResultOutput, DerivedTotalBeyondTheColumnRange) {
  // 497 state columns and one derived total: the total is column 498, which
  // no store column can carry.
  simfixture::Spec spec;
  spec.doWQ = 1;
  spec.selections = {EnumOf("TN")};
  spec.numOutputSelections = 1;
  // Assembled step by step because Build uses the model of twenty columns and asserts that the
  // output set-up succeeds, which must fail here.
  auto run = Load(spec, true);
  physdatastruct::PhysDataStore phys;
  physdatastruct::InstantiatePhysDataStore(phys, run->setup, run->consts, 1, 27);
  peluna::Model model;
  wqdatastruct::WQDataStore store;
  const auto symbols = trsetupdata::WordSymbolsV(run->setup);
  ASSERT_TRUE(run->Step([&] {
    // Instantiating the store with this many columns is still accepted; the number is refused only
    // when the output tries to map it.
    wqdatastruct::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, 27, 1.0f, symbols,
                                         ModelWithDinof(497));
  })) << run->outcome.stopMessage;
  troutput::Output out;
  EXPECT_FALSE(run->Step([&] {
    troutput::SetUpForParamOutputs(out, run->sim, phys, store, model, symbols, 26, 3, 72, true);
  }));
  EXPECT_EQ(run->outcome.stopMessage, "MapToOutputParamColumns:  Invalid attribute number");
  EXPECT_NE(run->logText().find(" ***! MapToOutputParamColumns:  attribColNum = 498   Invalid output attribute number\n"
                                "      This occurred while attempting to map to output parameter columns.\n"),
            std::string::npos);
}

TEST(ResultOutput, WetLayerCountOutsideTheRecordStops) {
  Lake lake;
  Build(lake, simfixture::Spec{}, 27, false);
  auto& run = *lake.run;
  // Just outside both ends: a profile needs at least one wet layer, and with R = 27 the record has
  // room for 26.
  for (int n : {0, 27}) {
    EXPECT_FALSE(run.Step([&] { troutput::OutputProfiles(lake.out, run.sim, 2000060.5, n); })) << n;
  }
}

// Attribute numbers select the array to read: first the state columns, then the totals directly
// behind them, 499 for the absorption coefficient and numbers above 500 for the physical
// attributes. Anything between the last total and 499 has no value behind it.
TEST(LayerValue, AttributeNumbers) {
  auto layer = Aliquot(5.0f, 12.0f, 0.001f);
  std::vector<float> wq = {1.0f, 2.0f};
  std::vector<float> tots = {3.0f};
  layer.WQAttrib = wq.data();
  layer.TotsAttrib = tots.data();
  layer.numWQ = 2;
  layer.numTots = 1;
  *layer.AbsorpCoeff = 0.3f;
  EXPECT_FLOAT_EQ(layerclass::Value(layer, 510), 5.0f);
  EXPECT_FLOAT_EQ(layerclass::LAYERVOLUME(layer), 5.0f);
  EXPECT_FLOAT_EQ(layerclass::Value(layer, 2), 2.0f);
  // With two state columns, number 3 is the first total, tots[0].
  EXPECT_FLOAT_EQ(layerclass::Value(layer, 3), 3.0f);
  EXPECT_FLOAT_EQ(layerclass::Value(layer, 499), 0.3f);
  std::ostringstream log;
  // Sends the log text to a local stream, since no Run provides one here. The scope must exist
  // before the failing call.
  zlt::RunLogScope scope(log);
  // Number 4 is one past the 2 + 1 values the layer holds, so the call must stop and not read
  // beyond tots.
  auto o = testsupport::Capture([&] { layerclass::Value(layer, 4); });
  EXPECT_EQ(o.stopMessage, "Value:  invalid attribute number.");
  EXPECT_EQ(log.str(), " ***! Value:  attribNum = 4   Invalid attribute.\n");
}

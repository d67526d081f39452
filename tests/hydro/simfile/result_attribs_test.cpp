// The texts of the profile variables: part of the result file format.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "simtest.hpp"

namespace {

using simtest::NcReport;
using simtest::Strings;
using simtest::WithoutErrorTexts;
using testsupport::Capture;
using trsimio::ResultAttribsOf;

// A parameter number and the three texts that ResultAttribsOf must return for it.
struct Expected {
  int value;
  std::string units, longName, title;
};

// Samples from the table of texts, compared character for character. The spelling of units and
// names ends up in the result files, so changing any sampled text in ResultAttribsOf breaks this
// test as well as the files' format.
TEST(TrsimioResultAttribs, EntriesGivenOneByOneAndByRule) {
  const std::vector<Expected> cases{
      {1, "psu", "Salinity", "Salinity"},
      {6, "m s^_1", "Characteristic Layer Speed", "Layer Speed"},
      {23, "ug C L^-1 day^-1", "Phytoplankton Production per Biomass", "Phyto Prodn per Biomass"},
      {150, "-", "Gross Zooplankton Production per Gross Phytoplankton Production", "GZP / GPP"},
      {273, "", "Tracer Concentration", "Tracer Concentration"},
      {328, "", "pH", "pH"},
      {24, "mg P L^-1 day^-1", "Phytoplankton P Excretion Rate", "Phytoplankton P Excretion"},
      {29, "mg C L^-1 day^-1", "Phytoplankton C Uptake Rate", "Phytoplankton C Uptake"},
      {36, "g(N) m^-3", "Internal N Freshwater Diatoms", "Internal N Freshwater Diatoms"},
      {44, "g(C) m^-3", "Internal C Dinoflagellates", "Internal C Dinoflagellates"},
      {57, "g m^-3", "Toxins Freshwater Diatoms", "Toxins Freshwater Diatoms"},
      {65, "g Zn m^-3", "P1 Zn Conc", "PHYTO1 Internal Zn Conc"},
      {141, "g Zn m^-3", "P1 Zn Conc", "PHYTO1 Internal Zn Conc"},
      {143, "g(C) m^-3", "Zooplankton Size 2", "ZOOP2"},
      {152, "mg P L^-1 day^-1", "Zooplankton P Excretion Rate", "Zooplankton P Excretion"},
      {159, "g(C) m^-3", "No of Fish Size 3", "NFSH3"},
      {191, "orgs m^-3", "Pathogen Group 2 (Inactivated)", "Pathogen2: Inactivated"},
      {199, "mg P L^-1 day^-1", "Bacteria P Uptake Rate", "Bacteria P Uptake"},
      {207, "mg L^-1", "Refractory Particulate Organic Phosphorous", "Refractory POP"},
      {212, "mg L^-1", "Labile Dissolved Organic Nitrogen", "Labile DON"},
      {221, "g Zn m^-3", "Particulate Organic Pb Conc", "Particulate Organic Pb Conc"},
      {261, "g Zn m^-3", "Dissolved Organic Mn Conc", "Dissolved Organic Mn Conc"},
      {264, "mg L^-1", "Particle Size 3", "Particle Size 3"},
      {449, "g m^-3", "", ""},
      {458, "-", "Saturation Index of 3st PurePhase", "SI of PP3"},
      {322, "g m^-3", "Hydrogen ion Conc", "Dissolved H+ concentration"},
  };
  for (const Expected& e : cases) {
    // Names the parameter number in a failure, since the three comparisons below print only texts.
    SCOPED_TRACE(e.value);
    const auto texts = ResultAttribsOf(e.value);
    EXPECT_EQ(texts.units, e.units);
    EXPECT_EQ(texts.longName, e.longName);
    EXPECT_EQ(texts.title, e.title);
  }
  // The long name of parameter 150 has 63 characters, one below the limit of 64 that the next test
  // applies to the whole range.
  EXPECT_EQ(ResultAttribsOf(150).longName.size(), 63U);
}

// Numbers without an entry get the default texts rather than an error. This covers numbers outside
// the range (0, -1, 462) and also 8 and 461 inside it.
TEST(TrsimioResultAttribs, DefaultEntryAndTheSizeOfEachGroup) {
  for (int value : {0, -1, 8, 461, 462}) {
    const auto texts = ResultAttribsOf(value);
    EXPECT_EQ(texts.units, "??") << value;
    EXPECT_EQ(texts.longName, "Unrecognized  Attribute") << value;
    EXPECT_EQ(texts.title, "Unrecognized  Attribute") << value;
  }
  // The totals guard the bounds of the groups: a range that gains or loses one number changes a
  // count even where no sample above covers it. Giving texts to a number that now has the default,
  // for instance, lowers 62 to 61 and has to be followed here.
  int defaults = 0;
  int hydrogen = 0;
  for (int value = 1; value <= 461; ++value) {
    const auto texts = ResultAttribsOf(value);
    defaults += texts.units == "??" ? 1 : 0;
    hydrogen += texts.longName == "Hydrogen ion Conc" ? 1 : 0;
    EXPECT_LE(texts.longName.size(), 64U);
  }
  EXPECT_EQ(defaults, 62);
  EXPECT_EQ(hydrogen, 127);
}

TEST(TrsimioResultAttribs, WrittenInOrderAndStoppedAtTheFirstFailure) {
  testsupport::TempDir dir;
  const std::string path = dir.file("attribs.nc");
  nc::File file;
  ASSERT_EQ(file.Create(path), NC_NOERR);
  int dim = -1, var = -1;
  ASSERT_EQ(nc_def_dim(file.id(), "n", 2, &dim), NC_NOERR);
  ASSERT_EQ(nc_def_var(file.id(), "v", NC_FLOAT, 1, &dim, &var), NC_NOERR);
  // Parameter 328 has empty units, so this also shows that an empty text is still written as an
  // attribute of length 0.
  EXPECT_TRUE(trsimio::SetNCVarAttribs_OK(328, file.id(), var));
  int natts = 0;
  nc_inq_varnatts(file.id(), var, &natts);
  // An ASSERT, because the loop below indexes the five names with the attribute number.
  ASSERT_EQ(natts, 5);
  const std::vector<std::string> names{"units", "long_name", "title", "_FillValue", "missing_value"};
  for (int a = 0; a < natts; ++a) {
    char name[NC_MAX_NAME + 1];
    // netCDF numbers attributes in the order they were created, so going through the numbers
    // checks the order of writing.
    nc_inq_attname(file.id(), var, a, name);
    EXPECT_EQ(name, names[static_cast<std::size_t>(a)]);
  }
  // Preset to 9 so that a failed inquiry cannot pass for a length of 0.
  std::size_t len = 9;
  nc_inq_attlen(file.id(), var, "units", &len);
  EXPECT_EQ(len, 0U);
  float fill = 0;
  nc_get_att_float(file.id(), var, "missing_value", &fill);
  EXPECT_FLOAT_EQ(fill, -9999.9F);

  // In data mode no new attribute can be written: the first failure ends it.
  int other = -1;
  // Defined before nc_enddef and left without attributes, so that any attribute found on it later
  // must come from the call under test.
  ASSERT_EQ(nc_def_var(file.id(), "w", NC_FLOAT, 1, &dim, &other), NC_NOERR);
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  const auto outcome = Capture([&] { EXPECT_FALSE(trsimio::SetNCVarAttribs_OK(2, file.id(), other)); });
  // The units come first in the order of writing, so they are the text reported. The output holds
  // this one report, which shows that the remaining attributes were not tried.
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTINDEFINE, "NF_PUT_ATT_TEXT", "units"));
  nc_inq_varnatts(file.id(), other, &natts);
  EXPECT_EQ(natts, 0);
}

}  // namespace

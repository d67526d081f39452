// The getters of the constant groups on files made by the writer from the
// geochemistry and sediment texts (round trip of every bound field), in
// their groups' order of reading, on groups the file defines but never
// received, and the group printers.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunabioconstpreproc.hpp"
#include "tools/wqtext/pelunageochempreproc.hpp"
#include "tools/wqtext/pelunasedimentpreproc.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace {

using pnlayout::ConstGroup;
using pnlayout::ConstVariable;
using pnsimiotest::BoundTo;
using pnsimiotest::Reported;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

using Getter = bool (*)(const pnsimio::PnSimIO&, pnlayout::Constants&);

// Ties a getter to the table of the group it reads, so that one loop can run the getters and check
// the fields that the table binds.
struct GroupGetter {
  // The part of the variable names between "pelunaConst" and the parameter name. It labels
  // failures, and the fill value test checks it against the table.
  const char* word;
  Getter get;
  const ConstGroup* group;
};

// The groups the constants, geochemistry and sediment texts fill, with their
// getters.
const std::array<GroupGetter, 23> kGetters{{
    {"General", pnsimio::GETPNCONSTGENERAL_OK, &pnlayout::kGeneralGroup},
    {"Phyto", pnsimio::GETPNCONSTPHYTO_OK, &pnlayout::kPhytoGroup},
    {"JF", pnsimio::GETPNCONSTJF_OK, &pnlayout::kJFGroup},
    {"Zoop", pnsimio::GETPNCONSTZOOP_OK, &pnlayout::kZoopGroup},
    {"Fish", pnsimio::GETPNCONSTFISH_OK, &pnlayout::kFishGroup},
    {"Benthic", pnsimio::GETPNCONSTBENTHIC_OK, &pnlayout::kBenthicGroup},
    {"BioCon", pnsimio::GETPNCONSTBIOCONST_OK, &pnlayout::kBioConGroup},
    {"Path", pnsimio::GETPNCONSTPATH_OK, &pnlayout::kPathGroup},
    {"Bac", pnsimio::GETPNCONSTBAC_OK, &pnlayout::kBacGroup},
    {"Fe", pnsimio::GETPNCONSTFE_OK, &pnlayout::kFeGroup},
    {"Al", pnsimio::GETPNCONSTAL_OK, &pnlayout::kAlGroup},
    {"Zn", pnsimio::GETPNCONSTZN_OK, &pnlayout::kZnGroup},
    {"Mn", pnsimio::GETPNCONSTMN_OK, &pnlayout::kMnGroup},
    {"As", pnsimio::GETPNCONSTAS_OK, &pnlayout::kAsGroup},
    {"Su", pnsimio::GETPNCONSTSU_OK, &pnlayout::kSuGroup},
    {"SS", pnsimio::GETPNCONSTSS_OK, &pnlayout::kSSGroup},
    {"DO", pnsimio::GETPNCONSTDO_OK, &pnlayout::kDOGroup},
    {"CNP", pnsimio::GETPNCONSTCNP_OK, &pnlayout::kCNPGroup},
    {"Sediment", pnsimio::GETPNCONSTSEDIMENT_OK, &pnlayout::kSedimentGroup},
    {"Diagenesis", pnsimio::GETPNCONSTDIAGENESIS_OK, &pnlayout::kDiagenesisGroup},
    {"ASS", pnsimio::GETPNCONSTASS_OK, &pnlayout::kASSGroup},
    {"OrgComp", pnsimio::GETPNCONSTORGCHM_OK, &pnlayout::kOrgCompGroup},
    {"Colour", pnsimio::GETPNCONSTCOLOUR_OK, &pnlayout::kColourGroup},
}};

// LayoutFile passes this by address to the step that defines the dimensions. No test here makes a
// file of that name.
const pnlayout::InitAttributes kOneInitFile{0, {2}, {"init.txt"}};

// A new file with the water-quality layout in data mode; `defined` replaces
// the group of the same failure line.
nc::File LayoutFile(const std::string& path, const ConstGroup* defined = nullptr) {
  // Returned open, so a test can write values through its id, read it at once, or close it and
  // open it again.
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  // A netCDF variable is defined on dimension ids, so the dimensions are defined first and their
  // ids carried in dims to the definitions of the groups.
  auto dims = pelunaCreateNetCDF::NoDimensions();
  const auto out = Capture([&] {
    EXPECT_TRUE(pelunaCreateNetCDF::defPN_ncDimID(file.id(), dims, &kOneInitFile));
    for (const ConstGroup* group : pnlayout::ConstantGroups()) {
      // The failure line serves as the group's identity: a shortened copy is another object, but
      // it keeps the line of its original and so takes that group's place. Without a replacement
      // the layout's own tables are used throughout.
      const bool replaced = defined != nullptr && defined->failureLine == group->failureLine;
      EXPECT_TRUE(pelunaCreateNetCDF::defPNConstGroupVarID(file.id(), dims, replaced ? *defined : *group));
    }
  });
  EXPECT_EQ(out.out, "");
  // Leaves define mode, after which values can be written and read. A variable that is never
  // written then reads as netCDF's fill value for its type.
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  return file;
}

// The constants of the test texts, as their readers give them.
pnlayout::Constants TextConstants() {
  // One record passes through three readers in turn, which add the constants of their own texts.
  // The two section records are needed for the calls only and are dropped on return.
  pnlayout::Constants record;
  pelunaConfigPreproc::GeochemSectionsFound geochem;
  pelunaConfigPreproc::SedSectionRead sediment;
  const std::string text = WQTEXT_TEST_DATA;
  const auto out = Capture([&] {
    pelunaBioConstPreproc::READPELUNACONSTANTS(text + "/bioconstants.txt", {}, record);
    pelunaGeochemPreproc::readPelunaGeochem(text + "/geochem.txt", record, geochem, nullptr);
    pelunaSedimentPreproc::ReadPelunaSedConstants(text + "/sediment.txt", record, sediment);
  });
  EXPECT_FALSE(out.stopped) << out.out;
  return record;
}

// The writers are chained, so the first that fails keeps the later ones from running, and its
// output is shown with the failure. The assertion returns from this function only; a calling test
// carries on after it.
void WriteTextGroups(int ncid, const pnlayout::Constants& record) {
  bool ok = false;
  const auto out = Capture([&] {
    ok = pelunaBioConstPreproc::writePNConstNCFields(ncid, record) &&
         pelunaGeochemPreproc::WRITEPNCHMCONSTNCFIELDS(ncid, record) &&
         pelunaSedimentPreproc::WRITEPNSEDCONSTNCFIELDS(ncid, record);
  });
  ASSERT_TRUE(ok) << out.out;
}

// Every bound field of the group equal in both records, slot by slot.
void ExpectSameFields(const ConstGroup& group, pnlayout::Constants& expected, pnlayout::Constants& actual) {
  // The field of a row is a variant of accessors that give the slots of a record. Applying the
  // same accessor to both records finds the matching fields without naming them.
  for (const ConstVariable& v : group.variables) {
    SCOPED_TRACE(std::string(v.name));
    std::visit(
        [&](auto slots) {
          using Slots = decltype(slots);
          // The visitor is compiled for each alternative of the variant, and std::monostate, which
          // marks an unbound row, cannot be called. The branches therefore have to be chosen at
          // compile time, and an unbound row is passed over without a comparison.
          if constexpr (std::is_same_v<Slots, pnlayout::TextSlots>) {
            // A text is stored blank-padded to its width.
            const auto want = slots(expected);
            const auto got = slots(actual);
            ASSERT_EQ(want.size(), got.size());
            // The width is taken from the value read back: "LI_I" read into a field of five
            // characters is compared as "LI_I" and one blank.
            for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(ftext::Pad(want[k], got[k].size()), got[k]);
          } else if constexpr (!std::is_same_v<Slots, std::monostate>) {
            const auto want = slots(expected);
            const auto got = slots(actual);
            // Given both ends, std::equal also fails when the lengths differ. The values are
            // compared exactly, without a tolerance.
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin(), got.end()));
          }
        },
        v.field);
  }
}

// The parameter names of a group in its order of reading, unbound rows left out.
Strings ReadOrder(const ConstGroup& group, std::string_view word) {
  // Starts as the table's own order, 0 to n - 1, which stands when the group gives no order of
  // reading.
  std::vector<std::size_t> positions;
  for (std::size_t k = 0; k < group.variables.size(); ++k) positions.push_back(k);
  // The entries are row positions in reading order: 4, 1, 2, 0, 3 would read the fifth row first
  // and the first row fourth.
  if (!group.readOrder.empty()) positions.assign(group.readOrder.begin(), group.readOrder.end());
  Strings names;
  for (std::size_t k : positions) {
    const ConstVariable& v = group.variables[k];
    if (std::holds_alternative<std::monostate>(v.field)) continue;
    // Drops the common prefix and the group word: "pelunaConstCNPKeDOC" with the word "CNP" loses
    // 11 + 3 characters and leaves "KeDOC".
    names.emplace_back(v.name.substr(std::string_view("pelunaConst").size() + word.size()));
  }
  return names;
}

// Writes the constants, closes the file, opens it again and runs the getters into a fresh record,
// so the values compared have been through the file.
TEST(ConstantGroupGetters, RoundTripOfTheGeochemistryAndSedimentTexts) {
  pnlayout::Constants written = TextConstants();
  testsupport::TempDir dir;
  const std::string path = dir.file("wq.nc");
  {
    nc::File file = LayoutFile(path);
    WriteTextGroups(file.id(), written);
    ASSERT_EQ(file.Close(), NC_NOERR);
  }
  nc::File file = pnsimiotest::Open(path);
  const pnsimio::PnSimIO io = BoundTo(file);
  // Shared by the getters in the table, while a comparison looks only at the fields of the group
  // just read.
  pnlayout::Constants back;
  for (const GroupGetter& g : kGetters) {
    SCOPED_TRACE(g.word);
    bool ok = false;
    const auto out = Capture([&] { ok = g.get(io, back); });
    EXPECT_TRUE(ok) << out.out;
    // A getter that succeeds prints nothing; output would mean a netCDF report even where the
    // values agree.
    EXPECT_EQ(out.out, "");
    ExpectSameFields(*g.group, written, back);
  }
  // The texts give values the file must carry unchanged: a few by name.
  EXPECT_EQ(back.oxygenNutrients.cnp.POCmax, (std::array<float, 2>{0.07F, 0.001F}));
  // The trailing blank belongs to the value, as the field is five characters wide.
  EXPECT_EQ(back.sediment.diagenesis.OMImitMethod, "LI_I ");
  EXPECT_EQ(back.sediment.diagenesis.maxnpts, 30);

  // Defined in every file, written by nobody: the unbound groups hold fill.
  pnsimio::NitroConsts nitro{};
  pnsimio::PhosConsts phos{};
  EXPECT_TRUE(pnsimio::GETPNCONSTNITRO_OK(io, nitro));
  EXPECT_TRUE(pnsimio::GETPNCONSTPHOS_OK(io, phos));
  EXPECT_TRUE(std::all_of(nitro.begin(), nitro.end(), [](float v) { return v == NC_FILL_FLOAT; }));
  EXPECT_TRUE(std::all_of(phos.begin(), phos.end(), [](float v) { return v == NC_FILL_FLOAT; }));
  // The array needs one element for each row of its table; a row added to only one of them shows
  // up here.
  EXPECT_EQ(pnlayout::kNitroGroup.variables.size(), nitro.size());
  EXPECT_EQ(pnlayout::kPhosGroup.variables.size(), phos.size());

  // No file defines the POC group.
  pnsimio::POCConsts poc;
  // A marker: the getter fails at its first variable, denB, and must leave the earlier value in
  // place.
  poc.denB = 3.0F;
  bool ok = true;
  const auto out = Capture([&] { ok = pnsimio::GETPNCONSTPOC_OK(io, poc); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out)[1], "    netCDF entity:  pelunaConstPOCdenB");
  EXPECT_EQ(poc.denB, 3.0F);
}

// The file is read while still open from its creation, with its variables defined and none of them
// written.
TEST(ConstantGroupGetters, WithoutTheTextsEveryGroupHoldsFillValues) {
  testsupport::TempDir dir;
  nc::File file = LayoutFile(dir.file("f.nc"));
  const pnsimio::PnSimIO io = BoundTo(file);
  pnlayout::Constants back;
  for (const GroupGetter& g : kGetters) {
    SCOPED_TRACE(g.word);
    // A group that was never written still reads successfully. Telling it from a filled one is
    // left to FirstVariableAtFill.
    EXPECT_TRUE(g.get(io, back));
    // The first bound row is the first at its fill value.
    const ConstVariable* first = pnsimio::FirstVariableAtFill(*g.group, back);
    ASSERT_NE(first, nullptr);
    // The 11 is the length of "pelunaConst". For "Fe" the first 13 characters are compared, which
    // proves the row belongs to the group but not which row of it was found.
    EXPECT_EQ(first->name.substr(0, 11 + std::string_view(g.word).size()), "pelunaConst" + std::string(g.word));
  }
  EXPECT_EQ(back.sediment.diagenesis.imix, NC_FILL_INT);
  // The fill value of netCDF text is the NUL character. The expected string is built from a count
  // because a literal would end at its first NUL.
  EXPECT_EQ(back.sediment.diagenesis.OMImitMethod, std::string(5, '\0'));
  EXPECT_EQ(back.orgComp.aoch[4], std::string(12, '\0'));
  EXPECT_EQ(back.bacMetals.tcZn, NC_FILL_FLOAT);
}

// The order of reading where it differs from the tables' order.
TEST(ConstantGroupGetters, OrderOfReading) {
  // Checks relative order and lets other names stand in between. With the order a, b, c, d the
  // list a, c matches in full, while c, a stops after its first name, so the count falls short and
  // the check fails.
  const auto expectSubsequence = [](const Strings& order, const Strings& expected) {
    std::size_t at = 0;
    for (const std::string& name : order) {
      if (at < expected.size() && name == expected[at]) ++at;
    }
    EXPECT_EQ(at, expected.size()) << testing::PrintToString(order);
  };
  // The size is asserted first, since the ranges taken below would run past the end of a shorter
  // list. It counts bound rows only.
  const Strings sediment = ReadOrder(pnlayout::kSedimentGroup, "Sediment");
  ASSERT_EQ(sediment.size(), 44U);
  EXPECT_EQ(
      Strings(sediment.begin(), sediment.begin() + 9),
      (Strings{"SmpdocL", "SmpdocR", "KDOSdoc", "SmpdopL", "SmpdopR", "KDOSdop", "SmpdonL", "SmpdonR", "KDOSdon"}));
  // Starts with the last of the nine names checked above, which joins the two checks into one
  // order.
  expectSubsequence(sediment, {"KDOSdon", "Smpsi", "KDOSpo4", "rSOs", "KSOs", "SFe", "KDOFe", "SH", "KDOH", "SPb",
                               "KDOPb", "Thetased", "sedOrganicFrac", "sedPorosity", "resusRate", "resusKT"});
  const Strings cnp = ReadOrder(pnlayout::kCNPGroup, "CNP");
  ASSERT_EQ(cnp.size(), 32U);
  // The ninth to fourteenth names. StopAtTheMissingVariable relies on this stretch: with KeDOC
  // missing, POMDiameter has been read and Smindoc has not.
  EXPECT_EQ(Strings(cnp.begin() + 8, cnp.begin() + 14),
            (Strings{"tcPOM", "POMDensity", "POMDiameter", "KePOC", "KeDOC", "Smindoc"}));
  expectSubsequence(ReadOrder(pnlayout::kBacGroup, "Bac"),
                    {"KDOB", "KDOBs", "fanB", "fanBs", "krB", "krBs", "PbPOC", "PbDOC", "kOCB", "kOCBs", "kexB",
                     "kexBs", "vT", "Tsta", "Topt", "Tmax"});
  // Compared as a whole list, so a newly bound row has to be entered here too. The same holds for
  // the Phyto, Fish and Path lists below.
  EXPECT_EQ(ReadOrder(pnlayout::kGeneralGroup, "General"),
            (Strings{"base_NIRext", "base_PARext", "base_UVAext", "base_UVBext", "frac_SWThatIsUVA", "frac_SWThatIsUVB",
                     "frac_SWThatIsPAR", "frac_SWThatIsNIR"}));
  EXPECT_EQ(
      ReadOrder(pnlayout::kPhytoGroup, "Phyto"),
      (Strings{"Pmax",  "Kep",  "Sicon", "KSi",    "Sio",    "KCa",   "INcon",         "IPcon",     "UNmax", "UPmax",
               "fres",  "fdom", "kr",    "vR",     "krp",    "maxSP", "phsal",         "phvel",     "c1",    "c3",
               "c4",    "c5",   "IKm",   "min_pd", "max_pd", "pw20",  "dia",           "ws",        "oth",   "tcpy",
               "alpPy", "KTPy", "DTphy", "IXmin",  "IXmax",  "mX",    "NFixationRate", "gthRedNFix"}));
  const Strings zoop = ReadOrder(pnlayout::kZoopGroup, "Zoop");
  ASSERT_EQ(zoop.size(), 20U);
  EXPECT_EQ(Strings(zoop.begin(), zoop.begin() + 8),
            (Strings{"az", "krz", "kmz", "kez", "kfz", "INZcon", "IPZcon", "fzz"}));
  EXPECT_EQ(ReadOrder(pnlayout::kFishGroup, "Fish"), (Strings{"aF",
                                                              "krF",
                                                              "kmF",
                                                              "keF",
                                                              "kfF",
                                                              "INFcon",
                                                              "IPFcon",
                                                              "SmxF",
                                                              "SmnF",
                                                              "BeF",
                                                              "DOmF",
                                                              "kiF",
                                                              "vF",
                                                              "PfPHY",
                                                              "PfZOO",
                                                              "PfFSH",
                                                              "PfINV",
                                                              "PfMAC",
                                                              "PfSEA",
                                                              "PfBAC",
                                                              "PfAUX",
                                                              "PfPOC",
                                                              "KjF",
                                                              "Krecruit",
                                                              "Kspawn",
                                                              "fishletDensity",
                                                              "jdStartSpawning",
                                                              "jdEndSpawning",
                                                              "IkF",
                                                              "KDOF",
                                                              "CritSpawnTemp",
                                                              "MaxEggAvgTime",
                                                              "Nspawn",
                                                              "fSpawn",
                                                              "TotalEggsSpawned",
                                                              "EggStickyTime",
                                                              "EggCritShear1",
                                                              "EggCritShear2",
                                                              "EggMortCoef1",
                                                              "EggMortCoef2",
                                                              "EggMortPred",
                                                              "LarvalHatchCoef1",
                                                              "LarvalHatchCoef2",
                                                              "LarvalMaxYolkConc",
                                                              "LarvalMortPred",
                                                              "LarvalMatnCoef1",
                                                              "LarvalMatnCoef2",
                                                              "LarvalMigVel",
                                                              "LarvalMigIk",
                                                              "LarvalMigIs",
                                                              "LarvalMigMin",
                                                              "LarvalMigMax"}));
  // Only one "Path" is taken off as the group word; the names keep the second one, as in
  // pelunaConstPathPathResusRate.
  EXPECT_EQ(ReadOrder(pnlayout::kPathGroup, "Path"),
            (Strings{"PathGthMaxRate",     "PathGthTempc1",       "PathGthTempc2",     "PathGthTempMin",
                     "PathGthTempMax",     "PathGthDOCLHalfSat",  "PathGthCellsToC",   "PathMortTempMult",
                     "PathMortAt20C",      "PathMortSalConst",    "PathMortAlpha",     "PathMortBeta",
                     "PathMortPHConst",    "PathMortDelta",       "PathMortPHHalfSat", "PathMortDOCLFrac",
                     "PathLightInvRate",   "PathLightSalConst",   "PathLightPHConst",  "PathLightDOHalfSat",
                     "PathLightPHHalfSat", "PathLightDelta",      "PathSettAt20C",     "PathSettAttachedFrac",
                     "PathResusRate",      "PathResusCritStress", "PathResusHalfSat",  "PathResusAttachedFrac",
                     "PathPredRateAt20C",  "PathPredTempMult"}));
  // The text field closes the order, after the numbers.
  const Strings diagenesis = ReadOrder(pnlayout::kDiagenesisGroup, "Diagenesis");
  ASSERT_EQ(diagenesis.size(), 70U);
  EXPECT_EQ(diagenesis.back(), "OMImitMethod");
  EXPECT_EQ(diagenesis[diagenesis.size() - 2], "InitMinDepth");
}

// A table's order of reading with rows moved, worked out at compile time.
constexpr std::array<ConstVariable, 5> kFiveRows{{
    {"pelunaConstTesta", pnlayout::NcType::Float, {pnlayout::Dim::ScalarSize}, "", "", ""},
    {"pelunaConstTestb", pnlayout::NcType::Float, {pnlayout::Dim::ScalarSize}, "", "", ""},
    {"pelunaConstTestab", pnlayout::NcType::Float, {pnlayout::Dim::ScalarSize}, "", "", ""},
    {"pelunaConstTestc", pnlayout::NcType::Float, {pnlayout::Dim::ScalarSize}, "", "", ""},
    {"pelunaConstTestd", pnlayout::NcType::Float, {pnlayout::Dim::ScalarSize}, "", "", ""},
}};
// A pair moves its first name to just before its second. The rows a, b, ab, c, d become a, d, b,
// ab, c by the first move and d, b, ab, a, c by the second, which are positions 4, 1, 2, 0, 3.
// Names match whole: d lands before b, not before ab.
static_assert(pnlayout::ReadOrderWithMoves(kFiveRows, "Test", {{"d", "b"}, {"a", "c"}}) ==
              std::array<std::uint16_t, 5>{4, 1, 2, 0, 3});
// A row can also move to the very front: b goes before a, and the remaining rows keep their order.
static_assert(pnlayout::ReadOrderWithMoves(kFiveRows, "Test", {{"b", "a"}}) ==
              std::array<std::uint16_t, 5>{1, 0, 2, 3, 4});

// A group whose file lacks one variable: the getter reads up to it, in its
// order of reading, and no further.
TEST(ConstantGroupGetters, StopAtTheMissingVariable) {
  // The names are full variable names. In the group's order of reading, readBefore stands ahead of
  // the missing variable and notReached behind it, and both must be float rows, because slotOf
  // accepts no other kind.
  struct Case {
    const ConstGroup* group;
    Getter get;
    std::string_view missing;
    std::string_view readBefore;  // holds the file's value
    std::string_view notReached;  // keeps its earlier value
  };
  // Phyto, for example, reads kr, vR, krp in that order. With vR missing, kr has to arrive from
  // the file and krp has to stay untouched. Sediment is cut twice, once early in its order and
  // once late.
  const Case cases[] = {
      {&pnlayout::kCNPGroup, pnsimio::GETPNCONSTCNP_OK, "pelunaConstCNPKeDOC", "pelunaConstCNPPOMDiameter",
       "pelunaConstCNPSmindoc"},
      {&pnlayout::kSedimentGroup, pnsimio::GETPNCONSTSEDIMENT_OK, "pelunaConstSedimentThetased",
       "pelunaConstSedimentKDOPb", "pelunaConstSedimentresusKT"},
      {&pnlayout::kSedimentGroup, pnsimio::GETPNCONSTSEDIMENT_OK, "pelunaConstSedimentSmpdonL",
       "pelunaConstSedimentKDOSdop", "pelunaConstSedimentSmpsi"},
      {&pnlayout::kGeneralGroup, pnsimio::GETPNCONSTGENERAL_OK, "pelunaConstGeneralfrac_SWThatIsPAR",
       "pelunaConstGeneralfrac_SWThatIsUVB", "pelunaConstGeneralfrac_SWThatIsNIR"},
      {&pnlayout::kPhytoGroup, pnsimio::GETPNCONSTPHYTO_OK, "pelunaConstPhytovR", "pelunaConstPhytokr",
       "pelunaConstPhytokrp"},
      {&pnlayout::kPathGroup, pnsimio::GETPNCONSTPATH_OK, "pelunaConstPathPathResusRate",
       "pelunaConstPathPathSettAttachedFrac", "pelunaConstPathPathResusCritStress"},
  };
  // Serves here as storage with the right shape. Its float fields are overwritten below before
  // they are put into the file.
  pnlayout::Constants written = TextConstants();
  // Returns a reference to the first slot of the named row, so the same helper can set a marker in
  // a record and read a value from it.
  const auto slotOf = [](const ConstGroup& group, std::string_view name, pnlayout::Constants& record) -> float& {
    for (const ConstVariable& v : group.variables) {
      if (v.name == name) return std::get<pnlayout::FloatSlots>(v.field)(record)[0];
    }
    ADD_FAILURE() << name;
    // Static, so that the reference returned after a failed search still refers to a living
    // object.
    static float none = 0.0F;
    return none;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missing));
    std::vector<ConstVariable> rows(c.group->variables.begin(), c.group->variables.end());
    std::erase_if(rows, [&](const ConstVariable& v) { return v.name == c.missing; });
    // Carries the failure line of its original, by which LayoutFile swaps it in. It needs no order
    // of reading, as it only defines variables; the getter goes by its own table.
    const ConstGroup lacking{c.group->failureLine, c.group->ownDimensions, rows};
    testsupport::TempDir dir;
    nc::File file = LayoutFile(dir.file("cut.nc"), &lacking);
    // The writer stops at the missing variable, so the values are put in by
    // hand, each row's its own.
    float value = 1.0F;
    // Float rows get 1, 2, 3 and so on, with the same number in all slots of a row, so a value
    // read from a wrong variable would show. Rows of other types are left at their fill value.
    for (const ConstVariable& v : rows) {
      if (const auto* slots = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        for (float& slot : (*slots)(written)) slot = value;
        value += 1.0F;
        int id = -1;
        ASSERT_EQ(nc_inq_varid(file.id(), std::string(v.name).c_str(), &id), NC_NOERR);
        // Writes the whole variable from one pointer, so the slots must lie side by side and be as
        // many as the variable has elements.
        ASSERT_EQ(nc_put_var_float(file.id(), id, (*slots)(written).data()), NC_NOERR);
      }
    }
    pnlayout::Constants back;
    // Differs from the values written, which start at 1, and from the fill value, so any read of
    // this field would change it.
    slotOf(*c.group, c.notReached, back) = -5.0F;
    bool ok = true;
    const auto out = Capture([&] { ok = c.get(BoundTo(file), back); });
    EXPECT_FALSE(ok);
    // The second line of the report names the variable that could not be found, which shows that
    // the getter stopped there and not earlier.
    EXPECT_EQ(Lines(out.out)[1], "    netCDF entity:  " + std::string(c.missing));
    EXPECT_EQ(slotOf(*c.group, c.readBefore, back), slotOf(*c.group, c.readBefore, written));
    EXPECT_EQ(slotOf(*c.group, c.notReached, back), -5.0F);
  }
}

// A CDL fixture: a group defined but never written, one written, one absent.
TEST(ConstantGroupGetters, GroupAtFillValueAndGroupMissing) {
  // The fixture defines Colour without data, gives Al a value and has no Zn group, so one file
  // covers the three results a getter can meet.
  testsupport::TempDir dir;
  nc::File file = pnsimiotest::Open(pnsimiotest::Generate(dir, pnsimiotest::Cdl("groups.cdl")));
  const pnsimio::PnSimIO io = BoundTo(file);
  pnlayout::Constants back;
  // A marker for the Zn getter further down, which must not touch the field when its lookup fails.
  back.bacMetals.tcZn = 7.0F;
  EXPECT_TRUE(pnsimio::GETPNCONSTCOLOUR_OK(io, back));
  const ConstVariable* atFill = pnsimio::FirstVariableAtFill(pnlayout::kColourGroup, back);
  ASSERT_NE(atFill, nullptr);
  EXPECT_EQ(atFill->name, "pelunaConstColourTracerDecayRate");
  EXPECT_EQ(back.bacMetals.colour.TracerSetVel, NC_FILL_FLOAT);

  EXPECT_TRUE(pnsimio::GETPNCONSTAL_OK(io, back));
  EXPECT_EQ(back.bacMetals.tcAl, 0.25F);
  // A null pointer means that no bound field of the group is at its fill value, as for a group
  // that was written.
  EXPECT_EQ(pnsimio::FirstVariableAtFill(pnlayout::kAlGroup, back), nullptr);

  bool ok = true;
  const auto out = Capture([&] { ok = pnsimio::GETPNCONSTZN_OK(io, back); });
  EXPECT_FALSE(ok);
  // The failure is reported by the lookup of the variable, before any read is tried.
  EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID"));
  EXPECT_EQ(back.bacMetals.tcZn, 7.0F);

  // Before the file is bound: one report, the record unchanged.
  back.bacMetals.fe.vFeR = 2.0F;
  // A default reader state has no open file behind it, so the first netCDF call already fails.
  const auto unbound = Capture([&] { ok = pnsimio::GETPNCONSTFE_OK(pnsimio::PnSimIO{}, back); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(back.bacMetals.fe.vFeR, 2.0F);
  const Strings lines = Lines(unbound.out);
  // Exactly one report: the getter gives up at its first failure and does not go on through the
  // other variables of the group.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " CheckNetCDFStatus:  A netCDF access error has occurred."), 1);
}

// The line of asterisks the printers set near their headings: one blank and 45 asterisks.
std::string Rule() { return " " + std::string(45, '*'); }

// Pins the printed text line by line. The positions follow from the layout: three heading lines in
// most groups, then a label line and the lines of its values for each entry.
TEST(ConstantGroupPrinters, WhatEachGroupPrints) {
  // Heading only.
  for (const auto& [print, heading] : std::initializer_list<std::pair<std::function<void()>, std::string>>{
           {[] { pnsimio::DUMPPNCONSTFE_OK({}); }, " Iron:"},
           {[] { pnsimio::DUMPPNCONSTMN_OK({}); }, " Manganese:"},
           {[] { pnsimio::DUMPPNCONSTAL_OK(0.0F); }, " Aluminum:"},
           {[] { pnsimio::DUMPPNCONSTCNP_OK({}); }, " Carbon, Nitrogen and Phosphorous:"},
       }) {
    // These groups print no values, so default records are enough.
    EXPECT_EQ(Lines(Capture(print).out), (Strings{heading, Rule(), ""}));
  }
  EXPECT_EQ(Lines(Capture([] { pnsimio::DUMPPNCONSTSEDIMENT_OK({}); }).out),
            (Strings{" Sediment:", Rule(), "", " pelunaConstpHStruct%kpho not done yet"}));
  EXPECT_EQ(Lines(Capture([] { pnsimio::DUMPPNCONSTCOLOUR_OK({}); }).out), (Strings{" Colour:", Rule(), "", " decr:"}));

  pnlayout::BacConsts bac;
  bac.PbPOC = {0.25F, 0.75F};
  const Strings bacLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTBAC_OK(bac); }).out);
  ASSERT_EQ(bacLines.size(), 4U + 20U);
  EXPECT_EQ(Strings(bacLines.begin(), bacLines.begin() + 4), (Strings{"", " Bacteria:", Rule(), ""}));
  EXPECT_EQ(bacLines[10], " PbPOC(REFRAC):");
  // The label asks for the second element of PbPOC. The two elements differ, so printing the first
  // would give 0.25 and fail.
  EXPECT_EQ(std::stof(bacLines[11]), 0.75F);
  EXPECT_EQ(bacLines[22], " kOCBs:");

  pnlayout::DOConsts dissolvedOxygen;
  dissolvedOxygen.fres.fill(0.5F);
  const Strings doLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTDO_OK(dissolvedOxygen); }).out);
  // 17 single values of two lines each, and fres over three lines.
  ASSERT_EQ(doLines.size(), 3U + 17U * 2U + 4U);
  EXPECT_EQ(doLines[13], " fres  :");
  EXPECT_EQ(doLines[16], "    5.000000E-01    5.000000E-01");
  EXPECT_EQ(doLines.back(), "    0.000000E+00");

  pnsimio::NitroConsts nitro{};
  // Sets only the last element, so the final label, Smpn, is shown to print the end of the array.
  nitro.back() = 2.5F;
  const Strings nitroLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTNITRO_OK(nitro); }).out);
  ASSERT_EQ(nitroLines.size(), 3U + 17U * 2U);
  EXPECT_EQ(nitroLines[0], " Nitrogen:");
  EXPECT_EQ(nitroLines[3], " INcon:");
  EXPECT_EQ(Strings(nitroLines.end() - 2, nitroLines.end()), (Strings{" Smpn:", "    2.500000E+00"}));
  const Strings phosLines = Lines(Capture([] { pnsimio::DUMPPNCONSTPHOS_OK({}); }).out);
  ASSERT_EQ(phosLines.size(), 3U + 13U * 2U);
  EXPECT_EQ(phosLines[0], " Phosphorous:");
  EXPECT_EQ(phosLines[9], " IPZconM:");

  pnlayout::SSConsts ss;
  ss.KeSS = {1, 2, 3, 4, 5, 6};
  const Strings ssLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTSS_OK(ss); }).out);
  ASSERT_EQ(ssLines.size(), 3U + 5U * 3U);
  EXPECT_EQ(ssLines[15], " KeSS:");
  EXPECT_EQ(ssLines[17], "    6.000000E+00");

  const Strings pocLines = Lines(Capture([] { pnsimio::DUMPPNCONSTPOC_OK({}); }).out);
  ASSERT_EQ(pocLines.size(), 3U + 13U * 2U);
  EXPECT_EQ(pocLines[0], " Particulate Organic Carbon:");
  EXPECT_EQ(pocLines[3], " POCmax:");
  // The label of the thirteenth and last entry, 3 + 12 * 2.
  EXPECT_EQ(pocLines[27], " fAnB:");
}

TEST(ConstantGroupPrinters, BiologicalGroups) {
  EXPECT_EQ(Lines(Capture([] { pnsimio::DUMPPNCONSTFISH_OK({}); }).out), (Strings{" Fish:", Rule(), ""}));
  // Here the line of asterisks stands above the heading as well as below it.
  EXPECT_EQ(Lines(Capture([] { pnsimio::DUMPPNCONSTPATH_OK({}); }).out),
            (Strings{Rule(), " Pathogens (3 size classes simulated):", "", Rule(), ""}));
  // Only two values of this group are printed, although its getter reads more.
  EXPECT_EQ(Lines(Capture([] { pnsimio::DUMPPNCONSTGENERAL_OK({}); }).out),
            (Strings{" General:", Rule(), "", " base_Ext:", "    0.000000E+00", " base_UVExt:", "    0.000000E+00"}));

  pnlayout::PhytoConsts phyto;
  phyto.c1 = {1, 2, 3, 4, 5, 6, 7};
  phyto.phsal = {0, 1, 2, 0, 1, 2, 0};
  const Strings phytoLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTPHYTO_OK(phyto); }).out);
  // Eight lists of 7 in two lines each, maxSp on 7 lines, then phsal.
  EXPECT_EQ(phytoLines[3], " Pmax:");
  EXPECT_EQ(phytoLines[15], " SiO:");
  EXPECT_EQ(phytoLines[27], " maxSp:    0.000000E+00");
  EXPECT_EQ(phytoLines[34], " phsal:");
  // Integers are set narrower than reals, so the seven fit on one line.
  EXPECT_EQ(phytoLines[35], "    0    1    2    0    1    2    0");
  EXPECT_EQ(phytoLines[38], " c1:       1.000000E+00");
  EXPECT_EQ(phytoLines[44], " c1:       7.000000E+00");
  // The last list also has seven reals, and two of them are left for its second line.
  EXPECT_EQ(phytoLines.back(), "    0.000000E+00    0.000000E+00");

  pnlayout::ZoopConsts zoop;
  const Strings zoopLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTZOOP_OK(zoop); }).out);
  // Found by its label, so the check below depends only on the distance between two labels: one
  // label line and seven lines of five values.
  const auto pzphy = std::find(zoopLines.begin(), zoopLines.end(), " PzPHY:");
  ASSERT_NE(pzphy, zoopLines.end());
  EXPECT_EQ(*(pzphy + 8), " PzZOO:");  // 35 values on 7 lines
  EXPECT_EQ(zoopLines[7], " fzz:    0.000000E+00");

  pnlayout::BioConConsts bioCon;
  // With all elements at 1, any that the printer left out or took from another field would show in
  // the line checked below.
  bioCon.algt.fill(1);
  const Strings bioLines = Lines(Capture([&] { pnsimio::DUMPPNCONSTBIOCONST_OK(bioCon); }).out);
  EXPECT_EQ(bioLines[0], " Biological Constants:");
  // Four entries of two lines come before this label. Its values run over two lines, and the
  // second, checked next, holds the last two.
  EXPECT_EQ(bioLines[3 + 2 * 4], " algt:");
  EXPECT_EQ(bioLines[3 + 2 * 4 + 2], "    1    1");
  // Counted from the end, which leaves three lines after the label Ycc.
  EXPECT_EQ(bioLines[bioLines.size() - 4], " Ycc:");
}

}  // namespace

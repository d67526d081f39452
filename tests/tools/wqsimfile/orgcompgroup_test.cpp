// The organic-compound constants through a simulation file: the section of
// a geochemistry text file read into the record, the group defined from its
// table, every bound row written and read back into a second record.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/geochemsections.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace {

using pnlayout::Constants;
using testsupport::Capture;

const std::string kOrgCompFile = std::string(WQTEXT_TEST_DATA) + "/geochem_orgcomp.txt";

// Joins several lambdas into one object whose call operators overload each other, so that
// std::visit picks the one that matches the kind of field a row holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Looks among the fixed dimensions first and falls back to those a group defines itself, such as
// the name length of 12.
int Length(pnlayout::Dim dim) {
  for (const pnlayout::DimensionDef& d : pnlayout::FixedDimensions()) {
    if (d.dim == dim) return d.length;
  }
  return pnlayout::GroupDimension(dim).length;
}

// The product of the extents. A text row of 5 names with 12 characters gives 60, and a shape of
// rank 0 gives 1, which is a single value.
std::size_t Values(const pnlayout::Shape& shape) {
  std::size_t n = 1;
  for (std::size_t k = 0; k < shape.rank; ++k) n *= static_cast<std::size_t>(Length(shape.dims[k]));
  return n;
}

// What a writer and the model's reader do with a row: the whole variable from
// or into its bound field; names are blank-padded to the row width.
void Transfer(int ncid, const pnlayout::ConstVariable& v, Constants& c, bool write) {
  // An ASSERT in this function, or in a lambda below, leaves just that function; the caller's loop
  // goes on to the next row. The name is copied into a string because netCDF needs a terminating
  // NUL.
  int id = -1;
  ASSERT_EQ(nc_inq_varid(ncid, std::string(v.name).c_str(), &id), NC_NOERR) << v.name;
  const std::size_t count = Values(v.shape);
  std::visit(Overloaded{
                 [](std::monostate) { FAIL() << "a row without a field"; },
                 [&](pnlayout::FloatSlots f) {
                   const std::span<float> s = f(c);
                   // The size is checked before the pointer is handed over: netCDF moves as many
                   // values as the variable has and cannot know where the span ends.
                   ASSERT_EQ(s.size(), count) << v.name;
                   EXPECT_EQ(write ? nc_put_var_float(ncid, id, s.data()) : nc_get_var_float(ncid, id, s.data()),
                             NC_NOERR);
                 },
                 [&](pnlayout::IntSlots f) {
                   const std::span<int> s = f(c);
                   ASSERT_EQ(s.size(), count) << v.name;
                   EXPECT_EQ(write ? nc_put_var_int(ncid, id, s.data()) : nc_get_var_int(ncid, id, s.data()),
                             NC_NOERR);
                 },
                 [&](pnlayout::TextSlots f) {
                   const std::span<std::string> s = f(c);
                   // The characters must divide evenly among the strings; 60 characters for 5
                   // names make rows of 12.
                   ASSERT_EQ(count % s.size(), 0U) << v.name;
                   const std::size_t width = count / s.size();
                   std::string chars;
                   // The padded text is what gets written. When reading, the same string serves as
                   // a buffer of the right size and its contents are overwritten.
                   for (const std::string& t : s) chars += ftext::Pad(t, width);
                   if (write) {
                     EXPECT_EQ(nc_put_var_text(ncid, id, chars.data()), NC_NOERR);
                     return;
                   }
                   EXPECT_EQ(nc_get_var_text(ncid, id, chars.data()), NC_NOERR);
                   // Row k starts at k times the width. The padding has to be taken off again
                   // here, or the record read back would differ from the one written.
                   for (std::size_t k = 0; k < s.size(); ++k) s[k] = ftext::FromNetCDF(chars.data() + k * width, width);
                 },
             },
             v.field);
}

// Takes one section from text to record to file and back into a fresh record, so that an error in
// the table's names, shapes or bound fields shows as a difference between the two records.
TEST(OrgCompGroup, SectionThroughASimulationFileAndBack) {
  Constants written;
  listdirected::Input text;
  ASSERT_EQ(text.Open(kOrgCompFile), 0);
  // The section reader is called directly and not through the reader of the whole file, so the
  // input is first moved on to where the section begins.
  text.Skip(2);
  const auto read = Capture([&] { EXPECT_TRUE(geochemsections::READORGANICCOMPONENTS(text, written.orgComp)); });
  ASSERT_FALSE(read.stopped) << read.out;

  testsupport::TempDir dir;
  const std::string path = dir.file("orgcomp.nc");
  nc::File file;
  ASSERT_EQ(file.Create(path), NC_NOERR);
  const pnlayout::InitAttributes init{0, {2}, {"init.txt"}};
  pelunaCreateNetCDF::DimensionIds dims = pelunaCreateNetCDF::NoDimensions();
  bool ok = false;
  const auto defined = Capture([&] {
    // Defines just the general dimensions and this one group, not the whole layout. The && keeps
    // the group from being defined with missing dimension ids.
    ok = pelunaCreateNetCDF::defPN_ncDimID(file.id(), dims, &init) &&
         pelunaCreateNetCDF::defPNConstGroupVarID(file.id(), dims, pnlayout::kOrgCompGroup);
  });
  ASSERT_TRUE(ok) << defined.out;
  // Values can be written once define mode has ended.
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  for (const pnlayout::ConstVariable& v : pnlayout::kOrgCompGroup.variables) Transfer(file.id(), v, written, true);
  ASSERT_EQ(file.Close(), NC_NOERR);

  // The model's reader fills a second record from the same rows.
  Constants back;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  for (const pnlayout::ConstVariable& v : pnlayout::kOrgCompGroup.variables) Transfer(file.id(), v, back, false);
  ASSERT_EQ(file.Close(), NC_NOERR);
  // Compares the whole record, not just the rows. A member that was set from the text but bound to
  // no row would keep its default in back and fail here.
  EXPECT_TRUE(back.orgComp == written.orgComp);

  // As ncdump shows it: the five values of one group stand together, group 3
  // in the third row.
  const std::string dump = testsupport::Shell("ncdump -v pelunaConstOrgCompaoch,pelunaConstOrgCompKX,"
                                              "pelunaConstOrgCompChmLimitationModel '" + path + "'");
  // Names show as 12 characters, "Fe" with ten blanks, and an unused name as all blanks. The
  // numbers show that the last dimension varies fastest: one line of the dump holds the five
  // values of one group, two given and three zero.
  for (const char* line :
       {"\tPelunaOrgCompNameLength = 12 ;", "\tint pelunaConstOrgCompnoch(PelunaConstScalarSize) ;",
        "\tchar pelunaConstOrgCompaoch(PelunaConstZoogSize, PelunaOrgCompNameLength) ;",
        "\t\tpelunaConstOrgCompaoch:long_name = \"Elements being cycled\" ;",
        "\tfloat pelunaConstOrgCompKX(PelunaConstPhygSize, PelunaConstZoogSize) ;",
        "\tint pelunaConstOrgCompChmLimitationModel(PelunaConstPhygSize, PelunaConstZoogSize) ;",
        "\t\tpelunaConstOrgCompChmLimitationModel:title = \"ChmLimitationModel\" ;",
        "  \"Fe          \",", "  \"            \" ;", "  0.1, 0.2, 0, 0, 0,", "  10.1, 10.2, 0, 0, 0,",
        "  4, 5, 0, 0, 0,"}) {
    EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << dump;
  }
}

}  // namespace

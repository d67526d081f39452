/*
 * Reads a geochemistry text file section by section into the constants store and writes the
 * resulting constant groups to a netCDF file. The reader builds a table that pairs section
 * headings with a found flag and a bound reading routine, and keywordfile::WalkSections drives the
 * file through it. Alternative headings, such as SULFUR and SULPHUR, share one flag and one
 * routine. The chemical database goes to a separate store that the caller supplies, and kGroups
 * has no entry for it. Reading has to come before writing, since the two share nothing but the
 * constants.
 */
#include "tools/wqtext/pelunageochempreproc.hpp"

#include <array>

#include "common/fixedtext.hpp"
#include "common/listdirected.hpp"
#include "common/stop.hpp"
#include "common/zltutils.hpp"
#include "tools/wqtext/constgroupwriter.hpp"
#include "tools/wqtext/geochemelements.hpp"
#include "tools/wqtext/keywordfile.hpp"
#include "tools/wqtext/sectionreading.hpp"

namespace pelunaGeochemPreproc {

namespace {

using keywordfile::SecondWord;
using keywordfile::Section;
using keywordfile::SectionResult;
using sectionreading::FlaggedSection;

// The groups the file fills, in their order of writing.
constexpr std::array<constgroupwriter::GroupToWrite, 11> kGroups{{
    {&pnlayout::kBacGroup, "Bacteria"},
    {&pnlayout::kColourGroup, "Colour"},
    {&pnlayout::kFeGroup, "Iron"},
    {&pnlayout::kMnGroup, "Manganese"},
    {&pnlayout::kAsGroup, "Arsenic"},
    {&pnlayout::kSuGroup, "Sulfur"},
    {&pnlayout::kAlGroup, "Aluminium"},
    {&pnlayout::kZnGroup, "Zinc"},
    {&pnlayout::kDOGroup, "Dissolved oxygen"},
    {&pnlayout::kCNPGroup, "CNP"},
    {&pnlayout::kOrgCompGroup, "Org Comp"},
}};

}  // namespace

bool readPelunaGeochem(const std::string& fileName, pnlayout::Constants& constants,
                       pelunaConfigPreproc::GeochemSectionsFound& found, geochemsections::DatabaseStores* database) {
  // The trimmed name serves both the opening of the file and the messages.
  const std::string name(ftext::TrimRight(fileName));
  listdirected::Input file;
  zltutils::CheckFileIOStatus(zltutils::kFileOpen, name, file.Open(name), "readPelunaGeochem");

  pnlayout::BacMetalsConsts& metals = constants.bacMetals;
  pnlayout::OxygenNutrientConsts& nutrients = constants.oxygenNutrients;
  // Binds a section routine to the record it fills, giving a callable without arguments. File and
  // record are captured by reference, so the table must not outlive this call; the routine is
  // copied.
  auto with = [&file](auto reader, auto& record) { return [&file, reader, &record] { return reader(file, record); }; };
  const SecondWord any = SecondWord::Any;
  // The table's length follows its rows, so that no empty row is left for a
  // blank first word to match.
  const auto sections = std::to_array<Section>({
      FlaggedSection("TRACER", {}, any, found.tracer, with(READTRACER, metals)),
      FlaggedSection("OXYGEN", {}, any, found.oxygen, with(READDISSOLVEDOXYGEN, nutrients)),
      FlaggedSection("DISSOLVED", "OXYGEN", SecondWord::Required, found.oxygen, with(READDISSOLVEDOXYGEN, nutrients)),
      FlaggedSection("BACTERIA", {}, any, found.bacteria, with(READBACTERIA, metals)),
      FlaggedSection("CNP", "CYCLING", SecondWord::NoneOr, found.cnp, with(READ_CNP, nutrients)),
      FlaggedSection("IRON", {}, any, found.iron, with(READIRON, metals)),
      FlaggedSection("MANGANESE", {}, any, found.manganese, with(READMANGANESE, metals)),
      FlaggedSection("ARSENIC", {}, any, found.arsenic, with(READARSENIC, metals)),
      FlaggedSection("SULFUR", {}, any, found.sulfur, with(READSULFUR, metals)),
      FlaggedSection("SULPHUR", {}, any, found.sulfur, with(READSULFUR, metals)),
      FlaggedSection("ALUMINIUM", {}, any, found.aluminium, with(READALUMINIUM, metals)),
      FlaggedSection("ZINC", {}, any, found.zinc, with(READZINC, metals)),
      FlaggedSection("ORGANIC", "COMPONENTS", SecondWord::Required, found.organic,
                     with(geochemsections::READORGANICCOMPONENTS, constants.orgComp)),
      Section{"GEOCHEMISTRY",
              {},
              any,
              [&] {
                // Set before the store is checked, so the flag records that the section was met,
                // not that it was read.
                found.database = true;
                // A null store is acceptable as long as the file has no GEOCHEMISTRY section.
                if (database == nullptr) {
                  zlt::Stop("readPelunaGeochem:  no chemical database store is kept for the GEOCHEMISTRY section of " +
                            name);
                }
                // The database reader returns the text it ended on. "ENDFILE", trailing blanks
                // aside, tells the walk that the file is used up; any other ending counts as a
                // section read.
                const std::string ending = geochemsections::ReadChemicalDatabase(file, *database);
                return ftext::TrimRight(ending) == "ENDFILE" ? SectionResult::EndOfFile : SectionResult::Read;
              }},
  });
  // Results arrive through the references held in the table: the records in constants, the flags
  // in found and the optional database.
  keywordfile::WalkSections(file, name, sections);
  // Taken after the walk, so it reflects how far the sections were read, and before the file is
  // closed.
  found.lines = file.lineNumber();
  file.Close();
  return true;
}

// Hands the groups over in the order of kGroups; a group missing from that table is not written,
// even if its section was read.
bool WRITEPNCHMCONSTNCFIELDS(int ncid, const pnlayout::Constants& constants) {
  return constgroupwriter::WriteConstGroups(ncid, kGroups, constants);
}

}  // namespace pelunaGeochemPreproc

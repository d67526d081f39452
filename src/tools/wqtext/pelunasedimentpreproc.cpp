/*
 * Fills the suspended-solids, sediment, diagenesis and acid-sulfate-soil constants from a
 * sectioned text file and writes those groups to a simulation file. ReadPelunaSedConstants opens
 * the file and hands WalkSections a table that ties each section keyword pair to its reader. The
 * readers share one Input, whose position is the only link between them: each must take its
 * headings and values in file order, or the next read starts on the wrong line. Values go straight
 * into the caller's Constants record, which WRITEPNSEDCONSTNCFIELDS later passes to the group
 * writer.
 */
#include "tools/wqtext/pelunasedimentpreproc.hpp"

#include <array>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "common/fixedtext.hpp"
#include "common/listdirected.hpp"
#include "common/zltutils.hpp"
#include "tools/wqtext/constgroupwriter.hpp"
#include "tools/wqtext/keywordfile.hpp"
#include "tools/wqtext/sectionreading.hpp"

namespace pelunaSedimentPreproc {

namespace {

using listdirected::Input;
using listdirected::Target;
using sectionreading::Read;

// The width of the file name in the read-failure report.
constexpr std::size_t kFileNameWidth = 512;

// One value to read: the target points into the caller's record and owns nothing, so the record
// must outlive the read.
struct Labelled {
  std::string_view label;
  Target target;
  sectionreading::Bound bound = sectionreading::Bound::Any;  // for a real target
};

// One value per line, each reported under its own label.
bool ReadEach(Input& file, std::string_view group, std::initializer_list<Labelled> values) {
  for (const Labelled& v : values) {
    if (!Read(file, group, v.label, {v.target})) return false;
    // The bound is tested after the read, on the value already stored through the pointer. Targets
    // other than float pointers skip the test, whatever bound they carry.
    if (const auto* f = std::get_if<float*>(&v.target);
        f != nullptr && !sectionreading::Within(file, group, v.label, **f, v.bound)) {
      return false;
    }
  }
  return true;
}

// A list of values, one per line, reported under one label with positions.
template <std::size_t N>
bool ReadList(Input& file, std::string_view group, std::string_view label, std::array<float, N>& values) {
  // Positions are reported from 1, so a failure on values[2] is reported as position 3.
  for (std::size_t k = 0; k < N; ++k) {
    if (!Read(file, group, label, {&values[k]}, static_cast<int>(k + 1))) return false;
  }
  return true;
}

bool READSUSPENDEDSOLIDS(Input& file, pnlayout::SSConsts& ss) {
  constexpr std::string_view kGroup = "Suspended Solids";
  // Headings are skipped through `in` and values read through `file`; both move the same position,
  // so each Skip(1) must stay directly before its list.
  keywordfile::SectionInput in(file, kGroup);
  for (auto [label, list] : {std::pair{"des", &ss.des}, {"diaSS", &ss.diaSS}, {"KeSS", &ss.KeSS}, {"tcs", &ss.tcs}}) {
    in.Skip(1);
    if (!ReadList(file, kGroup, label, *list)) return false;
  }
  return true;
}

// A substance block of the static sediment section: its keyword and values.
struct Substance {
  // labels[k] names fields[k] in reports, and only the first `count` entries are in use. In a
  // two-value row the third label is empty and the third member pointer null, so loops must stop
  // at `count`.
  std::string_view keyword;
  std::array<std::string_view, 3> labels;
  std::array<float pnlayout::StaticSedimentConsts::*, 3> fields;
  int count;
};

using S = pnlayout::StaticSedimentConsts;
constexpr std::array<Substance, 17> kSubstances{{
    {"PO4", {"Smppo4", "KDOSpo4"}, {&S::Smppo4, &S::KDOSpo4}, 2},
    {"NH4", {"Smpnh4", "KDOSnh4"}, {&S::Smpnh4, &S::KDOSnh4}, 2},
    {"NO3", {"Smpno3", "KDOSno3"}, {&S::Smpno3, &S::KDOSno3}, 2},
    {"Si", {"Smpsi", "KDOSsi"}, {&S::Smpsi, &S::KDOSsi}, 2},
    {"DOC", {"SmpdocL", "SmpdocR", "KDOSdoc"}, {&S::SmpdocL, &S::SmpdocR, &S::KDOSdoc}, 3},
    {"DON", {"SmpdonL", "SmpdonR", "KDOSdon"}, {&S::SmpdonL, &S::SmpdonR, &S::KDOSdon}, 3},
    {"DOP", {"SmpdopL", "SmpdopR", "KDOSdop"}, {&S::SmpdopL, &S::SmpdopR, &S::KDOSdop}, 3},
    {"Fe", {"SFe", "KDOFe"}, {&S::SFe, &S::KDOFe}, 2},
    {"Mn", {"SMn", "KDOMn"}, {&S::SMn, &S::KDOMn}, 2},
    {"Su", {"SSu", "KDOSu"}, {&S::SSu, &S::KDOSu}, 2},
    {"Al", {"SAl", "KDOAl"}, {&S::SAl, &S::KDOAl}, 2},
    {"Zn", {"SZn", "KDOZn"}, {&S::SZn, &S::KDOZn}, 2},
    {"As", {"SAs", "KDOAs"}, {&S::SAs, &S::KDOAs}, 2},
    {"H+", {"SH+", "KDOH+"}, {&S::SH, &S::KDOH}, 2},
    {"Ni", {"SNi", "KDONi"}, {&S::SNi, &S::KDONi}, 2},
    {"Cd", {"SCd", "KDOCd"}, {&S::SCd, &S::KDOCd}, 2},
    {"Pb", {"SPb", "KDOPb"}, {&S::SPb, &S::KDOPb}, 2},
}};

bool READSEDIMENTSTATDIAG(Input& file, S& s) {
  constexpr std::string_view kGroup = "Sediment";
  keywordfile::SectionInput in(file, kGroup);
  // Clearing the record first leaves a substance without a block at its default values instead of
  // those of an earlier read.
  s = S{};
  in.Skip(1);
  // Release rates are scaled by Thetased^(T-20): a base of 0 or below has no such power.
  if (!ReadEach(file, kGroup, {{"Thetased", &s.Thetased, sectionreading::Bound::Positive}})) return false;
  in.Skip(1);
  if (!ReadEach(file, kGroup,
                {{"rSOs", &s.rSOs, sectionreading::Bound::NotNegative},
                 {"KSOs", &s.KSOs, sectionreading::Bound::NotNegative}})) {
    return false;
  }
  in.Skip(1);
  // Substance blocks up to the line "!--- SEDIMENT" or the end of the file.
  std::string first;
  std::string second;
  int state = 1;
  // State 0 ends the loop and state 1 passes to the next line; only other states have their words
  // compared.
  while ((state = keywordfile::ReadTwoWords(file, first, second)) != 0) {
    const std::string_view w1 = ftext::TrimRight(first);
    const std::string_view w2 = ftext::TrimRight(second);
    // A first word of "--" hides the line even when a keyword follows: "-- PO4" is passed over,
    // while "!--- PO4" opens the PO4 block.
    if (state == 1 || w1 == "--") continue;
    const Substance* found = nullptr;
    for (const Substance& sub : kSubstances) {
      // Either word may match, exactly and with case. The first table row that matches wins, so
      // "Fe PO4" selects PO4, which stands before Fe in kSubstances.
      if (w1 == sub.keyword || w2 == sub.keyword) {
        found = &sub;
        break;
      }
    }
    if (found != nullptr) {
      for (int k = 0; k < found->count; ++k) {
        if (!Read(file, kGroup, found->labels[k], {&(s.*found->fields[k])})) return false;
      }
    } else if (w1 == "!---" && w2 == "SEDIMENT") {
      break;
    }
  }
  // No Skip is needed here: the "!--- SEDIMENT" line that ended the loop has already been taken
  // and serves as the heading.
  return ReadEach(file, kGroup,
                  {{"sedOrganicFrac", &s.sedOrganicFrac, sectionreading::Bound::Fraction},
                   {"sedPorosity", &s.sedPorosity, sectionreading::Bound::Fraction},
                   {"resusRate", &s.resusRate, sectionreading::Bound::NotNegative},
                   {"resusKT", &s.resusKT}});
}

// Rows of the diagenesis group, one value per line in the group's variable
// order (the order of the file), each reported under its title.
bool ReadDiagenesisRows(Input& file, std::string_view group, pnlayout::Constants& constants, std::size_t first,
                        std::size_t count) {
  // Rows are matched to lines by position alone, so reordering the group's variables changes which
  // line fills which constant.
  for (const pnlayout::ConstVariable& v : pnlayout::kDiagenesisGroup.variables.subspan(first, count)) {
    Target target;
    if (const auto* floats = std::get_if<pnlayout::FloatSlots>(&v.field)) {
      target = (*floats)(constants).data();
    } else {
      // std::get throws when the field is not an IntSlots, so the range passed in must cover only
      // float and integer rows.
      target = std::get<pnlayout::IntSlots>(v.field)(constants).data();
    }
    if (!Read(file, group, v.title, {target})) return false;
  }
  return true;
}

// Reads 19 + 42 + 4 = 65 rows in slices starting at 0, 19 and 61, then the method code and the
// values that method takes. The && chain keeps headings and slices in file order and stops at the
// first failure; a changed slice length must also shift the starts after it.
bool READSEDIMENTDYNDIAG(Input& file, pnlayout::Constants& constants) {
  constexpr std::string_view kGroup = "Dynamic Diagenesis (CANDI)";
  pnlayout::DiagenesisConsts& d = constants.sediment.diagenesis;
  // Here a heading that cannot be read is reported like a value.
  auto heading = [&file, kGroup] {
    if (file.Skip(1) == 0) return true;
    keywordfile::REPORTDATAREADERRORINFO(kGroup, " comment line ");
    // Skip gives only a status, so a result with status -1 is built here for ReportWhere.
    listdirected::ReadResult end;
    end.status = -1;
    sectionreading::ReportWhere(file, end);
    return false;
  };
  // The sediment properties db0 to maxnpts, the rate constants docl2dic to
  // kapo4, and ibc2 to POMVR, each block after a heading.
  const bool read = heading() && ReadDiagenesisRows(file, kGroup, constants, 0, 19) && heading() &&
                    ReadDiagenesisRows(file, kGroup, constants, 19, 42) && heading() &&
                    ReadDiagenesisRows(file, kGroup, constants, 61, 4);
  if (!read) return false;
  // The method code: the first word of its line in its five characters.
  std::string code = d.OMImitMethod;
  // The code is read into a local string, so the stored one changes only after a successful read,
  // when it is padded to its fixed width.
  if (!Read(file, kGroup, "OMImitMethod", {&code})) return false;
  d.OMImitMethod = ftext::Pad(code, pnlayout::kMethodCodeLength);
  const std::string_view method = ftext::TrimRight(d.OMImitMethod);
  if (method == "CO_I") return Read(file, kGroup, "OM_top", {&d.OM_top});
  if (method == "LI_I") {
    // One read takes all three values, so a failure on any of them is reported as "OM_min".
    if (!Read(file, kGroup, "OM_min", {&d.OM_top, &d.OM_min, &d.InitMinDepth})) return false;
    // The depth is capped at xl: with xl = 10, a depth of 15 becomes 10.
    if (d.InitMinDepth > d.xl) d.InitMinDepth = d.xl;
    return true;
  }
  if (method == "EX_I") return Read(file, kGroup, "OM_min", {&d.OM_top, &d.OM_cf});
  // Any other method code is accepted and takes no further values, leaving the OM fields as they
  // were.
  return true;
}

bool READSEDIMENTASSDIAG(Input& file, pnlayout::ASSConsts& a) {
  constexpr std::string_view kGroup = "Acid Sulfate Soils";
  keywordfile::SectionInput in(file, kGroup);
  for (auto [label, list] : {std::pair{"zASS", &a.zASS},
                             {"KASS", &a.KASS},
                             {"sedDensity", &a.sedDensity},
                             {"AcidProdRate", &a.AcidProdRate},
                             {"flux_bf", &a.flux_bf}}) {
    in.Skip(1);
    if (!ReadList(file, kGroup, label, *list)) return false;
  }
  for (auto [label, firsts, seconds] :
       {std::tuple{"flux_rn", &a.flux_rn, &a.flux_rn_max}, {"flux_rw_a", &a.flux_rw_a, &a.flux_rw_d}}) {
    in.Skip(1);
    // Each line holds a pair split over two arrays: the second flux_rn line fills flux_rn[1] and
    // flux_rn_max[1]. The loop runs to the size of the first array, so the second must be at least
    // as long.
    for (std::size_t k = 0; k < firsts->size(); ++k) {
      if (!Read(file, kGroup, label, {&(*firsts)[k], &(*seconds)[k]}, static_cast<int>(k + 1))) return false;
    }
  }
  in.Skip(2);
  // The target list takes its size from a.stoich itself and goes to a single Read, unlike the
  // lists above, which take one Read per value.
  std::array<Target, std::tuple_size_v<decltype(a.stoich)>> stoich{};
  for (std::size_t k = 0; k < stoich.size(); ++k) stoich[k] = &a.stoich[k];
  return Read(file, kGroup, "stoich", stoich, 1);
}

// The groups the file fills, in their order of writing.
constexpr std::array<constgroupwriter::GroupToWrite, 4> kGroups{{
    {&pnlayout::kSSGroup, "Suspended solids"},
    {&pnlayout::kSedimentGroup, "Sediment"},
    {&pnlayout::kDiagenesisGroup, "Diagenesis"},
    {&pnlayout::kASSGroup, "Acid Sulfate Soils"},
}};

}  // namespace

bool ReadPelunaSedConstants(const std::string& fileName, pnlayout::Constants& constants,
                            pelunaConfigPreproc::SedSectionRead& sections) {
  const std::string name(ftext::TrimRight(fileName));
  Input file;
  zltutils::CheckFileIOStatus(zltutils::kFileOpen, name, file.Open(name), "ReadPelunaSedConstants");
  pnlayout::SSASSConsts& ssAss = constants.ssAss;
  pnlayout::SedimentConsts& sediment = constants.sediment;
  using keywordfile::SecondWord;
  using sectionreading::FlaggedSection;
  // The lambdas capture by reference, so the table is usable only while this function's locals
  // live; the sections may come in whatever order WalkSections finds them.
  const auto table = std::to_array<keywordfile::Section>({
      FlaggedSection("INORGANIC", "PARTICLE", SecondWord::Required, sections.inorganicParticles,
                     [&] { return READSUSPENDEDSOLIDS(file, ssAss.ss); }),
      FlaggedSection("STATIC", "SEDIMENT", SecondWord::Required, sections.staticSediment,
                     [&] { return READSEDIMENTSTATDIAG(file, sediment.staticRelease); }),
      FlaggedSection("DYNAMIC", "SEDIMENT", SecondWord::Required, sections.dynamicSediment,
                     [&] { return READSEDIMENTDYNDIAG(file, constants); }),
      FlaggedSection("ACID", "SULFATE", SecondWord::Required, sections.acidSulfateSoils,
                     [&] { return READSEDIMENTASSDIAG(file, ssAss.ass); }),
  });
  // The read-failure report shows the name in its configured field.
  const std::string reported = name.size() < kFileNameWidth ? ftext::Pad(name, kFileNameWidth) : name;
  keywordfile::WalkSections(file, reported, table);
  // The line count is taken before the file is closed, while the reader still stands where the
  // walk ended.
  sections.lines = file.lineNumber();
  file.Close();
  return true;
}

// All four groups are handed over in kGroups order; the flags of the sections read are not
// consulted.
bool WRITEPNSEDCONSTNCFIELDS(int ncid, const pnlayout::Constants& constants) {
  return constgroupwriter::WriteConstGroups(ncid, kGroups, constants);
}

}  // namespace pelunaSedimentPreproc

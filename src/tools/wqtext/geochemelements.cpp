/*
 * Reads each element section from a list of line kinds: the READ functions state, in file order,
 * which lines to skip and which fields to fill, and ReadLines carries the list out. Values go
 * straight into the caller's constant record through pointers, so there is no copy to commit or
 * roll back. Position alone decides which field a number fills; the labels only serve the reports.
 * READBACTERIA splits its list into three calls, because a check across several values has to run
 * in between.
 */
#include "tools/wqtext/geochemelements.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

#include "tools/wqtext/keywordfile.hpp"
#include "tools/wqtext/sectionreading.hpp"

namespace pelunaGeochemPreproc {

namespace {

using listdirected::Input;

// One line kind of a section: a skip of n lines, or a value of one or two
// slots (one line per slot) reported under its label.
struct Line {
  int skip = 0;
  std::string_view label{};
  // Null marks the entry as a skip; ReadLines tells the two kinds apart by this pointer alone, so
  // a value entry must point at a live field.
  float* slots = nullptr;
  int count = 0;
  // Applied to every slot of the entry in turn; Pair leaves it at Any, so two-slot values are not
  // range checked.
  sectionreading::Bound bound = sectionreading::Bound::Any;
};

Line Skip(int n) { return {n}; }
Line Value(std::string_view label, float& value, sectionreading::Bound bound = sectionreading::Bound::Any) {
  return {0, label, &value, 1, bound};
}
// The slots are the array's own elements, so the first line read fills values[0] and the second
// values[1].
Line Pair(std::string_view label, std::array<float, 2>& values) { return {0, label, values.data(), 2}; }

// What ReadLines does with a skip that fails. Only READ_CNP asks for Ignored; the setting has no
// effect on value lines or in sections without skips.
enum class SkipEnd { Untested, Ignored };

// Works through the entries strictly in order and stops at the first value that fails, returning
// false. A value's line is found only by counting from the section's start, so an entry added,
// dropped or moved shifts everything after it.
bool ReadLines(Input& file, std::string_view group, std::initializer_list<Line> lines,
               SkipEnd skipEnd = SkipEnd::Untested) {
  // Used for the skips only; it holds a reference to the same file as the value reads, so both
  // advance one shared position.
  keywordfile::SectionInput in(file, group);
  for (const Line& line : lines) {
    if (line.slots == nullptr) {
      if (skipEnd == SkipEnd::Ignored) {
        in.SkipIgnoringFailure(line.skip);
      } else {
        in.Skip(line.skip);
      }
      continue;
    }
    // One read per slot, so a pair never comes from a single line: with "1.5 2.5" on one line and
    // "3.5" on the next, the slots become 1.5 and 3.5.
    for (int k = 0; k < line.count; ++k) {
      if (!sectionreading::Read(file, group, line.label, {&line.slots[k]})) return false;
      // The check looks at the slot the read has just filled, so it must come second. A refused
      // value is therefore already in the record when false is returned.
      if (!sectionreading::Within(file, group, line.label, line.slots[k], line.bound)) return false;
    }
  }
  return true;
}

// Manganese, arsenic and sulfur: seven values labelled by their parameters.
bool ReadRedoxMetal(Input& file, std::string_view group, const std::array<std::string_view, 7>& labels,
                    pnlayout::RedoxMetalConsts& c) {
  // The labels must come in this same order, rates and constants of R first, then those of O, then
  // tc; labels[3], for example, names c.vO in a report.
  return ReadLines(file, group,
                   {Value(labels[0], c.vR), Value(labels[1], c.kR), Value(labels[2], c.K_R), Value(labels[3], c.vO),
                    Value(labels[4], c.kO), Value(labels[5], c.K_O), Value(labels[6], c.tc)});
}

}  // namespace

bool READTRACER(Input& file, pnlayout::BacMetalsConsts& constants) {
  pnlayout::ColourConsts& c = constants.colour;
  return ReadLines(file, "Colour/Tracer",
                   {Value("TracerDecayRate", c.TracerDecayRate), Value("TracerSetVel", c.TracerSetVel)});
}

// YOC is the only value here with a bound. The list has no skips, so a heading line among the
// seven values would be read as a value.
bool READDISSOLVEDOXYGEN(Input& file, pnlayout::OxygenNutrientConsts& constants) {
  pnlayout::DOConsts& c = constants.dissolvedOxygen;
  return ReadLines(
      file, "Dissolved Oxygen",
      {Value("PCmax", c.PCmax), Value("YOC", c.YOC, sectionreading::Bound::NotNegative), Value("fox", c.fox),
       Value("YSG", c.YSG), Value("YOJ", c.YOJ), Value("oxmin", c.oxmin), Value("prc", c.prc)});
}

// Takes 37 values and 15 skipped lines, 52 lines when no blank ones intervene. A blank line before
// a value does no harm, but one before a heading uses up the skip, and the heading is then read as
// the next value.
bool READ_CNP(Input& file, pnlayout::OxygenNutrientConsts& constants) {
  pnlayout::CNPConsts& c = constants.cnp;
  return ReadLines(file, "CNP",
                   {Skip(1),
                    Pair("POCmax", c.POCmax),
                    Pair("POPmax", c.POPmax),
                    Pair("PONmax", c.PONmax),
                    Skip(1),
                    Pair("POMDiamter", c.POMDiameter),
                    Skip(1),
                    Pair("POMDensity", c.POMDensity),
                    Skip(1),
                    Pair("tcPOM", c.tcPOM),
                    Skip(1),
                    Pair("KePOC", c.KePOC),
                    Skip(2),
                    Pair("DOCmax", c.DOCmax),
                    Pair("DOPmax", c.DOPmax),
                    Pair("DONmax", c.DONmax),
                    Skip(1),
                    Pair("KeDOC", c.KeDOC),
                    Skip(1),
                    Value("Smindoc", c.Smindoc),
                    Value("Smaxdoc", c.Smaxdoc),
                    Skip(1),
                    Value("kfloc", c.kfloc),
                    Skip(1),
                    Value("kSWNP", c.kSWNP),
                    Skip(3),
                    Value("Kad1NH4", c.Kad1NH4),
                    Value("Kad2NH4", c.Kad2NH4),
                    Value("Kad1PO4", c.Kad1PO4),
                    Value("Kad2PO4", c.Kad2PO4),
                    Skip(1),
                    Value("vN2", c.vN2),
                    Value("koN2", c.koN2),
                    Value("KN2", c.KN2),
                    Value("vON", c.vON),
                    Value("koNH", c.koNH),
                    Value("Kon", c.KOn),
                    Value("YNH", c.YNH)},
                   SkipEnd::Ignored);
}

// Iron has a list of its own because it holds eight values, with kFeRpr between K_FeR and vFeO,
// and so does not fit the seven of ReadRedoxMetal.
bool READIRON(Input& file, pnlayout::BacMetalsConsts& constants) {
  pnlayout::FeConsts& c = constants.fe;
  return ReadLines(file, "Iron",
                   {Value("vFeR", c.vFeR), Value("kFeR", c.kFeR), Value("K_FeR", c.K_FeR), Value("kFeRpr", c.kFeRpr),
                    Value("vFeO", c.vFeO), Value("kFeO2", c.kFeOb), Value("kFeOf", c.kFeOf), Value("tcFe", c.tcFe)});
}

// The labels follow the field order of ReadRedoxMetal, as they do for arsenic and sulfur; they
// change the reports, not where the values go.
bool READMANGANESE(Input& file, pnlayout::BacMetalsConsts& constants) {
  return ReadRedoxMetal(file, "Manganese", {"vMnR", "kMnR", "K_MnR", "vMnO", "kMnO", "K_MnO", "tcMn"}, constants.mn);
}

bool READARSENIC(Input& file, pnlayout::BacMetalsConsts& constants) {
  return ReadRedoxMetal(file, "Arsenic", {"vAsR", "kAsR", "K_AsR", "vAsO", "kAsO", "K_AsO", "tcAs"}, constants.as);
}

bool READSULFUR(Input& file, pnlayout::BacMetalsConsts& constants) {
  return ReadRedoxMetal(file, "Sulfur", {"vSuR", "kSuR", "K_SuR", "vSuO", "kSuO", "K_SuO", "tcSu"}, constants.su);
}

bool READALUMINIUM(Input& file, pnlayout::BacMetalsConsts& constants) {
  return ReadLines(file, "Aluminium", {Value("tcAl", constants.tcAl)});
}

bool READZINC(Input& file, pnlayout::BacMetalsConsts& constants) {
  return ReadLines(file, "Zinc", {Value("tcZn", constants.tcZn)});
}

// The three calls continue one another on the same file, each starting at the line after the last
// one consumed, so their order is the layout of the section.
bool READBACTERIA(Input& file, pnlayout::BacMetalsConsts& constants) {
  pnlayout::BacConsts& c = constants.bac;
  constexpr std::string_view kGroup = "Bacteria";
  if (!ReadLines(file, kGroup,
                 {Skip(1), Value("KDOB", c.KDOB, sectionreading::Bound::NotNegative),
                  Value("KDOBs", c.KDOBs, sectionreading::Bound::NotNegative), Skip(1),
                  Value("fanB", c.fanB), Value("fanBs", c.fanBs), Skip(2),
                  Value("vT", c.vT, sectionreading::Bound::Positive)})) {
    return false;
  }
  // Taken before the next read moves the file on: the check on vT has to wait for Tsta, Topt and
  // Tmax, by which time the current line is that of Tmax, yet the report must point at vT.
  const int vTLine = file.lineNumber();
  if (!ReadLines(file, kGroup, {Skip(1), Value("Tsta", c.Tsta), Skip(1), Value("Topt", c.Topt), Skip(1),
                                Value("Tmax", c.Tmax)})) {
    return false;
  }
  // The bacteria's temperature function is fitted like the groups' ones,
  // dividing by ln vT, unless Tsta, Topt and Tmax give its coefficients
  // directly (all negative): a vT of 1 would leave a flat factor that drops
  // to 0 at Tsta.
  if (c.vT == 1.0F && !(c.Tsta < 0.0F && c.Topt < 0.0F && c.Tmax < 0.0F)) {
    // Reached with vT 1 and, say, Tsta 20; with vT 1 and all three at -1 the reading goes on. One
    // value of zero or more among the three is enough to refuse.
    return sectionreading::RefusedAt(file, kGroup, "vT", c.vT,
                                     "the temperature function cannot be fitted to a base of 1 (give a base other "
                                     "than 1, or its coefficients directly with Tsta, Topt and Tmax all negative)",
                                     vTLine);
  }
  // Read only once the temperature values have been accepted, so after a refusal these fields keep
  // what they held before.
  return ReadLines(file, kGroup,
                   {Skip(2),
                    Value("krB", c.krB, sectionreading::Bound::NotNegative),
                    Value("krBs", c.krBs, sectionreading::Bound::NotNegative),
                    Skip(1),
                    Value("kexB", c.kexB),
                    Value("kexBs", c.kexBs),
                    Skip(1),
                    Value("kOCB", c.kOCB),
                    Value("kOCBs", c.kOCBs),
                    Skip(2),
                    Value("PbPOC(LABILE)", c.PbPOC[0]),
                    Value("PbPOC(REFRAC)", c.PbPOC[1]),
                    Skip(1),
                    Value("PbDOC(LABILE)", c.PbDOC[0]),
                    Value("PbDOC(REFRAC)", c.PbDOC[1])});
}

}  // namespace pelunaGeochemPreproc

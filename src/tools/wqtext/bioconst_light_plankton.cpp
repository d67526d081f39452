// The LIGHT, PHYTOPLANKTON, JELLYFISH and ZOOPLANKTON sections of the
// biological constants file, as tables of items in file order. With one
// value per line a section holds, after the line the keyword walker passes
// over: LIGHT 5 lines, PHYTOPLANKTON 476, JELLYFISH 54, ZOOPLANKTON 212.
#include "tools/wqtext/bioconstsections.hpp"
#include "tools/wqtext/bioconstslots.hpp"
#include "tools/wqtext/slotsection.hpp"
#include "wq/simfile/pnbiofields.hpp"

namespace pelunaBioConstPreproc {

namespace {

using pnlayout::BioConConsts;
using pnlayout::GeneralConsts;
using pnlayout::JFConsts;
using pnlayout::PhytoConsts;
using pnlayout::ZoopConsts;
using pnlayout::bio::BioCon;
using pnlayout::bio::General;
using pnlayout::bio::JF;
using pnlayout::bio::Phyto;
using pnlayout::bio::Zoop;
using slotsection::Each;
using slotsection::IgnoredSkip;
using slotsection::Item;
using slotsection::kNoIteration;
using slotsection::MatrixRow;
using slotsection::One;
using slotsection::Pair;
using slotsection::Pairs;
using slotsection::Preferences;
using slotsection::TestedSkip;

using namespace slots;  // NOLINT(google-build-using-namespace): the slot places of the tables

// Each band's line: base extinction coefficient, fraction of the short-wave radiation.
constexpr Item kLightItems[] = {
    Pair(IgnoredSkip(1), General<&GeneralConsts::base_NIRext>, General<&GeneralConsts::frac_SWThatIsNIR>,
         "base_NIRext"),
    Pair(0, General<&GeneralConsts::base_PARext>, General<&GeneralConsts::frac_SWThatIsPAR>, "base_PARext"),
    Pair(0, General<&GeneralConsts::base_UVAext>, General<&GeneralConsts::frac_SWThatIsUVA>, "base_UVAext"),
    Pair(0, General<&GeneralConsts::base_UVBext>, General<&GeneralConsts::frac_SWThatIsUVB>, "base_UVBext"),
};

// Items are read in this order, and the leading number is how many lines are passed over before an
// item's values, so inserting, dropping or reordering an entry shifts every value after it. The
// 476 lines are 57 items with one line for each of seven groups (399), the single values pw20 and
// alpPy (2), and 75 skipped lines. The larger skip of 3 falls between groups of items. The BioCon
// fields are shared with other organisms, and phytoplankton takes their first slots, hence the
// start of 0. Only the skip before algt carries an error text of its own.
constexpr Item kPhytoplanktonItems[] = {
    Each(IgnoredSkip(1), Phyto<&PhytoConsts::Pmax>, 0, kPhy, "Pmax"),
    Each(1, BioCon<&BioConConsts::Ycc>, 0, kPhy, "Ycc"),
    Each(TestedSkip(3, "Error while skipping blank input lines after reading Phytoplankton Ycc"),
         BioCon<&BioConConsts::algt>, 0, kPhy, "algt"),
    Each(1, BioCon<&BioConConsts::IK>, 0, kPhy, "IK"),
    Each(1, BioCon<&BioConConsts::Ist>, 0, kPhy, "ISt"),
    Each(1, Phyto<&PhytoConsts::Kep>, 0, kPhy, "Kep"),
    // Nutrients.
    Each(3, BioCon<&BioConConsts::KP>, 0, kPhy, "KP"),
    Each(1, BioCon<&BioConConsts::Po>, 0, kPhy, "Po"),
    Each(1, BioCon<&BioConConsts::KN>, 0, kPhy, "KN"),
    Each(1, BioCon<&BioConConsts::No>, 0, kPhy, "No"),
    Each(1, Phyto<&PhytoConsts::Sicon>, 0, kPhy, "Sicon"),
    Each(1, Phyto<&PhytoConsts::KSi>, 0, kPhy, "KSi"),
    Each(1, Phyto<&PhytoConsts::Sio>, 0, kPhy, "Sio"),
    Each(1, Phyto<&PhytoConsts::KCa>, 0, kPhy, "KCa"),
    Each(1, BioCon<&BioConConsts::INmin>, 0, kPhy, "INmin"),
    Each(1, BioCon<&BioConConsts::INmax>, 0, kPhy, "INmax"),
    Each(1, Phyto<&PhytoConsts::UNmax>, 0, kPhy, "UNmax"),
    Each(1, BioCon<&BioConConsts::IPmin>, 0, kPhy, "IPmin"),
    Each(1, BioCon<&BioConConsts::IPmax>, 0, kPhy, "IPmax"),
    Each(1, Phyto<&PhytoConsts::UPmax>, 0, kPhy, "UPmax"),
    Each(1, BioCon<&BioConConsts::ICmin>, 0, kPhy, "ICmin"),
    Each(1, BioCon<&BioConConsts::ICmax>, 0, kPhy, "ICmax"),
    Each(1, BioCon<&BioConConsts::UCmax>, 0, kPhy, "UCmax"),
    Each(1, Phyto<&PhytoConsts::IPcon>, 0, kPhy, "IPcon"),
    Each(1, Phyto<&PhytoConsts::INcon>, 0, kPhy, "INcon"),
    Each(1, Phyto<&PhytoConsts::NFixationRate>, 0, kPhy, "NFixationRate"),
    Each(1, Phyto<&PhytoConsts::gthRedNFix>, 0, kPhy, "gthRedNFix"),
    // Temperature.
    Each(3, BioCon<&BioConConsts::vT>, 0, kPhy, "vT"),
    Each(1, BioCon<&BioConConsts::Tsta>, 0, kPhy, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, 0, kPhy, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, 0, kPhy, "Tmax"),
    // Respiration: kr and krp on one line.
    Pairs(3, Phyto<&PhytoConsts::kr>, Phyto<&PhytoConsts::krp>, kPhy, "kr"),
    Each(1, Phyto<&PhytoConsts::vR>, 0, kPhy, "vR"),
    Each(1, Phyto<&PhytoConsts::fres>, 0, kPhy, "fres"),
    Each(1, Phyto<&PhytoConsts::fdom>, 0, kPhy, "fdom"),
    // Salinity.
    Each(3, Phyto<&PhytoConsts::maxSP>, 0, kPhy, "maxSP"),
    Each(1, Phyto<&PhytoConsts::phsal>, 0, kPhy, "phsal"),
    Each(1, BioCon<&BioConConsts::Sop>, 0, kPhy, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, 0, kPhy, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, 0, kPhy, "Aep"),
    // Migration and settling.
    Each(3, Phyto<&PhytoConsts::phvel>, 0, kPhy, "phvel"),
    Each(1, Phyto<&PhytoConsts::c1>, 0, kPhy, "c1"),
    Each(1, Phyto<&PhytoConsts::c3>, 0, kPhy, "c3"),
    Each(1, Phyto<&PhytoConsts::c4>, 0, kPhy, "c4"),
    Each(1, Phyto<&PhytoConsts::c5>, 0, kPhy, "c5"),
    Each(1, Phyto<&PhytoConsts::IKm>, 0, kPhy, "IKm"),
    Each(1, Phyto<&PhytoConsts::min_pd>, 0, kPhy, "min_pd"),
    Each(1, Phyto<&PhytoConsts::max_pd>, 0, kPhy, "max_pd"),
    One(1, Phyto<&PhytoConsts::pw20>, "pw20"),
    Each(1, Phyto<&PhytoConsts::dia>, 0, kPhy, "dia"),
    Each(1, Phyto<&PhytoConsts::ws>, 0, kPhy, "ws"),
    Each(1, Phyto<&PhytoConsts::oth>, 0, kPhy, "oth"),
    // Resuspension.
    Each(3, Phyto<&PhytoConsts::tcpy>, 0, kPhy, "tcpy"),
    One(1, Phyto<&PhytoConsts::alpPy>, "alpPy"),
    Each(1, Phyto<&PhytoConsts::KTPy>, 0, kPhy, "KTPy", kNoIteration),
    Each(1, Phyto<&PhytoConsts::DTphy>, 0, kPhy, "DTphy"),
    // Metabolites.
    Each(3, Phyto<&PhytoConsts::IXmin>, 0, kPhy, "IXmin"),
    Each(1, Phyto<&PhytoConsts::IXmax>, 0, kPhy, "IXmax"),
    Each(1, Phyto<&PhytoConsts::mX>, 0, kPhy, "mX"),
};

// There is one jellyfish slot, so each of the 22 items takes one line, which with 32 skipped lines
// makes 54. Two kinds of storage are mixed here: the JF fields belong to the jellyfish and start
// at 0, whereas the BioCon fields are shared and must start at kJellyfish. With 0 there, vT, Tsta
// and the others would overwrite the first phytoplankton group, which kPhytoplanktonItems fills
// through the same fields. A member name alone does not tell where a value goes: fres exists in
// both PhytoConsts and JFConsts, and the accessor decides.
constexpr Item kJellyfishItems[] = {
    Each(IgnoredSkip(1), JF<&JFConsts::Jmax>, 0, 1, "Jmax"),
    Each(1, JF<&JFConsts::Ycj>, 0, 1, "Ycj"),
    Each(3, BioCon<&BioConConsts::vT>, kJellyfish, 1, "vT"),
    Each(1, BioCon<&BioConConsts::Tsta>, kJellyfish, 1, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kJellyfish, 1, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kJellyfish, 1, "Tmax"),
    Each(3, BioCon<&BioConConsts::Sop>, kJellyfish, 1, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, kJellyfish, 1, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, kJellyfish, 1, "Aep"),
    Each(3, BioCon<&BioConConsts::algt>, kJellyfish, 1, "algt"),
    Each(1, BioCon<&BioConConsts::IK>, kJellyfish, 1, "IK"),
    Each(1, BioCon<&BioConConsts::Ist>, kJellyfish, 1, "Ist"),
    Each(3, BioCon<&BioConConsts::KP>, kJellyfish, 1, "KP"),
    Each(1, BioCon<&BioConConsts::Po>, kJellyfish, 1, "Po"),
    Each(1, BioCon<&BioConConsts::KN>, kJellyfish, 1, "KN"),
    Each(1, BioCon<&BioConConsts::No>, kJellyfish, 1, "No"),
    Each(3, JF<&JFConsts::krj>, 0, 1, "krj"),
    Each(1, JF<&JFConsts::ke>, 0, 1, "ke"),
    Each(1, JF<&JFConsts::fres>, 0, 1, "fres"),
    Each(1, JF<&JFConsts::KBODj>, 0, 1, "KBODj"),
    Each(1, JF<&JFConsts::vuk>, 0, 1, "vuk"),
    Each(1, JF<&JFConsts::vdk>, 0, 1, "vdk"),
};

// A Preferences item reads a whole table, prey by zooplankton group: PzPHY takes 7 x 5 = 35 lines,
// PzZOO 25 and PzPOC 10. With 95 lines from the nineteen Each items, one for fzz, ten for the two
// MatrixRow items and 36 skipped lines, this makes 212. HardorSoft and minres are labels, not
// fields: both items fill PzBOD, as rows 0 and 1. The closing 6 and 1 stand in the argument that
// takes kNoIteration elsewhere, so they concern how an item is reported and add no lines.
constexpr Item kZooplanktonItems[] = {
    Each(IgnoredSkip(1), Zoop<&ZoopConsts::az>, 0, kZoo, "az"),
    One(3, Zoop<&ZoopConsts::fzz>, "fzz"),
    Each(1, Zoop<&ZoopConsts::krz>, 0, kZoo, "krz"),
    Each(1, Zoop<&ZoopConsts::kmz>, 0, kZoo, "kmz"),
    Each(1, Zoop<&ZoopConsts::kfz>, 0, kZoo, "kfz"),
    Each(1, Zoop<&ZoopConsts::kez>, 0, kZoo, "kez"),
    Each(2, Zoop<&ZoopConsts::INZcon>, 0, kZoo, "INZcon"),
    Each(1, Zoop<&ZoopConsts::IPZcon>, 0, kZoo, "IPZcon"),
    Each(3, Zoop<&ZoopConsts::Smxz>, 0, kZoo, "Smxz"),
    Each(1, Zoop<&ZoopConsts::Smnz>, 0, kZoo, "Smnz"),
    Each(1, Zoop<&ZoopConsts::Bez>, 0, kZoo, "Bez"),
    Each(3, Zoop<&ZoopConsts::DOmz>, 0, kZoo, "DOmz"),
    Each(3, BioCon<&BioConConsts::vT>, kZoopTemperature, kZoo, "vT"),
    Each(1, BioCon<&BioConConsts::Tsta>, kZoopTemperature, kZoo, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kZoopTemperature, kZoo, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kZoopTemperature, kZoo, "Tmax"),
    Each(3, Zoop<&ZoopConsts::ki>, 0, kZoo, "ki"),
    Each(1, Zoop<&ZoopConsts::vZ>, 0, kZoo, "vZ"),
    Preferences(1, Zoop<&ZoopConsts::PzPHY>, kPhy, kZoo, "PzPHY"),
    Preferences(1, Zoop<&ZoopConsts::PzZOO>, kZoo, kZoo, "PzZOO"),
    Preferences(1, Zoop<&ZoopConsts::PzPOC>, 2, kZoo, "PzPOC"),
    Each(1, Zoop<&ZoopConsts::PzBAC>, 0, kZoo, "PzBAC", 6),
    Each(1, Zoop<&ZoopConsts::Kj>, 0, kZoo, "Kj"),
    MatrixRow(1, Zoop<&ZoopConsts::PzBOD>, 0, kZoo, "HardorSoft", 1),
    MatrixRow(1, Zoop<&ZoopConsts::PzBOD>, 1, kZoo, "minres", 6),
};

}  // namespace

// The LIGHT section is stored in GeneralConsts, which is why the label passed on is General and
// not the keyword. The input has to stand where the keyword walker leaves it: kLightItems passes
// over one line and takes the next four, so a start one line off would give each band its
// neighbour's numbers.
bool READPELUNAGENERAL(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "General", kLightItems, constants);
}

// Takes the whole section in one pass and hands back the result of ReadItems unchanged, so a
// failure is visible to the caller only through the return value.
bool READPHYTOPLANKTON(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "Phytoplankton", kPhytoplanktonItems, constants);
}

// In the shared BioCon fields this writes only the slot kJellyfish, so it leaves the phytoplankton
// values alone whichever of the two sections is read first.
bool READJELLYFISH(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "Jellyfish", kJellyfishItems, constants);
}

// Of the shared BioCon fields only vT, Tsta, Topt and Tmax are written, from kZoopTemperature on;
// the other items go to ZoopConsts. The group counts are fixed in the table, so a section must
// hold lines for all five groups.
bool READZOOPLANKTON(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "Zooplankton", kZooplanktonItems, constants);
}

}  // namespace pelunaBioConstPreproc

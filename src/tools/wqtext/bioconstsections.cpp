// The sections of the biological constants file as tables of items in file
// order. With one value per line (the spawning fractions on one line) a
// section holds, after the line the keyword walker passes over: LIGHT 5
// lines, PHYTOPLANKTON 476, JELLYFISH 54, ZOOPLANKTON 212, FISH 228, BENTHIC
// 290, PATHOGEN 92.
#include "tools/wqtext/bioconstsections.hpp"

#include <array>

#include "wq/simfile/pnbiofields.hpp"

namespace pelunaBioConstPreproc {

namespace {

using pnlayout::BenthicConsts;
using pnlayout::BioConConsts;
using pnlayout::FishConsts;
using pnlayout::GeneralConsts;
using pnlayout::JFConsts;
using pnlayout::PathConsts;
using pnlayout::PhytoConsts;
using pnlayout::ZoopConsts;
using pnlayout::bio::Benthic;
using pnlayout::bio::BioCon;
using pnlayout::bio::Fish;
using pnlayout::bio::General;
using pnlayout::bio::JF;
using pnlayout::bio::Path;
using pnlayout::bio::Phyto;
using pnlayout::bio::Zoop;
using slotsection::Bands;
using slotsection::Bound;
using slotsection::Kind;
using slotsection::Each;
using slotsection::Heading;
using slotsection::IgnoredSkip;
using slotsection::Item;
using slotsection::kNoIteration;
using slotsection::MatrixRow;
using slotsection::One;
using slotsection::Pair;
using slotsection::Pairs;
using slotsection::Preferences;
using slotsection::SpawnFractions;
using slotsection::TestedSkip;
using slotsection::Triples;

// Group counts and the places of each kind of organism in the composite slot
// orders (0-based; the orders are described in
// wq/simfile/pnconst_benthic_biocon_path.hpp).
constexpr int kPhy = 7;
// Serves both as the number of lines an item takes and as the width of a slot range, so it has to
// fit the file and the fields alike. It is a prey count too: PfZOO takes 5 x 3 = 15 lines. Raising
// it to 6 would move the starts behind the zooplankton, for example kFishTemperature from 13 to
// 14.
constexpr int kZoo = 5;
// Counts the fish both as eaters and as prey, so PfFSH takes 3 x 3 = 9 lines. Of the BioCon orders
// used here only the temperature one holds fish, so the light and salinity starts do not depend on
// this count.
constexpr int kFsh = 3;
// Macroalgae stand before the seagrass in each order that holds both, so this count moves the
// seagrass starts and, behind them, kInvertSalinity and kInvert.
constexpr int kMac = 4;
// Moves kClamSalinity and kClam, because the clams follow the invertebrates in both orders. It is
// also the prey count of PfINV.
constexpr int kInv = 3;
// The clams come last in their orders, so no start is computed from this count and the
// static_assert below cannot notice a change to it. The clam items of kBenthicItems would then
// simply take a different number of lines.
constexpr int kClm = 3;
// Pathogen values have fields of their own outside the composite orders, so no start depends on
// this count. It sets the number of lines for each item of kPathogenItems, and the static_assert
// does not cover it.
constexpr int kPath = 3;

// The jellyfish follows the phytoplankton groups in every BioCon order, the
// zooplankton groups follow it in the orders that hold them.
constexpr int kJellyfish = kPhy;
// Slot 8: the seven phytoplankton groups take 0 to 6 and the jellyfish takes 7. The five
// zooplankton groups then fill 8 to 12. The + 1 is the jellyfish count, which has no constant of
// its own.
constexpr int kZooplankton = kJellyfish + 1;
// PJZFMSB (temperature): fish, macroalgae, seagrass after the zooplankton.
constexpr int kFishTemperature = kZooplankton + kZoo;
// Slots 16 to 19, behind the fish in 13 to 15. This start fits vT, Tsta, Topt and Tmax alone,
// since the other BioCon fields used here follow orders without fish.
constexpr int kMacroalgaeTemperature = kFishTemperature + kFsh;
// Slot 20, from 7 + 1 + 5 + 3 + 4. Seagrass is a single slot, so its items pass a count of 1.
constexpr int kSeagrassTemperature = kMacroalgaeTemperature + kMac;
// PJMS and PJM (light, nutrients): macroalgae, seagrass.
constexpr int kMacroalgaeLight = kJellyfish + 1;
// Slot 12, behind the macroalgae in 8 to 11. These orders hold no zooplankton, so the macroalgae
// follow the jellyfish directly. Using the temperature start of 20 for IK would miss the seagrass
// slot.
constexpr int kSeagrassLight = kMacroalgaeLight + kMac;
// PM (carbon to chlorophyll): macroalgae.
constexpr int kMacroalgaeCarbon = kPhy;
// PJZMSIC (salinity): macroalgae, seagrass, invertebrates, clams.
constexpr int kMacroalgaeSalinity = kZooplankton + kZoo;
// Slot 17, behind the macroalgae in 13 to 16. Slots 8 to 12 are the zooplankton's and have to be
// counted, although no table here writes Sop, Bep or Aep there.
constexpr int kSeagrassSalinity = kMacroalgaeSalinity + kMac;
// Slots 18 to 20; the + 1 steps over the single seagrass slot.
constexpr int kInvertSalinity = kSeagrassSalinity + 1;
// Slots 21 to 23, the end of the salinity order. The clams stand behind the invertebrates here
// even though kBenthicItems reads them first: file order and slot order are independent.
constexpr int kClamSalinity = kInvertSalinity + kInv;
// The 12-slot Benthic fields: macroalgae 0-3, seagrass, invertebrates, clams.
constexpr int kSeagrass = kMac;
// Slots 5 to 7, behind four macroalgae slots and one for seagrass. Unlike the BioCon orders, this
// one holds no phytoplankton or jellyfish, so it counts from the macroalgae at 0.
constexpr int kInvert = kSeagrass + 1;
// Slots 8 to 10. IZ, KIZ, KDOi, BDOi, kb and vB are filled for clams and invertebrates alike, so
// mixing up kClam and kInvert would make one kind overwrite the other.
constexpr int kClam = kInvert + kInv;

// Pins one late start in each of three orders, so that a changed group count stops the build
// instead of storing values in the wrong slots: 7 + 1 + 5 + 3 + 4 = 20, 7 + 1 + 5 + 4 + 1 + 3 = 21
// and 4 + 1 + 3 = 8. It is not a full check. Changes that cancel out pass, such as kPhy at 8 with
// kZoo at 4, although kSeagrassLight would then move from 12 to 13. Compare the orders by hand
// when a count changes.
static_assert(kSeagrassTemperature == 20 && kClamSalinity == 21 && kClam == 8);

// Each band's line: base extinction coefficient, fraction of the short-wave radiation.
constexpr Item kLightItems[] = {
    Pair(IgnoredSkip(1), General<&GeneralConsts::base_NIRext>, General<&GeneralConsts::frac_SWThatIsNIR>, "base_NIRext")
        .Must(Kind::Light, Bound::NotNegative, Bound::Fraction),
    Pair(0, General<&GeneralConsts::base_PARext>, General<&GeneralConsts::frac_SWThatIsPAR>, "base_PARext")
        .Must(Kind::Light, Bound::NotNegative, Bound::Fraction),
    Pair(0, General<&GeneralConsts::base_UVAext>, General<&GeneralConsts::frac_SWThatIsUVA>, "base_UVAext")
        .Must(Kind::Light, Bound::NotNegative, Bound::Fraction),
    Pair(0, General<&GeneralConsts::base_UVBext>, General<&GeneralConsts::frac_SWThatIsUVB>, "base_UVBext")
        .Must(Kind::Light, Bound::NotNegative, Bound::Fraction),
};

// Must attaches a bound to an item, or one to each field where two share a line, as with kr and
// krp. Positive is used instead of NotNegative where zero itself breaks a formula: at 10 degrees
// the exponent T - 20 is -10, so a vR of zero would mean a division by zero, and IKm is a divisor.
// KP, KN and KSi may be zero. The temperature bounds sit on the two ends, vT and Tmax, while Tsta
// and Topt carry none. An item without Must states no condition in this table.
constexpr Item kPhytoplanktonItems[] = {
    Each(IgnoredSkip(1), Phyto<&PhytoConsts::Pmax>, 0, kPhy, "Pmax").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::Ycc>, 0, kPhy, "Ycc"),
    Each(TestedSkip(3, "Error while skipping blank input lines after reading Phytoplankton Ycc"),
         BioCon<&BioConConsts::algt>, 0, kPhy, "algt"),
    Each(1, BioCon<&BioConConsts::IK>, 0, kPhy, "IK"),
    Each(1, BioCon<&BioConConsts::Ist>, 0, kPhy, "ISt"),
    Each(1, Phyto<&PhytoConsts::Kep>, 0, kPhy, "Kep"),
    // Nutrients.
    Each(3, BioCon<&BioConConsts::KP>, 0, kPhy, "KP").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::Po>, 0, kPhy, "Po"),
    Each(1, BioCon<&BioConConsts::KN>, 0, kPhy, "KN").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::No>, 0, kPhy, "No"),
    Each(1, Phyto<&PhytoConsts::Sicon>, 0, kPhy, "Sicon"),
    Each(1, Phyto<&PhytoConsts::KSi>, 0, kPhy, "KSi").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, Phyto<&PhytoConsts::Sio>, 0, kPhy, "Sio"),
    Each(1, Phyto<&PhytoConsts::KCa>, 0, kPhy, "KCa"),
    Each(1, BioCon<&BioConConsts::INmin>, 0, kPhy, "INmin"),
    Each(1, BioCon<&BioConConsts::INmax>, 0, kPhy, "INmax"),
    Each(1, Phyto<&PhytoConsts::UNmax>, 0, kPhy, "UNmax").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::IPmin>, 0, kPhy, "IPmin"),
    Each(1, BioCon<&BioConConsts::IPmax>, 0, kPhy, "IPmax"),
    Each(1, Phyto<&PhytoConsts::UPmax>, 0, kPhy, "UPmax").Must(Kind::Phyto, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::ICmin>, 0, kPhy, "ICmin"),
    Each(1, BioCon<&BioConConsts::ICmax>, 0, kPhy, "ICmax"),
    Each(1, BioCon<&BioConConsts::UCmax>, 0, kPhy, "UCmax"),
    Each(1, Phyto<&PhytoConsts::IPcon>, 0, kPhy, "IPcon"),
    Each(1, Phyto<&PhytoConsts::INcon>, 0, kPhy, "INcon"),
    Each(1, Phyto<&PhytoConsts::NFixationRate>, 0, kPhy, "NFixationRate"),
    Each(1, Phyto<&PhytoConsts::gthRedNFix>, 0, kPhy, "gthRedNFix"),
    // Temperature.
    Each(3, BioCon<&BioConConsts::vT>, 0, kPhy, "vT").Must(Kind::Phyto, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, 0, kPhy, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, 0, kPhy, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, 0, kPhy, "Tmax").Must(Kind::Phyto, Bound::TemperatureTop),
    // Respiration: kr and krp on one line.
    Pairs(3, Phyto<&PhytoConsts::kr>, Phyto<&PhytoConsts::krp>, kPhy, "kr")
        .Must(Kind::Phyto, Bound::NotNegative, Bound::NotNegative),
    // The base of the respiration's temperature rise, raised to T - 20.
    Each(1, Phyto<&PhytoConsts::vR>, 0, kPhy, "vR").Must(Kind::Phyto, Bound::Positive),
    Each(1, Phyto<&PhytoConsts::fres>, 0, kPhy, "fres").Must(Kind::Phyto, Bound::Fraction),
    Each(1, Phyto<&PhytoConsts::fdom>, 0, kPhy, "fdom").Must(Kind::Phyto, Bound::Fraction),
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
    // Divides the light in the density change of settling cells.
    Each(1, Phyto<&PhytoConsts::IKm>, 0, kPhy, "IKm").Must(Kind::Phyto, Bound::Positive),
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

// The jellyfish directly follows the phytoplankton in each BioCon order, so the one start
// kJellyfish, slot 7, serves temperature, salinity, light and nutrients alike, whereas the
// macroalgae need four different starts. The JF fields start at 0 because they hold no other
// organism. Kind::Jelly on vT and Tmax keeps these bounds apart from the ones other tables put on
// the same shared fields for their own organisms.
constexpr Item kJellyfishItems[] = {
    Each(IgnoredSkip(1), JF<&JFConsts::Jmax>, 0, 1, "Jmax").Must(Kind::Jelly, Bound::NotNegative),
    Each(1, JF<&JFConsts::Ycj>, 0, 1, "Ycj"),
    Each(3, BioCon<&BioConConsts::vT>, kJellyfish, 1, "vT").Must(Kind::Jelly, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, kJellyfish, 1, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kJellyfish, 1, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kJellyfish, 1, "Tmax").Must(Kind::Jelly, Bound::TemperatureTop),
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
    Each(3, JF<&JFConsts::krj>, 0, 1, "krj").Must(Kind::Jelly, Bound::NotNegative),
    Each(1, JF<&JFConsts::ke>, 0, 1, "ke"),
    Each(1, JF<&JFConsts::fres>, 0, 1, "fres").Must(Kind::Jelly, Bound::Fraction),
    Each(1, JF<&JFConsts::KBODj>, 0, 1, "KBODj"),
    Each(1, JF<&JFConsts::vuk>, 0, 1, "vuk"),
    Each(1, JF<&JFConsts::vdk>, 0, 1, "vdk"),
};

// kZooplankton is used for the four temperature fields only; the remaining items fill Zoop fields
// from 0. In a Preferences item the prey count comes before the count of eaters. Swapping the two
// for PzPHY would still take 7 x 5 = 35 lines, so the section's line total would not reveal the
// mistake, while the values would be spread wrongly over the table. The two MatrixRow items fill
// PzBOD one row at a time, so their row numbers 0 and 1 must stay distinct or the second would
// overwrite the first.
constexpr Item kZooplanktonItems[] = {
    Each(IgnoredSkip(1), Zoop<&ZoopConsts::az>, 0, kZoo, "az").Must(Kind::Zoop, Bound::NotNegative),
    One(3, Zoop<&ZoopConsts::fzz>, "fzz"),
    Each(1, Zoop<&ZoopConsts::krz>, 0, kZoo, "krz").Must(Kind::Zoop, Bound::NotNegative),
    Each(1, Zoop<&ZoopConsts::kmz>, 0, kZoo, "kmz").Must(Kind::Zoop, Bound::NotNegative),
    Each(1, Zoop<&ZoopConsts::kfz>, 0, kZoo, "kfz"),
    Each(1, Zoop<&ZoopConsts::kez>, 0, kZoo, "kez"),
    Each(2, Zoop<&ZoopConsts::INZcon>, 0, kZoo, "INZcon"),
    Each(1, Zoop<&ZoopConsts::IPZcon>, 0, kZoo, "IPZcon"),
    Each(3, Zoop<&ZoopConsts::Smxz>, 0, kZoo, "Smxz"),
    Each(1, Zoop<&ZoopConsts::Smnz>, 0, kZoo, "Smnz"),
    Each(1, Zoop<&ZoopConsts::Bez>, 0, kZoo, "Bez"),
    Each(3, Zoop<&ZoopConsts::DOmz>, 0, kZoo, "DOmz"),
    Each(3, BioCon<&BioConConsts::vT>, kZooplankton, kZoo, "vT").Must(Kind::Zoop, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, kZooplankton, kZoo, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kZooplankton, kZoo, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kZooplankton, kZoo, "Tmax").Must(Kind::Zoop, Bound::TemperatureTop),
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

// The six Preferences tables take 72 lines, from prey counts of 7, 5, 3, 2, 3 and 4 times three
// fish. From jdStartSpawning on, values no longer come one per fish, so One replaces Each and most
// skips drop to 0. Nspawn has to stay ahead of fSpawn: SpawnFractions is given the Nspawn field as
// well, and moving Nspawn below it would leave that field unread at that point. The fractions take
// a single line, and LarvalMigMin and LarvalMigMax share the last one. Together with the skipped
// lines the section comes to 228.
constexpr Item kFishItems[] = {
    Each(IgnoredSkip(1), Fish<&FishConsts::aF>, 0, kFsh, "aF").Must(Kind::Fish, Bound::NotNegative),
    Each(3, Fish<&FishConsts::krF>, 0, kFsh, "krF").Must(Kind::Fish, Bound::NotNegative),
    Each(1, Fish<&FishConsts::kmF>, 0, kFsh, "kmF").Must(Kind::Fish, Bound::NotNegative),
    Each(1, Fish<&FishConsts::kfF>, 0, kFsh, "kfF"),
    Each(1, Fish<&FishConsts::keF>, 0, kFsh, "keF"),
    Each(2, Fish<&FishConsts::INFcon>, 0, kFsh, "INFcon"),
    Each(1, Fish<&FishConsts::IPFcon>, 0, kFsh, "IPFcon"),
    Each(3, Fish<&FishConsts::SmxF>, 0, kFsh, "SmxF"),
    Each(1, Fish<&FishConsts::SmnF>, 0, kFsh, "SmnF"),
    Each(1, Fish<&FishConsts::BeF>, 0, kFsh, "BeF"),
    Each(3, Fish<&FishConsts::DOmF>, 0, kFsh, "DOmF"),
    Each(1, Fish<&FishConsts::KDOF>, 0, kFsh, "KDOF"),
    Each(3, BioCon<&BioConConsts::vT>, kFishTemperature, kFsh, "vT").Must(Kind::Fish, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, kFishTemperature, kFsh, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kFishTemperature, kFsh, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kFishTemperature, kFsh, "Tmax").Must(Kind::Fish, Bound::TemperatureTop),
    Each(3, Fish<&FishConsts::kiF>, 0, kFsh, "kiF"),
    Each(1, Fish<&FishConsts::vF>, 0, kFsh, "vF"),
    Preferences(1, Fish<&FishConsts::PfPHY>, kPhy, kFsh, "PfPHY"),
    Preferences(1, Fish<&FishConsts::PfZOO>, kZoo, kFsh, "PfZOO"),
    Preferences(1, Fish<&FishConsts::PfFSH>, kFsh, kFsh, "PfFSH"),
    Preferences(1, Fish<&FishConsts::PfPOC>, 2, kFsh, "PfPOC"),
    Preferences(1, Fish<&FishConsts::PfINV>, kInv, kFsh, "PfINV"),
    Preferences(1, Fish<&FishConsts::PfMAC>, kMac, kFsh, "PfMAC"),
    Each(1, Fish<&FishConsts::PfBAC>, 0, kFsh, "PfBAC"),
    Each(1, Fish<&FishConsts::PfSEA>, 0, kFsh, "PfSEA"),
    Each(1, Fish<&FishConsts::KjF>, 0, kFsh, "KjF"),
    MatrixRow(1, Fish<&FishConsts::PfAUX>, 0, kFsh, "HardorSoft", 1),
    MatrixRow(1, Fish<&FishConsts::PfAUX>, 1, kFsh, "minres", 4),
    Each(1, Fish<&FishConsts::IkF>, 0, kFsh, "IkF"),
    // Recruitment and spawning.
    Each(3, Fish<&FishConsts::Krecruit>, 0, kFsh, "Krecruit"),
    Each(1, Fish<&FishConsts::Kspawn>, 0, kFsh, "Kspawn"),
    Each(1, Fish<&FishConsts::fishletDensity>, 0, kFsh, "fishletDensity"),
    One(1, Fish<&FishConsts::jdStartSpawning>, "jdStartSpawning"),
    One(0, Fish<&FishConsts::jdEndSpawning>, "jdEndSpawning"),
    // Eggs.
    One(4, Fish<&FishConsts::CritSpawnTemp>, "CritSpawnTemp"),
    One(0, Fish<&FishConsts::MaxEggAvgTime>, "MaxEggAvgTime"),
    One(0, Fish<&FishConsts::Nspawn>, "Nspawn"),
    One(0, Fish<&FishConsts::TotalEggsSpawned>, "TotalEggsSpawned"),
    SpawnFractions(0, Fish<&FishConsts::fSpawn>, Fish<&FishConsts::Nspawn>, "fSpawn"),
    One(0, Fish<&FishConsts::EggStickyTime>, "EggStickyTime"),
    One(0, Fish<&FishConsts::EggCritShear1>, "EggCritShear1"),
    One(0, Fish<&FishConsts::EggCritShear2>, "EggCritShear2"),
    One(0, Fish<&FishConsts::EggMortCoef1>, "EggMortCoef1"),
    One(0, Fish<&FishConsts::EggMortCoef2>, "EggMortCoef2"),
    One(0, Fish<&FishConsts::EggMortPred>, "EggMortPred"),
    // Larvae.
    One(1, Fish<&FishConsts::LarvalHatchCoef1>, "LarvalHatchCoef1"),
    One(0, Fish<&FishConsts::LarvalHatchCoef2>, "LarvalHatchCoef2"),
    One(0, Fish<&FishConsts::LarvalMaxYolkConc>, "LarvalMaxYolkConc"),
    One(0, Fish<&FishConsts::LarvalMortPred>, "LarvalMortPred"),
    One(0, Fish<&FishConsts::LarvalMatnCoef1>, "LarvalMatnCoef1"),
    One(0, Fish<&FishConsts::LarvalMatnCoef2>, "LarvalMatnCoef2"),
    One(0, Fish<&FishConsts::LarvalMigVel>, "LarvalMigVel"),
    One(0, Fish<&FishConsts::LarvalMigIk>, "LarvalMigIk"),
    One(0, Fish<&FishConsts::LarvalMigIs>, "LarvalMigIs"),
    Pair(0, Fish<&FishConsts::LarvalMigMin>, Fish<&FishConsts::LarvalMigMax>, "LarvalMigMin"),
};

// The parts follow the file, not the slots: seagrass with the heading takes 37 lines, macroalgae
// 155, clams 55 and invertebrates 43, which makes 290. Names recur between the parts, kb and vB in
// all four, so the start slot and not the name keeps the organisms apart. BioCon starts must also
// match the field: macroalgae use 7 for Ycc, 8 for IK, 13 for Sop and 16 for vT. The closing 4 on
// the clams' first four items stands in the iteration argument; they still read three lines from
// slot 8.
constexpr Item kBenthicItems[] = {
    // Seagrass.
    Heading(3),
    One(IgnoredSkip(1), Benthic<&BenthicConsts::Yes>, "Yes").In("Seagrass"),
    Each(1, Benthic<&BenthicConsts::Vmax>, kSeagrass, 1, "Vmax")
        .In("Seagrass")
        .Must(Kind::Seagrass, Bound::NotNegative),
    Each(3, BioCon<&BioConConsts::IK>, kSeagrassLight, 1, "IK").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Ist>, kSeagrassLight, 1, "ISt").In("Seagrass"),
    Each(3, Benthic<&BenthicConsts::kb>, kSeagrass, 1, "kb").In("Seagrass"),
    Each(1, Benthic<&BenthicConsts::vB>, kSeagrass, 1, "vB").In("Seagrass"),
    Each(3, BioCon<&BioConConsts::Sop>, kSeagrassSalinity, 1, "Sop").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Bep>, kSeagrassSalinity, 1, "Bep").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Aep>, kSeagrassSalinity, 1, "Aep").In("Seagrass"),
    Each(3, BioCon<&BioConConsts::vT>, kSeagrassTemperature, 1, "vT")
        .In("Seagrass")
        .Must(Kind::Seagrass, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, kSeagrassTemperature, 1, "Tsta").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Topt>, kSeagrassTemperature, 1, "Topt").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Tmax>, kSeagrassTemperature, 1, "Tmax")
        .In("Seagrass")
        .Must(Kind::Seagrass, Bound::TemperatureTop),
    // Macroalgae.
    Each(4, Benthic<&BenthicConsts::Vmax>, 0, kMac, "Vmax").In("Macroalgae").Must(Kind::Macro, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::Ycc>, kMacroalgaeCarbon, kMac, "Ycc"),
    Each(3, BioCon<&BioConConsts::algt>, kMacroalgaeLight, kMac, "algt"),
    Each(1, BioCon<&BioConConsts::IK>, kMacroalgaeLight, kMac, "IK"),
    Each(1, BioCon<&BioConConsts::Ist>, kMacroalgaeLight, kMac, "ISt"),
    Each(1, Benthic<&BenthicConsts::Hmac>, 0, kMac, "Hmac"),
    Each(1, Benthic<&BenthicConsts::Kmac>, 0, kMac, "Kmac"),
    Each(3, BioCon<&BioConConsts::KP>, kMacroalgaeLight, kMac, "KP").Must(Kind::Macro, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::Po>, kMacroalgaeLight, kMac, "Po"),
    Each(1, BioCon<&BioConConsts::KN>, kMacroalgaeLight, kMac, "KN").Must(Kind::Macro, Bound::NotNegative),
    Each(1, BioCon<&BioConConsts::No>, kMacroalgaeLight, kMac, "No"),
    Each(1, BioCon<&BioConConsts::INmin>, kMacroalgaeLight, kMac, "INmin"),
    Each(1, BioCon<&BioConConsts::INmax>, kMacroalgaeLight, kMac, "INmax"),
    Each(1, Benthic<&BenthicConsts::UNmax>, 0, kMac, "UNmax"),
    Each(1, BioCon<&BioConConsts::IPmin>, kMacroalgaeLight, kMac, "IPmin"),
    Each(1, BioCon<&BioConConsts::IPmax>, kMacroalgaeLight, kMac, "IPmax"),
    Each(1, Benthic<&BenthicConsts::UPmax>, 0, kMac, "UPmax"),
    Each(3, BioCon<&BioConConsts::vT>, kMacroalgaeTemperature, kMac, "vT").Must(Kind::Macro, Bound::TemperatureBase),
    Each(1, BioCon<&BioConConsts::Tsta>, kMacroalgaeTemperature, kMac, "Tsts"),
    Each(1, BioCon<&BioConConsts::Topt>, kMacroalgaeTemperature, kMac, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kMacroalgaeTemperature, kMac, "Tmax").Must(Kind::Macro, Bound::TemperatureTop),
    Each(3, BioCon<&BioConConsts::Sop>, kMacroalgaeSalinity, kMac, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, kMacroalgaeSalinity, kMac, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, kMacroalgaeSalinity, kMac, "Aep"),
    Each(3, Benthic<&BenthicConsts::kb>, 0, kMac, "kb"),
    Each(1, Benthic<&BenthicConsts::vB>, 0, kMac, "vB"),
    Each(1, Benthic<&BenthicConsts::fresm>, 0, kMac, "fresm").Must(Kind::Macro, Bound::Fraction),
    Each(3, Benthic<&BenthicConsts::Pcm>, 0, kMac, "PCm"),
    // Clams.
    Each(4, Benthic<&BenthicConsts::IZ>, kClam, kClm, "IZ", 4),
    Each(1, Benthic<&BenthicConsts::KIZ>, kClam, kClm, "KIZ", 4),
    Each(1, Benthic<&BenthicConsts::KDOi>, kClam, kClm, "KDOi", 4),
    Each(1, Benthic<&BenthicConsts::BDOi>, kClam, kClm, "BDOi", 4),
    One(3, Benthic<&BenthicConsts::BSmin>, "BSmin"),
    One(1, Benthic<&BenthicConsts::BSmax>, "BSmax"),
    Each(1, BioCon<&BioConConsts::Sop>, kClamSalinity, kClm, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, kClamSalinity, kClm, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, kClamSalinity, kClm, "Aep"),
    Each(3, Benthic<&BenthicConsts::kb>, kClam, kClm, "kb"),
    Each(1, Benthic<&BenthicConsts::km>, kClam, kClm, "km"),
    Each(1, Benthic<&BenthicConsts::ke>, kClam, kClm, "ke"),
    Each(1, Benthic<&BenthicConsts::vB>, kClam, kClm, "vB"),
    // Invertebrates.
    Each(4, Benthic<&BenthicConsts::IZ>, kInvert, kInv, "IZ"),
    Each(1, Benthic<&BenthicConsts::KIZ>, kInvert, kInv, "KIZ"),
    Each(1, Benthic<&BenthicConsts::KDOi>, kInvert, kInv, "KDOi"),
    Each(1, Benthic<&BenthicConsts::BDOi>, kInvert, kInv, "BDOi"),
    Each(3, BioCon<&BioConConsts::Sop>, kInvertSalinity, kInv, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, kInvertSalinity, kInv, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, kInvertSalinity, kInv, "Aep"),
    Each(3, Benthic<&BenthicConsts::kb>, kInvert, kInv, "kb"),
    Each(1, Benthic<&BenthicConsts::vB>, kInvert, kInv, "vB"),
};

// Every item has one line per pathogen group, reported without an iteration.
constexpr Item kPathogenItems[] = {
    Each(2, Path<&PathConsts::PathGthMaxRate>, 0, kPath, "PathGthMaxRate", kNoIteration)
        .Must(Kind::Path, Bound::NotNegative),
    Pairs(1, Path<&PathConsts::PathGthTempMin>, Path<&PathConsts::PathGthTempMax>, kPath, "PathGthTempMin",
          kNoIteration),
    Pairs(1, Path<&PathConsts::PathGthTempc1>, Path<&PathConsts::PathGthTempc2>, kPath, "PathGthTempc1", kNoIteration),
    Each(1, Path<&PathConsts::PathGthDOCLHalfSat>, 0, kPath, "PathGthDOCLHalfSat", kNoIteration),
    Each(1, Path<&PathConsts::PathGthCellsToC>, 0, kPath, "PathGthCellsToC", kNoIteration),
    Each(2, Path<&PathConsts::PathMortAt20C>, 0, kPath, "PathMortAt20C", kNoIteration)
        .Must(Kind::Path, Bound::NotNegative),
    Each(1, Path<&PathConsts::PathMortTempMult>, 0, kPath, "PathMortTempMult", kNoIteration),
    Triples(1, Path<&PathConsts::PathMortSalConst>, Path<&PathConsts::PathMortAlpha>, Path<&PathConsts::PathMortBeta>,
            kPath, "PathMortSalConst", kNoIteration),
    Triples(1, Path<&PathConsts::PathMortPHConst>, Path<&PathConsts::PathMortPHHalfSat>,
            Path<&PathConsts::PathMortDelta>, kPath, "PathMortPHConst", kNoIteration),
    Each(1, Path<&PathConsts::PathMortDOCLFrac>, 0, kPath, "PathMortDOCLFrac", kNoIteration)
        .Must(Kind::Path, Bound::Fraction),
    Bands(3, Path<&PathConsts::PathLightInvRate>, kPath, "PathLightInvRate"),
    Bands(2, Path<&PathConsts::PathLightSalConst>, kPath, "PathLightSalConst"),
    Bands(2, Path<&PathConsts::PathLightDOHalfSat>, kPath, "PathLightDOHalfSat"),
    Bands(2, Path<&PathConsts::PathLightPHConst>, kPath, "PathLightPHConst"),
    Bands(2, Path<&PathConsts::PathLightPHHalfSat>, kPath, "PathLightPHHalfSat"),
    Bands(2, Path<&PathConsts::PathLightDelta>, kPath, "PathLightDelta"),
    Pairs(2, Path<&PathConsts::PathPredRateAt20C>, Path<&PathConsts::PathPredTempMult>, kPath, "PathPredRateAt20C",
          kNoIteration),
    Pairs(2, Path<&PathConsts::PathSettAttachedFrac>, Path<&PathConsts::PathResusAttachedFrac>, kPath,
          "PathSettAttachedFrac", kNoIteration)
        .Must(Kind::Path, Bound::Fraction, Bound::Fraction),
    Each(1, Path<&PathConsts::PathSettAt20C>, 0, kPath, "PathSettAt20C", kNoIteration),
    Triples(2, Path<&PathConsts::PathResusRate>, Path<&PathConsts::PathResusCritStress>,
            Path<&PathConsts::PathResusHalfSat>, kPath, "Resuspension", kNoIteration),
};

using pnlayout::ConfigValues;

// Ties each keyword to its label, its item table, a wording for the organisms concerned and a test
// on the configured group counts. FISH shows why the test is a function: with nfsh at 0 and negg
// at 2 the section still applies, because its table also holds the egg and larvae values. BENTHIC
// likewise applies when any one of its four counts is above zero. The lambdas capture nothing and
// depend only on the configuration passed in. PATHOGEN alone fills the second entry. The size 7 is
// written out, so an added section does not compile until it is raised.
constexpr std::array<BioConstSection, 7> kSections{{
    {"LIGHT", {}, "General", kLightItems, "light-using (phytoplankton, macroalgae, seagrass or pathogen)",
     slotsection::UsesLight},
    {"PHYTOPLANKTON", {}, "Phytoplankton", kPhytoplanktonItems, "phytoplankton",
     [](const ConfigValues& c) { return c.nphy > 0; }},
    {"JELLYFISH", {}, "Jellyfish", kJellyfishItems, "jellyfish", [](const ConfigValues& c) { return c.njel > 0; }},
    {"ZOOPLANKTON", {}, "Zooplankton", kZooplanktonItems, "zooplankton",
     [](const ConfigValues& c) { return c.nzoo > 0; }},
    {"FISH", {}, "Fish", kFishItems, "fish or egg and larvae",
     [](const ConfigValues& c) { return c.nfsh > 0 || c.negg > 0; }},
    {"BENTHIC", {}, "Benthic", kBenthicItems, "seagrass, macroalgae, clam or invertebrate",
     [](const ConfigValues& c) { return c.nsea > 0 || c.nmac > 0 || c.nclm > 0 || c.ninv > 0; }},
    {"PATHOGEN", "PATHOGEN/MICROBIAL", "Pathogens", kPathogenItems, "pathogen",
     [](const ConfigValues& c) { return c.npath > 0; }},
}};

}  // namespace

// The way to reach the tables from outside, since they sit in an unnamed namespace. The span is a
// view and owns nothing, but kSections and the item tables have static storage, so it stays valid
// for the whole run and may be kept. All of it is constant-initialised, so the call also works
// during the start-up of other static objects. The elements are const, and each call returns the
// same seven in the same order.
std::span<const BioConstSection> BioConstSections() { return kSections; }

}  // namespace pelunaBioConstPreproc

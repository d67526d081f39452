// The FISH, BENTHIC and PATHOGEN sections of the biological constants file,
// as tables of items in file order. With one value per line (the spawning
// fractions on one line) a section holds, after the line the keyword walker
// passes over: FISH 228 lines, BENTHIC 290, PATHOGEN 92.
#include "tools/wqtext/bioconstsections.hpp"
#include "tools/wqtext/bioconstslots.hpp"
#include "tools/wqtext/slotsection.hpp"
#include "wq/simfile/pnbiofields.hpp"

namespace pelunaBioConstPreproc {

namespace {

using pnlayout::BenthicConsts;
using pnlayout::BioConConsts;
using pnlayout::FishConsts;
using pnlayout::PathConsts;
using pnlayout::bio::Benthic;
using pnlayout::bio::BioCon;
using pnlayout::bio::Fish;
using pnlayout::bio::Path;
using slotsection::Bands;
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
using slotsection::Triples;

using namespace slots;  // NOLINT(google-build-using-namespace): the slot places of the tables

// The leading number of an item is the lines to pass over before its values, so an item with 0
// continues directly after the one before it. The temperature items go to BioCon arrays from slot
// kFishTemperature, while the other Each items fill Fish arrays from slot 0. Nspawn must stay
// ahead of fSpawn, because SpawnFractions also takes Nspawn. HardorSoft and minres are rows 0 and
// 1 of the same PfAUX matrix, so the quoted name need not be the member's. Inserting, dropping or
// moving an item shifts what every later item reads.
constexpr Item kFishItems[] = {
    Each(IgnoredSkip(1), Fish<&FishConsts::aF>, 0, kFsh, "aF"),
    Each(3, Fish<&FishConsts::krF>, 0, kFsh, "krF"),
    Each(1, Fish<&FishConsts::kmF>, 0, kFsh, "kmF"),
    Each(1, Fish<&FishConsts::kfF>, 0, kFsh, "kfF"),
    Each(1, Fish<&FishConsts::keF>, 0, kFsh, "keF"),
    Each(2, Fish<&FishConsts::INFcon>, 0, kFsh, "INFcon"),
    Each(1, Fish<&FishConsts::IPFcon>, 0, kFsh, "IPFcon"),
    Each(3, Fish<&FishConsts::SmxF>, 0, kFsh, "SmxF"),
    Each(1, Fish<&FishConsts::SmnF>, 0, kFsh, "SmnF"),
    Each(1, Fish<&FishConsts::BeF>, 0, kFsh, "BeF"),
    Each(3, Fish<&FishConsts::DOmF>, 0, kFsh, "DOmF"),
    Each(1, Fish<&FishConsts::KDOF>, 0, kFsh, "KDOF"),
    Each(3, BioCon<&BioConConsts::vT>, kFishTemperature, kFsh, "vT"),
    Each(1, BioCon<&BioConConsts::Tsta>, kFishTemperature, kFsh, "Tsta"),
    Each(1, BioCon<&BioConConsts::Topt>, kFishTemperature, kFsh, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kFishTemperature, kFsh, "Tmax"),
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

// Four groups share the same Benthic arrays and are kept apart by their start slot: kb is filled
// at kSeagrass, from 0 for macroalgae, from kClam and from kInvert. The BioCon arrays are divided
// likewise by the salinity, light, temperature and carbon slots, so a changed slot or count must
// not run into a neighbour's range. Seagrass takes one value per Each item, while the other groups
// take kMac, kClm or kInv. BSmin and BSmax are single values for the clams. The group name given
// through In marks the seagrass items and the first macroalgae item, whose short names recur in
// both groups.
constexpr Item kBenthicItems[] = {
    // Seagrass.
    Heading(3),
    One(IgnoredSkip(1), Benthic<&BenthicConsts::Yes>, "Yes").In("Seagrass"),
    Each(1, Benthic<&BenthicConsts::Vmax>, kSeagrass, 1, "Vmax").In("Seagrass"),
    Each(3, BioCon<&BioConConsts::IK>, kSeagrassLight, 1, "IK").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Ist>, kSeagrassLight, 1, "ISt").In("Seagrass"),
    Each(3, Benthic<&BenthicConsts::kb>, kSeagrass, 1, "kb").In("Seagrass"),
    Each(1, Benthic<&BenthicConsts::vB>, kSeagrass, 1, "vB").In("Seagrass"),
    Each(3, BioCon<&BioConConsts::Sop>, kSeagrassSalinity, 1, "Sop").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Bep>, kSeagrassSalinity, 1, "Bep").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Aep>, kSeagrassSalinity, 1, "Aep").In("Seagrass"),
    Each(3, BioCon<&BioConConsts::vT>, kSeagrassTemperature, 1, "vT").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Tsta>, kSeagrassTemperature, 1, "Tsta").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Topt>, kSeagrassTemperature, 1, "Topt").In("Seagrass"),
    Each(1, BioCon<&BioConConsts::Tmax>, kSeagrassTemperature, 1, "Tmax").In("Seagrass"),
    // Macroalgae.
    Each(4, Benthic<&BenthicConsts::Vmax>, 0, kMac, "Vmax").In("Macroalgae"),
    Each(1, BioCon<&BioConConsts::Ycc>, kMacroalgaeCarbon, kMac, "Ycc"),
    Each(3, BioCon<&BioConConsts::algt>, kMacroalgaeLight, kMac, "algt"),
    Each(1, BioCon<&BioConConsts::IK>, kMacroalgaeLight, kMac, "IK"),
    Each(1, BioCon<&BioConConsts::Ist>, kMacroalgaeLight, kMac, "ISt"),
    Each(1, Benthic<&BenthicConsts::Hmac>, 0, kMac, "Hmac"),
    Each(1, Benthic<&BenthicConsts::Kmac>, 0, kMac, "Kmac"),
    Each(3, BioCon<&BioConConsts::KP>, kMacroalgaeLight, kMac, "KP"),
    Each(1, BioCon<&BioConConsts::Po>, kMacroalgaeLight, kMac, "Po"),
    Each(1, BioCon<&BioConConsts::KN>, kMacroalgaeLight, kMac, "KN"),
    Each(1, BioCon<&BioConConsts::No>, kMacroalgaeLight, kMac, "No"),
    Each(1, BioCon<&BioConConsts::INmin>, kMacroalgaeLight, kMac, "INmin"),
    Each(1, BioCon<&BioConConsts::INmax>, kMacroalgaeLight, kMac, "INmax"),
    Each(1, Benthic<&BenthicConsts::UNmax>, 0, kMac, "UNmax"),
    Each(1, BioCon<&BioConConsts::IPmin>, kMacroalgaeLight, kMac, "IPmin"),
    Each(1, BioCon<&BioConConsts::IPmax>, kMacroalgaeLight, kMac, "IPmax"),
    Each(1, Benthic<&BenthicConsts::UPmax>, 0, kMac, "UPmax"),
    Each(3, BioCon<&BioConConsts::vT>, kMacroalgaeTemperature, kMac, "vT"),
    Each(1, BioCon<&BioConConsts::Tsta>, kMacroalgaeTemperature, kMac, "Tsts"),
    Each(1, BioCon<&BioConConsts::Topt>, kMacroalgaeTemperature, kMac, "Topt"),
    Each(1, BioCon<&BioConConsts::Tmax>, kMacroalgaeTemperature, kMac, "Tmax"),
    Each(3, BioCon<&BioConConsts::Sop>, kMacroalgaeSalinity, kMac, "Sop"),
    Each(1, BioCon<&BioConConsts::Bep>, kMacroalgaeSalinity, kMac, "Bep"),
    Each(1, BioCon<&BioConConsts::Aep>, kMacroalgaeSalinity, kMac, "Aep"),
    Each(3, Benthic<&BenthicConsts::kb>, 0, kMac, "kb"),
    Each(1, Benthic<&BenthicConsts::vB>, 0, kMac, "vB"),
    Each(1, Benthic<&BenthicConsts::fresm>, 0, kMac, "fresm"),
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
    Each(2, Path<&PathConsts::PathGthMaxRate>, 0, kPath, "PathGthMaxRate", kNoIteration),
    Pairs(1, Path<&PathConsts::PathGthTempMin>, Path<&PathConsts::PathGthTempMax>, kPath, "PathGthTempMin",
          kNoIteration),
    Pairs(1, Path<&PathConsts::PathGthTempc1>, Path<&PathConsts::PathGthTempc2>, kPath, "PathGthTempc1", kNoIteration),
    Each(1, Path<&PathConsts::PathGthDOCLHalfSat>, 0, kPath, "PathGthDOCLHalfSat", kNoIteration),
    Each(1, Path<&PathConsts::PathGthCellsToC>, 0, kPath, "PathGthCellsToC", kNoIteration),
    Each(2, Path<&PathConsts::PathMortAt20C>, 0, kPath, "PathMortAt20C", kNoIteration),
    Each(1, Path<&PathConsts::PathMortTempMult>, 0, kPath, "PathMortTempMult", kNoIteration),
    Triples(1, Path<&PathConsts::PathMortSalConst>, Path<&PathConsts::PathMortAlpha>, Path<&PathConsts::PathMortBeta>,
            kPath, "PathMortSalConst", kNoIteration),
    Triples(1, Path<&PathConsts::PathMortPHConst>, Path<&PathConsts::PathMortPHHalfSat>,
            Path<&PathConsts::PathMortDelta>, kPath, "PathMortPHConst", kNoIteration),
    Each(1, Path<&PathConsts::PathMortDOCLFrac>, 0, kPath, "PathMortDOCLFrac", kNoIteration),
    Bands(3, Path<&PathConsts::PathLightInvRate>, kPath, "PathLightInvRate"),
    Bands(2, Path<&PathConsts::PathLightSalConst>, kPath, "PathLightSalConst"),
    Bands(2, Path<&PathConsts::PathLightDOHalfSat>, kPath, "PathLightDOHalfSat"),
    Bands(2, Path<&PathConsts::PathLightPHConst>, kPath, "PathLightPHConst"),
    Bands(2, Path<&PathConsts::PathLightPHHalfSat>, kPath, "PathLightPHHalfSat"),
    Bands(2, Path<&PathConsts::PathLightDelta>, kPath, "PathLightDelta"),
    Pairs(2, Path<&PathConsts::PathPredRateAt20C>, Path<&PathConsts::PathPredTempMult>, kPath, "PathPredRateAt20C",
          kNoIteration),
    Pairs(2, Path<&PathConsts::PathSettAttachedFrac>, Path<&PathConsts::PathResusAttachedFrac>, kPath,
          "PathSettAttachedFrac", kNoIteration),
    Each(1, Path<&PathConsts::PathSettAt20C>, 0, kPath, "PathSettAt20C", kNoIteration),
    Triples(2, Path<&PathConsts::PathResusRate>, Path<&PathConsts::PathResusCritStress>,
            Path<&PathConsts::PathResusHalfSat>, kPath, "Resuspension", kNoIteration),
};

}  // namespace

// Works through kFishItems in order and returns the result of ReadItems unchanged. The function
// keeps no state of its own: the position is carried by file and the values end up in constants.
// The caller must have brought file to the start of the FISH section, just after the line the
// keyword walker passes over, because the first item counts its lines from there. The name "Fish"
// has no part in choosing the table, so a new constant needs an item in kFishItems and its line at
// the same place in the input file.
bool READFISH(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "Fish", kFishItems, constants);
}

// Fills Benthic members and also BioCon members, some of which READFISH writes too: vT, Tsta, Topt
// and Tmax take fish values from kFishTemperature, and seagrass and macroalgae values from their
// own temperature slots. Both readers must therefore be given the same constants object for the
// arrays to end up complete, and the slot ranges must stay disjoint so that neither overwrites the
// other. The whole section is one table, so the seagrass, macroalgae, clam and invertebrate parts
// must all be present in the input, in that order.
bool READBENTHIC(listdirected::Input& file, pnlayout::Constants& constants) {
  return slotsection::ReadItems(file, "Benthic", kBenthicItems, constants);
}

// The table can be checked against the section's 92 lines: the leading skips of its 20 items add
// up to 32, and the other 60 are three lines per item, one for each pathogen group. Adding one
// more item with a skip of 1 would thus lengthen the section by four lines, to 96. Pairs and
// Triples take two or three members from the same line, so PathGthTempMin and PathGthTempMax share
// a line and their order in the item is the order of the columns. The Bands items also keep to one
// line per group.
bool READPATHOGENS(listdirected::Input& file, pnlayout::Constants& constants) {
  // Unlike the other two tables, this one writes to Path members alone, so its result does not
  // depend on the BioCon slots that the fish and benthic readers share. The last triple is
  // reported as Resuspension, a name that stands for the three members read from its line and not
  // for a single one.
  return slotsection::ReadItems(file, "Pathogens", kPathogenItems, constants);
}

}  // namespace pelunaBioConstPreproc

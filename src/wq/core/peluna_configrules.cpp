/*
 * Turns the group counts and flags of the configuration record into module switches and prints the
 * outcome. DecideSwitches clears the switches and then works through the checks in an order where
 * later rules read what earlier ones settled; suspended solids and pathogens go to two helpers.
 * Contradictory counts end the run, while a few values are corrected in the record itself, so code
 * that runs later sees the corrected numbers. WriteModuleSummary only reads the model and belongs
 * after the decisions.
 */
#include "wq/core/peluna_configrules.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_main {

namespace {

// " ERROR in configuration." and the reason; the run stops.
[[noreturn]] void ConfigError(std::initializer_list<std::string_view> lines) {
  auto& out = zlt::Out();
  out << " ERROR in configuration.\n";
  for (auto line : lines) out << line << '\n';
  // Stop must not come back: this function is declared noreturn, and the checks that call it carry
  // on without a return of their own.
  zlt::Stop();
}

// Settles nsol and its switch together. A count of 1 stops the run, 2 to 6 is kept, and 8 is
// reported and cut to 6 with the switch on; -3 becomes 0 with the switch off. DecidePathogens
// reads the switch, so this must run before it.
void DecideSuspendedSolids(pnlayout::ConfigValues& config, peluna::Switches& sw) {
  auto& out = zlt::Out();
  if (config.nsol == 1) {
    out << '\n' << " ERROR in configuration.\n"
        << " Minimum simulatable SSOL groups is 2.\n"
        << " Currently set to: " << ffmt::ListInt(config.nsol) << '\n';
    zlt::Stop();
  }
  sw.simSSOL = config.nsol >= kMinSSOLGroups;
  if (config.nsol > kMaxSSOLGroups) {
    out << '\n' << " WARNING in configuration.\n"
        << " Requested SSOL groups is > total available: " << ffmt::ListInt(config.nsol) << '\n'
        << " Set to: " << ffmt::ListInt(kMaxSSOLGroups) << '\n'
        << '\n';
    // The cut comes after the message, which still has to show the requested number.
    config.nsol = kMaxSSOLGroups;
  }
  if (config.nsol <= 0) config.nsol = 0;
}

// Needs simSSOL already decided. Without suspended solids the pathogens still run; only a warning
// is printed here, and ApplyConstantRules zeroes the fractions.
void DecidePathogens(const pnlayout::ConfigValues& config, peluna::Switches& sw) {
  sw.simPathogens = config.npath >= 1;
  if (!sw.simPathogens) return;
  if (config.npath > kMaxPathogenGroups) ConfigError({" No more than 3 pathogens allowed"});
  if (!sw.simSSOL) {
    // The attached fractions of settling and resuspension are set to 0 with
    // the pathogen constants.
    zlt::Out() << '\n'
               << " WARNING in configuration:\n"
               << "  Pathogens attached to particles cannot\n"
               << "  be simulated if SSOL's are not enabled.\n"
               << "  -> Attached fraction being set to 0.0\n"
               << '\n';
  }
}

}  // namespace

void DecideSwitches(pnlayout::ConfigValues& config, pnlayout::HardwireValues& hw, peluna::Switches& sw) {
  // Starting from a fresh record keeps switches of an earlier decision from surviving, since
  // several rules below only ever set a switch to true.
  sw = peluna::Switches{};
  sw.simLight = true;

  if (config.nphy < 0) ConfigError({" Negative number of phytoplankton species."});
  sw.simPhyto = config.nphy != 0;
  sw.simNutrients = sw.simPhyto;

  if (config.nzoo < 0) ConfigError({" Negative number of zooplankton species."});
  if (config.nzoo > 0) {
    if (config.nphy < 1) ConfigError({" Zooplankton species simulated but no phytoplankton."});
    sw.simZoo = true;
  }

  if (config.nfsh < 0) ConfigError({" Negative number of fish species."});
  if (config.nfsh > 0) {
    // Zooplankton without phytoplankton has already stopped the run above, so at this point the
    // test amounts to nphy < 1: fish with phytoplankton alone are accepted.
    if (config.nzoo < 1 && config.nphy < 1) ConfigError({" Fish species simulated but no phytoplankton/zooplankton."});
    sw.simFish = true;
  }

  if (config.negg < 0) {
    zlt::Out() << " ERROR in configuration.\n"
               << " Negative number of fish egg groups. Setting to zero.\n";
    config.negg = 0;
  }
  sw.simEggs = config.negg >= 1 && config.negg <= kMaxEggGroups;

  sw.simJellyfish = config.njel >= 1 && config.nphy >= 1;

  DecideSuspendedSolids(config, sw);
  DecidePathogens(config, sw);

  // These three flags take effect only with nutrients, which follow phytoplankton: with nphy 0
  // they stay off whatever the record asks for.
  sw.simBacteria = config.bacf && sw.simNutrients;
  sw.simInorganicC = config.dicf && sw.simNutrients;
  sw.simRefractory = config.reff && sw.simNutrients;

  sw.simGeochem = config.metf;
  if (config.metf) {
    // Without the organic chemistry the number of organic components is set
    // to 0 with the constants.
    if (sw.simNutrients && config.sednf >= 1) {
      // A larger sednf, say 3, is brought down to 1 here; with sednf 0 or no nutrients the organic
      // chemistry stays off and sednf is left alone.
      config.sednf = 1;
      sw.simOrgChm = true;
    }
    // The request moves from the hard-wired flag to simCANDI, so the two are not both on
    // afterwards. Without metf the flag keeps its value.
    if (hw.osedm) {
      sw.simCANDI = true;
      hw.osedm = false;
    }
  }

  sw.simMetals = false;
  sw.simSloughed = config.nmac >= 1 || config.nsea >= 1;
  sw.simASS = hw.exrf == kExperimentASS;
  // Reads simEggs and simASS, so it has to follow their decisions.
  sw.simSubstrate = config.nsea >= 1 || config.nmac >= 1 || config.nclm >= 1 || sw.simEggs || sw.simASS;
}

void WriteModuleSummary(const peluna::Model& model) {
  const auto& sw = model.sw;
  const auto& c = model.config;
  auto& out = zlt::Out();
  // 29 is the width of the labels below, which puts a group count directly under the T or F of its
  // module.
  const std::string groupIndent(29, ' ');
  auto line = [&](std::string_view label, bool on) { out << label << ffmt::ListLogical(on) << '\n'; };
  auto withGroups = [&](std::string_view label, bool on, int count) {
    line(label, on);
    if (on) out << groupIndent << ffmt::ListInt(count) << " groups\n";
  };
  // Benthic groups have no T or F line: a count of 0 prints nothing.
  auto groupsOnly = [&](std::string_view label, int count) {
    if (count >= 1) out << label << ffmt::ListInt(count) << " groups\n";
  };

  out << '\n'
      << "    -----------------------------------------\n"
      << "    PELUNA module configuration:\n";
  line("       Light               : ", sw.simLight);
  withGroups("       Pathogens           : ", sw.simPathogens, c.npath);
  withGroups("       Inorganic Particles : ", sw.simSSOL, c.nsol);
  line("       Nutrients           : ", sw.simNutrients);
  line("       Refractory Nutrients: ", sw.simRefractory);
  line("       Silica              : ", sw.simSilica);
  line("       Inorganic Carbon    : ", sw.simInorganicC);
  out << "       Metals              : N/A\n";
  line("       Geochemistry        : ", sw.simGeochem);
  line("       Bacteria            : ", sw.simBacteria);
  withGroups("       Phytoplankton       : ", sw.simPhyto, c.nphy);
  withGroups("       Zooplankton         : ", sw.simZoo, c.nzoo);
  withGroups("       Fish                : ", sw.simFish, c.nfsh);
  line("       Eggs/Larvae         : ", sw.simEggs);
  line("       Jellyfish           : ", sw.simJellyfish);
  groupsOnly("       Seagrass/Macrophytes: ", c.nsea);
  groupsOnly("       Macroalgae          : ", c.nmac);
  if (sw.simSloughed) line("       Sloughed Veg        : ", true);
  groupsOnly("       Macroinvertebrates  : ", c.ninv);
  groupsOnly("       Clams/Mussels       : ", c.nclm);
  out << "    ----------------------------------------\n" << '\n';
}

}  // namespace peluna_main

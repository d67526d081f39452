// The preview of the configuration on standard output.
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace peluna_initial {

namespace {

// Prints the run's configuration to standard output: flags, file names, the time-series point, the
// time steps and then the simulated groups kind by kind. PREVIEWCONFIGURATION reads only
// model.config and leaves the model unchanged. Single values go through a small label helper,
// while the groups come from a table with one row per kind, which one loop walks.
constexpr std::string_view kLabel = "       ";  // label lines
constexpr std::string_view kGroup = "         ";  // group lines
constexpr std::string_view kNone = "NULL";

// A real with no decimals and a trailing point in `width` characters.
std::string NoDecimals(double value, int width) { return ffmt::F(value, width, 0); }

// A file name in full, blank-filled to the width of the name field.
std::string FileName(const std::string& name) {
  // A name as long as the field or longer goes out unchanged, so a long path is not cut.
  return name.size() < kGroupNameWidth ? ftext::Pad(name, kGroupNameWidth) : name;
}

}  // namespace

void PREVIEWCONFIGURATION(const peluna::Model& model) {
  const auto& c = model.config;
  auto& out = zlt::Out();
  // Returns the stream, so that the value can be chained straight after its label.
  auto label = [&](std::string_view text) -> std::ostream& { return out << kLabel << text; };

  out << '\n' << "     PELUNA v3 Configuration\n";
  out << '\n' << "     " << std::string(47, '*') << '\n';
  label("Transport mode flag = ") << ffmt::I(c.tmode, 1) << '\n';
  label("Open boundary condition flag = ") << ffmt::I(c.obf, 1) << '\n';
  label("Method of calculating bottom fluxes = ") << ffmt::I(c.sednf, 1) << '\n';
  label("Colour / tracer simulation flag = ") << ffmt::L(c.colf, 1) << '\n';
  label("SSOL simulation flag = ") << ffmt::I(c.nsol, 2) << '\n';
  label("Refrac Carbon simulation flag = ") << ffmt::L(c.reff, 1) << '\n';
  label("Bacteria flag = ") << ffmt::L(c.bacf, 1) << '\n';
  label("Progress message flag = ") << ffmt::L(c.pmode, 1) << '\n';
  label("Debug file flag = ") << ffmt::L(c.debug, 1) << '\n';
  label("Initialisation filename = ") << FileName(c.init_name) << '\n';
  // The name NULL marks an input that is not used, and its line is left out; the initialisation
  // file above is printed without this test.
  if (!ftext::EqualPadded(c.bnd_name, kNone)) label("Inflow filename       = ") << FileName(c.bnd_name) << '\n';
  if (!ftext::EqualPadded(c.for_name, kNone)) label("3D forcing filename   = ") << FileName(c.for_name) << '\n';
  if (!ftext::EqualPadded(c.gchm_name, kNone)) label("Geochemistry filename = ") << FileName(c.gchm_name) << '\n';
  out << '\n';
  // The third coordinate is printed as a real because it may be a configured depth as well as a
  // level; its decimals are not shown.
  label("Time series location = (") << ffmt::I(c.is, 3) << "," << ffmt::I(c.js, 3) << "," << NoDecimals(c.ks, 5)
                                    << ")\n";
  label("Integrated time series output = ") << ffmt::L(c.itsf, 1) << '\n';
  out << '\n';
  label("Time steps\n");
  label("Print time step = ") << NoDecimals(c.DTprt, 5) << " days\n";
  label("Time series print time step = ") << NoDecimals(c.DTtim, 7) << " minutes\n";
  label("Geochemistry time step = ") << NoDecimals(c.DTgch, 5) << " days\n";
  label("Seagrass / invertebrate time step = ") << NoDecimals(c.DTben, 5) << " days\n";
  out << '\n';
  label("Simulation groups\n");

  // One row of the group table. The codes pointer borrows a list of model.config, and a null name
  // function marks a kind whose groups are printed by number alone.
  struct Kind {
    std::string_view header;
    int count;
    const std::vector<int>* codes;
    std::string_view (*name)(int);
    // Added to the group code before the name lookup, because three kinds share BenthicName:
    // seagrass code 1 asks for name 5, invertebrate code 1 for name 6, and macroalgae codes are
    // used as they are.
    int slotOffset;
  };
  const Kind kinds[] = {{"Phytoplankton groups : ", c.nphy, &c.aphy, AlgaeName, 0},
                        {"Zooplankton groups : ", c.nzoo, &c.azoo, ZooName, 0},
                        {"Jellyfish groups : ", c.njel, &c.ajel, JellyName, 0},
                        {"Fish groups : ", c.nfsh, &c.afsh, FishName, 0},
                        {"Seagrass groups : ", c.nsea, &c.asea, BenthicName, 4},
                        {"Macroalgae groups : ", c.nmac, &c.amac, BenthicName, 0},
                        {"Invertebrate groups : ", c.ninv, &c.ainv, BenthicName, 5},
                        {"Pathogen Groups : ", c.npath, nullptr, nullptr, 0}};
  for (const auto& kind : kinds) {
    label(kind.header) << '\n';
    for (int i = 1; i <= kind.count; ++i) {
      out << kGroup << "Group " << ffmt::I(i, 2) << " : ";
      // The name test must come first: it keeps the null codes pointer of the pathogens from being
      // followed. With a count of 3 and only two codes, the third group gets its number but no
      // name.
      if (kind.name != nullptr && static_cast<std::size_t>(i) <= kind.codes->size()) {
        out << ftext::Pad(kind.name((*kind.codes)[static_cast<std::size_t>(i - 1)] + kind.slotOffset),
                          kGroupNameWidth);
      }
      out << '\n';
    }
  }
}

}  // namespace peluna_initial

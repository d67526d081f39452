/*
 * Settles the configured phytoplankton groups before a run: overrides one constant by water type,
 * turns the hard-wired group lists into per-group store numbers, then checks each group's velocity
 * flag against those numbers. The numbers must be built first, since the flag checks read them,
 * and a conflict over nitrogen stores ends the run.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology.hpp"

namespace peluna_3dbiology {

namespace {

constexpr int kFreshWater = 0;
constexpr int kMarineWater = 1;
constexpr int kFreshwaterGroup = 0;  // salinity classes phsal
constexpr int kMarineGroup = 1;

std::size_t Slot(int g) { return static_cast<std::size_t>(peluna::GroupSlot(g)); }

// Ordinal of each configured group among those the list names, in aphy order.
peluna::StoreIndex Ordinals(std::span<const int> aphy, std::span<const int> list) {
  peluna::StoreIndex index;
  for (int g : aphy) {
    // Numbers start at 1 and follow aphy, not the list: aphy 2, 5, 7 with list 7, 2 gives group 2
    // number 1 and group 7 number 2. A repeat in the list changes nothing.
    if (std::find(list.begin(), list.end(), g) != list.end()) index.idx[Slot(g)] = ++index.count;
  }
  return index;
}

// The first `count` entries of a hard-wired list (the counts are checked
// against the lists when they are read).
std::span<const int> Listed(const std::vector<int>& list, int count) {
  // A negative count yields an empty span and one beyond the list yields the whole list, as
  // first() must not exceed the size.
  return std::span<const int>(list).first(std::min(static_cast<std::size_t>(std::max(count, 0)), list.size()));
}

}  // namespace

void PHYTOCHECK(peluna::PhytoState& phyto, std::span<const int> aphy, pnlayout::HardwireValues& hw,
                std::span<const int> densityGroups, const PhytoCheckConstants& constants, std::ostream& confg) {
  if (hw.wmode == kFreshWater || hw.wmode == kMarineWater) {
    for (int g : aphy) {
      const int phsal = constants.phsal[Slot(g)];
      if (phsal == kFreshwaterGroup || phsal == kMarineGroup) constants.Bep[Slot(g)] = 1.0f;
    }
  }

  phyto.IN = Ordinals(aphy, Listed(hw.pgin, hw.ning));
  phyto.IP = Ordinals(aphy, Listed(hw.pgip, hw.nipg));
  phyto.IC = Ordinals(aphy, Listed(hw.pgic, hw.nicg));
  phyto.TX = Ordinals(aphy, Listed(hw.pgix, hw.nixg));
  phyto.NF = Ordinals(aphy, Listed(hw.pgnf, hw.nnfx));
  phyto.DN = Ordinals(aphy, densityGroups);
  // The indices hold all that is needed from here; a second call on the same hw would find no
  // groups.
  for (auto* list : {&hw.pgin, &hw.pgip, &hw.pgic, &hw.pgix, &hw.pgnf}) list->clear();

  for (int g : aphy) {
    int& phvel = constants.phvel[Slot(g)];
    if (phvel == CARBA_V && phyto.IC.of(g) == 0) {
      confg << "** WARNING **\n"
            << "Attemped to simulate algal group" << ffmt::I(g, 3) << " with no internal\n"
            << " carbon stores specified, but vertical velocity flag = CARBA_V.\n"
            << "Vertical velocity flag set to NONPI_V for this group.\n"
            << '\n';
      phvel = NONPI_V;
    }
    // Runs after the carbon fallback, so a group just reset to NONPI_V still needs a nitrogen
    // store.
    if (phyto.IN.of(g) == 0 && phvel >= NONPI_V && phvel <= CARBA_V) {
      const std::string error = std::string("** CONFIGURATION ERROR **\n") + "Attemped to simulate phytoplankton group" +
                                ffmt::I(g, 3) + " with no internal\n" +
                                " nitrogen stores specified, but vertical velocity flag = NONPI_V or PHOTI_V.\n";
      confg << error;
      confg.flush();
      zlt::Out() << error;
      zlt::Stop();
    }
  }

  // Slots of groups not configured stay true.
  phyto.fixedYcc.fill(true);
  for (int g : aphy) phyto.fixedYcc[Slot(g)] = constants.Ycc[Slot(g)] > 0.0f;
}

}  // namespace peluna_3dbiology

// Group counts and the places of each kind of organism in the composite slot
// orders of the biological constants (0-based; the orders are described in
// wq/simfile/pnconst_benthic_biocon_path.hpp), as the section tables of the
// constants file use them.
#pragma once

namespace pelunaBioConstPreproc::slots {

inline constexpr int kPhy = 7;
inline constexpr int kZoo = 5;
inline constexpr int kFsh = 3;
inline constexpr int kMac = 4;
inline constexpr int kInv = 3;
inline constexpr int kClm = 3;
inline constexpr int kPath = 3;

// The jellyfish follows the phytoplankton groups in every BioCon order.
inline constexpr int kJellyfish = kPhy;
// PJZFMSB (temperature): zooplankton, fish, macroalgae, seagrass.
inline constexpr int kZoopTemperature = kJellyfish + 1;
inline constexpr int kFishTemperature = kZoopTemperature + kZoo;
inline constexpr int kMacroalgaeTemperature = kFishTemperature + kFsh;
inline constexpr int kSeagrassTemperature = kMacroalgaeTemperature + kMac;
// PJMS and PJM (light, nutrients): macroalgae, seagrass.
inline constexpr int kMacroalgaeLight = kJellyfish + 1;
inline constexpr int kSeagrassLight = kMacroalgaeLight + kMac;
// PM (carbon to chlorophyll): macroalgae.
inline constexpr int kMacroalgaeCarbon = kPhy;
// PJZMSIC (salinity): macroalgae, seagrass, invertebrates, clams.
inline constexpr int kMacroalgaeSalinity = kZoopTemperature + kZoo;
inline constexpr int kSeagrassSalinity = kMacroalgaeSalinity + kMac;
inline constexpr int kInvertSalinity = kSeagrassSalinity + 1;
inline constexpr int kClamSalinity = kInvertSalinity + kInv;
// The 12-slot Benthic fields: macroalgae 0-3, seagrass, invertebrates, clams.
inline constexpr int kSeagrass = kMac;
inline constexpr int kInvert = kSeagrass + 1;
inline constexpr int kClam = kInvert + kInv;

static_assert(kSeagrassTemperature == 20 && kClamSalinity == 21 && kClam == 8);

}  // namespace pelunaBioConstPreproc::slots

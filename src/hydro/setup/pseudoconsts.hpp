// The thirteen model parameters of the hydrodynamic model ("pseudo-
// constants"), read once from the simulation file, echoed to the run log and
// then only read.
#pragma once

namespace trsimio {
struct SimFile;
}
namespace trsetupdata {
struct SetupData;
}

namespace pseudoconsts {

struct PseudoConsts {
  float theAeroDragCoeff_10m = -9999.0f;      // aerodynamic drag coefficient at 10 m
  float MeanAlbedoOfWater = -9999.0f;
  float EmissivityOfWater = -9999.0f;
  float CriticalWindSpeed = -9999.0f;         // [m s-1]
  int OutputTime = -9999;                     // s after midnight of the daily profile; 86400 = end of day
  float BubPlumeEntrainCoeff = -9999.0f;      // bubbler (two-phase) plume entrainment
  float BuoyantPlumeEntrainCoeff = -9999.0f;  // buoyant (one-phase) plume entrainment
  float ShearProdEffic = -9999.0f;
  float PotEnMixingEffic = -9999.0f;
  float WindStirringEffic = -9999.0f;
  float EffectiveSurfAreaCoeff = -9999.0f;    // [m2]
  float BBLDissipationCoeff = -9999.0f;       // benthic-boundary-layer dissipation
  float VerticalMixCoeff = -9999.0f;          // vertical diffusion
  bool initialised = false;
};

// Reads, checks and echoes the parameters; needs the set-up configuration
// (time steps) read. Any failure, and a second call, stops.
void InitialisePseudoConsts(PseudoConsts& pc, trsimio::SimFile& sim, const trsetupdata::SetupData& setup);

inline float AERODRAGCOEFF_10M(const PseudoConsts& pc) { return pc.theAeroDragCoeff_10m; }
inline float BBLdissCoeff(const PseudoConsts& pc) { return pc.BBLDissipationCoeff; }
// Bottom-boundary-layer mixing: the basins carry boundary-layer and internal
// layer lists and the stores keep rows for them.
inline bool DOBBLMIXING(const PseudoConsts& pc) { return pc.BBLDissipationCoeff > 0.0f; }

}  // namespace pseudoconsts

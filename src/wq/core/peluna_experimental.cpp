/*
 * Dispatches the preset experiments on the setting exrf. The initialisation hook changes the water
 * temperature or the minimum biomasses in place, the hook before each step only prints notices,
 * and the hook after it is empty. The changes rest on the caller's data, as nothing is kept here
 * between calls.
 */
#include "wq/core/peluna_experimental.hpp"

#include <algorithm>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/core/peluna_configrules.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_experimental {

namespace {

constexpr int kExperimentAttenuation = 3;
constexpr int kExperimentMarovale = 6;
constexpr int kExperimentUVBands1 = 8;
constexpr int kExperimentUVBands2 = 9;

constexpr float kAttenuationTemperature = 26.0f;  // degC
constexpr float kMarovaleMinDinoflagellates = 0.01f;
constexpr float kMarovaleMinFreshwaterDiatoms = 0.001f;

// Experiments that do nothing in the step and say nothing about it.
bool SilentInStep(int exrf) { return exrf == 0 || exrf == 2 || exrf == 4 || exrf == 6 || exrf == 7; }

}  // namespace

// Numbers without a case, 10 among them, pass through without any effect here.
void EXPERIMENT_INIT(peluna::Model& model, std::span<float> waterTemperature) {
  switch (model.hw.exrf) {
    case kExperimentAttenuation:
      ATTENUATION_INIT(waterTemperature);
      break;
    case kExperimentMarovale:
      MAROVALE_INIT(model);
      break;
    case kExperimentUVBands1:
    case kExperimentUVBands2:
      MULTIPLEUVBANDS();
      break;
    default:
      break;
  }
}

// Numbers that act only at initialisation but are not on the silent list, such as 3, also reach
// the "unknown" notice, and the run goes on.
void Experiment_pre(const peluna::Model& model) {
  const int exrf = model.hw.exrf;
  if (SilentInStep(exrf)) return;
  auto& out = zlt::Out();
  out << " ****  NOTICE: Experiment_pre  ****\n";
  if (exrf == peluna_main::kExperimentASS) {
    out << "  experiment flag " << ffmt::ListInt(exrf) << "  enabled\n"
        << "  Acid Sulfate Soils (ASS) module will be simulated\n";
  } else {
    out << "  experiment flag " << ffmt::ListInt(exrf) << "  unknown at present\n"
        << "  Continuing with no experimental modules\n";
  }
}

void EXPERIMENT_POST(const peluna::Model& /*model*/) {}

// Overwrites the caller's temperatures directly, and an empty span is left as it is.
void ATTENUATION_INIT(std::span<float> waterTemperature) {
  std::fill(waterTemperature.begin(), waterTemperature.end(), kAttenuationTemperature);
}

void MAROVALE_INIT(peluna::Model& model) {
  zlt::Out() << '\n' << " ******** NOTE USING SPECIAL MAROVALE MIN BIOMASS **********\n" << '\n';
  auto& minBiomass = model.phyto.phytoMinBiomass;
  // The general minimum must be filled in first, because it covers every group and would otherwise
  // wipe out the two special values set below.
  minBiomass.fill(model.hw.minbioP);
  minBiomass[peluna::GroupSlot(1)] = kMarovaleMinDinoflagellates;
  minBiomass[peluna::GroupSlot(7)] = kMarovaleMinFreshwaterDiatoms;
}

void MULTIPLEUVBANDS() {}

}  // namespace peluna_experimental

// The stages of one group's pass through the phytoplankton step, in the
// order the step runs them; each reads the work arrays its predecessors left.
#pragma once

#include "wq/biology/peluna_3dbiology_phyto.hpp"

namespace peluna_3dbiology::stages {

// Temperature, Ycc, nutrient, silica, light or carbon and chemical
// limitation, the series capture and the growth rate.
void LimitationAndGrowth(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// Resuspension gain, respiration, salinity, production accumulators,
// inorganic carbon uptake and oxygen production.
void RespirationCarbonOxygen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                             std::int64_t step);

// Organic carbon from the part of respiration that is not respired.
void OrganicCarbon(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// Losses to grazers as a specific rate, and the new biomass.
void PredationAndBiomass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// Nitrogen, phosphorus and silica exchanged at the fixed ratios.
void FixedRatioNutrients(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// A debug line of a stage: four blanks and the text.
void StageLine(const peluna::Model& m, std::string_view text);

}  // namespace peluna_3dbiology::stages

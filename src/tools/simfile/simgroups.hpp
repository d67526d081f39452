// The groups of a new simulation file: the initial profile, the 13 model
// parameters, the output-selection list and the configuration attributes
// with the two progress attributes, defined in one pass on a file in define
// mode. The configuration attributes can be rewritten later from a
// configuration that has been read.
//
// Every routine takes the id of a file in define mode and returns false at
// the first failed netCDF call, after its report.
#pragma once

#include "tools/simfile/initprofile.hpp"
#include "tools/simfile/paramfile.hpp"
#include "tools/simfile/simconfig.hpp"

namespace tovralCreateNetCDF {

// The whole define pass. False without touching the file when either text
// file has not been read.
bool INITTR_NCFIELDS(int ncid, const tovralParamPreproc::ParamRecord& params,
                     const tovralInitProfPreproc::InitProfile& profile,
                     const tovralConfigPreproc::ConfigRecord& config = {});

// The profile dimension and its three float variables.
bool INITTR_NCINITPROFFIELDS(int ncid, const tovralInitProfPreproc::InitProfile& profile);
// The 13 parameter attributes (written again in data mode once defined).
bool INITTR_NCPARAMFIELDS(int ncid, const tovralParamPreproc::ParamRecord& params);
// The output-selection list (100 entries), then the configuration attributes.
bool INITTR_NCCONFIGFIELDS(int ncid, const tovralConfigPreproc::ConfigRecord& config);
// The configuration attributes, in their fixed order, from the record.
bool initTR_ncConfigAtts(int ncid, const tovralConfigPreproc::ConfigRecord& config);
// Rewrites all configuration attributes of an existing simulation file from
// a configuration that has been read.
bool REINITTR_NCCONFIGATTS(int ncid, const tovralConfigPreproc::ConfigRecord& config);

}  // namespace tovralCreateNetCDF

// Definition of the water-quality part of a simulation file: every dimension,
// variable and attribute of the layout (wq/simfile/pnlayout.hpp and
// pnconfiglayout.hpp), in one pass and a fixed order, on a file in define
// mode. Nothing is written here but the attributes that describe the stored
// texts and the global flag; the writers of the text preprocessors fill the
// variables afterwards, finding each by its name.
//
// Order: the fixed dimensions; the dimensions of each forcing type that was
// read (3-D first); the group lists; the constant groups in the order of
// pnlayout::ConstantGroups(); pelunaHW; the stored initialisation text; the
// stored forcing texts; the global attribute pelunaAbstractInput.
//
// A constant group plugs in through its table in wq/simfile (pnconst_*.cpp):
// defPNConstGroupVarID defines its own dimensions and then each of its
// variables with the attributes title, units and long_name.
//
// The stored texts are sized from what their readers hold: the caller passes
// the initialisation attribute record and the forcing store of each type that
// was read in LayoutSources.
//
// Every definer returns false at the first failed netCDF call, after the
// call's report through CheckNetCDFStatus; initPN_ncFields then writes the
// line of the step that failed and returns false, leaving what was defined.
#pragma once

#include <array>
#include <string_view>

#include "wq/simfile/pnlayout.hpp"

namespace pelunaCreateNetCDF {

// The id of each dimension of the layout once defined; -1 before (0 is a
// valid id).
using DimensionIds = std::array<int, pnlayout::kNumDims>;
DimensionIds NoDimensions();

// What sizes the stored texts.
struct LayoutSources {
  // The counts and names of the stored initialisation files; null when they
  // could not be obtained (the reason has been reported), which fails the
  // definition of the fixed dimensions.
  const pnlayout::InitAttributes* init = nullptr;
  // The stored forcing of each type; null for a type that was not read.
  const pnlayout::ForcingText* forcing3D = nullptr;
  const pnlayout::ForcingText* forcingBoundary = nullptr;
};

// The whole layout; the file stays in define mode.
bool initPN_ncFields(int ncid, const LayoutSources& sources);

// The fixed dimensions; the two initialisation sizes come from `init`.
bool defPN_ncDimID(int ncid, DimensionIds& dims, const pnlayout::InitAttributes* init);
// The three dimensions of one forcing type (pnlayout::kThreeDimForcing or
// kBoundaryForcing).
bool defPN_Forcing_ncDimID(int ncid, DimensionIds& dims, int forcingType, const pnlayout::ForcingText& forcing);
// The eleven group lists.
bool defPN_CONFIG_CONFIGVarID(int ncid, const DimensionIds& dims);
// One constant group: its own dimensions, then its variables.
bool defPNConstGroupVarID(int ncid, DimensionIds& dims, const pnlayout::ConstGroup& group);
// pelunaHW, whose attributes carry the hard-wired settings.
bool defPN_HW_HWVarID(int ncid, const DimensionIds& dims);
// pelunaINIT with its two attributes, and pelunaINIT_NameOfFiles.
bool defPN_Init_InitVarID(int ncid, const DimensionIds& dims, const pnlayout::InitAttributes& init);
// The configuration, data and name variables of one forcing type.
bool defPN_FORCING_FORCINGVarID(int ncid, const DimensionIds& dims, int forcingType,
                                const pnlayout::ForcingText& forcing);

// The text attributes title, units and long_name of a constant, each
// without trailing blanks.
bool defPNConstVarAtt(int ncid, int varId, std::string_view title, std::string_view units,
                      std::string_view longName);
void ReportVarAttError(std::string_view varName);
// pelunaAbstractInput = 1.
bool defPN_GLOBAL_Att(int ncid);

}  // namespace pelunaCreateNetCDF

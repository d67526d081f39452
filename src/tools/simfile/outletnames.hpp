// How long an outlet name the lake model can run.
//
// TOVRAL names the result series of every outlet after the outlet and the
// output it holds ("withdrawal_" + outlet name + output symbol + "_Var", see
// trsimio::OutflowNetCDFVarName), and a netCDF name in its files holds at
// most trsimio::kNameLen characters. The tools that write outlet names into
// the reference and simulation files refuse a name the model could not run,
// with this limit.
#pragma once

#include <cstddef>
#include <string_view>

namespace outletnames {

// The output written for every outlet: its outflow volume.
inline constexpr std::string_view kVolumeSymbol = "VOL";

// The longest outlet name (blanks around it aside) whose result series for
// the output of `wordSymbol` the model can name.
std::size_t MaxNameLength(std::string_view wordSymbol = kVolumeSymbol);

}  // namespace outletnames

// Loading the water-quality inputs: the first thing the model's configuration
// does. The input layer is bound to the simulation file of the driver, the
// file must declare itself the source of every water-quality input, and the
// hard-wired settings, the configuration, the chemical database (with
// geochemistry) and the constants are read into the model, in that order.
//
// Under the lake model (driver 2) the inputs lie in the lake's own simulation
// file, which the lake opened and keeps open; the lake hands its netCDF id to
// the model (peluna::RunParams::driverSimFileId) before the configuration.
// Under drivers 1, 3, 4 and 5 the load opens "PELUNA.nc" in the run's folder
// and keeps it open in the model.
//
// Nothing here returns a failure: every step either completes or stops the
// run, most of them inside the readers of the input layer.
#pragma once

#include "wq/core/peluna_model.hpp"

namespace peluna_fileio {

// The name of the water-quality simulation file of drivers 1, 3, 4 and 5.
inline constexpr std::string_view kPelunaSimFileName = "PELUNA.nc";

// Binds the input layer, reads the input-mode flag and, in the simulation-file
// mode, the hard-wired settings, the configuration, the chemical database
// (only with geochemistry, metf) and the constants. The text-file mode is
// refused with its five lines.
void LoadAndReadNetCDF(peluna::Model& model, int driver);

// Closes "PELUNA.nc" under drivers 1, 3, 4 and 5; does nothing under the
// others. A failed close stops the run.
void NOWEXITNETCDF(peluna::Model& model, int driver);

}  // namespace peluna_fileio

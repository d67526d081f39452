/*
 * Opens PELUNA.nc for the drivers that own it, reads the water-quality setup through the shared
 * input layer and closes the file again at exit. Hard-wired values come first, then the
 * configuration, then the constants, whose reader takes both earlier results. A file that cannot
 * be opened or closed ends the run after a console message.
 */
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_constants.hpp"
#include "wq/output/peluna_fileio.hpp"
#include "wq/simfile/pelunaio.hpp"
#include "wq/simfile/pnsimio_geochem.hpp"

namespace peluna_fileio {

namespace {

// Drivers that read their water-quality inputs from "PELUNA.nc".
bool OpensOwnFile(int driver) {
  return driver == peluna::kDriverNAVRO || driver == peluna::kDriverPONTA || driver == peluna::kDriverSOVARK ||
         driver == peluna::kDriverGRELD;
}

std::string PelunaSimFilePath(const peluna::Model& model) {
  return model.reports.dir.empty() ? std::string(kPelunaSimFileName)
                                   : (model.reports.dir / kPelunaSimFileName).string();
}

}  // namespace

void LoadAndReadNetCDF(peluna::Model& model, int driver) {
  auto& out = zlt::Out();
  // The open is tried only for drivers that own the file; the others go straight on.
  if (OpensOwnFile(driver) && !pelunaio::InitPELUNASimIO_OK(model.pelunaSimFile, PelunaSimFilePath(model))) {
    out << " Could not open PELUNA.nc\n";
    zlt::Stop();
  }
  // The file id is asked for here, so the open must come first.
  peluna_input::InitPN_IO(model.input, driver, model.run.driverSimFileId,
                          pelunaio::GETSIMFILEID_OK(model.pelunaSimFile));
  peluna_input::Set_Abstract_IO_Flag(model.input);
  if (!model.input.AbstractIOFlag) {
    out << " ****  ABORT(WQ_initial)  ****\n"
        << '\n'
        << " LoadAndReadNetCDF:-\n"
        << "   Interactive mode not supported !!\n"
        << "   All configuration done via SimFiles (eg. PELUNA.nc)\n";
    zlt::Stop();
  }

  peluna_input::Read_Hardwire_simFile(model.input, model.hw);
  peluna_input::Read_config_simFile(model.input, model.config, model.configExtras);
  // The metf switch is known only once the configuration has been read.
  if (model.config.metf) pnsimio::InitGeochemRdr(model.input.io, model.chemDatabase);
  peluna_input::Read_constants_simFile(model.input, model.config, model.hw, model.constants, model.params);
}

void NOWEXITNETCDF(peluna::Model& model, int driver) {
  if (!OpensOwnFile(driver)) return;
  if (!pelunaio::ExitPELUNASimIO_OK(model.pelunaSimFile)) {
    zlt::Out() << " NOWEXITNETCDF:  could not close PELUNA.nc\n";
    zlt::Stop();
  }
}

}  // namespace peluna_fileio

/*
 * Carries the two hydrodynamic text files into a simulation file in two stages that share one
 * TovralInputs record. The first needs no netCDF id, so createTRsim can run it before the file
 * exists; the second takes the filled record and the open file's id.
 */
#include "tools/simfile/addtovraldata.hpp"

#include "common/console.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/stop.hpp"
#include "tools/simfile/simgroups.hpp"

namespace addtovraldata {

TovralInputs READINPUTTEXTFILES_TRDATA(const std::string& initProfFile, const std::string& paramFile) {
  TovralInputs inputs;
  // The reader prints the detailed cause itself; the lines here add which stage failed.
  if (!tovralInitProfPreproc::readTovralInitProf(initProfFile, inputs.profile)) {
    zlt::Out() << " WriteNCfile_TRdata: Error in reading the TOVRAL initial profile text file, " << initProfFile
               << '\n';
    zlt::Stop(
        "WriteNCfile_TRdata: Unable to create simulation file due to error in reading the TOVRAL initial profile "
        "text file.");
  }
  if (!tovralParamPreproc::readTovralParam(paramFile, inputs.params)) {
    zlt::Out() << " WriteNCfile_TRdata: Error in reading the TOVRAL parameter text file, " << paramFile << '\n';
    zlt::Stop(
        "WriteNCfile_TRdata: Unable to create simulation file due to error in reading the TOVRAL parameter text "
        "file.");
  }
  return inputs;
}

void WriteNCfile_TRdata(int ncid, const std::string& simFile, const TovralInputs& inputs) {
  if (!tovralCreateNetCDF::INITTR_NCFIELDS(ncid, inputs.params, inputs.profile)) {
    zlt::Out() << " WriteNCfile_TRdata  [01]: Error in initialising TOVRAL fields of the netCDF simulation file, "
               << simFile << '\n';
    zlt::Stop("WriteNCfile_TRdata: Unable to create the simulation file due to error in defining the TOVRAL fields.");
  }
  // Classic netCDF files refuse data writes in define mode, so this must stand between the
  // definitions and both writes. The file is left in data mode, and createTRsim calls
  // ReDefineNCfile before adding water-quality data.
  hlnetcdfops::EndNCdefMode(ncid);
  // Fails when a variable's dimension length differs from the number of values, so definition and
  // writing must use the same profile.
  if (!tovralInitProfPreproc::WRITETRINITPROFNCFIELDS(ncid, inputs.profile)) {
    zlt::Out() << " WriteNCfile_TRdata  [02]: Error in writing TOVRAL Initial Profile to the simulation file, "
               << simFile << '\n';
    zlt::Stop(
        "WriteNCfile_TRdata: Unable to create the simulation file due to error in writing TOVRAL Initial Profile.");
  }
  if (!tovralParamPreproc::WRITETRPARAMNCFIELDS(ncid, inputs.params)) {
    zlt::Out() << " WriteNCfile_TRdata: Error in writing TOVRAL parameters to the simulation file, " << simFile << '\n';
    zlt::Stop("WriteNCfile_TRdata: Unable to create the simulation file due to error in writing TOVRAL parameters.");
  }
}

}  // namespace addtovraldata

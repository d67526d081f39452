/*
 * Reads the water-quality text files into one PelunaInputs and then defines and fills the matching
 * part of an open netCDF file. The reading half touches no netCDF file and starts with the
 * configuration, since that names the other files. For each optional file it reads it sets a flag,
 * and the writing half uses these flags to choose what to define and write. The biological,
 * geochemistry and sediment readers are all handed the same constants record. No step returns an
 * error to the caller: a failure prints its line and stops the program.
 */
#include "tools/wqsimfile/addpelunadata.hpp"

#include <array>
#include <memory>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/fixedtext.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/stop.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/chemdatabasewriter.hpp"
#include "tools/wqtext/pelunabioconstpreproc.hpp"
#include "tools/wqtext/pelunageochempreproc.hpp"
#include "tools/wqtext/pelunasedimentpreproc.hpp"

namespace addpelunadata {

namespace {

// The line of a failed step, naming the file, then the stop.
[[noreturn]] void Fail(std::string_view line, std::string_view file, std::string_view stopMessage) {
  // The line runs straight into the file name, so callers with a file end it in a comma and a
  // blank. With an empty file the line stands alone. zlt::Stop must not return, as callers have no
  // code for going on after a failure.
  zlt::Out() << ' ' << line << ftext::TrimRight(file) << '\n';
  zlt::Stop(stopMessage);
}

// An optional file that the configuration leaves out.
bool IsAbsent(std::string_view name) { return ftext::TrimRight(name) == "NULL"; }

// A constants or initialisation file must be a real file: the words that
// ask for default values name none.
bool NamesNoFile(std::string_view name) {
  // A name of blanks trims to empty and counts as no file. The match is exact, so "default" in
  // small letters is taken as a file name.
  const std::string_view word = ftext::TrimRight(name);
  return word.empty() || word == "DEFAULT" || word == "DEFAULT_WRITE" || word == "SPECIFY_WRITE";
}

constexpr std::string_view kReadStop = "ReadInputTextFiles_PNdata: Unable to create simulation file due to ";
constexpr std::string_view kWriteStop = "WriteNCfile_PNdata: Unable to create the simulation file due to ";

std::string ReadStop(std::string_view what) { return std::string(kReadStop).append(what); }
std::string WriteStop(std::string_view what) { return std::string(kWriteStop).append(what); }

// ---- files that cannot be what the configuration needs --------------------------
// An empty, binary or swapped file passes its reader, which takes words that
// match none of its keywords as comments; the model would then run on zeros
// or stop deep in its set-up. A named file must hold a section of its own
// kind and every section the configuration switches on.

bool AnySection(const pelunaConfigPreproc::GeochemSectionsFound& f) {
  return f.tracer || f.oxygen || f.bacteria || f.cnp || f.iron || f.manganese || f.arsenic || f.sulfur ||
         f.aluminium || f.zinc || f.database || f.organic;
}

bool AnySection(const pelunaConfigPreproc::SedSectionRead& f) {
  return f.inorganicParticles || f.staticSediment || f.dynamicSediment || f.acidSulfateSoils;
}

// Called after the reader has accepted the file, so there is no read error to show; the line count
// helps tell an empty file from one of the wrong kind.
[[noreturn]] void RefuseFile(std::string_view what, std::string_view file, int lines, std::string_view reason,
                             std::string_view stopMessage) {
  auto& out = zlt::Out();
  out << " ReadInputTextFiles_PNdata  [08]: The PELUNA " << what << " text file cannot be used, "
      << ftext::TrimRight(file) << '\n';
  out << ' ' << reason << '\n';
  out << "    File: " << ftext::TrimRight(file) << " ends after line " << ffmt::I0(lines) << '\n';
  zlt::Stop(ReadStop(stopMessage));
}

// Uses the section flags the reader has just set. A file with TRACER alone passes while metf is
// false; with metf true the same file is refused for want of the database.
void CheckGeochemistryFile(const pnlayout::ConfigValues& config, const pelunaConfigPreproc::GeochemSectionsFound& f,
                           std::string_view file) {
  if (!AnySection(f)) {
    RefuseFile("Geochemistry", file, f.lines,
               "It holds none of the sections of a geochemistry file (TRACER, DISSOLVED OXYGEN, BACTERIA, CNP "
               "CYCLING, IRON, MANGANESE, ARSENIC, SULFUR, ALUMINIUM, ZINC, ORGANIC COMPONENTS, GEOCHEMISTRY).",
               "a PELUNA Geochemistry text file without any of its sections.");
  }
  if (config.metf && !f.database) {
    RefuseFile("Geochemistry", file, f.lines,
               "Geochemistry Module is enabled but the GEOCHEMISTRY DATABASE was not found",
               "a PELUNA Geochemistry text file without the GEOCHEMISTRY DATABASE.");
  }
}

// The sections are refused missing where the model loads their constants:
// the static sediment's with the nutrient cycles (phytoplankton), the
// dynamic sediment's with the geochemistry and the diagenesis model.
void CheckSedimentFile(const pelunaConfigPreproc::ConfigStore& store, const pelunaConfigPreproc::SedSectionRead& f,
                       std::string_view file) {
  // The tests run in order and the first that fails stops the program, so one missing section is
  // named at a time. With nsol 2, nphy 0 and metf false, a file holding only the inorganic
  // particles passes; with nphy 3 the same file is refused for the static sediment.
  const pnlayout::ConfigValues& config = store.config;
  constexpr std::string_view kStop = "a PELUNA Sediment text file without the parameters the configuration needs.";
  if (!AnySection(f)) {
    RefuseFile("Sediment", file, f.lines,
               "It holds none of the sections of a sediment file (INORGANIC PARTICLE, STATIC SEDIMENT, DYNAMIC "
               "SEDIMENT, ACID SULFATE).",
               "a PELUNA Sediment text file without any of its sections.");
  }
  if (config.nsol > 0 && !f.inorganicParticles) {
    RefuseFile("Sediment", file, f.lines,
               "Suspended solids are enabled but the INORGANIC PARTICLES parameters were not found", kStop);
  }
  if (config.nphy != 0 && !f.staticSediment) {
    RefuseFile("Sediment", file, f.lines,
               "The nutrient cycles are enabled but the STATIC SEDIMENT parameters were not found", kStop);
  }
  // Both switches must be on. osedm sits in the store's hardwire part, which is why this function
  // takes the whole store and not just its config.
  if (config.metf && store.hardwire.osedm && !f.dynamicSediment) {
    RefuseFile("Sediment", file, f.lines,
               "The sediment diagenesis is enabled but the DYNAMIC SEDIMENT parameters were not found", kStop);
  }
}

}  // namespace

// The order matters: the configuration supplies the file names and is an argument of the constants
// reader, and the final check needs the section flags of the geochemistry and sediment readers.
// The record is filled step by step, and the flags for the optional files are expected to be false
// on entry, as nothing here clears them.
void ReadInputTextFiles_PNdata(const std::string& configFile, PelunaInputs& in) {
  const std::string config(ftext::TrimRight(configFile));
  if (!pelunaConfigPreproc::ReadPelunaConfig(config, in.config, in.names)) {
    Fail("ReadInputTextFiles_PNdata  [01]: Error in reading the PELUNA configuration text file, ", config,
         ReadStop("error in reading the PELUNA configuration text file."));
  }
  const pelunaConfigPreproc::ConfigFileNames& names = in.names;

  // Tested before the read, since the reader would otherwise be given the keyword as a file name.
  if (NamesNoFile(names.constants)) {
    Fail("ReadInputTextFiles_PNdata  [03]: The PELUNA physiological parameters text file cannot be set to DEFAULT, "
         "DEFAULT_WRITE or SPECIFY_WRITE.",
         {}, ReadStop("no actual PELUNA physiological parameters text file being specified."));
  }
  if (!pelunaBioConstPreproc::READPELUNACONSTANTS(std::string(ftext::TrimRight(names.constants)),
                                                   in.config.config, in.constants)) {
    Fail("ReadInputTextFiles_PNdata  [02]: Error in reading the PELUNA physiological parameters text file, ",
         names.constants, ReadStop("error in reading the PELUNA physiological parameters text file."));
  }

  // No flag is kept for the constants and the initialisation: without them the program has
  // stopped, so the writing half takes both as read.
  if (NamesNoFile(names.initialisation)) {
    Fail("ReadInputTextFiles_PNdata  [05]: The PELUNA initialisation text file cannot be set to DEFAULT, "
         "DEFAULT_WRITE or SPECIFY_WRITE.",
         {}, ReadStop("no actual PELUNA initialisation text file being specified."));
  }
  if (!pelunaInitPreproc::ReadPelunaInitialisation(std::string(ftext::TrimRight(names.initialisation)), in.init)) {
    Fail("ReadInputTextFiles_PNdata  [04]: Error in reading the PELUNA initialisation text file, ",
         names.initialisation, ReadStop("error in reading the PELUNA initialisation text file."));
  }

  if (!IsAbsent(names.forcing3D)) {
    // Both forcing types go into the one store, in.forcing, and the type argument tells them apart
    // here and again when writing.
    if (!pelunaForcingPreproc::ReadPelunaForcing(std::string(ftext::TrimRight(names.forcing3D)),
                                                 pnlayout::kThreeDimForcing, in.forcing)) {
      Fail("ReadInputTextFiles_PNdata  [06]: Error in reading the PELUNA 3D forcing text file, ", names.forcing3D,
           ReadStop("error in reading the PELUNA 3D forcing text file."));
    }
    // Set only once the read has succeeded. When the name is "NULL" the flag stays false and
    // WriteNCfile_PNdata neither defines nor writes this type.
    in.forcing3DRead = true;
  }
  if (!IsAbsent(names.forcingBoundary)) {
    if (!pelunaForcingPreproc::ReadPelunaForcing(std::string(ftext::TrimRight(names.forcingBoundary)),
                                                 pnlayout::kBoundaryForcing, in.forcing)) {
      Fail("ReadInputTextFiles_PNdata  [07]: Error in reading the PELUNA boundary forcing text file, ",
           names.forcingBoundary, ReadStop("error in reading the PELUNA boundary forcing text file."));
    }
    in.forcingBoundaryRead = true;
  }
  if (!IsAbsent(names.geochemistry)) {
    // The reader is handed three places to fill: the shared constants, the flags of the sections
    // found and the database stores.
    if (!pelunaGeochemPreproc::readPelunaGeochem(std::string(ftext::TrimRight(names.geochemistry)), in.constants,
                                                 in.geochemSections, &in.database)) {
      Fail("ReadInputTextFiles_PNdata  [08]: Error in reading the PELUNA Geochemistry text file, ",
           names.geochemistry, ReadStop("error in reading the PELUNA Geochemistry text file."));
    }
    // The read must come first, because this check looks at the flags it sets.
    CheckGeochemistryFile(in.config.config, in.geochemSections, names.geochemistry);
    in.geochemRead = true;
  }
  if (!IsAbsent(names.sediment)) {
    if (!pelunaSedimentPreproc::ReadPelunaSedConstants(std::string(ftext::TrimRight(names.sediment)), in.constants,
                                                       in.sedSectionRead)) {
      Fail("ReadInputTextFiles_PNdata  [08]: Error in reading the PELUNA Sediment text file, ", names.sediment,
           ReadStop("error in reading the PELUNA Sediment text file."));
    }
    CheckSedimentFile(in.config, in.sedSectionRead, names.sediment);
    in.sedimentRead = true;
  }

  // Runs even when neither file was read; the section flags are then as the caller passed them in.
  pelunaConfigPreproc::CHECKPELUNACONFIG(in.config.config, in.geochemSections, in.sedSectionRead);
}

void WriteNCfile_PNdata(int ncid, const std::string& simFile, const PelunaInputs& in) {
  const std::string_view sim = ftext::TrimRight(simFile);

  // The counts that size the stored initialisation text; a failure has been
  // reported and fails the definition of the fixed dimensions.
  pnlayout::InitAttributes initAtt;
  const bool haveInit = pelunaInitPreproc::getPNInitAttTrans(in.init, initAtt);
  pelunaCreateNetCDF::LayoutSources sources;
  // Points at a local, so sources must not be used beyond this function.
  sources.init = haveInit ? &initAtt : nullptr;
  if (in.forcing3DRead) {
    sources.forcing3D = pelunaForcingPreproc::GetPelunaForcingStruct(in.forcing, pnlayout::kThreeDimForcing);
  }
  if (in.forcingBoundaryRead) {
    sources.forcingBoundary = pelunaForcingPreproc::GetPelunaForcingStruct(in.forcing, pnlayout::kBoundaryForcing);
  }
  if (!pelunaCreateNetCDF::initPN_ncFields(ncid, sources)) {
    Fail("WriteNCfile_PNdata  [09]: Error in initialising PELUNA fields of the netCDF simulation file, ", sim,
         WriteStop("error in defining the PELUNA fields."));
  }
  // Classic netCDF files accept variable values only in data mode, so every definition has to be
  // complete before this call and every writer comes after it.
  hlnetcdfops::EndNCdefMode(ncid, sim);

  if (!pelunaConfigPreproc::writePNConfigNCFields(ncid, in.config)) {
    Fail("WriteNCfile_PNdata  [12]: Error in writing PELUNA configuration to the simulation file, ", sim,
         WriteStop("error in writing PELUNA configuration."));
  }
  if (!pelunaBioConstPreproc::writePNConstNCFields(ncid, in.constants)) {
    Fail("WriteNCfile_PNdata  [13]: Error in writing PELUNA physiological parameters to the simulation file, ", sim,
         WriteStop("error in writing PELUNA physiological parameters."));
  }
  if (!pelunaInitPreproc::writePNInitNCFields(ncid, in.init)) {
    // Two lines are printed for this step: the first names the file, and Fail adds the second with
    // no file.
    zlt::Out() << " WriteNCfile_PNdata  [14]: Error in writing PELUNA initialisation to the simulation file, " << sim
               << '\n';
    Fail("Error in writePNInitNCFields", {}, WriteStop("error in writing PELUNA initialisation."));
  }
  if (in.forcing3DRead && !pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(ncid, in.forcing, pnlayout::kThreeDimForcing)) {
    Fail("WriteNCfile_PNdata  [15]: Error in writing PELUNA 3D Forcing to the simulation file, ", sim,
         WriteStop("error in writing PELUNA 3D Forcing."));
  }
  if (in.forcingBoundaryRead &&
      !pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(ncid, in.forcing, pnlayout::kBoundaryForcing)) {
    Fail("WriteNCfile_PNdata  [16]: Error in writing PELUNA  Boundary Forcing to the simulation file, ", sim,
         WriteStop("error in writing PELUNA Boundary Forcing."));
  }
  // The two writers split what one reader filled: the first takes the constants, the second the
  // sections found and the database.
  if (in.geochemRead) {
    if (!pelunaGeochemPreproc::WRITEPNCHMCONSTNCFIELDS(ncid, in.constants)) {
      Fail("WriteNCfile_PNdata  [17]: Error in writing PELUNA Biogeochemical Parameters to the simulation file, ", sim,
           WriteStop("error in writing PELUNA Biogeochemical Parameters."));
    }
    if (!pelunaGeochemPreproc::writePNGeochemNCFields(ncid, in.geochemSections, in.database)) {
      Fail("WriteNCfile_PNdata  [17]: Error in writing PELUNA Geochemistry to the simulation file, ", sim,
           WriteStop("error in writing PELUNA Geochemistry."));
    }
  }
  // in.constants exists whether or not a sediment file was read, so the flag, not the record,
  // decides if the sediment values are written.
  if (in.sedimentRead && !pelunaSedimentPreproc::WRITEPNSEDCONSTNCFIELDS(ncid, in.constants)) {
    Fail("WriteNCfile_PNdata  [17]: Error in writing PELUNA Sediment to the simulation file, ", sim,
         WriteStop("error in writing PELUNA Sediment data."));
  }
}

void READTEXTWRITENC_PELUNA_DATA(int ncid, const std::string& simFile, const std::string& configFile) {
  // The stores are large: kept on the heap.
  const auto inputs = std::make_unique<PelunaInputs>();
  // Reading has to finish first: a bad text file then stops the program before anything is defined
  // in the netCDF file.
  ReadInputTextFiles_PNdata(configFile, *inputs);
  WriteNCfile_PNdata(ncid, simFile, *inputs);
}

}  // namespace addpelunadata

// Copy of the configured simulation period out of a reference file into a
// simulation file.
//
// The set-up opens the simulation file for writing and the reference file
// read-only, reads the period the simulation file is configured for
// (configStartDate, configNumModelDays) and the period common to all series
// of the reference file (min_JulDate, max_JulDate), and checks that the first
// lies inside the second, bounds included. Each forcing group is then
// extracted from the reference file and stored in the simulation file by the
// extractor, definer and writer of its period copy; the finish closes both
// files. No operation stops the program: each writes its lines and returns
// false, and the caller decides.
//
// Extraction and storage are offered apart (ExtractFromRef, CopyToSim) so
// that a caller can extract every group, reading only, before it changes the
// simulation file at all; extractMorphCopy2Sim and its siblings run both
// steps of one group.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovralRefExtract {

enum class Group { Morph, Met, Inflow, Wdr, Destrat };

// Opens both files and fixes the period. The names appear in the messages
// with trailing blanks removed and are opened with leading and trailing
// blanks removed; when simWorkPath is given, that file is opened in place of
// the simulation file (a working copy), the messages still naming simFileName.
bool SETUPTOCOPYREF2SIM(std::string_view refFileName, std::string_view simFileName,
                        const std::optional<std::string>& simWorkPath = std::nullopt);

// Reads the group for the period from the reference file (the simulation
// file is not touched).
bool ExtractFromRef(Group group);
// Defines the extracted group in the simulation file (between a redefine and
// an end-define) and writes it.
bool CopyToSim(Group group);

bool extractMorphCopy2Sim();
bool extractMetCopy2Sim();
bool extractInflowCopy2Sim();
bool extractWdrCopy2Sim();
bool extractDestratCopy2Sim();

// Closes both files after a successful set-up; false when a close failed.
bool finishCopyRef2Sim();

// The stored netCDF ids (-9999 until a file has been opened).
int REFFILEID();
int SIMFILEID();

// The period fixed by the set-up.
double StartDate();
int NumberOfDays();

// Closes whatever the module still holds open after a failure, discarding
// pending definitions of the simulation file, and returns to the state
// before any set-up.
void AbandonFiles();

}  // namespace tovralRefExtract

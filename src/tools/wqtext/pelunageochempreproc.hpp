// The geochemistry text file: a keyword-structured file (keywordfile.hpp)
// whose sections hold the constants of the tracer, dissolved oxygen,
// bacteria, CNP cycling, iron, manganese, arsenic, sulfur, aluminium, zinc
// and the organic components, and the chemical database.
//
// readPelunaGeochem walks the file in two-word steps. Section keywords, in
// the order they are compared (exactly, with case, trailing blanks aside):
// "TRACER"; "OXYGEN"; "DISSOLVED" "OXYGEN"; "BACTERIA"; "CNP" alone or "CNP"
// "CYCLING"; "IRON"; "MANGANESE"; "ARSENIC"; "SULFUR" or "SULPHUR";
// "ALUMINIUM"; "ZINC"; "ORGANIC" "COMPONENTS"; "GEOCHEMISTRY" with any second
// word (the chemical database). The line after a keyword is passed over and
// the section's reader takes the lines that follow (geochemelements.hpp,
// geochemsections.hpp). "EOF" or "ENDFILE" ends the reading, as does a
// database whose species block ends at "ENDFILE".
//
// WRITEPNCHMCONSTNCFIELDS writes the constant groups the file fills (Bac,
// Colour, Fe, Mn, As, Su, Al, Zn, DO, CNP, OrgComp, in this order) into a
// simulation file; every group is written whole, sections the file lacked as
// zeros.
#pragma once

#include <string>

#include "tools/wqtext/geochemsections.hpp"
#include "tools/wqtext/sectionflags.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace pelunaGeochemPreproc {

// Reads the file (its name; trailing blanks are ignored) into the constant
// records and, at a GEOCHEMISTRY section, into the database stores; `found`
// records the sections read. Always true: a file that cannot be opened, a
// value that cannot be read and every error of the database stop the program
// inside. The database stores may be absent (null) when the caller keeps
// none; a GEOCHEMISTRY section then stops the program with a message that
// says so.
bool readPelunaGeochem(const std::string& fileName, pnlayout::Constants& constants,
                       pelunaConfigPreproc::GeochemSectionsFound& found, geochemsections::DatabaseStores* database);

// Writes the eleven constant groups into an open simulation file in data
// mode whose water-quality layout is defined. False after the report of the
// first failure and the failing group's line (constgroupwriter.hpp).
bool WRITEPNCHMCONSTNCFIELDS(int ncid, const pnlayout::Constants& constants);

}  // namespace pelunaGeochemPreproc

// Readers of the five forcing text files of createTRref.
//
// Each fills its record and returns true when the file was read and checked.
// A false result means the reader has printed why and the caller reports the
// file and stops; the reader itself stops the program (zlt::Stop) on the
// failures that its file format treats as fatal. File names are passed
// without significance of trailing blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/freeform.hpp"
#include "tools/reference/records.hpp"

namespace createTRref {

// Morphometry file (version "<#3>").
bool readTovralMorph(std::string_view fileName, morphSTRUCT& morph);

// Meteorological file (version "<#3>").
bool readTovralMet(std::string_view fileName, metSTRUCT& met);

// Inflow file, sorted into one record per date.
bool readTovralInflow(std::string_view fileName, inflowSTRUCT& inflow);

// Withdrawal file.
bool readTovralWithdrawal(std::string_view fileName, withdrawalSTRUCT& withdrawal);

// Destratification file (version "<#2>").
bool readTovralDestrat(std::string_view fileName, destratSTRUCT& destrat);

// ---- pieces of the readers, open for tests ---------------------------------

// The rows of an inflow file as read: for each row its ordinal date, its
// stream number (1-based, already checked against the stream count) and its
// numParamSTREAM values.
struct InflowRows {
  std::vector<double> ordDate;
  std::vector<int> stream;
  std::vector<float> values;  // row r, parameter p: values[r * numParamSTREAM + p]
};

// Builds the records of distinct dates and places every row's values into
// its record (the last row of a date and stream wins). The rows' dates must
// not decrease. False, after the conversion reports, when a date cannot be
// turned into a Julian day number.
bool inflowSORT(inflowSTRUCT& inflow, const InflowRows& rows);

// The device-type words counted over the device lines; stops when a line
// cannot be read or a type word is neither DIFFUSER nor IMPELLER.
bool numOfEachDestratType(freeform::TextFile& file, std::vector<std::string>& deviceBlockInfo,
                          int& numOfDiffusers, int& numOfImpellers);

// Parses every device line into the record, whose diffuser and impeller
// arrays the caller has created with the counted sizes; stops on any
// failure.
bool destratDeviceInfo(const std::vector<std::string>& deviceBlockInfo, destratSTRUCT& destrat);

// With no array (nullptr): true exactly when count is 0. Otherwise true when
// count >= 1, equals the array's length and no element is -9999.
bool DEVICECOUNTISOK(int count, const std::vector<int>* colNums);

}  // namespace createTRref

// The reference file: one netCDF file that holds the whole morphometry,
// meteorological, inflow, withdrawal and (when given) destratification data,
// the period that all dated series cover (global attributes min_JulDate and
// max_JulDate) and, on every dated variable, the rows inside that period
// (min_index and max_index, counted from 1).
#pragma once

#include <string_view>

#include "tools/reference/records.hpp"

namespace createTRref {

// Rows of one dated series inside the common period (1-based; 0 when no
// row qualifies).
struct IndexRange {
  int min_index = 0;
  int max_index = 0;
};

struct CommonPeriod {
  double min_JulDate = 0.0;  // latest first date of the series
  double max_JulDate = 0.0;  // earliest last date of the series
  IndexRange met;
  IndexRange inflow;
  IndexRange withdrawal;
  IndexRange destrat;  // stays 0, 0 without a destratification record
};

// The common period of the dated series and each series' index range. The
// meteorological range closes with the last record of the day that begins
// at max_JulDate, but never points past the last meteorological row.
CommonPeriod ComputeCommonPeriod(const metSTRUCT& met, const inflowSTRUCT& inflow, const withdrawalSTRUCT& withdrawal,
                                 const destratSTRUCT* destrat);

// Writes the reference file. Everything that can be checked is checked
// before the file is touched (stream and outlet counts against the
// morphometry, a common period with rows in every series); the file is
// written under a temporary name beside the target and renamed over it only
// after a successful close, so a failure leaves any existing file as it was.
// Returns false after printing why. The destratification group is written
// exactly when `destrat` is given.
bool reference2netCDF(const morphSTRUCT& morph, const metSTRUCT& met, const inflowSTRUCT& inflow,
                      const withdrawalSTRUCT& withdrawal, std::string_view refFileName,
                      const destratSTRUCT* destrat = nullptr);

}  // namespace createTRref

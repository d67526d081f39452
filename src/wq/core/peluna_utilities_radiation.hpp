// Short-wave irradiance at the water surface and the calendar and vapour
// pressure functions it rests on.
//
// SWRAD: clear-sky irradiance by the Shine formula from the solar zenith
// angle (declination from the day angle), an annual cycle of the solar
// constant, a cloud correction above 2 oktas and a surface albedo
// interpolated from a table by cloud cover and solar altitude.
#pragma once

namespace peluna_utilities {

// What SWRAD keeps from one call to the next: the air vapour pressure of its
// last call that gave a humidity. One per model run.
struct SWRADState {
  float e_hPa = 0.0f;
};

// Saturation vapour pressure over water [hPa] at T [degC] (Goff-Gratch,
// reference pressure 1010 hPa).
float DEWE(float T);

// Day of year of a calendar date (Gregorian leap years). A month of 1 or less
// adds no month lengths; months past December add no more than the year.
int YRDAY(int year, int month, int day);

// Day of month of day of year d (1 or more); days past the end of November
// count from 1 December, so day 366 of a common year gives 32.
int MDAY(int d, int year);

// Short-wave irradiance entering the water [W m-2], 0 with the sun below the
// horizon: year, day of year d (1-366), time of day [h] (12 = solar noon),
// cloud cover [oktas, 0 up to but not including 9], air temperature [degC],
// relative humidity [%] and latitude [deg, north positive]. A negative
// humidity keeps the vapour pressure of the previous call. A cloud cover
// outside its range stops the run.
float SWRAD(SWRADState& state, int year, int d, float hour, float cloud, float Ta, float RH, float lat);

}  // namespace peluna_utilities

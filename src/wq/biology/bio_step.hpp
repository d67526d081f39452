// What the water-column biology reads of the physics, the light and the clock
// in one water-quality step. The framework's step hands it in, as views of
// its own records (the driver's packing of temperature, salinity and density,
// the geometry, the PAR band of the light model, the grid maps, the clock):
// the biology only reads it and keeps nothing of it.
//
// Cells and sediment points count from 0 and are indexed by cell (or point)
// number, not by position in the step's cell list.
#pragma once

#include <iosfwd>
#include <span>

namespace peluna {

struct BioStepInputs {
  // ---- per cell ----------------------------------------------------------------
  std::span<const float> temperature;  // degC
  std::span<const float> salinity;     // psu
  std::span<const float> density;      // kg m-3, water with its particles
  std::span<const float> DZ;           // m, cell thickness
  std::span<const float> layerArea;    // m2, area of the cell's layer (lake model, driver 2)
  std::span<const float> dx, dy;       // m, extents of the cell (other drivers)
  std::span<const float> parTop;       // PAR at the upper face, in the light unit of IK and Ist
  std::span<const float> parBot;       // PAR at the lower face
  std::span<const float> parKd;        // m-1, extinction of the PAR band
  std::span<const int> bot2sed;        // the sediment point below the cell's column
  std::span<const int> surfaceOf;      // the cell's surface cell, or -1 (none)
  std::span<const int> KM1;            // the cell below

  // ---- per sediment point ------------------------------------------------------
  std::span<const int> sed2bot;     // the bottom cell of the point
  std::span<const float> sedArea;   // m2

  // ---- the step ----------------------------------------------------------------
  float surfaceShortwave = 0.0f;  // W m-2 at the water surface; 0 at night
  bool isPrintStep = false;       // time-series rows are written in this step
  int tsPos = 0;                  // position of the time-series cell in the cell list
  bool isSunriseStep = false;     // the first lit step of a day
  float dayLength = 0.0f;         // h, length of the current day
  double wqDate = 0.0;            // ordinal date of the step, YYYYDDD.fff
  float wqDayOfYear = 0.0f;       // day of year of the step, with its fraction
  double modelTime = 0.0;         // first value of every time-series row

  // ---- where the rows of a print step go -----------------------------------------
  // The open series files of the run (null: the file is not open and its row
  // is dropped): "Files/Phytoplankton.WC", and each toxin store's file by
  // store ordinal.
  std::ostream* phytoplanktonWC = nullptr;
  std::span<std::ostream* const> toxinWC;
  // Each group's water-column and integrated series, by group position, and
  // each internal carbon store's series, by store ordinal.
  std::span<std::ostream* const> phytoWC, phytoITS, internalCarbonWC;
  // Each internal nitrogen and phosphorus store's series, by store ordinal.
  std::span<std::ostream* const> internalNitrogenWC, internalPhosphorusWC;

  // ---- kept by the water-quality step, per state column (column c at [c - 1]) ----
  // The change of the column at the time-series cell since the end of the
  // previous step, and of its domain integral (kept with the integrated
  // series on).
  std::span<const float> tsCellChange, tsDomainChange;
};

}  // namespace peluna

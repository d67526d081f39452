// The five forcing records of createTRref: filled once by their readers and
// read, never changed, by the reference-file writer.
//
// Texts are blank-padded to their stated widths. Arrays count from 0 here
// (row or column k of a file is element k-1). Two-index blocks are flat
// vectors whose first index varies fastest, as the accessors below spell out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace createTRref {

// Width of names, labels, units and file names kept in the records.
inline constexpr std::size_t kNameWidth = 64;
// Width of a comment line and of the text of a header or data line.
inline constexpr std::size_t kLineWidth = 512;
// Width of a version line and of a destratification device line.
inline constexpr std::size_t kShortLineWidth = 80;

// Stream inflow height that stands for an inflow at the surface (SURF).
inline constexpr float kSurfaceInflowHeight = -8888.0F;

// A text blank-padded (or cut) to `width` characters.
inline std::string Padded(const std::string& text, std::size_t width = kNameWidth) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Morphometry of the lake: position, inflow streams, outlets and the
// storage table of heights and areas.
struct morphSTRUCT {
  std::string FileName = Padded("XXX");
  std::string Comment = std::string(kLineWidth, ' ');
  float Latitude = -9999.0F;   // degrees, -90 to 90
  float Elevation = -9999.0F;  // m above mean sea level
  int NumOfStreams = -9999;
  std::vector<float> InflowHeight;     // m; kSurfaceInflowHeight for SURF
  std::vector<float> HalfAngle;        // degrees
  std::vector<float> BedSlope;         // degrees
  std::vector<float> DragCoefficient;  // dimensionless
  std::vector<std::string> StreamName;
  float ZeroHtElevation = -9999.0F;  // m, datum of the storage-table heights
  float CrestElevation = -9999.0F;   // m
  int NumOfOutlets = -9999;
  std::vector<float> OutletElevation;  // m
  int NumOfStgPoints = -9999;
  std::vector<float> Height;  // m, strictly increasing
  std::vector<float> Area;    // m^2
};

// Meteorological series: one row per input interval, six values per row.
//   METdata value k (0..5) of row i: METdata[i * numOfCols + k]
// Values 0 and 1 (short-wave and incident or net long-wave) are mean fluxes
// over the input interval in W m^-2; with cloud cover as value 1 it is a
// fraction.
struct metSTRUCT {
  std::string fileName = Padded("XXX");
  std::string comment = std::string(kLineWidth, ' ');
  int longWaveType = -9999;  // 1 incident long-wave, 2 net long-wave, 3 cloud cover
  std::string windSensorHtType = std::string(kNameWidth, ' ');  // FLOATING or FIXED_HT
  float windSensorHt = -9999.0F;                                 // m
  int numOfRows = -9999;
  int numOfCols = -9999;
  std::vector<std::string> dataHEADER;        // 7 entries: date, then the six series
  std::vector<std::string> dataGraphicLabel;  // 7 entries
  std::vector<std::string> dataGraphicUnit;   // 7 entries
  std::vector<double> METJulDate;             // Julian day number of each row
  double minMETJulDate = -9999.0;
  double maxMETJulDate = -9999.0;
  std::vector<float> METdata;
  std::vector<float> minMETdata;
  std::vector<float> maxMETdata;
  int inputsPerDay = -9999;  // 86400 / input interval in s

  float data(int column, int row) const {
    return METdata[static_cast<std::size_t>(row) * static_cast<std::size_t>(numOfCols) +
                   static_cast<std::size_t>(column)];
  }
};

// Stream inflows: one record per date, one series per stream and parameter.
//   dataSTREAM (record k, parameter p, stream s):
//     dataSTREAM[k + numDateSTREAM * (p + numParamSTREAM * s)]
//   minData_STREAM / maxData_STREAM (p, s): [p + numParamSTREAM * s]
struct inflowSTRUCT {
  std::string fileName = Padded("XXX");
  int numSTREAM = 0;
  int numDateSTREAM = 0;
  int numParamSTREAM = 0;
  int numWQSTREAM = 0;  // parameters after volume, temperature and salinity
  std::vector<std::string> nameSTREAM;
  std::vector<std::string> headerSTREAM;
  std::vector<std::string> GraphicLabelSTREAM;
  std::vector<std::string> GraphicUnitSTREAM;
  std::vector<int> params;  // enumeration values of parameters 4 onwards
  std::vector<double> dateSTREAM;
  double minDate_STREAM = 0.0;
  double maxDate_STREAM = 0.0;
  std::vector<float> dataSTREAM;  // 0.0 where a stream has no row on a date
  std::vector<float> minData_STREAM;
  std::vector<float> maxData_STREAM;

  std::size_t at(int record, int param, int stream) const {
    return static_cast<std::size_t>(record) +
           static_cast<std::size_t>(numDateSTREAM) *
               (static_cast<std::size_t>(param) +
                static_cast<std::size_t>(numParamSTREAM) * static_cast<std::size_t>(stream));
  }
  std::size_t atParamStream(int param, int stream) const {
    return static_cast<std::size_t>(param) +
           static_cast<std::size_t>(numParamSTREAM) * static_cast<std::size_t>(stream);
  }
};

// Daily withdrawal volumes (m^3 per day) of each outlet.
//   WITHDRAWALdata (outlet i, row j): WITHDRAWALdata[j * numOfCols + i]
struct withdrawalSTRUCT {
  std::string fileName = Padded("XXX");
  std::string comment = std::string(kLineWidth, ' ');
  int numOfOutlets = 0;
  int numOfRows = 0;
  int numOfCols = 0;
  std::vector<std::string> dataHEADER;  // outlet names
  std::vector<double> WITHDRAWALdate;
  double minWITHDRAWALdate = 0.0;
  double maxWITHDRAWALdate = 0.0;
  std::vector<float> WITHDRAWALdata;
  std::vector<float> minWITHDRAWALdata;
  std::vector<float> maxWITHDRAWALdata;

  float data(int outlet, int row) const {
    return WITHDRAWALdata[static_cast<std::size_t>(row) * static_cast<std::size_t>(numOfCols) +
                          static_cast<std::size_t>(outlet)];
  }
};

// Destratification devices (bubble-plume diffusers and impellers) and their
// daily volume flow rates (m^3 s^-1). The diffuser arrays exist only when
// there are diffusers, the impeller arrays only when there are impellers.
//   DESTRATdata (device j, row i): DESTRATdata[i * numOfCols + j]
struct destratSTRUCT {
  std::string fileName = Padded("XXX");
  std::string comment = std::string(kLineWidth, ' ');
  int numOfDestratDevices = -9999;
  int numOfDiffusers = -9999;
  std::vector<int> diffuserColNums;  // device numbers (1-based) of the diffusers
  std::vector<float> heightsOfDiffusers;
  std::vector<int> numOfDiffuserPorts;
  int numOfImpellers = -9999;
  std::vector<int> impellerColNums;  // device numbers (1-based) of the impellers
  std::vector<float> lengthsOfImpellers;
  std::vector<float> diametersOfImpellers;
  std::vector<float> DESTRATdata;
  std::vector<float> minDESTRATdata;
  std::vector<float> maxDESTRATdata;
  std::vector<double> DESTRATdate;
  double minDESTRATdate = -9999.0;
  double maxDESTRATdate = -9999.0;
  std::vector<std::string> dataHEADER;  // device names
  int numOfCols = -9999;
  int numOfRows = -9999;
  std::string graphicLabel = Padded("Destratifier Flow Rate");
  std::string graphicUnit = Padded("m^3 s^-1");

  float data(int device, int row) const {
    return DESTRATdata[static_cast<std::size_t>(row) * static_cast<std::size_t>(numOfCols) +
                       static_cast<std::size_t>(device)];
  }
};

}  // namespace createTRref

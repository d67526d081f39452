// Layout of the water-quality part of a simulation file: every dimension,
// the shapes of the variables, the constant groups, the stored initialisation
// and forcing texts and the global flag. The file builders define and write
// the layout from these tables (tools/wqsimfile, tools/wqtext) and the
// model's readers find every object again through them, so a name is spelled
// here once and nowhere else. The configuration attributes, group lists and
// hard-wired settings have their own tables (pnconfiglayout.hpp).
//
// How a constant group plugs in: each group's ConstGroup object is defined in
// the file of its family (pnconst_*.cpp, one file per family of groups) and
// holds a table of ConstVariable rows; ConstantGroups() lists the groups in
// their fixed order of definition, so filling a group's table in its own file
// is all it takes to have it defined, and its writer and readers find the
// variables through the same rows. A group that needs a dimension of its own
// (a character length) names it in ownDimensions: it is defined right before
// the group's variables.
//
// Dimension order: a Shape lists its dimensions in netCDF order, slowest
// first, which is the reverse of the order in which the values are held in
// memory (first index fastest). A single value lies on ScalarSize (length 1),
// never on a netCDF scalar.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pnlayout {

// ---- dimensions -----------------------------------------------------------

// Every dimension of the layout. The fixed ones come first, in their order of
// definition (also their order in the file); then those of the two forcing
// types, named from the forcing variables (ForcingNamesOf); then those a
// constant group defines for itself.
enum class Dim : std::uint8_t {
  PhygSize,
  JelgSize,
  BacSize,
  BacSize2,
  ZoogSize,
  FshgSize,
  EgggSize,
  SeagSize,
  MacgSize,
  InvgSize,
  PocgSize,
  SolgSize,
  AssgSize,
  AsssgSize,
  BengSize,
  BenPlus1gSize,
  PJMSize,
  PMSize,
  PJSize,
  PJMSSize,
  PJZFMSSize,
  PJZMSISize,
  PJZMSICSize,
  PJZFMSBSize,
  ScalarSize,
  LineLength,
  StringLength,
  InitLineLength,
  InitNumLines,
  InitNumFiles,
  ForceLineLength,
  PathSize,
  PathLightSize,
  // Forcing dimensions: configuration lines, data lines, data files.
  Config3DNumLines,
  Data3DNumLines,
  Data3DNumFiles,
  ConfigBndryNumLines,
  DataBndryNumLines,
  DataBndryNumFiles,
  // Character lengths of single text constants.
  OrgCompNameLength,
  OMImitMethodLength,
};

inline constexpr std::size_t kNumFixedDims = static_cast<std::size_t>(Dim::PathLightSize) + 1;
inline constexpr std::size_t kNumDims = static_cast<std::size_t>(Dim::OMImitMethodLength) + 1;

// Length of a dimension taken from the stored data when it is defined.
inline constexpr int kLengthFromData = -1;

struct DimensionDef {
  Dim dim;
  std::string_view name;
  // The object named in the report of a failed definition: an upper-case
  // symbol for the group, composite and scalar sizes, else the name.
  std::string_view reportName;
  int length;  // kLengthFromData for the initialisation sizes
};

// The fixed dimensions in their order of definition.
std::span<const DimensionDef> FixedDimensions();
// The dimensions that a constant group defines for itself.
const DimensionDef& GroupDimension(Dim dim);
// The length of a fixed or group dimension; kLengthFromData for one sized by
// the stored texts.
int DimensionLength(Dim dim);

// Widths of stored texts.
inline constexpr int kNameWidth = 64;           // a name or list line (LineLength)
inline constexpr int kStoredLineLength = 600;   // a stored text line

// ---- shapes and types ------------------------------------------------------

enum class NcType : std::uint8_t { Int, Float, Char };

// The dimensions of a variable in netCDF order (slowest first).
struct Shape {
  std::array<Dim, 3> dims{};
  std::uint8_t rank = 0;
  constexpr Shape() = default;
  constexpr Shape(std::initializer_list<Dim> list) {
    for (Dim d : list) {
      if (rank < dims.size()) dims[rank++] = d;
    }
  }
};

// ---- constant groups -------------------------------------------------------

// Every constant-group record (pnconstants.hpp). The text readers fill it,
// the writer puts it into a simulation file and the model's readers fill it
// again from the file, each through the field binding of a ConstVariable.
struct Constants;

// Where a constant's values live in the records: the slots of one variable,
// as many as its shape holds (first index fastest). A captureless lambda
// converts to these, so a table row binds its field in place:
//   FloatSlots{[](Constants& c) { return std::span<float>(c.zoop.Ks); }}
using FloatSlots = std::span<float> (*)(Constants&);
using IntSlots = std::span<int> (*)(Constants&);
using TextSlots = std::span<std::string> (*)(Constants&);
// monostate: not bound (no record field carries the variable).
using ConstField = std::variant<std::monostate, FloatSlots, IntSlots, TextSlots>;

// A water-quality constant: named "pelunaConst" + group + parameter, with the
// text attributes title, units and long_name.
struct ConstVariable {
  std::string_view name;
  NcType type;
  Shape shape;
  std::string_view title;
  std::string_view units;
  std::string_view longName;
  ConstField field{};
};

struct ConstGroup {
  // The line written when the group cannot be defined.
  std::string_view failureLine;
  std::span<const Dim> ownDimensions;
  std::span<const ConstVariable> variables;
  // The order in which the model's reader takes the variables, as positions
  // in `variables`, where it differs from the order of definition; empty:
  // the order of definition.
  std::span<const std::uint16_t> readOrder{};
};

// An order of reading for a group table: the table's order, with each row
// of a move taken out and put directly before another. Rows are named by
// their parameter ("pelunaConst" + group + parameter); a name the table
// lacks fails the compilation.
//   ReadOrderWithMoves(kFishVariables, "Fish", {{"keF", "kfF"}})
struct ReadBefore {
  std::string_view row;
  std::string_view before;
};

template <std::size_t N>
constexpr std::array<std::uint16_t, N> ReadOrderWithMoves(const std::array<ConstVariable, N>& rows,
                                                          std::string_view group,
                                                          std::initializer_list<ReadBefore> moves) {
  constexpr std::string_view kPrefix = "pelunaConst";
  std::array<std::uint16_t, N> order{};
  for (std::size_t k = 0; k < N; ++k) order[k] = static_cast<std::uint16_t>(k);
  // Place in `order` of the row of that parameter.
  const auto place = [&](std::string_view parameter) {
    for (std::size_t k = 0; k < N; ++k) {
      const std::string_view name = rows[order[k]].name;
      if (name.size() == kPrefix.size() + group.size() + parameter.size() && name.starts_with(kPrefix) &&
          name.substr(kPrefix.size(), group.size()) == group && name.ends_with(parameter)) {
        return k;
      }
    }
    throw "a parameter the group's table does not have";
  };
  for (const ReadBefore& move : moves) {
    const std::size_t from = place(move.row);
    const std::size_t to = place(move.before);
    if (from < to) {
      std::rotate(order.begin() + static_cast<std::ptrdiff_t>(from),
                  order.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                  order.begin() + static_cast<std::ptrdiff_t>(to));
    } else {
      std::rotate(order.begin() + static_cast<std::ptrdiff_t>(to), order.begin() + static_cast<std::ptrdiff_t>(from),
                  order.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
  }
  return order;
}

// The constant groups in their fixed order of definition.
std::span<const ConstGroup* const> ConstantGroups();

// Light, phytoplankton, jellyfish.
extern const ConstGroup kGeneralGroup;
extern const ConstGroup kPhytoGroup;
extern const ConstGroup kJFGroup;
// Zooplankton, fish.
extern const ConstGroup kZoopGroup;
extern const ConstGroup kFishGroup;
// Benthic, composite biological, pathogens.
extern const ConstGroup kBenthicGroup;
extern const ConstGroup kBioConGroup;
extern const ConstGroup kPathGroup;
// Bacteria, colour, metals.
extern const ConstGroup kBacGroup;
// Organic compounds.
extern const ConstGroup kOrgCompGroup;
extern const ConstGroup kColourGroup;
extern const ConstGroup kFeGroup;
extern const ConstGroup kMnGroup;
extern const ConstGroup kAsGroup;
extern const ConstGroup kSuGroup;
extern const ConstGroup kAlGroup;
extern const ConstGroup kZnGroup;
// Oxygen and nutrient cycles.
extern const ConstGroup kNitroGroup;
extern const ConstGroup kPhosGroup;
extern const ConstGroup kDOGroup;
extern const ConstGroup kCNPGroup;
// Suspended solids, acid sulfate soils.
extern const ConstGroup kSSGroup;
extern const ConstGroup kASSGroup;
// Sediment, diagenesis.
extern const ConstGroup kSedimentGroup;
extern const ConstGroup kDiagenesisGroup;

// ---- stored texts ------------------------------------------------------------

// One text file carried line by line into the simulation file.
struct StoredTextFile {
  std::string FileName;                // at most kNameWidth characters
  std::vector<std::string> TextLines;  // kStoredLineLength characters each
  int NumOfLines = 0;
  int LineCount = 0;  // lines stored so far
};

// The counts and names of the stored initialisation files that size their
// objects: NumOfFileInput further files after the initialisation file, and
// the line count and name of each stored file, the initialisation file first.
struct InitAttributes {
  int NumOfFileInput = 0;
  std::vector<int> NumOfLines;
  std::vector<std::string> FileNames;
};

// The stored text of one forcing type: its configuration file and the
// distinct data files it names.
struct ForcingText {
  std::vector<StoredTextFile> Data;
  int NumOfDataFiles = 0;
  StoredTextFile Config;
};

inline constexpr std::string_view kInitVariable = "pelunaINIT";
inline constexpr std::string_view kInitNamesVariable = "pelunaINIT_NameOfFiles";
inline constexpr std::string_view kNumOfFileInputAttribute = "NumOfFileInput";
inline constexpr std::string_view kNumOfLinesAttribute = "NumOfLines";
inline constexpr std::string_view kNumOfDataFilesAttribute = "NumOfDataFiles";
inline constexpr std::string_view kNameOfFileAttribute = "NameOfFile";

// Forcing types.
inline constexpr int kThreeDimForcing = 1;
inline constexpr int kBoundaryForcing = 2;

// The objects of one forcing type.
struct ForcingNames {
  std::string configVariable;  // the forcing configuration file's lines
  std::string dataVariable;    // the data files' lines
  std::string namesVariable;   // the data files' names
  std::string configLinesDim;
  std::string dataLinesDim;
  std::string dataFilesDim;
  Dim configLines;  // the dimensions' places in the dimension table
  Dim dataLines;
  Dim dataFiles;
};

// False, with `names` unchanged, for a type other than 1 and 2.
bool ForcingNamesOf(int forcingType, ForcingNames& names);

// ---- global flag -----------------------------------------------------------

// Global INT attribute, value 1: the file holds the water-quality input set.
inline constexpr std::string_view kAbstractInputAttribute = "pelunaAbstractInput";

}  // namespace pnlayout

/*
 * Writes model fields on the grid as text maps or binary records, and reads the binary form back.
 * Each writer opens a MapFile, supplies a value for each position and closes the file; the layout
 * of lines is left to PlanView and Blocks, or to Lines directly for vertical sections. Grid
 * lookups turn a position into a cell or column index, and kNoCell marks a position that has none.
 * WRITE_3D and READ_3D share one record layout, traversal order and bed area scaling, so a change
 * to one needs the same change in the other.
 */
#include "wq/output/peluna_fileio_print.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_run.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;
using peluna_units::Mode;
using peluna_units::UnitId;
using peluna_units::Units;

constexpr float kNoPosition3D = -0.01f;  // a position without a cell in the three-dimensional text files

// One map file, open for the life of the object.
class MapFile {
 public:
  // No destructor closes the unit, so a user of this class has to call Close() after the last
  // line.
  MapFile(Units& units, std::string_view name, bool append) : units_(units), id_(units.Id(name)) {
    const int error = units_.Open(id_, append ? Mode::Append : Mode::Keep);
    if (error != 0) {
      zlt::StopUntested("Open error on " + std::string(name) + ": " + std::generic_category().message(error));
    }
  }
  MapFile(const MapFile&) = delete;
  MapFile& operator=(const MapFile&) = delete;

  // Lines of `perLine` values each, value(line, i), in the layout.
  template <typename Value>
  void Lines(const ffmt::Format& layout, int lines, int perLine, Value value) {
    // The row buffer is reused from line to line, so it has to be emptied before the next writer
    // is attached to it.
    for (int line = 0; line < lines; ++line) {
      row_.clear();
      ffmt::FormatWriter w(layout, row_);
      for (int i = 0; i < perLine; ++i) w << value(line, i);
      w.End();
      units_.Write(id_, row_);
    }
  }
  void Write(std::string_view bytes) { units_.Write(id_, bytes); }
  // Flushes and closes; a stop on the way leaves the file to the registry.
  void Close() { units_.Close(id_); }

 private:
  Units& units_;
  UnitId id_;
  std::string row_;
};

// Turns a failed lookup into 0.0, so callers can pass a lookup result straight in. Any other index
// must lie within the field, as it is not checked.
float At(std::span<const float> field, int index) {
  return index == kNoCell ? 0.0f : field[static_cast<std::size_t>(index)];
}

// A linear search, repeated for each cell tested, so its cost grows with the length of bndCellsA.
bool OnBoundary(const GridView& g, int cell) {
  return std::find(g.bndCellsA.begin(), g.bndCellsA.end(), cell) != g.bndCellsA.end();
}

// Per unit bed area for a cell that is not a wet point (0.0 on a bare bed).
float PerBedArea(const GridView& g, std::span<const float> field, int cell) {
  const float value = field[static_cast<std::size_t>(cell)];
  if (g.WPM[static_cast<std::size_t>(cell)] != kNoCell) return value;
  const float area = g.sedArea[static_cast<std::size_t>(g.CELL2PT[static_cast<std::size_t>(cell)])];
  return area != 0.0f ? value / area : 0.0f;
}

// Plan-view lines from the highest y down: value(x, y), 0-based.
template <typename Value>
void PlanView(MapFile& file, const ffmt::Format& layout, const GridView& g, Value value) {
  file.Lines(layout, g.yn, g.xn, [&](int line, int x) { return value(x, g.yn - 1 - line); });
}

// Blocks of plan views from the bottom level up: value(x, y, k), 0-based.
template <typename Value>
void Blocks(MapFile& file, const ffmt::Format& layout, const GridView& g, Value value) {
  file.Lines(layout, g.zn * g.yn, g.xn, [&](int line, int x) {
    const int k = g.zn - 1 - line / g.yn;
    const int y = g.yn - 1 - line % g.yn;
    return value(x, y, k);
  });
}

// A binary record: its length in bytes before and after the values.
void WriteRecord(MapFile& file, std::span<const float> values) {
  const auto bytes = static_cast<std::uint32_t>(values.size_bytes());
  const std::string_view marker(reinterpret_cast<const char*>(&bytes), sizeof bytes);
  file.Write(marker);
  file.Write(std::string_view(reinterpret_cast<const char*>(values.data()), values.size_bytes()));
  file.Write(marker);
}

}  // namespace

void PRINT_XY(Units& units, const GridView& g, int selector, std::span<const float> field, std::string_view name,
              bool append) {
  const ffmt::Format layout("1000(F9.4,1X)");
  MapFile file(units, name, append);
  PlanView(file, layout, g, [&](int x, int y) {
    const int column = g.FSMbAt(x, y);
    // The bottom and surface selectors pick a row of ColMap, the sediment selector goes through
    // BOT2SED, and anything else is taken as a level counted from 1, so selector 1 reads k = 0.
    if (selector == SelectBottomCell(g) || selector == SelectSurfaceCell(g)) {
      const int row = selector == SelectBottomCell(g) ? g.BottomRow() : g.SurfaceRow();
      return column == kNoCell ? 0.0f : At(field, g.ColMap(row, column));
    }
    if (selector == kSelectSedimentPoint) {
      return column == kNoCell ? 0.0f : At(field, g.BOT2SED[static_cast<std::size_t>(column)]);
    }
    return At(field, g.FSMAt(x, y, selector - 1));
  });
  file.Close();
}

void PRINT_2C(Units& units, const GridView& g, std::span<const float> array, std::string_view name) {
  const ffmt::Format layout("1000(F8.3,1X)");
  MapFile file(units, name, false);
  PlanView(file, layout, g,
           [&](int x, int y) { return array[static_cast<std::size_t>(x) + static_cast<std::size_t>(g.xn) * y]; });
  file.Close();
}

void PRINT_2D(Units& units, const GridView& g, std::span<const float> field, std::string_view name, bool append) {
  const ffmt::Format layout("1000(F8.4,1X)");
  MapFile file(units, name, append);
  PlanView(file, layout, g, [&](int x, int y) { return At(field, g.FSMbAt(x, y)); });
  file.Close();
}

void PRINT_XY1(Units& units, const GridView& g, int selector, std::span<const float> field, std::string_view name) {
  // Gathers one row of ColMap into a value per column, which is the indexing PRINT_2D expects. The
  // selector counts from 1, and columns without a cell in that row become 0.0.
  std::vector<float> columns(static_cast<std::size_t>(std::max(g.sgrids, 0)));
  for (int p = 0; p < g.sgrids; ++p) columns[static_cast<std::size_t>(p)] = At(field, g.ColMap(selector - 1, p));
  PRINT_2D(units, g, columns, name);
}

void WRITE_3DF(Units& units, const GridView& g, std::span<const float> field, std::span<const float> depth,
               std::string_view name) {
  const ffmt::Format layout("1000(E11.4,1X)");
  MapFile file(units, name, false);
  Blocks(file, layout, g, [&](int x, int y, int k) {
    const int q = g.FSMAt(x, y, k);
    const int p = g.FSMbAt(x, y);
    if (q == kNoCell || p == kNoCell || OnBoundary(g, q)) return kNoPosition3D;
    const float top = g.LZ[static_cast<std::size_t>(q)];
    const float d = depth[static_cast<std::size_t>(p)];
    // Both field and depth hold one value per column, and the value appears only in the cell
    // containing the depth. The interval is half open: with LZ = 1.0 and DZ = 0.5, a depth of 1.0
    // matches and 1.5 does not, so a depth on the face between two adjoining cells is not printed
    // twice.
    return top <= d && d < top + g.DZ[static_cast<std::size_t>(q)] ? field[static_cast<std::size_t>(p)] : 0.0f;
  });
  file.Close();
}

void WRITE_3DA(Units& units, const GridView& g, std::span<const float> field, std::string_view name) {
  const ffmt::Format layout("1000(F8.2,1X)");
  MapFile file(units, name, false);
  Blocks(file, layout, g, [&](int x, int y, int k) {
    const int q = g.FSMAt(x, y, k);
    return q == kNoCell || OnBoundary(g, q) ? kNoPosition3D : PerBedArea(g, field, q);
  });
  file.Close();
}

void WRITE_3D(Units& units, const GridView& g, std::span<const float> field, std::string_view name) {
  MapFile file(units, name, false);
  std::vector<float> record(static_cast<std::size_t>(std::max(g.xn, 0)));
  for (int k = g.zn - 1; k >= 0; --k) {
    for (int y = g.yn - 1; y >= 0; --y) {
      for (int x = 0; x < g.xn; ++x) {
        const int q = g.FSMAt(x, y, k);
        // Positions without a cell and boundary cells are stored as 0.0 here, not as the negative
        // marker of the text files.
        record[static_cast<std::size_t>(x)] = q == kNoCell || OnBoundary(g, q) ? 0.0f : PerBedArea(g, field, q);
      }
      WriteRecord(file, record);
    }
  }
  file.Close();
}

void READ_3D(const Units& units, const GridView& g, std::span<float> field, std::string_view name) {
  const std::filesystem::path path = units.Path(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) zlt::StopUntested("Open error on " + std::string(name) + ": cannot open the file for reading");
  // Cells that the loop below skips, such as boundary cells, keep this zero.
  std::fill(field.begin(), field.end(), 0.0f);
  std::vector<float> record(static_cast<std::size_t>(std::max(g.xn, 0)));
  const auto expected = static_cast<std::uint32_t>(record.size() * sizeof(float));
  for (int k = g.zn - 1; k >= 0; --k) {
    for (int y = g.yn - 1; y >= 0; --y) {
      std::uint32_t head = 0;
      std::uint32_t tail = 0;
      in.read(reinterpret_cast<char*>(&head), sizeof head);
      in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size() * sizeof(float)));
      in.read(reinterpret_cast<char*>(&tail), sizeof tail);
      // A short read fails the stream, and a file written for another xn fails on its markers:
      // with xn = 4 both must be 16.
      if (!in || head != expected || tail != expected) {
        zlt::StopUntested("Read error on " + std::string(name) + ": a record of " + ffmt::I0(g.xn) +
                          " values was expected");
      }
      for (int x = 0; x < g.xn; ++x) {
        const int q = g.FSMAt(x, y, k);
        if (q == kNoCell || OnBoundary(g, q)) continue;
        float value = record[static_cast<std::size_t>(x)];
        // Undoes the division in PerBedArea: a stored 3.0 on an area of 2.0 becomes 6.0 again. A
        // bare bed was stored as 0.0 and stays 0.0.
        if (g.WPM[static_cast<std::size_t>(q)] == kNoCell) {
          value *= g.sedArea[static_cast<std::size_t>(g.CELL2PT[static_cast<std::size_t>(q)])];
        }
        field[static_cast<std::size_t>(q)] = value;
      }
    }
  }
}

void PRINT_XZ(Units& units, const GridView& g, int i, std::span<const float> field, std::string_view name,
              bool append) {
  const ffmt::Format layout("1000(F8.3,1X)");
  MapFile file(units, name, append);
  // The line number is used as k directly, so level 0 comes first, the reverse of Blocks. Here i
  // counts from 1 and stays fixed while y runs along the line.
  file.Lines(layout, g.zn, g.yn, [&](int k, int y) { return At(field, g.FSMAt(i - 1, y, k)); });
  file.Close();
}

void PRINT_YZ(Units& units, const GridView& g, int driverID, int tmode, int j, std::span<const float> field,
              std::string_view name, bool append) {
  // Boundary cells are blanked only when both conditions hold; otherwise they print their field
  // value like other cells.
  const bool clearBoundary = driverID != peluna::kDriverTOVRAL && tmode > 3;
  const ffmt::Format layout("1000(F8.3,1X)");
  MapFile file(units, name, append);
  file.Lines(layout, g.zn, g.xn, [&](int k, int x) {
    const int q = g.FSMAt(x, j - 1, k);
    return clearBoundary && q != kNoCell && OnBoundary(g, q) ? 0.0f : At(field, q);
  });
  file.Close();
}

}  // namespace peluna_fileio

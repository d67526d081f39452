// The groups of the reference file, each written in the writer's phases
// (dimensions, variables, variable attributes, global attributes, data).
// Internal to the writer.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/reference/records.hpp"
#include "tools/reference/refwriter.hpp"

namespace createTRref::detail {

// The open reference file and the name that the failure lines give.
struct WriterContext {
  int ncid = -1;
  std::string fileName;
};

// Labels of one netCDF call: what the status report names, and the line the
// writer prints after it (followed by the file name unless withName is off;
// an empty line text prints nothing).
struct CallLabels {
  std::string_view reportedBy;
  std::optional<std::string_view> entity;
  std::string_view line;
  bool withName = true;
};

// True for status 0; otherwise the status report, then the failure line.
bool Checked(const WriterContext& ctx, int status, const CallLabels& labels);

// Attribute writers: text attributes hold their value without trailing
// blanks.
bool PutText(const WriterContext& ctx, int varId, const char* name, std::string_view value, const CallLabels& labels);
bool PutInts(const WriterContext& ctx, int varId, const char* name, std::span<const int> values,
             const CallLabels& labels);
bool PutFloats(const WriterContext& ctx, int varId, const char* name, std::span<const float> values,
               const CallLabels& labels);
bool PutDouble(const WriterContext& ctx, int varId, const char* name, double value, const CallLabels& labels);

// The six attributes of a dated variable (long_name, unit, min_value,
// max_value, min_index, max_index), with their labels in that order.
// min_value and max_value are double for a date variable, float otherwise.
using SeriesLabels = std::array<CallLabels, 6>;
bool PutSeriesAttributes(const WriterContext& ctx, int varId, std::string_view longName, std::string_view unit,
                         double minValue, double maxValue, IndexRange range, const SeriesLabels& labels);
bool PutSeriesAttributes(const WriterContext& ctx, int varId, std::string_view longName, std::string_view unit,
                         float minValue, float maxValue, IndexRange range, const SeriesLabels& labels);

// Fixed-width names as one block of characters, name after name.
std::string NameBlock(std::span<const std::string> names, std::size_t width);

class GroupWriter {
 public:
  virtual ~GroupWriter() = default;
  virtual bool DefineDimensions(const WriterContext& ctx) = 0;
  virtual bool DefineVariables(const WriterContext& ctx) = 0;
  virtual bool PutVariableAttributes(const WriterContext& ctx) = 0;
  virtual bool PutGlobalAttributes(const WriterContext& ctx) = 0;
  virtual bool WriteData(const WriterContext& ctx) = 0;
};

std::unique_ptr<GroupWriter> MorphGroup(const morphSTRUCT& morph);
std::unique_ptr<GroupWriter> MetGroup(const metSTRUCT& met, IndexRange range);
std::unique_ptr<GroupWriter> InflowGroup(const inflowSTRUCT& inflow, IndexRange range);
std::unique_ptr<GroupWriter> WithdrawalGroup(const withdrawalSTRUCT& withdrawal, IndexRange range);
std::unique_ptr<GroupWriter> DestratGroup(const destratSTRUCT& destrat, IndexRange range);

}  // namespace createTRref::detail

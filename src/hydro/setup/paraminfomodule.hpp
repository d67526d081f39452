// The parameters a run can write as profile and outflow results: for each its
// word symbol, its enumeration value in the simulatable parameter table and
// the column under which the lake model holds its values (a physical layer
// attribute 501..513, or a water-quality column).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace peluna {
struct Model;
}
namespace wqdatastruct {
struct WQDataStore;
}

namespace paraminfomodule {

inline constexpr int TOT_NUM_SELECTABLE_PARAMS = 461;
// Column number of a record whose column is not yet known.
inline constexpr int kUnknownColumn = 497;

struct ParamInfoRecord {
  std::string wordSymbol = "NULL" + std::string(16, ' ');  // 20 characters
  int enumVal = -9999;
  int columnNum = kUnknownColumn;
};

struct ParamList {
  std::array<ParamInfoRecord, TOT_NUM_SELECTABLE_PARAMS> paramInfo_V;
  bool doWQ = true;
};

// Fills the word symbols and the six physical columns.
void InitialiseParamList(ParamList& list, bool doWQ);

// Points `record` at the record whose word symbol is `word` (trailing blanks
// ignored, case and leading blanks kept), fixing its enumeration value and,
// for a water-quality parameter, its column. Every failure stops.
void MapToParamInfoRecord(ParamList& list, std::string_view word, const ParamInfoRecord*& record,
                          const peluna::Model& wq, const wqdatastruct::WQDataStore& wqStore);

inline const std::string& WordSymbol(const ParamInfoRecord* r) { return r->wordSymbol; }
inline int ParamEnumVal(const ParamInfoRecord* r) { return r->enumVal; }
inline int ColumnNum(const ParamInfoRecord* r) { return r->columnNum; }

}  // namespace paraminfomodule

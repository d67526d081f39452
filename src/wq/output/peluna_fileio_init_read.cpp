// The initial-conditions reader: the initialisation text, one record per
// variable (identifier line, keyword line, the keyword's data lines and, for
// most keywords, the value of the variable's sediment store), between the
// section marks "3D DATA" / "2D DATA" and the terminator "EOF". Each record's
// identifier names a state column (or the cell temperature or salinity); its
// keyword names the method that spreads the data over the cells.
//
// A record whose identifier the model does not know is read over and its
// data discarded. A keyword that is none of the nine, or one that does not
// fit its variable (a water-column method for a benthic variable, a benthic
// one for a water-column variable), stops the reading: the lines after it
// could not be told apart.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/core/peluna_utilities_profile.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/output/peluna_fileio_init_check.hpp"
#include "wq/output/peluna_fileio_init_internal.hpp"

namespace peluna_fileio {

namespace {

namespace pi = peluna_input;
using peluna::kNoCell;

constexpr std::string_view kCaller = "ReadInitialFile";
constexpr int kInitUnit = 810;
constexpr int kDataUnit = 812;
constexpr std::size_t kFileNameWidth = 50;
constexpr std::size_t kBankWordWidth = 10;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

enum class Method { Constant, Linear, Exponential, Profile, File, Benthic, River, ByXIndex, BenthicByXIndex };

// The keywords of the initialisation text, the variables they fit and the
// call numbers of their data lines (for a known identifier and for one that
// is read over), in the order the lines are read.
struct KeywordRow {
  std::string_view keyword;
  Method method;
  bool benthic;        // fits a benthic variable; the others fit water-column variables
  bool textFileOnly;   // data in a further text file: not from the simulation file
  std::array<int, 8> known;
  std::array<int, 8> skipped;
};

constexpr std::array<KeywordRow, 9> kKeywords{{
    {"CO_I", Method::Constant, false, false, {22, 23}, {4, 5}},
    {"LI_I", Method::Linear, false, false, {24, 25}, {6, 7}},
    {"EX_I", Method::Exponential, false, false, {26, 27}, {8, 9}},
    {"IN_I", Method::Profile, false, false, {28, 29, 30, 31}, {10, 11, 12, 13}},
    {"FI_I", Method::File, false, false, {32}, {14}},
    {"D2_I", Method::Benthic, true, false, {33}, {15}},
    {"RI_I", Method::River, false, false, {34, 35, 36, 37, 38, 39, 40, 41}, {16, 17, 18, 19, 19, 19, 19, 20}},
    {"MB_I", Method::ByXIndex, false, true, {43}, {43}},
    {"M2_I", Method::BenthicByXIndex, true, true, {44}, {44}},
}};

const KeywordRow* FindKeyword(std::string_view word) {
  for (const KeywordRow& row : kKeywords) {
    if (row.keyword == word) return &row;
  }
  return nullptr;
}

// Where a record's values go: cells of one column, and a column of the
// sediment store (0: none).
struct Target {
  peluna::StridedView cells;
  int sedColumn = 0;
};

// The items of one record as read; what a method needs of them.
struct RecordData {
  std::array<float, 4> v{};  // CO_I, D2_I: v[0]; LI_I: Cu, Cl, Zu, Zl; EX_I: Cs, Cb, T
  float sediment = 0.0f;
  std::vector<float> depths, values;  // IN_I
  std::string fileName;               // FI_I, MB_I, M2_I
  int nd = 0;                         // RI_I
  int nDown = 0, nUp = 0;
  std::string bankWord;
  BankProfiles down, up;
};

class Reader {
 public:
  Reader(peluna::Model& model, const InitContext& ctx) : model_(model), ctx_(ctx), input_(model.input) {}

  void Run();

 private:
  void Open();
  void SetUp();
  std::string Identifier(int callNum);
  void Record(const std::string& iden, const KeywordRow& row, int col);
  void ReadData(const KeywordRow& row, const std::array<int, 8>& calls, RecordData& d);
  void ReadBank(BankProfiles& bank, int nsites, int nd, int ranksCall, int depthsCall, int valuesCall);
  Target TargetOf(const std::string& iden, int col);
  void Apply(const std::string& iden, const KeywordRow& row, int col, RecordData& d);
  void AssignSediment(const Target& t, float value);
  void River(const Target& t, RecordData& d);
  void ByXIndex(const Target& t, RecordData& d);
  void BenthicByXIndex(int col, RecordData& d);
  void BuildRiverMaps();

  peluna::Model& model_;
  const InitContext& ctx_;
  pi::InputLayer& input_;
  pi::PnFileRecord record_;
  MissingFlags flags_;
  std::vector<int> wet_;
  bool mapsBuilt_ = false;
};

void Reader::Open() {
  const std::string name(ftext::TrimRight(model_.config.init_name));
  if (input_.AbstractIOFlag) {
    pi::Open_Init_File(input_, name, record_, kCaller, 1);
    zlt::Out() << "     ReadInitialFile:  " << name << " stored & opened without error.\n \n";
    return;
  }
  if (pi::OpenTextUnit(input_, kInitUnit, name) != 0) {
    zlt::StopUntested("ReadInitialFile:  cannot open the initialisation file " + name);
  }
  record_ = pi::PnFileRecord{0, kInitUnit, 0};
}

void Reader::SetUp() {
  const peluna::Columns& cols = model_.cols;
  flags_.icheck3d.assign(At(cols.na3d), 0);
  for (int c = 1; c <= cols.na3d; ++c) flags_.icheck3d[At(c - 1)] = cols.IsSimulated(c) ? 1 : 0;
  flags_.icheck2d.assign(At(cols.na2d), 1);
  for (int j = 0; j < cols.na2d; ++j) {
    if (ftext::TrimRight(model_.ident.names2D[At(j)]) == "NULL") flags_.icheck2d[At(j)] = 0;
  }
  wet_.clear();
  for (int c : ctx_.grid.vec) {
    if (c != kNoCell) wet_.push_back(c);
  }
  model_.WQ3D.a3d.Clear();
  model_.WQ3D.sed.Clear();
}

std::string Reader::Identifier(int callNum) {
  std::string iden;
  pi::Get_Init_DataItem_Str(input_, record_, "(A10)", iden, peluna::kIdentWidth, kCaller, callNum);
  return iden;
}

void Reader::Run() {
  peluna::DebugLine(model_.debug, "Start reading initialisation file");
  Open();
  SetUp();
  std::string iden = Identifier(1);
  if (model_.config.pmode) zlt::Out() << "     iden = " << iden << '\n';
  for (;;) {
    const std::string trimmed(ftext::TrimRight(iden));
    if (trimmed == "EOF") break;
    if (trimmed == "3D DATA" || trimmed == "2D DATA") {
      iden = Identifier(2);
      continue;
    }
    const int col = peluna_utilities::GetPELUNAColNum(model_, trimmed);
    std::string keyword;
    pi::Get_Init_DataItem_Str(input_, record_, "*", keyword, 4, kCaller, 3);
    const std::string word(ftext::TrimRight(keyword));
    const KeywordRow* row = FindKeyword(word);
    if (row == nullptr) {
      zlt::Stop("ReadInitialFile:  unknown initialisation keyword \"" + word + "\" for variable " + trimmed);
    }
    if (row->textFileOnly && input_.AbstractIOFlag) {
      zlt::Out() << " ERROR: " << row->keyword << " initialization not implemented for abstract io\n";
      zlt::Out() << " INCOMPLETE RUN\n";
      zlt::Stop();
    }
    if (col == 0) {
      peluna::DebugLine(model_.debug, "  WARNING : Variable " + ffmt::LeftIn(iden, 10) + " not recognised, skipping");
      RecordData discarded;
      ReadData(*row, row->skipped, discarded);
      iden = Identifier(21);
      continue;
    }
    Record(iden, *row, col);
    iden = Identifier(42);
  }
  peluna::DebugLine(model_.debug, "  Initialisation from file OK");
  CheckCompleteness(model_, ctx_, flags_);
  AdjustInternalStores(model_);
}

void Reader::Record(const std::string& iden, const KeywordRow& row, int col) {
  const int na3d = model_.cols.na3d;
  const std::string name(ftext::TrimRight(iden));
  if (row.benthic && col > 0) {
    zlt::Stop("ReadInitialFile:  keyword " + std::string(row.keyword) + " does not fit variable " + name +
              ", which is not a benthic variable");
  }
  if (!row.benthic && (col < 0 || col > na3d + 2)) {
    zlt::Stop("ReadInitialFile:  keyword " + std::string(row.keyword) + " does not fit variable " + name +
              ", which is not a water-column variable");
  }
  if (col >= 1 && col <= na3d) flags_.icheck3d[At(col - 1)] = 0;
  if (col < 0) flags_.icheck2d[At(-col - 1)] = 0;
  peluna::DebugLine(model_.debug, "  Initialising variable : " + ffmt::LeftIn(iden, 10));
  RecordData d;
  if (row.method == Method::River) {
    // Under the lake model every layer list is a one-cell bank: there is no
    // river reach to interpolate along.
    if (ctx_.grid.IsLake()) {
      zlt::Stop("ReadInitialFile:  RI_I (along-river) initialisation of " + name +
                " needs the banks of a river grid; the lake model's grid has none");
    }
    if (!mapsBuilt_) BuildRiverMaps();
  }
  ReadData(row, row.known, d);
  Apply(name, row, col, d);
}

void Reader::ReadData(const KeywordRow& row, const std::array<int, 8>& calls, RecordData& d) {
  auto real = [&](float& v, int call) { pi::Get_Init_DataItem_Real(input_, record_, v, kCaller, call); };
  auto reals = [&](std::span<float> v, int n, int call) {
    pi::Get_Init_DataItem_VecReal(input_, record_, v, n, kCaller, call);
  };
  auto word = [&](std::string& w, int call) {
    pi::Get_Init_DataItem_Str(input_, record_, "*", w, kFileNameWidth, kCaller, call);
    w = std::string(ftext::TrimRight(w));
  };
  switch (row.method) {
    case Method::Constant:
      real(d.v[0], calls[0]);
      real(d.sediment, calls[1]);
      return;
    case Method::Linear:
    case Method::Exponential:
      reals(d.v, row.method == Method::Linear ? 4 : 3, calls[0]);
      real(d.sediment, calls[1]);
      return;
    case Method::Profile: {
      int n = 0;
      pi::Get_Init_DataItem_Int(input_, record_, n, kCaller, calls[0]);
      detail::CheckCount(kCaller, "number of IN_I depths", n, 1, detail::kMostValuesOnALine);
      d.depths.assign(At(n), 0.0f);
      d.values.assign(At(n), 0.0f);
      reals(d.depths, n, calls[1]);
      reals(d.values, n, calls[2]);
      real(d.sediment, calls[3]);
      return;
    }
    case Method::File:
    case Method::ByXIndex:
    case Method::BenthicByXIndex:
      word(d.fileName, calls[0]);
      return;
    case Method::Benthic:
      real(d.v[0], calls[0]);
      return;
    case Method::River: {
      std::array<int, 3> counts{};
      pi::Get_Init_DataItem_VecIntStr(input_, record_, counts, 3, d.bankWord, kBankWordWidth, kCaller, calls[0]);
      d.nd = counts[0];
      d.nDown = counts[1];
      d.nUp = counts[2];
      detail::CheckCount(kCaller, "RI_I profile length nd", d.nd, 0, detail::kMostValuesOnALine);
      detail::CheckCount(kCaller, "RI_I number of downward-bank sites", d.nDown, 0, detail::kMostValuesOnALine);
      detail::CheckCount(kCaller, "RI_I number of upward-bank sites", d.nUp, 0, detail::kMostValuesOnALine);
      ReadBank(d.down, d.nDown, d.nd, calls[1], calls[2], calls[3]);
      ReadBank(d.up, d.nUp, d.nd, calls[4], calls[5], calls[6]);
      real(d.sediment, calls[7]);
      return;
    }
  }
}

void Reader::ReadBank(BankProfiles& bank, int nsites, int nd, int ranksCall, int depthsCall, int valuesCall) {
  if (nsites == 0) {
    // A bank without sites: one site at rank 0 with a profile of zeros.
    bank.ranks.assign(1, 0);
    bank.depths.assign(At(nd), 0.0f);
    bank.values.assign(At(nd), 0.0f);
    return;
  }
  bank.ranks.assign(At(nsites), 0);
  bank.depths.assign(At(nsites) * At(nd), 0.0f);
  bank.values.assign(At(nsites) * At(nd), 0.0f);
  pi::Get_Init_DataItem_VecInt(input_, record_, bank.ranks, nsites, kCaller, ranksCall);
  for (auto* rows : {&bank.depths, &bank.values}) {
    for (int s = 0; s < nsites; ++s) {
      pi::Get_Init_DataItem_VecReal(input_, record_, std::span<float>(*rows).subspan(At(s) * At(nd), At(nd)), nd,
                                    kCaller, rows == &bank.depths ? depthsCall : valuesCall);
    }
  }
}

Target Reader::TargetOf(const std::string& iden, int col) {
  const int na3d = model_.cols.na3d;
  const std::size_t ngrids = At(ctx_.grid.grid->ngrids);
  if (col >= 1 && col <= na3d) return {model_.WQ3D.a3d.Column(col), model_.cols.SedColumnOf(col)};
  // The physics fields: the identifier after the last column ("NULL", or
  // the first derived output) and the one after it.
  std::span<float> field = col == na3d + 1 ? ctx_.temperature : ctx_.salinity;
  if (field.size() < ngrids) {
    zlt::Stop("ReadInitialFile:  variable " + iden + " names the cell " +
              (col == na3d + 1 ? "temperature" : "salinity") + ", which this driver does not hand over");
  }
  return {peluna::StridedView(field.data(), 1, ngrids), 0};
}

void Reader::AssignSediment(const Target& t, float value) {
  if (t.sedColumn == 0) return;
  for (int q = 0; q < ctx_.grid.grid->ngrids; ++q) {
    const int s = ctx_.grid.BOT2SED[At(q)];
    if (s != kNoCell) model_.WQ3D.sed(s, t.sedColumn) = value;
  }
}

void Reader::Apply(const std::string& iden, const KeywordRow& row, int col, RecordData& d) {
  const InitGrid& g = ctx_.grid;
  if (row.method == Method::Benthic) {
    const int sedColumn = model_.cols.SedColumnOf(model_.cols.na3d - col);
    for (int p = 0; p < model_.WQ3D.sed.rows(); ++p) model_.WQ3D.sed(p, sedColumn) = d.v[0];
    return;
  }
  if (row.method == Method::BenthicByXIndex) {
    BenthicByXIndex(col, d);
    return;
  }
  const Target t = TargetOf(iden, col);
  switch (row.method) {
    case Method::Constant:
      SETSCALARVERT(g, row.keyword, t.cells, d.v[0]);
      break;
    case Method::Linear:
    case Method::Exponential:
      SETSCALARVERT(g, row.keyword, t.cells, d.v[0], d.v[1], d.v[2], d.v[3]);
      break;
    case Method::Profile: {
      std::vector<float> out(wet_.size());
      const peluna_utilities::VerticalGrid vertical{g.DZ, g.LZ, g.KM1};
      peluna_utilities::INTERPOLATE_VERT(out, d.values, d.depths, wet_, vertical, model_.debug);
      for (std::size_t i = 0; i < wet_.size(); ++i) t.cells[At(wet_[i])] = out[i];
      break;
    }
    case Method::File:
      InitialiseFromFile(model_, g, d.fileName, t.cells, wet_);
      return;  // a domain file carries no sediment value
    case Method::River:
      River(t, d);
      break;
    case Method::ByXIndex:
      ByXIndex(t, d);
      break;
    default:
      break;
  }
  AssignSediment(t, d.sediment);
}

void Reader::BuildRiverMaps() {
  const peluna::Grid& grid = *ctx_.grid.grid;
  const auto& hw = model_.hw;
  const bool navro = ctx_.grid.DriverID == peluna::kDriverNAVRO;
  const int level = navro ? grid.zn - 1 : 0;
  if (hw.start_lo == 0 && hw.start_up == 0 && hw.end_lo == 0 && hw.end_up == 0) {
    if (navro) {
      RiverIndex(model_, ctx_, 0.0f, 1, grid.xn - 3, 1, grid.yn - 2, level);
    } else {
      RiverIndex(model_, ctx_, 0.0f, 0, grid.xn - 1, 0, grid.yn - 1, level);
    }
  } else {
    RiverIndex_E(model_, ctx_, hw.start_lo, hw.start_up, hw.search_dir_s, hw.end_lo, hw.end_up, hw.search_dir_e,
                 level);
  }
  mapsBuilt_ = true;
}

void Reader::River(const Target& t, RecordData& d) {
  int& selection = model_.initState.river.bankSelection;
  const std::string_view word = ftext::TrimRight(d.bankWord);
  if (word == "BOTH_B") selection = kBothBanks;
  if (word == "DOWN_B") selection = kDownwardBank;
  if (word == "UP_B") selection = kUpwardBank;
  if (d.nDown == 0) selection = kUpwardBank;
  if (d.nUp == 0) selection = kDownwardBank;

  const std::size_t ngrids = At(ctx_.grid.grid->ngrids);
  // Cells the interpolation does not reach keep their values.
  std::vector<float> result(ngrids);
  for (std::size_t c = 0; c < ngrids; ++c) result[c] = t.cells[c];
  ALONGRIVERINIT(model_, ctx_.grid, result, d.down, d.up, d.nd, selection);
  const peluna_utilities::HorizontalGrid horizontal{ctx_.grid.grid->IM1, ctx_.grid.grid->IP1, ctx_.grid.grid->JM1,
                                                    ctx_.grid.grid->JP1, ctx_.grid.WPM};
  peluna_utilities::SMOOTHSPARSEARRAY(result, 4, horizontal);
  for (std::size_t c = 0; c < ngrids; ++c) t.cells[c] = result[c];
}

// MB_I, text-file mode: nd, then xn lines of nd depths, xn lines of nd
// values and the sediment value, from a data file of their own.
void Reader::ByXIndex(const Target& t, RecordData& d) {
  const peluna::Grid& grid = *ctx_.grid.grid;
  if (pi::OpenTextUnit(input_, kDataUnit, d.fileName) != 0) {
    zlt::StopUntested("ReadInitialFile:  cannot open the MB_I data file " + d.fileName);
  }
  pi::PnFileRecord data{0, kDataUnit, 0};
  int nd = 0;
  pi::Get_Init_DataItem_Int(input_, data, nd, kCaller, 45);
  detail::CheckCount(kCaller, "MB_I profile length nd", nd, 1, detail::kMostValuesOnALine);
  std::vector<float> depths(At(nd) * At(grid.xn)), values(depths.size());
  for (auto* block : {&depths, &values}) {
    for (int x = 0; x < grid.xn; ++x) {
      pi::Get_Init_DataItem_VecReal(input_, data, std::span<float>(*block).subspan(At(x) * At(nd), At(nd)), nd,
                                    kCaller, 46);
    }
  }
  pi::Get_Init_DataItem_Real(input_, data, d.sediment, kCaller, 47);
  pi::CloseTextUnit(input_, kDataUnit);
  const std::size_t ngrids = At(grid.ngrids);
  std::vector<float> result(ngrids);
  for (std::size_t c = 0; c < ngrids; ++c) result[c] = t.cells[c];
  MB_INIT(model_, ctx_.grid, result, depths, values, nd);
  for (std::size_t c = 0; c < ngrids; ++c) t.cells[c] = result[c];
}

// M2_I, text-file mode: one benthic value per x index, from a data file of
// its own, at every point of that x index.
void Reader::BenthicByXIndex(int col, RecordData& d) {
  const peluna::Grid& grid = *ctx_.grid.grid;
  if (pi::OpenTextUnit(input_, kDataUnit, d.fileName) != 0) {
    zlt::StopUntested("ReadInitialFile:  cannot open the M2_I data file " + d.fileName);
  }
  pi::PnFileRecord data{0, kDataUnit, 0};
  const int sedColumn = model_.cols.SedColumnOf(model_.cols.na3d - col);
  for (int x = 0; x < grid.xn; ++x) {
    float value = 0.0f;
    pi::Get_Init_DataItem_Real(input_, data, value, kCaller, 48);
    for (int y = 0; y < grid.yn; ++y) {
      const int p = ctx_.grid.Point(x, y);
      if (p != kNoCell) model_.WQ3D.sed(p, sedColumn) = value;
    }
  }
  pi::CloseTextUnit(input_, kDataUnit);
}

}  // namespace

void ReadInitialFile(peluna::Model& model, const InitContext& ctx) {
  Reader reader(model, ctx);
  reader.Run();
}

}  // namespace peluna_fileio

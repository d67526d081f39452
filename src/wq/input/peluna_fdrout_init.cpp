// The forcing set-up: one forcing set from its control text and data texts,
// all stored in the simulation file. The control text is read once; each data
// text twice, a counting scan that sizes the tables and a reading scan that
// fills them. The blocks of each inflow or region are then sorted by time,
// the data tested, and every variable's first time bracket placed around the
// simulation time.
//
// Decisions beyond the plain reading:
// - levels beyond a block's own level count stay missing (-99), so they never
//   pass for a level at depth 0 with value 0;
// - an identifier that names one of the spare entries after the state
//   columns ("NULL") has no state to force and is dropped like any other
//   identifier that is not simulated;
// - block times keep their fraction of a day in double precision;
// - data written as day numbers cannot be bracketed against a simulation
//   time written as an ordinal date: the run stops at set-up naming them.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/input/peluna_fdrout.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/simfile/pnlayout.hpp"

namespace peluna_fdrout {

namespace {

using peluna_input::PnFileRecord;

constexpr std::string_view kCaller = "FD_Data_init";
// Words are read at the longest name a stored text can hold, so that nothing
// is cut before it is compared.
constexpr std::size_t kWordWidth = 64;
constexpr int kControlUnit = 650;
constexpr int kDataUnit = 655;

std::string Trimmed(std::string text) {
  text.resize(ftext::TrimRight(text).size());
  return text;
}

bool Same(std::string_view a, std::string_view b) { return ftext::EqualPadded(a, b); }

// A word in a field of 8 characters: padded, never cut, since words differ
// up to their full length.
std::string Word8(std::string_view word) { return ftext::Pad(word, std::max<std::size_t>(8, word.size())); }

// A name in a field of 10: an 8-character field with two blanks in front.
std::string Name10(std::string_view name) {
  return name.size() <= 8 ? "  " + ftext::Pad(name, 8) : ftext::Pad(name, 10);
}

void RecordLine(std::string_view label, const PnFileRecord& r) {
  zlt::Out() << "    " << label << "%var_id = " << ffmt::I(r.var_id, 5) << "   " << label
             << "%file_id = " << ffmt::I(r.file_id, 5) << "   " << label << "%line_num = " << ffmt::I(r.line_num, 5)
             << '\n';
}

// One data text of an inflow or region, as the control text lists it.
struct DataText {
  std::string name;
  std::vector<std::string> idents;  // the identifiers kept
};

// One inflow or region during the set-up.
struct Entry {
  std::string name;
  std::vector<DataText> texts;
  int blocks = 0;     // H(n)
  double first = 0;   // A(n), earliest block time
  double last = 0;    // B(n), latest block time
};

class Setup {
 public:
  Setup(peluna_input::InputLayer& input, ForcingSet& set, const SetupInputs& in)
      : input_(input), set_(set), in_(in),
        abort_(in.fkind == kBoundaryKind ? "Boundary inflow forcing aborted" : "3D forcing aborted") {
    bunit_.file_id = kControlUnit;
    funit_.file_id = kDataUnit;
  }

  void Run();

 private:
  void ReadControl();
  void CountBlocks(Entry& e, const DataText& text);
  void CheckCounts();
  void ReadBlocks(int n);
  void ReadDataText(int n, int m, std::vector<ForcingBlock>& buffer, std::vector<int>& origin, int& counter,
                    std::vector<bool>& seen);
  void CheckTimeForms(int n, const std::vector<ForcingBlock>& buffer, const std::vector<int>& origin);
  void PlaceBrackets();
  void WarnNegativeValues();
  [[noreturn]] void Abort(const std::string& lines);

  // The first word of the next data line; false at the end of the text.
  bool NextWord(std::string& word, int call);
  void OpenData(std::string_view tag, const std::string& name, int call);
  bool IsIdentifier(std::string_view word) const;
  bool IsEntryName(std::string_view word) const;
  ForcingBlock EmptyBlock(int nvar) const;

  peluna_input::InputLayer& input_;
  ForcingSet& set_;
  const SetupInputs& in_;
  const std::string abort_;
  PnFileRecord bunit_;
  PnFileRecord funit_;
  std::vector<Entry> entries_;
};

void Setup::Abort(const std::string& lines) {
  zlt::Out() << lines << abort_ << "\n\n";
  zlt::Stop();
}

bool Setup::NextWord(std::string& word, int call) {
  int status = 0;
  peluna_input::Get_Forcing_DataItem_Str(input_, funit_, "*", word, kWordWidth, kCaller, call, &status);
  word = Trimmed(std::move(word));
  return status >= 0;
}

void Setup::OpenData(std::string_view tag, const std::string& name, int call) {
  zlt::Out() << " FD_Data_init [#" << tag << "]:  Test of Open_Forcing_File   d_fname(n,m):  " << name << '\n';
  peluna_input::Open_Forcing_File(input_, name, funit_, kCaller, call);
  RecordLine("funitFile", funit_);
}

bool Setup::IsIdentifier(std::string_view word) const {
  return std::any_of(in_.allIden.begin(), in_.allIden.end(), [&](const std::string& id) { return Same(id, word); });
}

bool Setup::IsEntryName(std::string_view word) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return Same(e.name, word); });
}

ForcingBlock Setup::EmptyBlock(int nvar) const {
  ForcingBlock b;
  b.maxlev = set_.maxlev;
  b.depth.assign(static_cast<std::size_t>(set_.maxlev), kMissing);
  b.value.assign(static_cast<std::size_t>(nvar) * static_cast<std::size_t>(set_.maxlev), kMissing);
  return b;
}

void Setup::Run() {
  auto& out = zlt::Out();
  const std::string control = Trimmed(std::string(in_.controlName));
  out << " FD_Data_init [#a]:  Test of Open_Forcing_File   fin_name:  " << control << '\n';
  peluna_input::Open_Forcing_File(input_, control, bunit_, kCaller, 1);
  RecordLine("bunitFile", bunit_);
  ReadControl();
  if (set_.ndata == 0) return;
  CheckCounts();
  set_.DS.assign(static_cast<std::size_t>(set_.maxent) * static_cast<std::size_t>(set_.ndata), ForcingBlock{});
  out << " #### maxent = " << ffmt::I(set_.maxent, 4) << '\n';
  for (int n = 0; n < set_.ndata; ++n) ReadBlocks(n);
  PlaceBrackets();
  WarnNegativeValues();
}

void Setup::ReadControl() {
  auto& out = zlt::Out();
  int ndata = 0;
  peluna_input::Get_Forcing_DataItem_Int(input_, bunit_, ndata, kCaller, 1);
  if (ndata < 0) {
    zlt::Stop("FD_Data_init:  negative number of inflows or regions (" + std::to_string(ndata) + ") in " +
              Trimmed(std::string(in_.controlName)));
  }
  set_.ndata = ndata;
  set_.nident = static_cast<int>(in_.names3D.size());
  out << " ndata: " << ffmt::ListInt(ndata) << ffmt::ListInt(set_.nident) << '\n';
  // Sized entry by entry as the text delivers them: a count larger than the
  // text can hold ends at the text's end, not at an allocation.
  set_.ivar.clear();
  entries_.clear();
  set_.names.clear();

  for (int n = 0; n < ndata; ++n) {
    set_.ivar.resize(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(set_.nident), 0);
    set_.names.emplace_back();
    Entry& e = entries_.emplace_back();
    float unused = 0.0f;
    int nfiles = 0;
    peluna_input::Get_Forcing_DataItem_Str(input_, bunit_, "*", e.name, kWordWidth, kCaller, 2);
    e.name = Trimmed(std::move(e.name));
    set_.names[static_cast<std::size_t>(n)] = e.name;
    peluna_input::GET_FORCING_DATAITEM_REAL_SNGL(input_, bunit_, unused, kCaller, 3);
    peluna_input::Get_Forcing_DataItem_Int(input_, bunit_, nfiles, kCaller, 4);
    out << " FD_Data_init:  d_fno(" << ffmt::I(n + 1, 2) << ") = " << ffmt::I(nfiles, 2) << '\n';
    int nextVariable = 0;
    for (int m = 0; m < nfiles; ++m) {
      DataText text;
      int count = 0;
      peluna_input::Get_Forcing_DataItem_Str(input_, bunit_, "*", text.name, kWordWidth, kCaller, 5);
      text.name = Trimmed(std::move(text.name));
      peluna_input::Get_Forcing_DataItem_Int(input_, bunit_, count, kCaller, 6);
      count = std::max(count, 0);
      // The identifiers are listed on one stored line: a count beyond its
      // length is a damaged text, not a list to make room for.
      if (count > static_cast<int>(pnlayout::kStoredLineLength)) {
        zlt::Stop("FD_Data_init:  " + std::to_string(count) + " identifiers for " + text.name + " on line " +
                  std::to_string(bunit_.line_num) + " of " + Trimmed(std::string(in_.controlName)) +
                  ": more than a stored line can list");
      }
      if (count == 0) out << "\nWARNING - Zero identifiers specified for inflow " << Word8(e.name) << "\n\n";
      std::vector<std::string> listed(static_cast<std::size_t>(count));
      peluna_input::Get_Forcing_DataItem_VecStr(input_, bunit_, listed, kWordWidth, count, kCaller, 7);
      for (std::string& id : listed) {
        id = Trimmed(std::move(id));
        const int c = FD_GET_IDEN(id, set_.nident, in_.names3D);
        if (c < 1 || c > in_.na3d) {
          out << "\nWARNING - Forcing identifier " << Word8(id) << " is not simulated.\n";
          out << "          Inflow " << Word8(e.name) << " in file " << ftext::Pad(text.name, kDataNameWidth)
              << "\n\n";
          continue;
        }
        if (set_.Ivar(n, c) == 0) set_.Ivar(n, c) = ++nextVariable;
        text.idents.push_back(id);
      }
      OpenData("b", text.name, 2);
      out << " FD_Data_init:  funit = " << ffmt::I(kDataUnit, 4) << "   d_fname(" << ffmt::I(n + 1, 1) << ","
          << ffmt::I(m + 1, 1) << ") = " << ftext::Pad(text.name, kDataNameWidth) << '\n';
      CountBlocks(e, text);
      e.texts.push_back(std::move(text));
    }
  }
}

void Setup::CountBlocks(Entry& e, const DataText& text) {
  std::string word;
  bool more = NextWord(word, 8);
  while (more && word != "EOF") {
    if (Same(word, e.name)) {
      peluna_input::Back_Forcing_One_Line(input_, funit_, kCaller, 9);
      double time = 0.0;
      int levels = 0;
      peluna_input::Get_Forcing_DataItem_StrRealInt(input_, funit_, word, kWordWidth, time, levels, kCaller, 10);
      if (levels < 0) {
        zlt::Stop("FD_Data_init:  negative level count (" + std::to_string(levels) + ") in a block of " + e.name +
                  " in " + text.name);
      }
      ++e.blocks;
      set_.maxlev = std::max(set_.maxlev, levels);
    }
    more = NextWord(word, 11);
  }
}

void Setup::CheckCounts() {
  for (const Entry& e : entries_) set_.maxent = std::max(set_.maxent, e.blocks);
  if (set_.maxent == 0) {
    Abort("** WARNING **\nCannot find any file data corresponding to specified identifiers\n");
  }
  for (const Entry& e : entries_) {
    if (e.blocks == 0) Abort("\nWARNING - No forcing data for forcing identifier " + Word8(e.name) + "\n");
  }
}

void Setup::ReadBlocks(int n) {
  Entry& e = entries_[static_cast<std::size_t>(n)];
  const int nvar = set_.Nvar(n);
  std::vector<ForcingBlock> buffer(static_cast<std::size_t>(set_.maxent), EmptyBlock(nvar));
  std::vector<int> origin(static_cast<std::size_t>(set_.maxent), -1);  // the data text of each block
  std::vector<bool> seen(static_cast<std::size_t>(set_.nident) + 1, false);
  int counter = 0;
  for (int m = 0; m < static_cast<int>(e.texts.size()); ++m) ReadDataText(n, m, buffer, origin, counter, seen);

  for (int c = 1; c <= set_.nident; ++c) {
    if (set_.Ivar(n, c) != 0 && !seen[static_cast<std::size_t>(c)]) {
      Abort("\nWARNING - No forcing data for identifier " + Word8(Trimmed(in_.names3D[static_cast<std::size_t>(c - 1)])) +
            " : inflow " + Word8(e.name) + "\n");
    }
  }
  CheckTimeForms(n, buffer, origin);

  bool any = false;
  for (const ForcingBlock& b : buffer) {
    if (IsMissing(b.time)) continue;
    e.first = any ? std::min(e.first, b.time) : b.time;
    e.last = any ? std::max(e.last, b.time) : b.time;
    any = true;
  }
  // Ascending times; equal times keep their reading order; unfilled
  // positions (-99) come first.
  std::vector<std::size_t> order(buffer.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buffer[a].time < buffer[b].time; });
  const std::span<ForcingBlock> column = set_.Blocks(n);
  for (std::size_t k = 0; k < order.size(); ++k) column[k] = std::move(buffer[order[k]]);
}

void Setup::ReadDataText(int n, int m, std::vector<ForcingBlock>& buffer, std::vector<int>& origin, int& counter,
                         std::vector<bool>& seen) {
  auto& out = zlt::Out();
  const Entry& e = entries_[static_cast<std::size_t>(n)];
  const DataText& text = e.texts[static_cast<std::size_t>(m)];
  const auto levelsOf = static_cast<std::size_t>(set_.maxlev);
  std::vector<float> row(levelsOf);
  OpenData("c", text.name, 3);
  std::string word = "NULL";
  std::string header;
  while (word != "EOF") {
    if (!Same(word, e.name)) {
      if (!NextWord(word, 12)) return;
      continue;
    }
    // A block header: name, time, level count.
    if (counter == set_.maxent) {
      zlt::Stop("FD_Data_init:  more blocks of " + e.name + " in " + text.name + " than its headers announce");
    }
    ForcingBlock& block = buffer[static_cast<std::size_t>(counter)];
    origin[static_cast<std::size_t>(counter)] = m;
    ++counter;
    peluna_input::Back_Forcing_One_Line(input_, funit_, kCaller, 13);
    int levels = 0;
    peluna_input::Get_Forcing_DataItem_StrRealInt(input_, funit_, header, kWordWidth, block.time, levels, kCaller,
                                                  14);
    const auto read = static_cast<std::size_t>(std::clamp(levels, 0, set_.maxlev));
    if (!NextWord(word, 15)) return;

    // The rows: every line whose first word is DEPTH or an identifier.
    while (word == "DEPTH" || IsIdentifier(word)) {
      const bool depthRow = word == "DEPTH";
      const bool listed = !depthRow && std::any_of(text.idents.begin(), text.idents.end(),
                                                   [&](const std::string& id) { return Same(id, word); });
      if (depthRow || listed) {
        const int c = depthRow ? 0 : FD_GET_IDEN(word, set_.nident, in_.names3D);
        peluna_input::Back_Forcing_One_Line(input_, funit_, kCaller, depthRow ? 18 : 16);
        std::fill(row.begin(), row.end(), kMissing);
        peluna_input::Get_Forcing_DataItem_StrVecReal(input_, funit_, header, kWordWidth, row, static_cast<int>(read),
                                                      kCaller, depthRow ? 19 : 17);
        // The reader clears the whole row; the levels this block does not
        // have are missing, not 0.
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(read), row.end(), kMissing);
        if (depthRow) {
          std::copy(row.begin(), row.end(), block.depth.begin());
        } else {
          const int j = set_.Ivar(n, c);
          for (std::size_t k = 0; k < levelsOf; ++k) block.Value(j, static_cast<int>(k)) = row[k];
          seen[static_cast<std::size_t>(c)] = true;
        }
      }
      if (!NextWord(word, 20)) return;
    }
    if (!IsIdentifier(word) && !IsEntryName(word) && word != "EOF") {
      out << "\nWARNING - identifier " << Word8(word) << " appears as a non-valid keyword\n";
      out << "          Inflow " << Word8(e.name) << " in file " << ftext::Pad(text.name, kDataNameWidth) << '\n';
    }
  }
}

void Setup::CheckTimeForms(int n, const std::vector<ForcingBlock>& buffer, const std::vector<int>& origin) {
  auto& out = zlt::Out();
  const Entry& e = entries_[static_cast<std::size_t>(n)];
  int firstDayForm = -1;
  bool ordinal = false;
  for (std::size_t k = 0; k < buffer.size(); ++k) {
    if (IsMissing(buffer[k].time)) continue;
    if (IsDayNumber(buffer[k].time)) {
      if (firstDayForm < 0) firstDayForm = static_cast<int>(k);
    } else {
      ordinal = true;
    }
  }
  if (firstDayForm >= 0 && ordinal) {
    out << "  WARNING : Forcing data contains mixed time formats.\n";
    out << "            Both YYYYDDD.frac and DDD.frac.\n";
  }
  if (firstDayForm >= 0 && !IsDayNumber(in_.simTime)) {
    const std::size_t k = static_cast<std::size_t>(firstDayForm);
    const DataText& text = e.texts[static_cast<std::size_t>(origin[k])];
    Abort("\nERROR - Forcing block time " + ffmt::F(buffer[k].time, 0, 3) +
          " is a day number (DDD.frac), but the simulation time " + ffmt::F(in_.simTime, 0, 3) +
          " is an ordinal date (YYYYDDD.frac)\n          Inflow " + Word8(e.name) + " in file " + text.name + "\n");
  }
}

void Setup::PlaceBrackets() {
  const double t = in_.simTime;
  for (int v : set_.ivar) set_.maxvar = std::max(set_.maxvar, v);
  const auto levels = static_cast<std::size_t>(set_.maxlev);
  set_.D3D.assign(static_cast<std::size_t>(set_.ndata) * static_cast<std::size_t>(set_.maxvar), ForcingBracket{});
  for (int n = 0; n < set_.ndata; ++n) {
    const Entry& e = entries_[static_cast<std::size_t>(n)];
    for (int c = 1; c <= set_.nident; ++c) {
      const int j = set_.Ivar(n, c);
      if (j == 0) continue;
      ForcingBracket& b = set_.Bracket(n, j);
      b.iden = Trimmed(in_.names3D[static_cast<std::size_t>(c - 1)]);
      b.col = c;
      b.irec = t <= e.last ? 0 : set_.maxent + 1;
      b.time1 = b.time2 = t;
      for (auto* v : {&b.depth1, &b.value1, &b.depth2, &b.value2}) v->assign(levels, kMissing);
    }
  }

  for (int n = 0; n < set_.ndata; ++n) {
    const Entry& e = entries_[static_cast<std::size_t>(n)];
    const std::span<const ForcingBlock> blocks = set_.Blocks(n);
    const int nvar = set_.Nvar(n);
    for (int j = 1; j <= nvar; ++j) {
      ForcingBracket& r = set_.Bracket(n, j);
      int first = 1;
      while (first < set_.maxent && AllMissing(blocks[static_cast<std::size_t>(first - 1)].Row(j))) ++first;
      const ForcingBlock& fb = blocks[static_cast<std::size_t>(first - 1)];
      if (AllMissing(fb.Row(j))) {
        zlt::Out() << "\nWARNING : No valid data found for " << ffmt::LeftIn(r.iden, 7) << " inflow "
                   << ffmt::I(n + 1, 2) << '\n'
                   << "Remove this identifier from the forcing file "
                   << ffmt::LeftIn(ftext::TrimRight(in_.controlName), 15) << " inflow " << Name10(e.name) << '\n';
      }
      r.time2 = fb.time;
      std::copy(fb.depth.begin(), fb.depth.end(), r.depth2.begin());
      std::copy(fb.Row(j).begin(), fb.Row(j).end(), r.value2.begin());
      FD_GET_DATA(t, blocks, r, j, t <= e.last ? +1 : -1);
      // The lower bracket: within the data, the nearest block before the
      // upper one with a valid time and value; otherwise (and before the
      // first or after the last block) a copy of the upper one.
      const ForcingBlock* lower = nullptr;
      if (e.first < t && t <= e.last) {
        for (int k = r.irec - 1; k >= 1 && lower == nullptr; --k) {
          const ForcingBlock& candidate = blocks[static_cast<std::size_t>(k - 1)];
          if (!IsMissing(candidate.time) && !AllMissing(candidate.Row(j))) lower = &candidate;
        }
      }
      if (lower != nullptr) {
        r.time1 = lower->time;
        std::copy(lower->depth.begin(), lower->depth.end(), r.depth1.begin());
        std::copy(lower->Row(j).begin(), lower->Row(j).end(), r.value1.begin());
      } else {
        r.time1 = r.time2;
        r.depth1 = r.depth2;
        r.value1 = r.value2;
      }
    }
  }
}

void Setup::WarnNegativeValues() {
  for (int n = 0; n < set_.ndata; ++n) {
    const Entry& e = entries_[static_cast<std::size_t>(n)];
    const int nvar = set_.Nvar(n);
    for (const ForcingBlock& block : set_.Blocks(n)) {
      for (int j = 1; j <= nvar; ++j) {
        const std::span<const float> row = block.Row(j);
        if (std::none_of(row.begin(), row.end(), [](float v) { return v < 0.0f && !IsMissing(v); })) continue;
        zlt::Out() << "\nWARNING : Negative forcing value at time " << ffmt::F(block.time, 10, 0) << " inflow "
                   << ffmt::LeftIn(e.name, 7) << " variable " << ffmt::LeftIn(set_.Bracket(n, j).iden, 7) << '\n';
      }
    }
  }
}

}  // namespace

void FD_Data_init(peluna_input::InputLayer& input, ForcingSet& set, const SetupInputs& in) {
  set = ForcingSet{};
  if (ftext::EqualPadded(in.controlName, "NULL")) return;
  Setup(input, set, in).Run();
}

}  // namespace peluna_fdrout

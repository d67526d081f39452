// The completeness check of the initialisation text and, in the text-file
// mode, its completion from a console: the dialogue that asks how a missing
// water-column variable is to be initialised, writes the answer as a record
// of the initialisation file and applies it.
#include "wq/output/peluna_fileio_init_check.hpp"

#include <unistd.h>

#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities_profile.hpp"
#include "wq/input/peluna_input.hpp"

namespace peluna_fileio {

namespace {

// Text unit that both completion routines close before the initialisation file is reopened by name
// and rewritten.
constexpr int kInitUnit = 810;
constexpr std::size_t kFileNameWidth = 50;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// ---- console answers ------------------------------------------------------------------

// The first word of the next console line: up to a blank or a comma, or a
// quoted text. The end of the input stops the run.
std::string Answer(std::istream& console) {
  std::string line;
  // Each call uses up a whole line, so further words on it are dropped: "3.5, 7" answers 3.5. A
  // blank line gives an empty text, which Number then refuses.
  if (!std::getline(console, line)) zlt::StopUntested("SETINITIAL:  the console input ended before an answer");
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return {};
  // Quotes let a file name hold blanks or commas. Without a closing quote the rest of the line is
  // taken.
  if (line[at] == '\'' || line[at] == '"') {
    const std::size_t end = line.find(line[at], at + 1);
    return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  const std::size_t end = line.find_first_of(" \t,", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Accepts the answer only if the whole word is used up. The int reading of "2.5" stops at the
// point with ".5" left, so it ends the run instead of passing as 2; an empty answer ends it too.
template <class T>
T Number(std::istream& console) {
  const std::string word = Answer(console);
  std::istringstream in(word);
  T value{};
  if (!(in >> value) || !in.eof()) {
    zlt::StopUntested("SETINITIAL:  the console answer \"" + word + "\" is not a number");
  }
  return value;
}

// Free-form prompts start with a blank column, formatted ones in the first column.
void FreeForm(std::string_view text) { zlt::Out() << ' ' << text << '\n'; }
void Formatted(std::string_view text) { zlt::Out() << text << '\n'; }

// Values written F10.3, up to 100 to a line.
void WriteValues(std::ostream& file, const std::vector<float>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    file << ffmt::F(values[k], 10, 3);
    // The break is written only when more values follow, so 100 values fill one line without an
    // empty one after it, and 101 give two lines. An empty list still writes its line end.
    if (k % 100 == 99 && k + 1 < values.size()) file << '\n';
  }
  file << '\n';
}

// ---- the initialisation file ----------------------------------------------------------

// Opens the initialisation file for a further record: its terminator line
// "EOF" (the last one, with whatever follows it) is dropped, so the record
// takes its place and a new "EOF" follows it.
std::ofstream ReopenForRecord(const std::string& name) {
  // The same name is read and then truncated, so every line has to be in memory, and the reader
  // closed, before the output stream opens.
  std::ifstream in(name);
  if (!in) zlt::StopUntested("ReadInitialFile:  cannot reopen the initialisation file " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  // Searched from the end, comparing the first 10 columns without their trailing blanks, so "EOF"
  // must start in the first column. If no line matches, all lines are kept and the record goes
  // after them.
  for (std::size_t k = lines.size(); k-- > 0;) {
    if (ftext::TrimRight(std::string_view(lines[k]).substr(0, 10)) == "EOF") {
      lines.resize(k);
      break;
    }
  }
  std::ofstream out(name, std::ios::trunc);
  if (!out) zlt::StopUntested("ReadInitialFile:  cannot rewrite the initialisation file " + name);
  for (const std::string& line : lines) out << line << '\n';
  return out;
}

// The stop for a variable missing from the simulation file. The section loop relies on this not
// returning, because the completion of a text file follows directly after the call.
void StopReport(std::string_view section, int column, bool with3dFlag, std::string_view variable,
                std::string_view initName) {
  auto& out = zlt::Out();
  out << "  ReadInitialFile:  PELUNA stopped in " << section << " DATA loop due to\n";
  out << "     unitialised variable. Ensure that all variables\n";
  out << "     are initialized prior to establishing SimFile.\n";
  if (with3dFlag) out << "     icheck3d(" << ffmt::I(column, 3) << ") = " << ffmt::L(true, 1) << '\n';
  out << "     File: " << ftext::TrimRight(initName) << " (stored in the simulation file) holds no record of "
      << ftext::TrimRight(variable) << ".\n";
  out << "\n  ReadInitialFile:  uninitialized variable\n";
  zlt::Stop();
}

// Text-file mode without a console: nothing can complete the file.
[[noreturn]] void StopMissing(const peluna::Model& model, const MissingFlags& flags) {
  // Called at the first missing variable, before any flag is cleared by a completion, so the list
  // names all that need a record. Exempted columns have been cleared by then and do not appear.
  std::string names;
  auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + std::string(ftext::TrimRight(name)); };
  for (std::size_t i = 0; i < flags.icheck3d.size(); ++i) {
    if (flags.icheck3d[i] != 0) add(model.ident.names3D[i]);
  }
  for (std::size_t j = 0; j < flags.icheck2d.size(); ++j) {
    if (flags.icheck2d[j] != 0) add(model.ident.names2D[j]);
  }
  zlt::Stop("ReadInitialFile:  no console to complete the initialisation file " +
            std::string(ftext::TrimRight(model.config.init_name)) + "; variables not initialised: " + names);
}

// Appends a complete record for one water-column variable: identifier, then the keyword and data
// lines from SETINITIAL, then a new terminator. The stream closes on return, so the next missing
// variable reopens a file that already holds this record. The column is 1-based, the name list
// 0-based.
void Complete3D(peluna::Model& model, const InitContext& ctx, int column) {
  const std::string name(ftext::TrimRight(model.config.init_name));
  peluna_input::CloseTextUnit(model.input, kInitUnit);
  std::ofstream file = ReopenForRecord(name);
  file << ftext::Pad(model.ident.names3D[At(column - 1)], peluna::kIdentWidth) << '\n';
  peluna::StridedView target = model.WQ3D.a3d.Column(column);
  SETINITIAL(ctx.grid, model.debug, *ctx.console, file, &target);
  file << "EOF\n";
}

void Complete2D(peluna::Model& model, const InitContext& ctx, int j) {
  // Asked before the file is touched: an answer that is not a number stops the run with the file
  // as it was.
  const auto value = Number<float>(*ctx.console);
  const std::string name(ftext::TrimRight(model.config.init_name));
  peluna_input::CloseTextUnit(model.input, kInitUnit);
  std::ofstream file = ReopenForRecord(name);
  file << ftext::Pad(model.ident.names2D[At(j - 1)], peluna::kIdentWidth) << '\n';
  file << ffmt::RightIn("D2_I", 10) << '\n' << ffmt::F(value, 10, 3) << '\n';
  // Benthic variables are numbered after the na3d water-column ones, so with na3d = 20 the third
  // is looked up as 23. Every sediment point then gets the same value.
  const int sedColumn = model.cols.SedColumnOf(model.cols.na3d + j);
  for (int p = 0; p < model.WQ3D.sed.rows(); ++p) model.WQ3D.sed(p, sedColumn) = value;
  file << "EOF\n";
}

}  // namespace

void CheckCompleteness(peluna::Model& model, const InitContext& ctx, MissingFlags& flags) {
  const peluna::Columns& cols = model.cols;
  // Clears the flag of a column that may go without a record, so it is listed but neither asked
  // for nor reported. The range test keeps a column number outside 1..na3d from indexing the
  // flags.
  auto exempt = [&](int column) {
    if (column >= 1 && column <= cols.na3d) flags.icheck3d[At(column - 1)] = 0;
  };
  exempt(cols.colEXTC);
  if (model.sw.simGeochem && !cols.colDICHM.empty()) exempt(cols.colDICHM.back());
  if (model.phyto.IC.count > 0) {
    for (int c : cols.colCN) exempt(c);
    for (int c : cols.colCX) exempt(c);
  }

  const bool fromSimFile = model.input.AbstractIOFlag;
  auto& out = zlt::Out();
  // In the text-file mode without a console the run ends here. With a simulation file it returns,
  // so that StopReport can add its own message.
  auto missing = [&](const std::string& name) {
    out << "\n  ERROR : Variable " << ftext::Pad(name, peluna::kIdentWidth) << "not initialized\n";
    if (!fromSimFile && ctx.console == nullptr) StopMissing(model, flags);
  };
  out << "     PELUNA variables check in initialization (" << ffmt::I(cols.na3d + cols.na2d, 3) << " simulated):\n\n";
  // One section of the listing: its entries, each missing one stopping the
  // run (simulation file) or completed (text file).
  auto section = [&](const char* label, const std::vector<std::string>& names, std::vector<char>& needed,
                     bool water) {
    out << "       " << label << " (" << ffmt::I(static_cast<long long>(needed.size()), 3) << ") -----\n";
    for (int n = 1; n <= static_cast<int>(needed.size()); ++n) {
      out << "         -> " << ffmt::I(n, 3) << " = " << ftext::Pad(names[At(n - 1)], peluna::kIdentWidth) << '\n';
      if (needed[At(n - 1)] == 0) continue;
      missing(names[At(n - 1)]);
      if (fromSimFile) StopReport(label, n, water, names[At(n - 1)], model.config.init_name);
      water ? Complete3D(model, ctx, n) : Complete2D(model, ctx, n);
      needed[At(n - 1)] = 0;
    }
  };
  section("3D", model.ident.names3D, flags.icheck3d, true);
  out << "  \n";
  section("2D", model.ident.names2D, flags.icheck2d, false);
  peluna::DebugLine(model.debug, "  Variables not in initialisation file OK");
  out << " \n";
}

void SETINITIAL(const InitGrid& g, const peluna_utilities::DebugReport& debug, std::istream& console,
                std::ostream& file, peluna::StridedView* target) {
  // Entries of the processing order that name no cell are dropped, since the rest are used as
  // indices into the target.
  std::vector<int> wet;
  for (int c : g.vec) {
    if (c != peluna::kNoCell) wet.push_back(c);
  }
  Formatted("");
  Formatted("Select the water column initial condition distribution : ");
  FreeForm("  (0) : Constant value");
  FreeForm("  (1) : Linear depth distribution");
  FreeForm("  (2) : Exponential depth distribution");
  FreeForm("  (3) : Piecewise linear distribution");
  FreeForm("  (4) : File input");
  FreeForm("Enter the initial condition (0 - 4) : ");
  const int choice = Number<int>(console);
  auto ask = [&](std::string_view prompt, bool freeForm = true) {
    freeForm ? FreeForm(prompt) : Formatted(prompt);
    return Number<float>(console);
  };
  // The keyword is set to the right of a 10-column field: six blanks, then "CO_I".
  auto keyword = [&](std::string_view word) { file << ffmt::RightIn(word, 10) << '\n'; };

  switch (choice) {
    case 0: {
      const float value = ask("Enter the value : ");
      const float sediment = ask("Enter sediment initial condition : ", false);
      keyword("CO_I");
      file << ffmt::F(value, 10, 3) << '\n' << ffmt::F(sediment, 10, 3) << '\n';
      if (target != nullptr) SETSCALARVERT(g, "CO_I", *target, value);
      return;
    }
    case 1:
    case 2: {
      const bool linear = choice == 1;
      // Filled in the order of SETSCALARVERT's v1 to v4: two values, then the depths. The
      // exponential form has only three inputs, and its 0 merely fills v[3] for the shared call
      // below. Surface 8, bottom 2 and thermocline 5 give {8, 2, 5, 0}, of which the file gets the
      // first three.
      std::vector<float> v;
      if (linear) {
        v.push_back(ask("Enter the value at the upper depth : "));
        v.push_back(ask("Enter the value at the lower depth : "));
        v.push_back(ask("Enter the upper depth (m) : "));
        v.push_back(ask("Enter the lower depth (m) : "));
      } else {
        v.push_back(ask("Enter the value at the surface : "));
        v.push_back(ask("Enter the value at the bottom : "));
        v.push_back(ask("Enter the depth of the thermocline (m) : "));
        v.push_back(0.0f);
      }
      const float sediment = ask("Enter sediment initial condition : ", false);
      keyword(linear ? "LI_I" : "EX_I");
      WriteValues(file, std::vector<float>(v.begin(), v.begin() + (linear ? 4 : 3)));
      file << ffmt::F(sediment, 10, 3) << '\n';
      if (target != nullptr) SETSCALARVERT(g, linear ? "LI_I" : "EX_I", *target, v[0], v[1], v[2], v[3]);
      return;
    }
    case 3: {
      FreeForm("Enter the number of depths :");
      const int n = Number<int>(console);
      std::vector<float> depths, values;
      // Asked in pairs, but written as the count, then all depths, then all values, so the two
      // lists must stay equally long and in the same order.
      for (int i = 1; i <= n; ++i) {
        depths.push_back(ask("Enter the depth #" + ffmt::I(i, 3) + " (m) : ", false));
        values.push_back(ask("Enter the value at depth #" + ffmt::I(i, 3) + " : ", false));
      }
      const float sediment = ask("Enter sediment initial condition : ", false);
      keyword("IN_I");
      file << ffmt::I0(n) << '\n';
      WriteValues(file, depths);
      WriteValues(file, values);
      file << ffmt::F(sediment, 10, 3) << '\n';
      // Without depths there is no profile: the cells keep their values.
      if (target != nullptr && n > 0) {
        // The result runs parallel to the wet list, not to the cell numbers: with wet cells {4,
        // 7}, out[1] belongs to cell 7. Dry cells are left alone.
        std::vector<float> out(wet.size());
        peluna_utilities::INTERPOLATE_VERT(out, values, depths, wet, {g.DZ, g.LZ, g.KM1}, debug);
        for (std::size_t i = 0; i < wet.size(); ++i) (*target)[At(wet[i])] = out[i];
      }
      return;
    }
    case 4: {
      FreeForm("Enter the file containing initialisation data : ");
      // Read as text, not through Number; a name with blanks has to be typed in quotes.
      const std::string name = Answer(console);
      keyword("FI_I");
      file << ftext::Pad(name, kFileNameWidth) << '\n';
      return;
    }
    default:
      return;
  }
}

// Returns a pointer to the caller's stream, which must outlive its use. With input from a pipe or
// a file the result is null, and as the context's console that makes the completeness check stop
// with the missing names instead of asking.
std::istream* ConsoleIfTerminal(int fd, std::istream& in) { return isatty(fd) != 0 ? &in : nullptr; }

}  // namespace peluna_fileio

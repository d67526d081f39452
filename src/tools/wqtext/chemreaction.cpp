/*
 * Turns the bracketed reaction of a species or phase into one coefficient per component, and
 * splits chemical names into a proper name and a charge. Functions that take the text view by
 * reference shorten it from the front, so each call starts where the one before stopped.
 * ParseChemReaction drives the loop: ReadChemComp takes a term, ADDTOSTOICHIOMETRY adds it to the
 * caller's vector, and GetNextSymbol fetches the sign or bracket that follows. Numbers and symbols
 * are read through ReadInternal, which reports a status and leaves the reaction to its callers.
 */
#include "tools/wqtext/chemreaction.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeformscan.hpp"
#include "common/stop.hpp"
#include "common/zltutils.hpp"

namespace pelunaGeochemPreproc {

namespace {

// Width at which a reaction is shown in a report.
constexpr std::size_t kReactionWidth = 512;

// Looks at the value already stored through the pointer, so it is meaningful only after the
// assignment. Integer and text targets pass, since the test is compiled for floating-point types
// alone.
bool Finite(const listdirected::Target& target) {
  return std::visit(
      [](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_floating_point_v<T>) {
          return std::isfinite(*p);
        } else {
          return true;
        }
      },
      target);
}

// Blanks delimit the fields of a reaction. A tab counts as a blank, as it
// does between the values of a free-form read: a field that ran on over a
// tab would take the next symbol with it when it is dropped.
constexpr std::string_view kBlanks = " \t";

std::string_view DropLeadingBlanks(std::string_view text) {
  // A text of nothing but blanks must be caught here, as substr would throw on npos.
  const std::size_t k = text.find_first_not_of(kBlanks);
  return k == std::string_view::npos ? std::string_view() : text.substr(k);
}

}  // namespace

// ---- tokenizer ---------------------------------------------------------------

int ReadInternal(std::string_view text, std::span<const listdirected::Target> targets) {
  using freeform::Item;
  freeform::Scanner scan(text);
  Item item;
  bool malformed = false;
  std::size_t next = 0;
  while (next < targets.size()) {
    if (!scan.Next(item, malformed)) return freeform::kReadEnd;
    if (malformed) return freeform::kReadError;
    if (item.kind != Item::Kind::Value) return freeform::kReadEnd;
    // One item can fill several targets through its repeat count, and repeats beyond the last
    // target are dropped: with two targets, an item of value 7 repeated three times sets both to 7
    // and the third is ignored.
    for (long long r = 0; r < item.repeat && next < targets.size(); ++r, ++next) {
      // Targets filled before a failure keep their new values, so a caller must not rely on them
      // after a nonzero status.
      if (!freeform::AssignItem(item, targets[next]) || !Finite(targets[next])) return freeform::kReadError;
    }
  }
  return freeform::kReadOK;
}

std::string GetNextSymbol(std::string_view& text) {
  text = DropLeadingBlanks(text);
  std::string symbol;
  const listdirected::Target target{&symbol};
  const int status = ReadInternal(text, std::span<const listdirected::Target>(&target, 1));
  zltutils::CheckFileIOStatus(zltutils::kFileRead, "internal file ''inpLine''", status, "GetNextSymbol",
                              "nextSymb");
  // The leading blanks are gone, so the first blank found ends the field. The field may be longer
  // than the symbol: from "H2O,x = " the symbol is H2O, but all of "H2O,x" is dropped. Without a
  // further blank the text becomes empty.
  const std::size_t fieldEnd = text.find_first_of(kBlanks);
  text = DropLeadingBlanks(fieldEnd == std::string_view::npos ? std::string_view() : text.substr(fieldEnd));
  return symbol;
}

std::string Expect(std::string_view& text, std::string_view expected) {
  std::string symbol = GetNextSymbol(text);
  if (ftext::TrimRight(symbol) != expected) {
    auto& out = zlt::Out();
    out << " Expect:  read token does not match expected token\n";
    out << "    expected token = " << expected << '\n';
    out << "        token read = " << symbol << '\n';
    zlt::Stop("Expect: expected token /= actual token read");
  }
  return symbol;
}

// ---- reactions and names -----------------------------------------------------

void ParseChemReaction(std::string_view ownerName, std::string_view reaction,
                       const geochemsections::DatabaseStores& stores, std::span<float> stoich) {
  std::string_view text = DropLeadingBlanks(reaction);
  std::string name;
  int coefficient = 0;
  int charge = 0;
  Expect(text, "[");
  ReadChemComp(text, name, coefficient, charge);  // the left-hand side: checked, not stored
  Expect(text, "=");

  // Expect leaves the text left-adjusted, so its front is the first character of the right-hand
  // side. A blank stands for an empty remainder and leads to the error branch.
  const char first = text.empty() ? ' ' : text.front();
  int sign = 1;
  // Only the sign itself is removed. Both "-2OH-" and "- 2OH-" then give the term 2OH-, because
  // ReadChemComp skips leading blanks, and -1 times 2 adds -2.
  if (ISSIGN(first)) {
    sign = first == '+' ? 1 : -1;
    text.remove_prefix(1);
  } else if (!ISALPHANUMERIC(first)) {
    auto& out = zlt::Out();
    out << " ParseChemReaction:  error parsing reactionStr for " << ftext::TrimRight(ownerName) << ".\n";
    out << "    reactionStr = '" << ftext::Pad(text, std::max(kReactionWidth, text.size())) << "'\n";
    out << "    char read = " << first << '\n';
    out << "    Expected a sign or alphanumeric character.\n";
    zlt::Stop("ParseChemReaction:  syntax error in reactionStr");
  }

  // Each pass takes a term and then the symbol behind it, which sets the sign of the next term or
  // ends the reaction. "Ca+2 - 2H+ ]" adds 1 for Ca+2, then -2 for H+. Text that runs out before
  // the bracket stops the program inside GetNextSymbol, so the loop needs no end test. What
  // follows the bracket is not examined.
  for (;;) {
    ReadChemComp(text, name, coefficient, charge);
    ADDTOSTOICHIOMETRY(stores, name, sign * coefficient, stoich);
    const std::string symbol = GetNextSymbol(text);
    const std::string_view s = ftext::TrimRight(symbol);
    if (s == "+") {
      sign = 1;
    } else if (s == "-") {
      sign = -1;
    } else if (s == "]") {
      return;
    } else {
      zlt::Out() << "    Expected one of the following:  +, -, ]\n";
      zlt::Stop("ParseChemReaction:  syntax error in reactionStr");
    }
  }
}

void ReadChemComp(std::string_view& text, std::string& compName, int& coefficient, int& charge) {
  coefficient = -9999;
  text = DropLeadingBlanks(text);
  const std::string term = GetNextSymbol(text);
  std::size_t nameStart = 0;
  DetermineStoichCoeff(term, coefficient, nameStart);
  const std::string_view name = ftext::TrimRight(std::string_view(term).substr(nameStart));
  // A term of digits only, such as the "2" of "2 H+", leaves an empty name. The blank stands for
  // that case and brings out the hint about a separated coefficient.
  const char first = name.empty() ? ' ' : name.front();
  if (!ISLETTER(first)) {
    auto& out = zlt::Out();
    out << " ReadChemComp:  a letter of the alphabet was expected as the 1st character of \n";
    out << "    a chemical component's name.\n";
    if (first == ' ') {
      out << "    It may be that the stoichiometric coefficient is separated from the chemical\n";
      out << "    name by a space. This is not allowed.\n";
    }
    out << "    character read = '" << first << "'\n";
    zlt::Stop("ReadChemComp:  leading character of chemical component name must be a letter.");
  }
  std::string chemName;
  // Called for its check and the charge; the proper name is discarded. compName keeps the charge,
  // so the component store is searched for "Ca+2" and not for "Ca".
  ExtractChargeAndChemName(name, chemName, charge);
  compName.assign(name);
}

void DetermineStoichCoeff(std::string_view term, int& coefficient, std::size_t& nameStart) {
  const std::string_view t = ftext::TrimRight(term);
  if (t.empty() || !ISALPHANUMERIC(t.front())) zlt::Stop("DetermineStoichCoeff:  alpha-numeric character expected.");
  // Stops at the first character that is no digit, or at the last character, so t[i] stays in
  // range. "12H+" stops at 2, giving coefficient 12 and a name from position 2; "12" stops at 1,
  // on a digit.
  std::size_t i = 0;
  while (ISDIGIT(t[i]) && i + 1 < t.size()) ++i;
  std::size_t coeffEnd = 0;  // the coefficient's digits are t[0, coeffEnd)
  // A lone digit such as "2" also leaves i at 0, hence the second test.
  if (i == 0 && !ISDIGIT(t[0])) {
    coefficient = 1;
    nameStart = 0;
    return;
  }
  if (!ISDIGIT(t[i])) {
    coeffEnd = i;
  } else {
    coeffEnd = t.size();  // all digits: the name is empty
  }
  nameStart = coeffEnd;
  const listdirected::Target target{&coefficient};
  // Only the digits go to the read, since a whole term such as "2H+" is no integer.
  const int status = ReadInternal(t.substr(0, coeffEnd), std::span<const listdirected::Target>(&target, 1));
  zltutils::CheckFileIOStatus(zltutils::kFileRead, "internal file ''chemStr(1:coeffEnd)''", status,
                              "DetermineStoichCoeff", "coeff");
}

void ExtractChargeAndChemName(std::string_view compName, std::string& chemName, int& charge) {
  auto& out = zlt::Out();
  charge = 0;
  const std::string_view name = ftext::TrimRight(compName);
  if (name.empty() || !ISALPHANUMERIC(name.front())) {
    out << " ExtractChargeAndChemName:  chem component name must start with a letter or digit\n";
    out << "    chem. name = '" << name << "'\n";
    zlt::Stop("ExtractChargeAndChemName:  chem comp. must start with alphanum char");
  }
  const std::size_t last = name.size() - 1;
  std::size_t i = 0;  // the first character that is no letter, digit or parenthesis, or the last
  while (i < last && (ISALPHANUMERIC(name[i]) || ISPAREN(name[i]))) ++i;

  std::string_view proper = name;
  // "Ca+2" stops at 2, before its last position 3, so "+2" is read as the charge. "Fe2+" runs
  // through to its last position 3, so the 2 stays in the name and the sign alone gives +1.
  if (i < last) {
    // An explicit charge: the rest of the name is an integer (+2, -3).
    const std::string_view chargeText = name.substr(i);
    const listdirected::Target target{&charge};
    if (ReadInternal(chargeText, std::span<const listdirected::Target>(&target, 1)) != freeform::kReadOK) {
      out << " ExtractChargeAndChemName:  error on read of charge from compName\n";
      out << "    compName = " << name << '\n';
      out << " compName(" << ffmt::I0(static_cast<long long>(i + 1)) << ":"
          << ffmt::I0(static_cast<long long>(name.size())) << ") = '" << chargeText << "'\n";
      zlt::Stop("ExtractChargeAndChemName:  error on read of charge from compName");
    }
    proper = name.substr(0, i);
  } else {
    // Everything before the last character has passed the scan, so only the last is left to judge.
    // A closing parenthesis may end a name, an opening one may not.
    const char end = name[last];
    if (ISSIGN(end)) {
      charge = end == '+' ? 1 : -1;
      proper = name.substr(0, last);
    } else if (!ISALPHANUMERIC(end) && end != ')') {
      out << "    comp. name = '" << name << "'\n";
      out << "    End character of chem. comp. name = '" << end << "'\n";
      zlt::Stop("ExtractChargeAndChemName:  illegal character at end of chem. comp. name");
    }
  }
  // proper holds at least one character, because the name starts with a letter or digit and only a
  // later part is cut off.
  const listdirected::Target target{&chemName};
  if (ReadInternal(proper, std::span<const listdirected::Target>(&target, 1)) != freeform::kReadOK) {
    out << " ExtractChargeAndChemName:  error reading chemical name from component name\n";
    zlt::Stop("ExtractChargeAndChemName:  error reading chemName from compName");
  }
}

int CHARGEFROMNAME(std::string_view compName) {
  std::string chemName;
  int charge = 0;
  // The proper name is dropped, but a malformed name still stops the program here.
  ExtractChargeAndChemName(compName, chemName, charge);
  return charge;
}

void ADDTOSTOICHIOMETRY(const geochemsections::DatabaseStores& stores, std::string_view compName, int coefficient,
                        std::span<float> stoich) {
  const std::string name(ftext::TrimRight(compName));
  const int index = pelunaGeochemData::GetCompIndex(stores, name);
  zltutils::ASSERT(index != pelunaGeochemData::kNotFound, "compIndex /= NOT_FOUND",
                   name + " not found in component store.", true);
  // The index counts from 1, so one equal to the size is the last valid entry: a vector of 5 takes
  // indices 1 to 5, stored at 0 to 4.
  zltutils::ASSERT(static_cast<std::size_t>(index) <= stoich.size(), "compIndex <= SIZE(stoichCoeffs_V)",
                   "Index value returned for " + name + " is too large for stoich vector.", true);
  // Adds rather than assigns, so "H+ + H+" yields 2 for that component.
  stoich[static_cast<std::size_t>(index - 1)] += static_cast<float>(coefficient);
}

}  // namespace pelunaGeochemPreproc

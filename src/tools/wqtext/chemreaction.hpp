// Chemical reactions and names of the geochemistry file's database section.
//
// A species or phase carries its formation reaction in square brackets,
// written over the components, for example
//   CaHCO3+   [ CaHCO3+ = Ca+2 + HCO3- ]   1.106   2.69
// The parser turns the right-hand side into stoichiometric coefficients, one
// per component of the component store, in component order. Symbols are
// separated by blanks (or tabs): "[", "=", "+", "-" and "]" stand alone, while a
// coefficient (a non-negative integer, 1 when absent) is written together
// with its name ("2H+"). Only the first right-hand term may carry its sign
// attached ("= -2OH-" as well as "= - 2OH-"). A component named twice
// accumulates. The left-hand side must be a well-formed term but is not
// stored.
//
// A chemical name carries its charge at its end: "Ca+2" is Ca with +2,
// "SO4-2" is SO4 with -2, "Na+" +1, "Cl-" -1, "Fe(OH)2+" +1, "Fe2+" is Fe2
// with +1, "H2O" and "CaCO3(s)" 0. A name begins with a letter or digit and
// is made of letters, digits and parentheses up to its charge.
//
// Every malformed reaction or name stops the program with the messages of
// the routine that found it; nothing is returned on failure.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/listdirected.hpp"
#include "tools/wqtext/chemdatabase.hpp"

namespace pelunaGeochemPreproc {

// ---- character classes -----------------------------------------------------

constexpr bool ISDIGIT(char c) { return c >= '0' && c <= '9'; }
constexpr bool ISLETTER(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool ISALPHANUMERIC(char c) { return ISDIGIT(c) || ISLETTER(c); }
constexpr bool ISPAREN(char c) { return c == '(' || c == ')'; }
constexpr bool ISSIGN(char c) { return c == '+' || c == '-'; }

// ---- tokenizer ---------------------------------------------------------------

// One free-form read of a text already taken from the file (an internal
// read). Unlike a read from the file it succeeds only when every target gets
// a value of its own: an empty field or a slash where a value is due counts
// as the end of the data (negative status), since it would leave a value
// from before in place; a value of the wrong kind, and a real that is not a
// finite number, are read errors (positive status). 0 on success.
int ReadInternal(std::string_view text, std::span<const listdirected::Target> targets);

// Removes the first symbol from the front of the text and returns it: the
// first value of the text read free-form (a comma or a slash also ends it),
// after which the whole field up to the next blank or tab is dropped and the
// rest left-adjusted. Nothing left to read stops the program.
std::string GetNextSymbol(std::string_view& text);

// Takes the next symbol and stops the program unless it is `expected`;
// returns it.
std::string Expect(std::string_view& text, std::string_view expected);

// ---- reactions and names -----------------------------------------------------

// Parses one reaction, from "[" to "]", adding each right-hand coefficient to
// the entry of its component in `stoich` (one entry per component; the caller
// zeroes it). ownerName (the species' or phase's name) appears in messages
// only.
void ParseChemReaction(std::string_view ownerName, std::string_view reaction,
                       const geochemsections::DatabaseStores& stores, std::span<float> stoich);

// Takes one term from the front of the text: its name (charge included), its
// coefficient and the charge of the name.
void ReadChemComp(std::string_view& text, std::string& compName, int& coefficient, int& charge);

// Splits a term into its coefficient and the position (from 0) where its
// name starts.
void DetermineStoichCoeff(std::string_view term, int& coefficient, std::size_t& nameStart);

// Checks a chemical name and splits it into the name proper and its charge.
void ExtractChargeAndChemName(std::string_view compName, std::string& chemName, int& charge);

// The charge of a name, as ExtractChargeAndChemName finds it.
int CHARGEFROMNAME(std::string_view compName);

// Adds the signed coefficient to the entry of the named component.
void ADDTOSTOICHIOMETRY(const geochemsections::DatabaseStores& stores, std::string_view compName, int coefficient,
                        std::span<float> stoich);

}  // namespace pelunaGeochemPreproc

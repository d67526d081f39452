// The water-quality model's input layer on the side of the simulation file:
// the binding to the file, the input mode, and the item readers through which
// the initial-conditions readers, the water-quality data initialisation and
// the forcing-data engine take the stored initialisation and forcing texts,
// one line per call and a fixed kind of item per reader.
//
// Input modes. Abstract input (the only mode the simulation program runs
// with): the texts are stored line by line in the simulation file
// (pnsimio.hpp); a reader fetches the next stored line into a buffer and
// reads its items from that line alone, so too few values on the line are a
// read error. Text input: a caller opens a text file on a numbered unit of
// its own (OpenTextUnit) and puts the unit number into the record's file_id;
// a reader then takes its items straight from that file, going on to the
// next lines while values are missing.
//
// Items are read free-form (common/freeform.hpp): blanks or a comma separate
// values, a slash ends the values and leaves the items not yet read
// unchanged, an empty field between two commas leaves its item unchanged,
// r*v repeats a value, quoted words may hold blanks and commas, and whatever
// follows the last item on a line is ignored. A text item is made exactly as
// long as its destination: blank-padded, or cut to its first characters.
//
// Every reader names its caller and a call number, which appear only in its
// failure lines. A failure writes the reader's lines to standard output and
// stops the run (zlt::Stop) with the reader's stop text; the only read that
// returns a failure instead is a text item read with a status argument.
//
// The readers keep nothing between calls: the position in a stored text
// lives in the caller's PnFileRecord (one stored line consumed per call), the
// position in a text file in its unit. Each InputLayer belongs to one model.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/freeform.hpp"
#include "common/listdirected.hpp"
#include "wq/input/strided.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace peluna_input {

using pnsimio::PnFileRecord;

struct InputLayer {
  pnsimio::PnSimIO io;          // the binding to the simulation file
  bool AbstractIOFlag = false;  // true: the texts come from the simulation file
  // Text input: the files the callers opened, by unit number.
  std::map<int, listdirected::Input> units;
  // Work space of the readers, kept so that a read allocates nothing once
  // the first reads have sized it.
  std::string line;
  std::vector<freeform::Target> targets;
};

// ---- binding and input mode ------------------------------------------------------

// Binds the simulation-file readers to the file of the driver (pnsimio's
// InitPNSimIO_OK: the lake's simulation file under driver 2, the file
// "PELUNA.nc" under the other drivers); stops when that fails.
void InitPN_IO(InputLayer& input, int driver, int trSimFileId, int pnSimFileId);
// Sets AbstractIOFlag from the file's flag pelunaAbstractInput; stops when it
// cannot be read.
void Set_Abstract_IO_Flag(InputLayer& input);

// Text input: opens a text file on a unit (an existing unit of that number is
// closed first). 0, or the system's error number.
int OpenTextUnit(InputLayer& input, int unit, const std::string& path);
void CloseTextUnit(InputLayer& input, int unit);

// ---- stored initialisation texts ---------------------------------------------------

// Opens the stored initialisation text of that name at line 0; stops when
// it is not stored and in text mode.
void Open_Init_File(const InputLayer& input, std::string_view name, PnFileRecord& record, std::string_view caller,
                    int callNum);

void Get_Init_DataItem_Int(InputLayer& input, PnFileRecord& record, int& value, std::string_view caller,
                           int callNum);
void Get_Init_DataItem_3Int(InputLayer& input, PnFileRecord& record, int& first, int& second, int& third,
                            std::string_view caller, int callNum);
// n integers into elements 0..n-1 (none for n <= 0, a line still consumed).
void Get_Init_DataItem_VecInt(InputLayer& input, PnFileRecord& record, StridedView<int> values, int n,
                              std::string_view caller, int callNum);
// n integers, then one text of `width` characters.
void Get_Init_DataItem_VecIntStr(InputLayer& input, PnFileRecord& record, StridedView<int> values, int n,
                                 std::string& text, std::size_t width, std::string_view caller, int callNum);
void Get_Init_DataItem_Real(InputLayer& input, PnFileRecord& record, float& value, std::string_view caller,
                            int callNum);
// count reals into elements 0..count-1 (none for count <= 0, a line still
// consumed); the others are left alone.
void Get_Init_DataItem_VecReal(InputLayer& input, PnFileRecord& record, StridedView<float> values, int count,
                               std::string_view caller, int callNum);
// As many reals as the vector has elements.
void Get_Init_DataItem_VecRealnoN(InputLayer& input, PnFileRecord& record, StridedView<float> values,
                                  std::string_view caller, int callNum);
// One text of `width` characters: format "*" (trailing blanks ignored) reads
// one free-form word, "(An)" the first n characters of the line. With a
// status, a failed read returns its status (0: read) without a word.
void Get_Init_DataItem_Str(InputLayer& input, PnFileRecord& record, std::string_view format, std::string& value,
                           std::size_t width, std::string_view caller, int callNum, int* status = nullptr);
// Steps back one line; stops when that fails.
void BACK_INIT_ONE_LINE(InputLayer& input, PnFileRecord& record, std::string_view caller, int callNum);

// ---- stored forcing texts ----------------------------------------------------------

// Binds the record to the stored forcing configuration or data file of that
// name, at line 0. True, or a stop (a name that is not stored, text mode).
bool Open_Forcing_File(const InputLayer& input, std::string_view name, PnFileRecord& record,
                       std::string_view caller, int callNum);

void Get_Forcing_DataItem_Int(InputLayer& input, PnFileRecord& record, int& value, std::string_view caller,
                              int callNum);
void GET_FORCING_DATAITEM_REAL_SNGL(InputLayer& input, PnFileRecord& record, float& value,
                                    std::string_view caller, int callNum);
void GET_FORCING_DATAITEM_REAL_DBLE(InputLayer& input, PnFileRecord& record, double& value,
                                    std::string_view caller, int callNum);
// As Get_Init_DataItem_Str. With a status, the end of a stored data file
// (every line delivered) is a negative status too: the end of its data.
void Get_Forcing_DataItem_Str(InputLayer& input, PnFileRecord& record, std::string_view format, std::string& value,
                              std::size_t width, std::string_view caller, int callNum, int* status = nullptr);
// count words of `width` characters into elements 0..count-1.
void Get_Forcing_DataItem_VecStr(InputLayer& input, PnFileRecord& record, StridedView<std::string> values,
                                 std::size_t width, int count, std::string_view caller, int callNum);
// A word, a real and an integer from one line.
void Get_Forcing_DataItem_StrRealInt(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     float& real, int& integer, std::string_view caller, int callNum);
// The same with the real in double precision (times that must keep their
// fraction of a day).
void Get_Forcing_DataItem_StrRealInt(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     double& real, int& integer, std::string_view caller, int callNum);
// A word and count reals. From a stored line the whole vector is cleared
// first, so an element the line gives no value holds 0.
void Get_Forcing_DataItem_StrVecReal(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     StridedView<float> values, int count, std::string_view caller, int callNum);
void Get_Forcing_DataItem_VecInt(InputLayer& input, PnFileRecord& record, StridedView<int> values, int count,
                                 std::string_view caller, int callNum);
void Get_Forcing_DataItem_VecReal(InputLayer& input, PnFileRecord& record, StridedView<float> values, int count,
                                  std::string_view caller, int callNum);
void Get_Forcing_DataItem_VecIntStr(InputLayer& input, PnFileRecord& record, StridedView<int> values, int count,
                                    std::string& word, std::size_t width, std::string_view caller, int callNum);
// Steps back one line, so the next read delivers the line read last again;
// stops when nothing has been read yet.
void Back_Forcing_One_Line(InputLayer& input, PnFileRecord& record, std::string_view caller, int callNum);

}  // namespace peluna_input

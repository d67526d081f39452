// The item readers of the stored initialisation and forcing texts: items
// from one stored line per call, their failure lines and stops, and the same
// readers on text files in text mode.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/input/peluna_input.hpp"

namespace {

using peluna_input::PnFileRecord;
using peluna_input::StridedView;
using testsupport::Capture;
using testsupport::Outcome;
namespace pi = peluna_input;

// Both names are passed as the caller's name and come back in the failure lines as "called from
// ...", so the expected texts below depend on their spelling.
constexpr const char* kReader = "ReadInitialFile";
constexpr const char* kEngine = "FD_Data_init";

// Binds a fresh input layer to a simulation file generated from items.cdl and hands out records
// placed at a chosen line. A record holds the reading position, so opening the text again is how a
// test starts over, and a record from Init(n) or Forcing(n) has its next read on line n + 1. The
// expected values in the tests are tied to the line order of the stored texts.
class Items : public inputtest::BoundFile {
 protected:
  // Runs before each test on a new fixture object, so a test may switch AbstractIOFlag off without
  // affecting the others.
  void SetUp() override { Bind(pnsimiotest::Generate(dir_, inputtest::InputCdl("items.cdl"))); }

  // The initialisation text opened and `skip` lines passed over.
  PnFileRecord Init(int skip = 0, const char* name = "init.txt") {
    PnFileRecord record;
    const Outcome out = Capture([&] {
      pi::Open_Init_File(input_, name, record, kReader, 1);
      // A count of 0 takes no items but still uses up a line, so blank lines and lines that are
      // not numbers can be passed over without a read error.
      for (int k = 0; k < skip; ++k) pi::Get_Init_DataItem_VecReal(input_, record, {}, 0, kReader, 2);
    });
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns the record.
    EXPECT_FALSE(out.stopped) << out.out;
    return record;
  }

  // The boundary forcing configuration opened and `skip` lines passed over.
  PnFileRecord Forcing(int skip = 0, const char* name = "bnd.txt") {
    PnFileRecord record;
    const Outcome out = Capture([&] {
      EXPECT_TRUE(pi::Open_Forcing_File(input_, name, record, kEngine, 1));
      int value = 0;
      std::string word;
      for (int k = 0; k < skip; ++k) pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 8, kEngine, 2, &value);
    });
    EXPECT_FALSE(out.stopped) << out.out;
    // line_num counts the lines used up, including a blank one whose read gave no item.
    EXPECT_EQ(record.line_num, skip);
    return record;
  }
};

TEST_F(Items, IntegersTakeTheirItemsFromOneLineEach) {
  PnFileRecord record = Init();
  int a = -1, b = -1, c = -1;
  const Outcome out = Capture([&] {
    pi::Get_Init_DataItem_3Int(input_, record, a, b, c, kReader, 1);
    EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{7, 8, 9}));  // the words after them ignored
    // Reset to -1 so that the next read shows which variables it leaves alone: "5 /" sets a to 5,
    // and b and c keep their -1.
    a = b = c = -1;
    pi::Get_Init_DataItem_3Int(input_, record, a, b, c, kReader, 1);  // "5 /": the slash ends the values
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{5, -1, -1}));
  EXPECT_EQ(record.line_num, 2);
}

TEST_F(Items, RealVectorsTakeCountValuesIntoStridedElements) {
  PnFileRecord record = Init(2);
  // Column 0 of a table of 3 rows by 2 columns held row after row.
  std::array<float, 6> table{-1, -1, -1, -1, -1, -1};
  std::array<float, 5> vector{-1, -1, -1, -1, -1};
  const Outcome out = Capture([&] {
    // The view is three elements with a step of 2, so the values land in elements 0, 2 and 4 of
    // the table and the other column keeps its -1.
    pi::Get_Init_DataItem_VecReal(input_, record, StridedView<float>(table.data(), 3, 2), 3, kReader, 6);
    record = Init(2);
    pi::Get_Init_DataItem_VecReal(input_, record, vector, 4, kReader, 6);
    pi::Get_Init_DataItem_VecReal(input_, record, vector, 0, kReader, 6);  // no items, a line passed over
    pi::Get_Init_DataItem_VecReal(input_, record, vector, -3, kReader, 6);
  });
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(table, (std::array<float, 6>{1.5f, -1, 2.5f, -1, 3.5f, -1}));
  EXPECT_EQ(vector, (std::array<float, 5>{1.5f, 2.5f, 3.5f, 4.5f, -1}));  // 9.9 ignored
  EXPECT_EQ(record.line_num, 5);
}

TEST_F(Items, FreeFormRulesOfTheItems) {
  PnFileRecord record = Init(8);
  float real = 0;
  std::array<int, 3> ints{};
  std::string word = "x";
  std::array<float, 3> three{-1, -1, -1};
  std::array<float, 3> repeated{};
  std::string quoted;
  const Outcome out = Capture([&] {
    pi::Get_Init_DataItem_Real(input_, record, real, kReader, 9);  // "3e2"
    pi::Get_Init_DataItem_VecIntStr(input_, record, ints, 3, word, 10, kReader, 10);
    pi::Get_Init_DataItem_VecReal(input_, record, three, 3, kReader, 11);          // "1,,3"
    // No count is passed: the size of the destination sets how many values are wanted, and "3*2.0"
    // stands for three values of 2.0.
    pi::Get_Init_DataItem_VecRealnoN(input_, record, repeated, kReader, 12);       // "3*2.0"
    pi::Get_Init_DataItem_Str(input_, record, "*", quoted, 12, kReader, 13);       // a quoted word
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(real, 300.0f);
  EXPECT_EQ(ints, (std::array<int, 3>{4, 5, 6}));
  EXPECT_EQ(word, "DINOF     ");
  EXPECT_EQ(three, (std::array<float, 3>{1, -1, 3}));  // the empty field leaves its element
  EXPECT_EQ(repeated, (std::array<float, 3>{2, 2, 2}));
  // Inside quotes the comma and the blank are text, not separators. The word is exactly 12
  // characters long, so the width neither cuts nor pads it.
  EXPECT_EQ(quoted, "quoted, word");
}

TEST_F(Items, TextItemsByFormat) {
  struct Case {
    int line;
    const char* format;
    std::size_t width;
    const char* want;
  };
  const Case cases[] = {
      {5, "*", 4, "CO_I"},
      {5, "*   ", 10, "CO_I      "},  // trailing blanks of the format do not count
      {5, "(A10)", 10, "CO_I   12."},
      {6, "(A10)", 10, "DO        "},
      {1, "*", 3, "7  "},
      {10, "*", 2, "4 "},
  };
  for (const Case& c : cases) {
    PnFileRecord record = Init(c.line - 1);
    std::string value;
    const Outcome out = Capture([&] { pi::Get_Init_DataItem_Str(input_, record, c.format, value, c.width, kReader, 3); });
    EXPECT_FALSE(out.stopped) << out.out;
    EXPECT_EQ(value, c.want) << c.line << ' ' << c.format;
  }
  // With a status a failed read returns it, writes nothing and leaves the value.
  PnFileRecord record = Init(6);
  std::string value = "keep";
  int status = 0;
  const Outcome out = Capture([&] { pi::Get_Init_DataItem_Str(input_, record, "*", value, 4, kReader, 3, &status); });
  EXPECT_EQ(out.out, "");
  EXPECT_LT(status, 0);
  EXPECT_EQ(value, "keep");
}

TEST_F(Items, ReadErrorsOfAStoredLineStop) {
  struct Case {
    int line;
    std::function<void(PnFileRecord&)> read;
    std::string lines;
    std::string stop;
  };
  int i = 0;
  std::array<float, 4> v{};
  std::string s;
  // The first case asks for four values of a line that holds two: a stored read never goes on to
  // the next line to find the rest. The report ends with the text of the line, or with just its
  // number and file when the line is blank. The call number is printed two characters wide, hence
  // "[ 6]" and "[42]".
  const Case cases[] = {
      {4, [&](PnFileRecord& rec) { pi::Get_Init_DataItem_VecReal(input_, rec, v, 4, kReader, 6); },
       " Get_Init_DataItem_VecReal:  error while reading from internal file   readStatus =   -1\n"
       "    Get_Init_DataItem called from ReadInitialFile   call_num = [ 6]\n"
       "    line 4 of init.txt: 1.0 2.0\n",
       "Get_Init_DataItem_VecReal:  internal file read error"},
      {7, [&](PnFileRecord& rec) { pi::Get_Init_DataItem_Int(input_, rec, i, kReader, 3); },
       " Get_Init_DataItem_Int:  error while reading from internal file   readStatus =   -1\n"
       "    GetFileInput_Init_DataItem called from ReadInitialFile   call_num = [ 3]\n"
       "    line 7 of init.txt\n",
       "Get_Init_DataItem_Int:  internal file read error"},
      {7, [&](PnFileRecord& rec) { pi::Get_Init_DataItem_Str(input_, rec, "*", s, 4, "InitialiseFromFile", 42); },
       " Get_Init_DataItem_Str:  error while reading from internal file   readStatus =   -1\n"
       "    Get_Init_DataItem called from InitialiseFromFile   call_num = [42]\n"
       "    line 7 of init.txt\n",
       "Get_Init_DataItem_Str:  internal file read error"},
  };
  for (const Case& c : cases) {
    PnFileRecord record = Init(c.line - 1);
    const Outcome out = Capture([&] { c.read(record); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.out, c.lines);
    EXPECT_EQ(out.stopMessage, c.stop);
    EXPECT_EQ(out.exitStatus, zlt::kExitFailure);
  }
  // A malformed value has a positive status.
  PnFileRecord record = Init(7);
  const Outcome out = Capture([&] { pi::Get_Init_DataItem_Int(input_, record, i, kReader, 7); });  // "12.5"
  ASSERT_TRUE(out.stopped);
  EXPECT_NE(out.out.find("readStatus = 5010"), std::string::npos) << out.out;
}

TEST_F(Items, ReadingPastTheLastStoredLineStops) {
  // extra.txt holds a single line, so the first read uses it up and the second finds the counter
  // already equal to the number of lines.
  PnFileRecord record = Init(0, "extra.txt");
  int value = 0;
  const Outcome out = Capture([&] {
    pi::Get_Init_DataItem_Int(input_, record, value, kReader, 1);
    EXPECT_EQ(value, 42);
    pi::Get_Init_DataItem_Int(input_, record, value, kReader, 1);
  });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            " GetPNInitFileInNextLine_OK: The line counter exceeds the number of lines in the file.\n"
            "    line counter =    1    Number of lines =    1\n"
            " GetFileInput_InitFileInput_DataItem_Int:  error from procedure GetPNInitNextLine_OK\n"
            "    Get_Init_DataItem called from ReadInitialFile   call_num = [ 1]\n");
  EXPECT_EQ(out.stopMessage, "Get_Init_DataItem_Int:  error from GetPNInitNextLine_OK");

  // A text reader says that nothing can be read, with a status too.
  std::string word;
  int status = 0;
  // Passing a status does not prevent this stop: in an initialisation text it covers a failed read
  // of an existing line, not a missing line. Forcing texts differ, as the test of q1.txt below
  // shows. The call number 100 does not fit its two characters and is printed as "**".
  const Outcome str = Capture([&] { pi::Get_Init_DataItem_Str(input_, record, "*", word, 4, kReader, 100, &status); });
  ASSERT_TRUE(str.stopped);
  EXPECT_NE(str.out.find("    Get_Init_DataItem called from ReadInitialFile   call_num = [**]\n"
                         "    Can't even get data from SimFile so have to stop\n"),
            std::string::npos)
      << str.out;
  EXPECT_EQ(str.stopMessage, "Get_Init_DataItem_Str:  error from GetPNInitNextLine_OK");
}

TEST_F(Items, OpeningAnInitialisationText) {
  PnFileRecord record;
  Outcome out = Capture([&] { pi::Open_Init_File(input_, "missing.txt", record, "InitialiseFromFile", 1); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            " OpenPNInit_OK: Unable to find the file, missing.txt\n"
            " Open_Init_File:  error from procedure OpenPNInitFileIn_OK\n"
            "    Open_Init_File called from InitialiseFromFile   call_num = [ 1]\n");
  EXPECT_EQ(out.stopMessage, "Open_Init_File:  error from OpenPNInitFileIn_OK");

  // False selects text mode. The name init.txt does exist in the file, so it is the mode alone
  // that makes the opening stop.
  input_.AbstractIOFlag = false;
  out = Capture([&] { pi::Open_Init_File(input_, "init.txt", record, kReader, 1); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            " Open_Init_File:  Conflict: this abstract IO function has been invoked when\n"
            "    PELUNA input mode has been set to \"text input\": - Program logic error.\n"
            "    Open_Init_File called from ReadInitialFile   call_num = [ 1]\n");
  EXPECT_EQ(out.stopMessage, "Open_Init_File:  this abstract IO function has been invoked when input mode is text");
}

TEST_F(Items, ACountBeyondTheVectorIsRefused) {
  PnFileRecord record = Init(2);
  std::array<float, 3> v{};
  const Outcome out = Capture([&] { pi::Get_Init_DataItem_VecReal(input_, record, v, 4, kReader, 5); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "Get_Init_DataItem_VecReal:  count exceeds the destination");
  EXPECT_EQ(v, (std::array<float, 3>{}));
}

// ---- forcing texts ------------------------------------------------------------------

TEST_F(Items, ForcingItemsFromStoredLines) {
  PnFileRecord record = Forcing();
  int value = 0;
  std::string word;
  float real = 0;
  int integer = 0;
  std::array<float, 5> v{9, 9, 9, 9, 9};
  Outcome out = Capture([&] {
    pi::Get_Forcing_DataItem_Int(input_, record, value, kEngine, 3);  // "12 further words"
    // Starts at 1 so that the negative value expected below must have been set by the reader.
    int status = 1;
    pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 8, kEngine, 4, &status);  // a blank line
    EXPECT_LT(status, 0);
    pi::Get_Forcing_DataItem_StrRealInt(input_, record, word, 8, real, integer, kEngine, 5);
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(value, 12);
  EXPECT_EQ(word, "Q1      ");
  EXPECT_EQ(real, 12.5f);
  EXPECT_EQ(integer, 3);

  // The vector is cleared first: what the line does not give reads 0.
  record = Forcing(4);
  out = Capture([&] {
    pi::Get_Forcing_DataItem_StrVecReal(input_, record, word, 8, v, 3, kEngine, 6);  // 4 values, 3 read
    EXPECT_EQ(v, (std::array<float, 5>{0.5f, 1.0f, 2.0f, 0, 0}));
    // Filled with 9 again so that the zeros can only come from the reader. All five elements are
    // cleared, not just the three asked for, and the slash in "TEMP 0.5 /" then leaves elements 1
    // and 2 at 0.
    v.fill(9);
    record = Forcing(6);
    pi::Get_Forcing_DataItem_StrVecReal(input_, record, word, 8, v, 3, kEngine, 6);  // "TEMP 0.5 /"
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(word, "TEMP    ");
  EXPECT_EQ(v, (std::array<float, 5>{0.5f, 0, 0, 0, 0}));

  // "EOF" is a word like any other.
  record = Forcing(7);
  int status = 1;
  out = Capture([&] { pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 10, kEngine, 8, &status); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(word, "EOF       ");
}

TEST_F(Items, ForcingVectorsAndDoublesFromTheFirstLine) {
  // The first line of bnd.txt: "12 further words".
  double real = 0;
  std::array<int, 2> ints{-1, -1};
  std::array<float, 2> reals{-1, -1};
  std::array<std::string, 4> words{"a", "b", "c", "d"};
  std::string word;
  PnFileRecord record;
  const Outcome out = Capture([&] {
    // Each reader uses up a line, so the text is opened again before every call to give all five
    // the same line.
    record = Forcing();
    pi::GET_FORCING_DATAITEM_REAL_DBLE(input_, record, real, kEngine, 1);
    record = Forcing();
    pi::Get_Forcing_DataItem_VecInt(input_, record, ints, 1, kEngine, 2);
    record = Forcing();
    pi::Get_Forcing_DataItem_VecReal(input_, record, reals, 1, kEngine, 3);
    record = Forcing();
    pi::Get_Forcing_DataItem_VecIntStr(input_, record, ints, 1, word, 3, kEngine, 4);
    record = Forcing();
    pi::Get_Forcing_DataItem_VecStr(input_, record, words, 7, 3, kEngine, 5);
  });
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(real, 12.0);
  EXPECT_EQ(ints, (std::array<int, 2>{12, -1}));
  // The second element keeps its -1: unlike Get_Forcing_DataItem_StrVecReal, this reader does not
  // clear the vector first.
  EXPECT_EQ(reals, (std::array<float, 2>{12.0f, -1}));
  EXPECT_EQ(word, "fur");
  // Three words of width 7 are taken: "12" and "words" are padded, "further" fits exactly, and the
  // fourth element is not touched. The width of 3 in the call before cut the same word to "fur".
  EXPECT_EQ(words, (std::array<std::string, 4>{"12     ", "further", "words  ", "d"}));
  EXPECT_EQ(record.line_num, 1);
}

TEST_F(Items, ForcingReadErrorsStop) {
  struct Case {
    int skip;
    std::function<void(PnFileRecord&)> read;
    std::string first;
    std::string stop;
  };
  int value = 0;
  std::string word;
  float real = 0;
  std::array<float, 5> v{};
  const Case cases[] = {
      {1, [&](PnFileRecord& r) { pi::Get_Forcing_DataItem_Int(input_, r, value, kEngine, 8); },
       " Get_Forcing_DataItem_Int:  error while reading from internal file   readStatus =   -1",
       "Get_Forcing_DataItem_Int:  internal file read error"},
      {3, [&](PnFileRecord& r) { pi::Get_Forcing_DataItem_StrRealInt(input_, r, word, 8, real, value, kEngine, 8); },
       " Get_Forcing_DataItem_StrRealInt:  error while reading from internal file   readStatus =   -1",
       "Get_Forcing_DataItem_StrRealInt:  internal file read error"},
      {5, [&](PnFileRecord& r) { pi::Get_Forcing_DataItem_StrVecReal(input_, r, word, 8, v, 3, kEngine, 8); },
       " Get_Forcing_DataItem_StrVecReal:  error while reading from internal file   readStatus =   -1",
       "Get_Forcing_DataItem_StrVecReal:  internal file read error"},
      {1, [&](PnFileRecord& r) { pi::GET_FORCING_DATAITEM_REAL_SNGL(input_, r, real, kEngine, 8); },
       " Get_Forcing_DataItem_Real:  error while reading from internal file   readStatus =   -1",
       "Get_Forcing_DataItem_Real:  internal file read error"},
  };
  for (const Case& c : cases) {
    PnFileRecord record = Forcing(c.skip);
    const Outcome out = Capture([&] { c.read(record); });
    ASSERT_TRUE(out.stopped);
    // The line read last, its file and the text found there.
    const std::string where = "    line " + std::to_string(record.line_num) + " of bnd.txt";
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the output and leaves the text quoted after the file name open.
    EXPECT_EQ(out.out.rfind(c.first + "\n    Get_Forcing_DataItem called from FD_Data_init   call_num = [ 8]\n" + where,
                            0),
              0U)
        << out.out;
    EXPECT_EQ(out.stopMessage, c.stop);
  }
}

TEST_F(Items, TheEndOfAStoredDataFileIsTheEndOfItsData) {
  // q1.txt has two lines and both are passed over here, so the next read is already beyond the
  // end. With a status that is reported quietly as a negative value and the word is kept.
  PnFileRecord record = Forcing(2, "q1.txt");
  std::string word = "keep";
  int status = 0;
  Outcome out = Capture([&] { pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 8, kEngine, 9, &status); });
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(out.out, "");
  EXPECT_LT(status, 0);
  EXPECT_EQ(word, "keep");

  // Without a status it stops.
  out = Capture([&] { pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 8, kEngine, 9); });
  ASSERT_TRUE(out.stopped);
  // The line counter is still 2 after two attempts, so a read beyond the end does not advance the
  // record.
  EXPECT_EQ(out.out,
            " GetPNForcingNextLine_OK: The line counter exceeds the number of lines in the file.\n"
            "    line counter =    2    Number of lines =    2\n"
            " Get_Forcing_DataItem_Str:  error from procedure GetPNForcingNextLine_OK\n"
            "    Get_Forcing_DataItem called from FD_Data_init   call_num = [ 9]\n"
            "    Can't even get data from SimFile so have to stop\n");
  EXPECT_EQ(out.stopMessage, "Get_Forcing_DataItem_Str:  error from GetPNForcingNextLine_OK");
}

TEST_F(Items, SteppingBackOneForcingLine) {
  PnFileRecord record = Forcing();
  // Nothing has been read from this record yet, so there is no line to go back to and the call
  // stops.
  Outcome out = Capture([&] { pi::Back_Forcing_One_Line(input_, record, kEngine, 11); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            " Back_Forcing_One_Line:  error from procedure BackPNForcingOneLine_OK \n"
            "    Back_Forcing_One_Line called from FD_Data_init   call_num = [11]\n");
  EXPECT_EQ(out.stopMessage, "Back_Forcing_One_Line: error from BackPNForcingOneLine_OK");

  record = Forcing(2);
  std::string word;
  float real = 0;
  int integer = 0;
  int status = 0;
  out = Capture([&] {
    pi::Get_Forcing_DataItem_Str(input_, record, "*", word, 8, kEngine, 12, &status);
    pi::Back_Forcing_One_Line(input_, record, kEngine, 13);
    pi::Get_Forcing_DataItem_StrRealInt(input_, record, word, 8, real, integer, kEngine, 14);
  });
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(real, 12.5f);
  EXPECT_EQ(integer, 3);
  EXPECT_EQ(record.line_num, 3);
}

TEST_F(Items, OpeningAForcingText) {
  PnFileRecord record;
  Outcome out = Capture([&] { pi::Open_Forcing_File(input_, "nowhere.txt", record, "WQ_Data_init", 2); });
  ASSERT_TRUE(out.stopped);
  EXPECT_NE(out.out.find(" Open_Forcing_File:  error from procedure OpenPNForcing_OK\n"
                         "    Open_Forcing_File called from WQ_Data_init   call_num = [ 2]\n"),
            std::string::npos)
      << out.out;
  EXPECT_EQ(out.stopMessage, "Open_Forcing_File:  error from OpenPNForcing_OK");

  input_.AbstractIOFlag = false;
  out = Capture([&] { pi::Open_Forcing_File(input_, "bnd.txt", record, "WQ_Data_init", 2); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            " Open_Forcing_File:  Conflict: this abstract IO function has been invoked when\n"
            "    PELUNA input mode has been set to \"text input\".\n"
            "    Open_Forcing_File called from WQ_Data_init   call_num = [ 2]\n");
}

// ---- text mode ------------------------------------------------------------------------

TEST_F(Items, TextModeReadsGoOnToTheNextLines) {
  // Six lines, the fourth of them blank. The reads below depend on this layout.
  const std::string path = dir_.Write("init.txt", "1.5 2.5 3.5\n4.5 9\n7\n\nTEMP 2 3\nx\n");
  input_.AbstractIOFlag = false;
  ASSERT_EQ(pi::OpenTextUnit(input_, 40, path), 0);
  // The record carries unit 40, the number the text was opened under just above. Text mode reads
  // find their file by that number, so the unit must be open before the first read.
  PnFileRecord record{0, 40, 0};
  std::array<float, 4> v{};
  std::array<float, 3> w{9, 9, 9};
  int value = 0;
  std::string word;
  const Outcome out = Capture([&] {
    pi::Get_Init_DataItem_VecReal(input_, record, v, 4, kReader, 1);  // the fourth value from the next line
    pi::Get_Init_DataItem_Int(input_, record, value, kReader, 2);
    EXPECT_EQ(value, 7);
    pi::BACK_INIT_ONE_LINE(input_, record, kReader, 3);
    value = 0;
    pi::Get_Init_DataItem_Int(input_, record, value, kReader, 4);     // the same line again
    pi::Get_Forcing_DataItem_StrVecReal(input_, record, word, 4, w, 2, kEngine, 5);  // past the blank line
  });
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(v, (std::array<float, 4>{1.5f, 2.5f, 3.5f, 4.5f}));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(word, "TEMP");
  EXPECT_EQ(w, (std::array<float, 3>{2, 3, 9}));  // not cleared in text mode

  const Outcome error = Capture([&] { pi::Get_Init_DataItem_Int(input_, record, value, kReader, 6); });  // "x"
  ASSERT_TRUE(error.stopped);
  EXPECT_EQ(error.out,
            " Get_Init_DataItem_Int:  error while reading from text file   readStatus = 5010\n"
            "    logical unit number =   40   Called from ReadInitialFile   call_num = [ 6]\n"
            "    line 6 of " + path + "\n");
  EXPECT_EQ(error.stopMessage, "Get_Init_DataItem_Int:  text file read error");
}

}  // namespace

// The element scanner with a sink of places: where each token begins and how
// long it is, and what ended the data where; whatever the size of the blocks
// the input reads (tokens across the end of a block are gathered), the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "statsfile/element_reader.h"
#include "statsfile/text_input.h"
#include "test_support.h"

namespace {

// The places of the tokens and of the end, as text: "0+1 2+3 end@6 file".
struct PlacesSink {
  std::string Places;

  size_t CommonToken(const uint8_t*, const uint8_t*) { return 0; }
  int Token(const uint8_t* token, size_t length, uint64_t offset) {
    Places += std::to_string(offset) + "+" + std::to_string(length) + " ";
    return token[0] == 'x' ? InvalidNumericFormat : 0;
  }
  void DataEnd(DataEnding ending, uint64_t offset) {
    const char* how = ending == DataEnding::FileEnd ? "file" : ending == DataEnding::EmptyLine ? "empty line" : "ctrl-z";
    Places += "end@" + std::to_string(offset) + " " + how;
  }
};

// Every element of bytes by NextElement, with blocks of blockSize bytes.
std::string PlacesOf(const std::string& bytes, size_t blockSize) {
  std::unique_ptr<TextInput> input(new TextInput);
  OpenTextMemory(*input, InputSettings{&SystemFileOperations, {}, blockSize}, bytes.data(), bytes.size());
  PlacesSink sink;
  for (int k = 0; k < 100; ++k) {
    const Outcome outcome = NextElement(*input, sink);
    if (outcome.Kind == OutcomeKind::Stop) return sink.Places + "stop " + std::to_string(outcome.Number);
    if (!outcome.Ok()) break;
  }
  return sink.Places;
}

TEST(ElementReaderTest, GivesTheSinkEveryTokensPlaceAndTheEndOfTheData) {
  const struct {
    const char* What;
    std::string Bytes;
    std::string Places;
  } cases[] = {
      {"CR LF line ends, the physical end", "1 2\r\n3", "0+1 2+1 5+1 end@6 file"},
      {"an empty line after a number", "1\r\n\r\n2", "0+1 end@3 empty line"},
      {"a lone CR ends a line", "1\r\r2", "0+1 end@2 empty line"},
      {"LF line ends are separators", "1\n\n2\n", "0+1 3+1 end@5 file"},
      {"Ctrl-Z while a number is looked for", "1 \x1A 2", "0+1 end@2 ctrl-z"},
      {"Ctrl-Z right after a token", "12\x1A", "0+2 end@2 ctrl-z"},
      {"two empty lines at the start", "\r\n\r\n1", "end@2 empty line"},
      {"blanks after the last number", "7 \t ", "0+1 end@4 file"},
      {"a token of 70 bytes splits after 64", std::string(70, '5'), "0+64 64+6 end@70 file"},
      {"a token that the sink refuses", "1 x2 3", "0+1 2+2 stop 106"},
  };
  for (const auto& c : cases) {
    // A block of the program's size, and blocks of 1, 2 and 5 bytes, which
    // end within tokens and between CR and LF.
    for (size_t blockSize : {ProgramInputBlock, size_t(1), size_t(2), size_t(5)})
      EXPECT_EQ(PlacesOf(c.Bytes, blockSize), c.Places) << c.What << ", blocks of " << blockSize;
  }
}

}  // namespace

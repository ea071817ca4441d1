// The recovery of damaged and foreign coded files: the fixtures of each kind of damage, a
// property test over files damaged at random from known text, and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "coding/recovery_model.h"
#include "coding/recovery_report.h"
#include "tests/recovery_support.h"

namespace {

using namespace recovery_support;
using recovery::Format;
using recovery::LineState;
using recovery::Score;

// Every certain line is a true line and a decoding the file supports.
void ExpectNoCertainWrong(std::string_view file, const Kept& kept, const std::vector<std::string>& truth,
                          Format format) {
  const std::set<std::string> lines(truth.begin(), truth.end());
  for (const auto& line : kept.lines) {
    EXPECT_TRUE(SupportedBy(file, line, format)) << "line at byte " << line.byte << " not in the file";
    if (line.state == LineState::certain) {
      EXPECT_TRUE(lines.contains(line.text)) << "certain and wrong at byte " << line.byte << ": " << line.text;
    }
  }
}

std::vector<int> Differences(std::size_t count, int d) { return std::vector<int>(count, d); }

const std::vector<std::string> kText = {
    "Dear friends,", "\tthank you for the letter.", "", "\tItem\tCount", "Apples\t12",
    "The weather here is fine, and the garden is green.", "\tWith best wishes,", "\t\tAnna",
};

TEST(RecoveryFixtures, CodedLineFeedCarriageReturnAndEndMarkReadRight) {
  // Tabs coded with differences 1, 4 and 17 become LF, CR and 26 inside the coded lines.
  const std::vector<int> differences = {30, 1, 50, 4, 17, 60, 17, 1};
  const std::string file = CodedV11(kText, differences);
  const Kept kept = Recovered(file);
  EXPECT_EQ(kept.texts(), kText);
  ExpectNoCertainWrong(file, kept, kText, Format::c11);
  EXPECT_TRUE(kept.unreadable.empty());
  ASSERT_EQ(kept.codings.size(), 1u);
  EXPECT_EQ(kept.codings[0].extension, ".txt");
}

// A coded line may hold up to three CR LF of its own (a tab and code 6 under difference 4): it
// is still read, while a span over more real line ends is no line.
TEST(RecoveryFixtures, CodedLineWithThreeCarriageReturnLineFeedsReadsRight) {
  std::vector<std::string> text = kText;
  text[5] = "a\t\x06" "b\t\x06" "c\t\x06" "d and the rest of the line";
  const std::string file = CodedV11(text, {30, 2, 50, 3, 8, 4, 60, 2});
  ASSERT_NE(file.find("e\r\nf\r\ng\r\nh"), std::string::npos);
  const Kept kept = Recovered(file);
  EXPECT_EQ(kept.texts(), text);
  ExpectNoCertainWrong(file, kept, text, Format::c11);
}

TEST(RecoveryFixtures, LineFeedConversionReadsRight) {
  const std::vector<int> differences = {30, 1, 50, 9, 20, 60, 3, 1};
  std::string file = CodedV11(kText, differences);
  std::string converted;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) converted += file[i];
  }
  const Kept kept = Recovered(converted);
  EXPECT_EQ(kept.texts(), kText);
  ExpectNoCertainWrong(converted, kept, kText, Format::c11);
}

// A coded CR LF inside a line (a tab and code 6 under difference 4) that an LF conversion
// turned into an LF alone: the line is read with its CR put back, and certain.
TEST(RecoveryFixtures, LineFeedConversionOfACodedCarriageReturnLineFeedReadsRight) {
  std::vector<std::string> text = kText;
  text[5] = "Totals\t\x06" "after a tab and a six, and the rest of the line";
  const std::string file = CodedV11(text, {30, 2, 50, 3, 8, 4, 60, 2});
  std::string converted;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) converted += file[i];
  }
  const Kept kept = Recovered(converted);
  EXPECT_EQ(kept.texts(), text);
  EXPECT_EQ(kept.certain(), text);
  ExpectNoCertainWrong(converted, kept, text, Format::c11);
}

// A CR lost before an LF is put back into a line's score by the change at its place alone: the
// score of the line with the CRs equals that of the bytes as they are and the changes.
TEST(RecoveryModel, PuttingCodesBackChangesOnlyThePairsWhereTheyGo) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const int d = 1 + static_cast<int>(random() % 9);
    std::string raw;
    for (std::size_t n = 1 + random() % 40; n > 0; --n) raw += random() % 5 == 0 ? '\n' : static_cast<char>(40 + random() % 80);
    std::string withCrs;
    Score expected = recovery::LineScore(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), d, true);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\n' && random() % 2 == 0) {
        const int before = i == 0 ? coding::kLineEdge : static_cast<std::uint8_t>(raw[i - 1]) - d;
        expected += recovery::ScoreChangeOfPutting(before, 13 - d, 10 - d);
        withCrs += static_cast<char>(13 - d);
      }
      withCrs += static_cast<char>(static_cast<std::uint8_t>(raw[i]) - d);
    }
    EXPECT_EQ(recovery::LineScore(reinterpret_cast<const std::uint8_t*>(withCrs.data()), withCrs.size(), 0, true), expected) << round;
  }
}

TEST(RecoveryFixtures, CutFileEndsInAPartialLine) {
  const std::string whole = CodedV11(kText, Differences(kText.size(), 40));
  const std::string file = whole.substr(0, whole.size() - 3);  // "Anna" loses its last letter
  const Kept kept = Recovered(file);
  ASSERT_FALSE(kept.lines.empty());
  const auto& last = kept.lines.back();
  EXPECT_EQ(last.state, LineState::partial);
  EXPECT_EQ(kText.back().rfind(last.text, 0), 0u) << last.text;  // a start of the true line
  ExpectNoCertainWrong(file, kept, kText, Format::c11);
  EXPECT_EQ(std::vector<std::string>(kept.certain()), std::vector<std::string>(kText.begin(), kText.end() - 1));
}

TEST(RecoveryFixtures, CodingAppendedOverAnEndMarkCutsThatLine) {
  // The last line holds a tab coded with 17: a 26 in the file's last bytes, where the next
  // coding is written.
  const std::vector<std::string> first = {"A first line of the older text.", "The last line\tends here."};
  const std::vector<std::string> second = {"Newer text, one line."};
  const std::string file = AppendedOver(CodedV11(first, {33, 17}), CodedV11(second, {44}, ".doc"));
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.codings.size(), 2u);
  EXPECT_EQ(kept.codings[1].extension, ".doc");
  ASSERT_GE(kept.lines.size(), 3u);
  EXPECT_EQ(kept.lines[0].text, first[0]);
  EXPECT_EQ(kept.lines[1].state, LineState::partial);
  EXPECT_EQ(kept.lines[1].text, "The last line");
  EXPECT_EQ(kept.lines[1].length, static_cast<int>(first[1].size()));
  EXPECT_EQ(kept.lines[2].text, second[0]);
  std::vector<std::string> truth = first;
  truth.push_back(second[0]);
  ExpectNoCertainWrong(file, kept, truth, Format::c11);
}

TEST(RecoveryFixtures, PaddingIsReportedAndNotText) {
  const std::string file = CodedV11(kText, Differences(kText.size(), 70)) + std::string(300, '\x1a');
  const Kept kept = Recovered(file);
  EXPECT_EQ(kept.certain(), kText);
  ASSERT_EQ(kept.padding.size(), 1u);
  EXPECT_EQ(kept.padding[0].second, static_cast<std::int64_t>(file.size()));
  EXPECT_TRUE(kept.unreadable.empty());
}

TEST(RecoveryFixtures, StrayBytesAreUnreadableAndTheRestCertain) {
  const std::string coded = CodedV11(kText, Differences(kText.size(), 25));
  const std::size_t middle = coded.find("\r\n ", coded.size() / 2) + 2;
  const std::string stray = "x\x01\x7f#(garbage)\x05";
  const std::string file = coded.substr(0, middle) + stray + coded.substr(middle);
  const Kept kept = Recovered(file);
  EXPECT_EQ(kept.certain(), kText);
  ASSERT_EQ(kept.unreadable.size(), 1u);
  EXPECT_EQ(kept.unreadable[0], std::make_pair(static_cast<std::int64_t>(middle),
                                               static_cast<std::int64_t>(middle + stray.size())));
}

TEST(RecoveryFixtures, TwoOffsetsInOneCodFileAreSplit) {
  std::mt19937 random(7);
  const std::vector<std::string> first = TextLines(random, 40), second = TextLines(random, 40);
  const std::string file = CodedV10(first, 97) + CodedV10(second, 40);
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.codings.size(), 2u);
  EXPECT_EQ(kept.codings[0].offset, 97);
  EXPECT_EQ(kept.codings[1].offset, 40);
  std::vector<std::string> truth = first;
  truth.insert(truth.end(), second.begin(), second.end());
  EXPECT_EQ(kept.certain(), truth);
}

// Appends text lines coded under `offset` to the file, and to `truth`, until the file holds
// `until` bytes.
void AppendCodedText(std::string& file, std::vector<std::string>& truth, std::mt19937& random, std::size_t until, int offset) {
  while (file.size() < until) {
    const std::vector<std::string> lines = TextLines(random, 200);
    file += CodedV10(lines, offset);
    truth.insert(truth.end(), lines.begin(), lines.end());
  }
}

// A .cod file is read a window of a megabyte at a time: a later window goes on under the offset
// found unless its lines vote for another, and a coding under another offset that starts in a
// later window, or a stretch of stray bytes there, is still found where it starts.
TEST(RecoveryFixtures, LongCodFilesKeepOrChangeTheirOffsetFromWindowToWindow) {
  std::mt19937 random(9);
  std::vector<std::string> first, second;
  std::string file;
  AppendCodedText(file, first, random, 2500000, 97);
  const std::size_t secondStart = file.size();
  AppendCodedText(file, second, random, 3200000, 40);
  std::vector<std::string> truth = first;
  truth.insert(truth.end(), second.begin(), second.end());
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.codings.size(), 2u);
  EXPECT_EQ(kept.codings[0].offset, 97);
  EXPECT_GE(kept.codings[0].offsetMargin, 12);
  EXPECT_EQ(kept.codings[1].offset, 40);
  EXPECT_EQ(kept.codings[1].firstByte, static_cast<std::int64_t>(secondStart));
  EXPECT_EQ(kept.certain(), truth);
  ExpectNoCertainWrong(file, kept, truth, Format::cod);

  // Under one offset throughout, with stray bytes in the third megabyte: one coding, the line
  // of bytes below the offset unreadable, the line of rare control codes uncertain, the rest
  // certain; and the same file under the offset given.
  std::string one = CodedV10(first, 97);
  const std::size_t stray = one.find("\r\n", 2200000) + 2;
  one.insert(stray, "\x01\x02\x03\r\nbcdefgh\r\n");
  const Kept single = Recovered(one);
  ASSERT_EQ(single.codings.size(), 1u);
  EXPECT_EQ(single.certain(), first);
  ASSERT_EQ(single.unreadable.size(), 1u);
  EXPECT_EQ(single.unreadable[0].first, static_cast<std::int64_t>(stray));
  const auto rare = std::find_if(single.lines.begin(), single.lines.end(),
                                 [&](const recovery::RecoveredLine& line) { return line.byte == static_cast<std::int64_t>(stray + 5); });
  ASSERT_NE(rare, single.lines.end());
  EXPECT_EQ(rare->text, "\x01\x02\x03\x04\x05\x06\x07");
  EXPECT_EQ(rare->state, LineState::uncertain);
  recovery::Options options;
  options.offset = 97;
  EXPECT_EQ(Recovered(one, options).certain(), first);
}

// In a later window, short codings under one offset after another: each of its blocks of lines
// is looked at on its own, so that each coding is found where it starts (or at the empty lines
// before, which read alike under every offset).
TEST(RecoveryFixtures, ShortCodingsInALaterWindowAreEachFound) {
  std::mt19937 random(31);
  std::vector<std::string> truth;
  std::string file;
  AppendCodedText(file, truth, random, 1500000, 97);
  const std::vector<int> offsets{40, 120, 60, 33, 80, 97};
  std::vector<std::int64_t> starts;
  for (const int offset : offsets) {
    starts.push_back(static_cast<std::int64_t>(file.size()));
    const std::vector<std::string> lines = TextLines(random, 300);
    file += CodedV10(lines, offset);
    truth.insert(truth.end(), lines.begin(), lines.end());
  }
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.codings.size(), offsets.size() + 1);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_EQ(kept.codings[i + 1].offset, offsets[i]) << i;
    EXPECT_LE(kept.codings[i + 1].firstByte, starts[i]) << i;
    EXPECT_GE(kept.codings[i + 1].firstByte, starts[i] - 8) << i;
  }
  EXPECT_EQ(kept.certain(), truth);
}

// What a recovery handed on, one text an event, to compare two readings of a file.
std::vector<std::string> Events(const Kept& kept) {
  std::vector<std::string> events;
  for (const auto& coding : kept.codings) {
    events.push_back("coding " + std::to_string(coding.firstByte) + " " + std::to_string(coding.offset) + " " +
                     std::to_string(coding.offsetMargin) + " " + std::to_string(coding.offsetRunnerUp));
  }
  for (const auto& line : kept.lines) {
    std::string event = "line " + std::to_string(line.byte) + " " + std::to_string(static_cast<int>(line.state)) + " " +
                        std::to_string(line.margin) + " " + line.text;
    for (const auto& alternative : line.alternatives) event += " | " + alternative.text + " " + std::to_string(alternative.lessLikely);
    events.push_back(event);
  }
  for (const auto& [from, to] : kept.unreadable) events.push_back("unreadable " + std::to_string(from) + " " + std::to_string(to));
  for (const auto& [from, to] : kept.padding) events.push_back("padding " + std::to_string(from) + " " + std::to_string(to));
  return events;
}

// The lines of a .cod file are looked at where they were read: a line across the end of one
// read, a line longer than the longest taken whole, a run of 26s longer than everything kept
// at once, and a later coding under another offset whose blocks of lines hold LF line ends and
// 26s between the lines; and in a later window, lines holding the offset's coded 26 or a coded
// 13 not after a coded 10, which are unreadable. Read whole, a byte at a time or in odd pieces,
// the file reads the same; the second coding is found where it starts.
TEST(RecoveryFixtures, CodFileReadsTheSameInPiecesOfAnySize) {
  std::mt19937 random(12);
  std::vector<std::string> first, truth;
  std::string file;
  AppendCodedText(file, first, random, 1500000, 97);
  const std::size_t codedEnd = file.size(), codedCr = codedEnd + 9;
  file += "bcd{efg\r\nbcnd\r\n";  // 123 and 110: 26 and 13 under 97
  file += CodedV10({std::string(150000, 'x')}, 97);
  file += std::string(3 << 20, '\x1a');
  AppendCodedText(file, first, random, 6000000, 97);
  const std::size_t secondStart = file.size();
  std::vector<std::string> second = TextLines(random, 6000);
  for (std::size_t i = 0; i < second.size(); ++i) {
    std::string coded = CodedV10({second[i]}, 40);
    if (i % 3 == 0) coded.replace(coded.size() - 2, 2, "\n");
    file += coded;
    if (i % 5 == 0) file += std::string(i % 7 + 1, '\x1a');
  }
  truth = first;
  truth.insert(truth.end(), second.begin(), second.end());

  const Kept whole = Recovered(file);
  ASSERT_EQ(whole.codings.size(), 2u);
  EXPECT_EQ(whole.codings[0].offset, 97);
  EXPECT_EQ(whole.codings[1].offset, 40);
  EXPECT_EQ(whole.codings[1].firstByte, static_cast<std::int64_t>(secondStart));
  // The long line comes in pieces of the longest taken whole; the rest is the text.
  Kept text = whole;
  std::erase_if(text.lines, [](const recovery::RecoveredLine& line) { return line.text.starts_with("xxx"); });
  ASSERT_EQ(whole.lines.size() - text.lines.size(), 3u);
  EXPECT_EQ(text.certain(), truth);
  ExpectNoCertainWrong(file, text, truth, Format::cod);
  EXPECT_GE(whole.padding.size(), 1u + 6000 / 5);
  const std::vector<std::pair<std::int64_t, std::int64_t>> unreadable{
      {static_cast<std::int64_t>(codedEnd), static_cast<std::int64_t>(codedEnd + 8)},  // up to the CR
      {static_cast<std::int64_t>(codedCr), static_cast<std::int64_t>(codedCr + 5)}};
  EXPECT_EQ(whole.unreadable, unreadable);
  const std::vector<std::string> events = Events(whole);
  for (const std::size_t mostRead : {1u, 4093u, 70000u}) EXPECT_EQ(Events(Recovered(file, {}, mostRead)), events) << mostRead;
}

TEST(RecoveryFixtures, EveryOffsetOfAnUndamagedCodFileIsFoundAndCertain) {
  std::mt19937 random(3);
  const std::vector<std::string> lines = TextLines(random, 10);
  for (int offset = recovery::kLowestOffset; offset <= recovery::kHighestOffset; ++offset) {
    const std::string file = CodedV10(lines, offset);
    const Kept kept = Recovered(file);
    ASSERT_EQ(kept.codings.size(), 1u) << offset;
    EXPECT_EQ(kept.codings[0].offset, offset);
    EXPECT_GE(kept.codings[0].offsetMargin, 12);
    EXPECT_EQ(kept.certain(), lines) << offset;
  }
}

// Tabs are ordinary in text: a line of a tab and a figure, or of tab-indented words, reads
// as text under its own offset rather than as letters under another.
TEST(RecoveryFixtures, TabIndentedLineAloneFindsItsOffset) {
  const std::array<std::pair<const char*, int>, 4> cases{{{"\t43", 89}, {"\t\t29", 65}, {"\t75", 80}, {"\t\tPreamble", 119}}};
  for (const auto& [line, offset] : cases) {
    const std::string file = CodedV10({line}, offset);
    BytesSource source(file);
    EXPECT_EQ(recovery::RankOffsets(source).best, offset) << line;
  }
}

// Lines of every length up to three words of eight, ending in CR LF or LF alone: each line
// ends where its line end is, whichever byte of a word it falls on.
TEST(RecoveryFixtures, CodLinesOfEveryLengthEndWhereTheirLineEndsAre) {
  std::vector<std::string> lines;
  std::string file;
  for (std::size_t length = 0; length <= 24; ++length) {
    lines.push_back(std::string("The letters of a line at last").substr(0, length));
    for (const char c : lines.back()) file += static_cast<char>(static_cast<std::uint8_t>(c) + 70);
    file += length % 2 == 0 ? "\r\n" : "\n";
  }
  const Kept kept = Recovered(file);
  EXPECT_EQ(kept.texts(), lines);
  ASSERT_EQ(kept.codings.size(), 1u);
  EXPECT_EQ(kept.codings[0].offset, 70);
}

TEST(RecoveryFixtures, OneWordIsNeverCertain) {
  const std::string file = CodedV10({"hello"}, 60);
  BytesSource source(file);
  const recovery::OffsetRanking ranking = recovery::RankOffsets(source);
  EXPECT_TRUE(ranking.oneWord);
  EXPECT_LT(ranking.margin, 12);
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.lines.size(), 1u);
  EXPECT_EQ(kept.lines[0].state, LineState::uncertain);
  EXPECT_FALSE(kept.lines[0].alternatives.empty());
  // Each alternative is as much less likely as the model scores the word under the two offsets.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  const std::size_t size = file.find('\r');
  const int best = bytes[0] - static_cast<std::uint8_t>(kept.lines[0].text[0]);
  for (const recovery::Alternative& alternative : kept.lines[0].alternatives) {
    const int offset = bytes[0] - static_cast<std::uint8_t>(alternative.text[0]);
    const double expected = recovery::InNats(recovery::LineScore(bytes, size, best, true) - recovery::LineScore(bytes, size, offset, true));
    EXPECT_DOUBLE_EQ(alternative.lessLikely, expected) << alternative.text;
  }
}

// A line exactly as long as the longest taken whole, and one a byte longer, with their line
// ends in the buffer or not: read whole or a byte at a time, the file reads the same.
TEST(RecoveryFixtures, LinesOfTheLongestTakenWholeReadTheSameInPieces) {
  const std::size_t longest = recovery::kLongestCodLine;
  const std::string file = CodedV10(kText, 97) + CodedV10({std::string(longest, 'x')}, 97) + CodedV10(kText, 97) +
                           CodedV10({std::string(longest + 1, 'y')}, 97) + CodedV10(kText, 97);
  const std::vector<std::string> events = Events(Recovered(file));
  for (const std::size_t mostRead : {1u, 4093u}) EXPECT_EQ(Events(Recovered(file, {}, mostRead)), events) << mostRead;
}

// Lines of rare control codes of every length up to five words of eight, among text: each is
// uncertain, and each alternative is as much less likely as the model scores the line under the
// two offsets, whichever byte of a word the line ends on.
TEST(RecoveryFixtures, StrayLinesOfEveryLengthAreScoredAsTheModelScoresThem) {
  std::vector<std::string> lines = kText;
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string rare;
    for (std::size_t i = 0; i < length; ++i) rare += static_cast<char>(1 + (i * 5) % 8);
    lines.push_back(rare);
    lines.insert(lines.end(), kText.begin(), kText.end());
  }
  const std::string file = CodedV10(lines, 97);
  const Kept kept = Recovered(file);
  ASSERT_EQ(kept.codings.size(), 1u);
  ASSERT_EQ(kept.codings[0].offset, 97);
  std::size_t checked = 0;
  for (const auto& line : kept.lines) {
    if (static_cast<std::uint8_t>(line.text.empty() ? 'a' : line.text[0]) >= 9) continue;
    EXPECT_EQ(line.state, LineState::uncertain) << line.text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data() + line.byte);
    const std::size_t size = line.text.size();
    for (const recovery::Alternative& alternative : line.alternatives) {
      const int offset = bytes[0] - static_cast<std::uint8_t>(alternative.text[0]);
      const double expected = recovery::InNats(recovery::LineScore(bytes, size, 97, true) - recovery::LineScore(bytes, size, offset, true));
      EXPECT_DOUBLE_EQ(alternative.lessLikely, expected) << size;
    }
    checked += line.alternatives.empty() ? 0 : 1;
  }
  EXPECT_EQ(checked, 40u);
}

TEST(RecoveryFixtures, GivenOffsetDecodesUnderIt) {
  const std::string file = CodedV10(kText, 50);
  recovery::Options options;
  options.offset = 50;
  EXPECT_EQ(Recovered(file, options).texts(), kText);
}

// Files of known text, coded by the format's rules and damaged at random: no certain line is
// wrong, and every line is a decoding the file supports.
enum class Damage { none, codedControls, lineFeeds, cut, appendedOver, padding, stray, count };

std::string Damaged(Damage damage, std::mt19937& random, std::vector<std::string>& truth) {
  std::uniform_int_distribution<int> anyDifference(1, 126);
  std::uniform_int_distribution<int> percent(0, 99);
  auto differences = [&](const std::vector<std::string>& lines, bool controls) {
    std::vector<int> d;
    for (const std::string& line : lines) {
      const bool tab = line.find('\t') != std::string::npos;
      d.push_back(controls && tab && percent(random) < 40 ? std::array{1, 4, 17}[random() % 3] : anyDifference(random));
    }
    return d;
  };
  truth = TextLines(random, 5 + random() % 40);
  std::string file = CodedV11(truth, differences(truth, damage != Damage::none));
  switch (damage) {
    case Damage::lineFeeds: {
      std::string converted;
      for (std::size_t i = 0; i < file.size(); ++i) {
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) converted += file[i];
      }
      return converted;
    }
    case Damage::cut:
      return file.substr(0, 6 + random() % (file.size() - 6));
    case Damage::appendedOver: {
      std::vector<std::string> more = TextLines(random, 1 + random() % 5);
      truth.insert(truth.end(), more.begin(), more.end());
      return AppendedOver(file, CodedV11(more, differences(more, true)));
    }
    case Damage::padding:
      return file + std::string(1 + random() % 600, '\x1a');
    case Damage::stray: {
      const std::size_t at = 6 + random() % (file.size() - 6);
      std::string bytes;
      for (std::size_t n = 1 + random() % 20; n > 0; --n) bytes += static_cast<char>(random());
      return file.insert(at, bytes);
    }
    default:
      return file;
  }
}

TEST(RecoveryProperty, NoCertainLineIsWrongOnAnyDamage) {
  std::mt19937 random(20);
  for (int kind = 0; kind < static_cast<int>(Damage::count); ++kind) {
    for (int round = 0; round < 60; ++round) {
      std::vector<std::string> truth;
      const std::string file = Damaged(static_cast<Damage>(kind), random, truth);
      SCOPED_TRACE("damage " + std::to_string(kind) + ", round " + std::to_string(round));
      const Kept kept = Recovered(file);
      ExpectNoCertainWrong(file, kept, truth, Format::c11);
      if (static_cast<Damage>(kind) == Damage::none) {
        EXPECT_EQ(kept.certain(), truth);
      }
    }
  }
}

// Lines far from the end of a long file of CR LF line ends are tried only at the next line ends,
// where the end of a short file, an LF file and the last bytes before a later coding try every
// divisor: coded line ends, stray bytes and a later coding in the middle read the same there.
TEST(RecoveryProperty, LongFilesReadRightAwayFromTheirEnds) {
  std::mt19937 random(22);
  std::vector<std::string> truth = TextLines(random, 1500);
  std::vector<int> differences;
  for (const std::string& line : truth) {
    differences.push_back(line.find('\t') != std::string::npos && random() % 3 == 0 ? std::array{1, 4, 17}[random() % 3]
                                                                                      : 1 + static_cast<int>(random() % 126));
  }
  std::string file = CodedV11(truth, differences);
  // Stray bytes at a line start a third of the way in, and a later coding in the middle.
  const std::size_t third = file.find("\r\n ", file.size() / 3) + 2;
  file.insert(third, "#\x01stray\x7f");
  const std::vector<std::string> later = TextLines(random, 1500);
  file += CodedV11(later, std::vector<int>(later.size(), 33), ".doc");
  truth.insert(truth.end(), later.begin(), later.end());
  const Kept kept = Recovered(file);
  ExpectNoCertainWrong(file, kept, truth, Format::c11);
  EXPECT_EQ(kept.texts(), truth);
  EXPECT_EQ(kept.unreadable.size(), 1u);
  EXPECT_EQ(kept.codings.size(), 2u);
  std::string converted;  // the same as an LF file
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) converted += file[i];
  }
  ExpectNoCertainWrong(converted, Recovered(converted), truth, Format::c11);
}

TEST(RecoveryProperty, UndamagedCodFilesReadWhole) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> offsets(recovery::kLowestOffset, recovery::kHighestOffset);
  for (int round = 0; round < 100; ++round) {
    const std::vector<std::string> truth = TextLines(random, 10 + random() % 30);
    const std::string file = CodedV10(truth, offsets(random));
    const Kept kept = Recovered(file);
    EXPECT_EQ(kept.certain(), truth) << round;
  }
}

TEST(RecoveryReport, SummaryAndJsonSayWhatWasFound) {
  const std::string whole = CodedV11(kText, Differences(kText.size(), 40));
  const std::string file = whole.substr(0, whole.size() - 3);
  recovery::FileReport report;
  report.file = "notes.c11";
  report.format = Format::c11;
  report.lineEnds = "crlf";
  recovery::ReportingSink sink(report, nullptr);
  BytesSource source(file);
  recovery::Recover(Format::c11, source, sink);
  EXPECT_EQ(report.exitStatus(), 3);
  EXPECT_EQ(recovery::SummaryLine(report),
            "notes.c11: v1.1 code, 1 coding, 8 lines: 7 certain, 1 partial (line 8, 5 of 6 characters)");
  const std::string json = recovery::JsonReport(report);
  for (const char* field : {"\"file\":\"notes.c11\"", "\"format\":\"c11\"", "\"line_ends\":\"crlf\"",
                            "\"codings\":[{\"first_byte\":0", "\"extension\":\".txt\"", "\"lines\":8",
                            "\"partial\":[{\"line\":8,", "\"best\":\"\\u0009\\u0009Ann\"", "\"unreadable\":[]"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
}

// Certain lines in a row are handed on together: among them stray lines (uncertain), bytes
// below the offset (unreadable) and padding, everything still comes in the file's order, and
// the report numbers the lines and counts those after unreadable bytes as line by line.
TEST(RecoveryReport, CodLinesHandedOnTogetherKeepTheirOrderAndNumbers) {
  std::mt19937 random(21);
  const std::vector<std::string> text = TextLines(random, 3000);
  const std::string rare = "\x01\x02\x03\x04\x05\x06\x07";
  std::string file;
  std::vector<std::string> lines;  // every line handed on, in order
  std::int64_t unreadable = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    file += CodedV10({text[i]}, 97);
    lines.push_back(text[i]);
    if (i % 37 == 5) {
      file += CodedV10({rare}, 97);
      lines.push_back(rare);
    }
    if (i % 41 == 7) {
      file += "\x01\x02\x03\r\n";
      ++unreadable;
    }
    if (i % 53 == 11) file += "\x1a\x1a\x1a";
  }
  recovery::FileReport report;
  report.format = Format::cod;
  Kept kept;
  KeepingSink keeping(kept);
  recovery::ReportingSink sink(report, &keeping);
  BytesSource source(file);
  recovery::Recover(Format::cod, source, sink);

  EXPECT_TRUE(std::is_sorted(kept.order.begin(), kept.order.end()) &&
              std::adjacent_find(kept.order.begin(), kept.order.end()) == kept.order.end());
  EXPECT_EQ(kept.texts(), lines);
  EXPECT_GE(kept.certain().size(), text.size() - 10);
  EXPECT_EQ(kept.unreadable.size(), static_cast<std::size_t>(unreadable));
  ASSERT_EQ(report.codings.size(), 1u);
  const recovery::CodingReport& coding = report.codings[0];
  EXPECT_EQ(coding.lines, static_cast<std::int64_t>(lines.size()));
  EXPECT_EQ(coding.certain, static_cast<std::int64_t>(kept.certain().size()));
  EXPECT_EQ(coding.linesAfterUnreadable, unreadable);
  ASSERT_EQ(coding.uncertain.size(), lines.size() - kept.certain().size());
  for (const recovery::ListedLine& listed : coding.uncertain) {
    ASSERT_LE(listed.line, static_cast<std::int64_t>(kept.lines.size()));
    EXPECT_EQ(kept.lines[static_cast<std::size_t>(listed.line - 1)].byte, listed.byte) << "line " << listed.line;
  }
}

TEST(RecoveryReport, StatusSaysCleanDamagedOrNothing) {
  recovery::FileReport report;
  EXPECT_EQ(report.exitStatus(), 4);  // unknown format
  report.format = Format::c11;
  report.codings.push_back({});
  EXPECT_EQ(report.exitStatus(), 0);  // an extension line alone
  report.codings[0].lines = report.codings[0].certain = 3;
  EXPECT_EQ(report.exitStatus(), 0);
  report.codings[0].unreadableCount = 1;
  EXPECT_EQ(report.exitStatus(), 3);
}

}  // namespace

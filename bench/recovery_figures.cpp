// The recovery's figures, run by hand (bench/recovery.sh runs it):
//   recovery_figures lines            lines right, wrong and flagged on generated damaged files
//   recovery_figures files SIZE DIR   text.c11 (tabs coded to line ends and end marks now and
//                                     then) and text.cod (offset 97) of about SIZE bytes, and
//                                     their text truth.txt, for the timed runs
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "tests/recovery_support.h"

namespace {

using namespace recovery_support;
using recovery::LineState;

// Sums over many files. The lines are the true ones, the other three counts are of recovered
// lines, so the printed shares need not add up to 100: a certain line that is known but out of
// order counts as neither exact nor wrong.
struct Tally {
  std::int64_t lines = 0, exact = 0, wrong = 0, flagged = 0;
  void add(const std::vector<std::string>& truth, const Kept& kept) {
    lines += static_cast<std::int64_t>(truth.size());
    const std::set<std::string> known(truth.begin(), truth.end());
    std::size_t next = 0;  // true lines found in order
    for (const auto& line : kept.lines) {
      if (line.state != LineState::certain) ++flagged;
      else if (!known.contains(line.text)) ++wrong;
      for (std::size_t t = next; t < truth.size() && t < next + 4; ++t) {
        if (truth[t] == line.text && line.state == LineState::certain) {
          ++exact;
          next = t + 1;
          break;
        }
      }
    }
  }
  // Every share is of the true lines, so add must have brought in at least one line before this
  // divides by their number.
  void print(const char* kind) const {
    std::printf("%-28s %8lld lines: %7.3f %% exact and certain, %6.3f %% certain and wrong, %6.3f %% flagged\n", kind,
                static_cast<long long>(lines), 100.0 * exact / lines, 100.0 * wrong / lines, 100.0 * flagged / lines);
  }
};

// Gives one difference for each line, in order. With controls set, about one tab line in six is
// forced to 1, 4 or 17, which turn the tab's code 9 into 10 (line feed), 13 (carriage return) or
// 26 (end mark).
std::vector<int> Differences(const std::vector<std::string>& lines, std::mt19937& random, bool controls) {
  std::uniform_int_distribution<int> any(1, 126);
  std::vector<int> d;
  for (const std::string& line : lines) {
    // A coder without the mend draws any difference; a tab meets 1, 4 or 17 one time in 42.
    d.push_back(controls && line.find('\t') != std::string::npos && random() % 6 == 0 ? std::array{1, 4, 17}[random() % 3]
                                                                                       : any(random));
  }
  return d;
}

std::string WithoutCarriageReturns(const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // A carriage return goes only when a line feed follows directly; one standing alone or at the
    // very end stays.
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) out += file[i];
  }
  return out;
}

void Lines() {
  // The fixed seed makes runs comparable. All cases draw from this one generator, so adding,
  // dropping or moving a draw changes the figures of everything after it.
  std::mt19937 random(2026);
  Tally clean, damaged, converted, cut, appended, cod;
  for (int round = 0; round < 400; ++round) {
    const std::vector<std::string> truth = TextLines(random, 100);
    clean.add(truth, Recovered(CodedV11(truth, Differences(truth, random, false))));
    const std::string file = CodedV11(truth, Differences(truth, random, true));
    damaged.add(truth, Recovered(file));
    converted.add(truth, Recovered(WithoutCarriageReturns(file)));
    // Keeps at least the first half and never the whole: of 1001 bytes, 500 + (0 to 499) remain.
    cut.add(truth, Recovered(file.substr(0, file.size() / 2 + random() % (file.size() / 2))));
    std::vector<std::string> more = TextLines(random, 20), both = truth;
    both.insert(both.end(), more.begin(), more.end());
    // The second coding is laid over the first one's end, so the truth to compare with is both
    // texts in that order.
    appended.add(both, Recovered(AppendedOver(file, CodedV11(more, Differences(more, random, true)))));
    // The offsets run from 26 to 129, as the remainder is 0 to 103.
    cod.add(truth, Recovered(CodedV10(truth, 26 + static_cast<int>(random() % 104))));
  }
  clean.print(".c11 undamaged");
  damaged.print(".c11 coded line ends");
  converted.print(".c11 coded, LF-converted");
  cut.print(".c11 coded, cut");
  appended.print(".c11 coded, appended over");
  cod.print(".cod undamaged");

  for (const int count : {1, 10}) {
    int right = 0, certain = 0, certainWrong = 0, words = 0, wordsCertain = 0;
    const int files = 2000;
    for (int round = 0; round < files; ++round) {
      const int offset = 26 + static_cast<int>(random() % 104);
      std::vector<std::string> truth = TextLines(random, static_cast<std::size_t>(count));
      // A line of blanks alone reads the same under every offset: such files are not counted.
      while (count == 1 && truth[0].find_first_not_of(" \t") == std::string::npos) truth = TextLines(random, 1);
      std::string file = CodedV10(truth, offset);
      BytesSource source(file);
      const recovery::OffsetRanking ranking = recovery::RankOffsets(source);
      // A ranking counts as certain from a margin of 12 on; the single word below is held to the
      // same bound, so change both together.
      const bool isCertain = ranking.margin >= 12;
      right += ranking.best == offset;
      certain += isCertain;
      // Counts the harmful case, a wrong offset put forward as certain; a wrong offset with a
      // small margin only lowers the share that is right.
      certainWrong += isCertain && ranking.best != offset;
      // One word alone.
      const std::string word = CodedV10({"word"}, offset);
      BytesSource wordSource(word);
      ++words;
      wordsCertain += recovery::RankOffsets(wordSource).margin >= 12;
    }
    std::printf(".cod of %2d line%s (not only blanks): offset right %.2f %%, certain %.2f %%, certain and wrong %d; one word certain %d of %d\n",
                count, count == 1 ? " " : "s", 100.0 * right / files, 100.0 * certain / files, certainWrong, wordsCertain,
                words);
  }
}

void Files(std::int64_t size, const std::string& directory) {
  std::mt19937 random(7);
  std::ofstream c11(directory + "/text.c11", std::ios::binary), cod(directory + "/text.cod", std::ios::binary);
  std::ofstream text(directory + "/truth.txt", std::ios::binary);
  // The extension line is written once here, ahead of all batches.
  c11 << ".txt\r\n";
  std::int64_t written = 0;
  // Whole batches of 1000 lines are written until the .c11 bytes reach the size, so the file can
  // run past it by part of a batch; a size of 0 leaves the extension line alone.
  while (written < size) {
    const std::vector<std::string> lines = TextLines(random, 1000);
    const std::string coded = CodedV11(lines, Differences(lines, random, true));
    // Six bytes are the length of the extension line with its line end; leaving them off each
    // batch keeps the pairs running on under the one line at the head.
    c11 << coded.substr(6);
    cod << CodedV10(lines, 97);
    for (const std::string& line : lines) text << line << "\r\n";
    written += static_cast<std::int64_t>(coded.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "lines") {
    Lines();
    return 0;
  }
  // The count must be exactly four, as both the size and the directory are read; anything else
  // falls through to the usage line and status 2.
  if (mode == "files" && argc == 4) {
    Files(std::atoll(argv[2]), argv[3]);
    return 0;
  }
  std::fprintf(stderr, "usage: recovery_figures lines | files SIZE DIRECTORY\n");
  return 2;
}

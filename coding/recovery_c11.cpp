// The recovery of a .c11 file: a graph over its byte positions whose edges are the lines the
// format allows (an extension line, a pair of a count line and a coded line, a line cut by an
// appended coding or by the end, padding) and single unreadable bytes; one best-path pass
// forward, and at every position that every likely reading passes, the part before it settled
// (a pass backward gives each line its margin) and handed on, so that memory stays bounded.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

#include "coding/recovery.h"
#include "coding/recovery_model.h"

namespace coding::recovery {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kEndMark = 26;

enum class EdgeKind : std::uint8_t {
  extension,    // an extension line: a coding starts
  pair,         // a count line and its whole coded line
  cutByAppend,  // a count line and the start of its coded line, written over by a later coding
  cutAtEnd,     // a count line and the start of its coded line, cut by the end of the file
  padding,      // a run of end marks
  cutHeader,    // a count or extension line cut by the end of the file
};

struct Edge {
  std::int64_t from = 0;
  std::int64_t to = 0;
  Score score = 0;
  EdgeKind kind = EdgeKind::pair;
  bool pruned = false;
  std::int16_t difference = 0;
  std::int32_t length = 0;        // the line's characters (a partial line had that many)
  std::int64_t textStart = 0;     // the coded bytes of the line, as far as they are in the file
  std::int32_t textBytes = 0;
  std::uint8_t lostCrs = 0;       // LFs of the coded bytes that were a coded CR LF
  std::array<std::int32_t, kMostLostCarriageReturns> lostCrAt{};
};

bool IsLineEdgeByte(std::uint8_t b) { return b == kCr || b == kLf; }

// A byte that no edge starts at, whatever comes before it.
bool StartsNothing(std::uint8_t b) { return b != ' ' && b != '.' && b != kEndMark && !IsLineEdgeByte(b); }

// Whether the bytes hold more than `most` CR LF pairs. A divisor smaller than the line's own
// gives a span over several real lines, each with its CR LF: this turns it down before it
// is scored.
bool HasMoreLineEndsThan(const std::uint8_t* from, const std::uint8_t* to, int most) {
  int found = 0;
  for (const std::uint8_t* at = from; at + 1 < to; ++at) {
    at = static_cast<const std::uint8_t*>(std::memchr(at, kCr, static_cast<std::size_t>(to - 1 - at)));
    if (at == nullptr) return false;
    if (at[1] == kLf && ++found > most) return true;
  }
  return false;
}

// Whether d divides n, by one multiplication: n * ceil(2^64 / d) wraps below ceil(2^64 / d)
// exactly when it does (for n below 2^32). Every count line's divisors are found by it.
struct DivisibilityTable {
  std::array<std::uint64_t, kLargestDifference + 1> factor{};
  DivisibilityTable() {
    for (int d = 1; d <= kLargestDifference; ++d) factor[static_cast<std::size_t>(d)] = UINT64_MAX / static_cast<std::uint64_t>(d) + 1;
  }
};
const DivisibilityTable kDivisibility;

bool Divides(int d, std::uint32_t n) {
  const std::uint64_t factor = kDivisibility.factor[static_cast<std::size_t>(d)];
  return n * factor <= factor - 1;
}

// The divisors of n from 1 to kLargestDifference, smallest first: the powers of the primes
// below it that divide n, multiplied out (some thirty tests where trying every difference
// takes 126).
int SmallDivisors(std::uint32_t n, std::array<std::uint8_t, kLargestDifference>& divisors) {
  static constexpr int kPrimes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,  43,  47,
                                    53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
  divisors[0] = 1;
  int found = 1;
  std::array<std::uint64_t, 2> seen{2, 0};  // bit d: d divides n
  for (const int prime : kPrimes) {
    if (!Divides(prime, n)) continue;
    const int before = found;
    for (int power = prime;; power *= prime) {
      for (int i = 0; i < before; ++i) {
        const int divisor = divisors[static_cast<std::size_t>(i)] * power;
        if (divisor > kLargestDifference) continue;
        divisors[static_cast<std::size_t>(found++)] = static_cast<std::uint8_t>(divisor);
        seen[static_cast<std::size_t>(divisor / 64)] |= std::uint64_t{1} << (divisor % 64);
      }
      if (power * prime > kLargestDifference || !Divides(power * prime, n)) break;
    }
  }
  // Smallest first, from the bits.
  int next = 0;
  for (std::size_t word = 0; word < seen.size(); ++word) {
    for (std::uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) {
      divisors[static_cast<std::size_t>(next++)] = static_cast<std::uint8_t>(64 * word + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
  return found;
}

// A character that a file name's last four characters may hold.
bool IsNameCharacter(std::uint8_t c) {
  return c > 32 && c != 127 && std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr;
}

bool IsOddNameCharacter(std::uint8_t c) {
  return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

bool IsCommonExtension(const std::uint8_t* name) {
  static constexpr const char* kCommon[] = {"txt", "doc", "bas", "dat", "asc", "htm", "ini", "cfg",
                                            "log", "csv", "bat", "lst", "prn", "tex", "pas", "me"};
  char lower[4] = {};
  for (int i = 0; i < 3; ++i) lower[i] = static_cast<char>(std::tolower(name[i]));
  for (const char* common : kCommon) {
    if (std::strncmp(lower, common, 3) == 0) return true;
  }
  return false;
}

class C11Reader {
 public:
  C11Reader(Source& source, Sink& sink) : source_(source), sink_(sink) {}

  void run() {
    fill(2 * kLongestEdge);
    lfFile_ = MostLineEndsAreLf();
    forward_.assign(bytes_.size() + 1, kNoScore);
    bestIn_.assign(bytes_.size() + 1, kSkip);
    forward_[0] = 0;
    std::int64_t lastLook = 0;
    for (std::int64_t p = 0;; ++p) {
      if (p - lastLook >= kSettleStep) {
        lastLook = p;
        if (!settleBefore(p) && p - base_ > kForcedSettle) forceSettle(p);
      }
      fill(p + kLongestEdge + 16);
      if (p >= end()) break;
      proposeExtension(p);
      proposePairs(p);
      proposePadding(p);
      relax(p + 1, forwardAt(p) - kUnreadableByteCost, kSkip);  // the byte as unreadable
      // Most bytes start no edge (not a blank, dot or end mark, nor after a line end): they are
      // only read as unreadable, in a loop of their own.
      if (IsLineEdgeByte(at(p))) continue;
      const std::int64_t next = std::find_if_not(bytesAt(p + 1), bytesAt(end()), StartsNothing) - bytes_.data() + base_;
      for (; p + 1 < next; ++p) relax(p + 2, forwardAt(p + 1) - kUnreadableByteCost, kSkip);
    }
    settle(end(), false);
  }

 private:
  static constexpr std::int32_t kSkip = -1;     // reached over one unreadable byte
  static constexpr std::int32_t kDropped = -2;  // by an edge since dropped; always bettered

  // The window of bytes [base_, end()).
  std::uint8_t at(std::int64_t pos) const { return bytes_[static_cast<std::size_t>(pos - base_)]; }
  std::int64_t end() const { return base_ + static_cast<std::int64_t>(bytes_.size()); }
  // Whether the file ends at pos (only known once the source is read out).
  bool endsAt(std::int64_t pos) const { return sourceDone_ && pos == end(); }
  bool beyondEnd(std::int64_t pos) const { return sourceDone_ && pos > end(); }

  void fill(std::int64_t upTo) {
    if (sourceDone_ || end() >= upTo) return;
    while (!sourceDone_ && end() < upTo) {
      char chunk[64 * 1024];
      const std::size_t got = source_.read(chunk, sizeof chunk);
      if (got == 0) {
        sourceDone_ = true;
        break;
      }
      bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
    forward_.resize(bytes_.size() + 1, kNoScore);
    bestIn_.resize(bytes_.size() + 1, kDropped);
  }

  bool MostLineEndsAreLf() const {
    std::int64_t alone = 0, withCr = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (bytes_[i] != kLf) continue;
      (i > 0 && bytes_[i - 1] == kCr ? withCr : alone) += 1;
    }
    return alone > withCr;
  }

  Score& forwardAt(std::int64_t pos) { return forward_[static_cast<std::size_t>(pos - base_)]; }
  std::int32_t& bestInAt(std::int64_t pos) { return bestIn_[static_cast<std::size_t>(pos - base_)]; }

  void relax(std::int64_t to, Score score, std::int32_t via) {
    if (score > forwardAt(to)) {
      forwardAt(to) = score;
      bestInAt(to) = via;
    }
  }

  void add(Edge edge) {
    if (edge.score <= kNoScore) return;
    edges_.push_back(edge);
    relax(edge.to, forwardAt(edge.from) + edge.score, static_cast<std::int32_t>(edges_.size() - 1));
  }

  // A line end at pos: its length (2 for CR LF, 1 for an LF alone in an LF file), 0 for none.
  int lineEndAt(std::int64_t pos) const {
    if (pos >= end()) return 0;
    if (at(pos) == kCr && pos + 1 < end() && at(pos + 1) == kLf) return 2;
    if (lfFile_ && at(pos) == kLf) return 1;
    return 0;
  }

  bool atNode(std::int64_t pos) const {
    return pos == 0 || (pos > base_ ? IsLineEdgeByte(at(pos - 1)) : IsLineEdgeByte(byteBeforeBase_));
  }

  // Extension line: four name characters and a line end. At byte 0 any, later a dot and three
  // (a later coding, also where it was written over a coded line) or four at a line start.
  void proposeExtension(std::int64_t p) {
    const bool dot = at(p) == '.';
    if (!dot && !atNode(p)) return;
    int odd = 0;
    for (int i = 0; i < 4; ++i) {
      if (endsAt(p + i)) {
        if (i > 0) add({.from = p, .to = p + i, .score = kCutLineScore, .kind = EdgeKind::cutHeader});
        return;
      }
      if (!IsNameCharacter(at(p + i))) return;
      if ((i > 0 || !dot) && IsOddNameCharacter(at(p + i))) ++odd;
    }
    const int lineEnd = lineEndAt(p + 4);
    if (lineEnd == 0 && !endsAt(p + 4)) return;
    Score score = kFirstExtensionScore;
    if (p > 0) {
      if (!dot) score = kExtensionWithoutDotScore;
      else score = IsCommonExtension(&bytes_[static_cast<std::size_t>(p + 1 - base_)]) ? kCommonExtensionScore
                                                                                       : kOtherExtensionScore;
    }
    add({.from = p, .to = p + 4 + lineEnd, .score = score + odd * kOddNameCharacterScore,
         .kind = EdgeKind::extension, .textStart = p, .textBytes = 4});
  }

  // Pair: a count line (a blank, the digits of N, a line end), then for every difference d
  // that divides N a coded line of N / d bytes.
  void proposePairs(std::int64_t p) {
    if (at(p) != ' ') return;
    std::int64_t q = p + 1;
    std::int64_t count = 0;
    while (q < end() && q - p <= 7 && at(q) >= '0' && at(q) <= '9') count = count * 10 + (at(q++) - '0');
    if (q == p + 1) return;
    if (endsAt(q) || (at(q) == kCr && endsAt(q + 1))) {
      add({.from = p, .to = end(), .score = kCutLineScore, .kind = EdgeKind::cutHeader});
      return;
    }
    const int lineEnd = lineEndAt(q);
    if (lineEnd == 0) return;
    ++countLinesRead_;
    const std::int64_t start = q + lineEnd;
    if (count == 0) {  // an empty line: any difference gives it
      const int end = lineEndAt(start);
      if (end != 0 || endsAt(start)) {
        add({.from = p, .to = start + end, .score = kTextModel[kLineEdge][kLineEdge], .kind = EdgeKind::pair,
             .textStart = start});
      }
      return;
    }
    const int lowest = static_cast<int>(std::max<std::int64_t>(1, (count + kLongestLine - 1) / kLongestLine));
    const int highest = static_cast<int>(std::min<std::int64_t>(kLargestDifference, count));
    std::array<std::uint8_t, kLargestDifference> divisors;
    const int found = SmallDivisors(static_cast<std::uint32_t>(count), divisors);
    for (int i = 0; i < found; ++i) {
      const int d = divisors[static_cast<std::size_t>(i)];
      if (d < lowest || d > highest) continue;
      const auto length = static_cast<std::int32_t>(count / d);
      proposeWholeLine(p, start, d, length);
      if (beyondEnd(start + length)) proposeCutAtEnd(p, start, d, length);
      if (lfFile_ && d <= kLargestLfDifference) proposeLostCarriageReturns(p, start, d, length);
      if (d <= kLargestCutDifference) proposeCutByAppend(p, start, d, length);
    }
  }

  Edge lineEdge(std::int64_t p, std::int64_t start, int d, std::int32_t length, EdgeKind kind) const {
    return {.from = p, .kind = kind, .difference = static_cast<std::int16_t>(d), .length = length,
            .textStart = start, .textBytes = length};
  }

  const std::uint8_t* bytesAt(std::int64_t pos) const { return bytes_.data() + (pos - base_); }

  void proposeWholeLine(std::int64_t p, std::int64_t start, int d, std::int32_t length) {
    const std::int64_t stop = start + length;
    const int lineEnd = lineEndAt(stop);
    if (lineEnd == 0 && !endsAt(stop)) return;
    if (HasMoreLineEndsThan(bytesAt(start), bytesAt(stop), kMostCodedLineEnds)) return;
    Edge edge = lineEdge(p, start, d, length, EdgeKind::pair);
    edge.to = stop + lineEnd;
    const Score text = LineScore(bytesAt(start), static_cast<std::size_t>(length), d, true);
    if (text == kNoScore) return;
    edge.score = text + kDifferenceScore;
    add(edge);
  }

  // The file ends inside the line: the bytes up to the end, or up to a run of end marks that
  // goes to the end.
  void proposeCutAtEnd(std::int64_t p, std::int64_t start, int d, std::int32_t length) {
    std::int64_t stop = end();
    for (int tried = 0; tried < 2; ++tried) {
      Edge edge = lineEdge(p, start, d, length, EdgeKind::cutAtEnd);
      edge.to = stop;
      edge.textBytes = static_cast<std::int32_t>(stop - start);
      const Score text = LineScore(bytesAt(start), static_cast<std::size_t>(stop - start), d, false);
      if (text != kNoScore) {
        edge.score = text + kDifferenceScore + kCutAtEndScore;
        add(edge);
      }
      std::int64_t run = end();
      while (run > start && at(run - 1) == kEndMark) --run;
      if (run == end() || run == stop) return;
      stop = run;
    }
  }

  // LF file: coded CR LF pairs that lost their CR; the raw line is shorter by the CRs lost.
  void proposeLostCarriageReturns(std::int64_t p, std::int64_t start, int d, std::int32_t length) {
    for (int lost = 1; lost <= kMostLostCarriageReturns && lost < length; ++lost) {
      const std::int64_t stop = start + length - lost;
      const int lineEnd = lineEndAt(stop);
      if (lineEnd == 0 && !endsAt(stop)) continue;
      std::vector<std::int32_t> feeds;
      for (std::int64_t i = start; i < stop && static_cast<int>(feeds.size()) < kMostLineFeedsTried; ++i) {
        if (at(i) == kLf) feeds.push_back(static_cast<std::int32_t>(i - start));
      }
      if (static_cast<int>(feeds.size()) < lost) continue;
      // Every raw byte must lower to a code before the CRs are put back.
      if (!std::all_of(bytesAt(start), bytesAt(stop), [d](std::uint8_t b) { return b > d; })) continue;
      // Every choice of `lost` of the LFs, as a bit mask.
      for (unsigned mask = 0; mask < (1u << feeds.size()); ++mask) {
        if (std::popcount(mask) != lost) continue;
        Edge edge = lineEdge(p, start, d, length, EdgeKind::pair);
        edge.to = stop + lineEnd;
        edge.textBytes = static_cast<std::int32_t>(stop - start);
        for (std::size_t f = 0; f < feeds.size(); ++f) {
          if (mask & (1u << f)) edge.lostCrAt[edge.lostCrs++] = feeds[f];
        }
        const std::string text = textOf(edge);
        const Score score = LineScore(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0, true);
        if (score == kNoScore) continue;
        edge.score = score + kDifferenceScore;
        add(edge);
      }
    }
  }

  // A later coding written over a coded 26 (a text code of 26 - d) in the last bytes of the
  // file: its extension line stands inside where this line should be, followed by a count line.
  void proposeCutByAppend(std::int64_t p, std::int64_t start, int d, std::int32_t length) {
    const std::int64_t from = std::max(start, start + length + 2 - kEndMarkSearch);
    const std::int64_t to = std::min(start + length, end());
    for (std::int64_t c = from; c < to; ++c) {
      const void* dot = std::memchr(bytesAt(c), '.', static_cast<std::size_t>(to - c));
      if (dot == nullptr) return;
      c = static_cast<const std::uint8_t*>(dot) - bytes_.data() + base_;
      if (c + 6 >= end()) continue;
      bool name = true;
      for (int i = 1; i < 4; ++i) name = name && IsNameCharacter(at(c + i));
      const int lineEnd = name ? lineEndAt(c + 4) : 0;
      if (lineEnd == 0 || c + 4 + lineEnd >= end() || at(c + 4 + lineEnd) != ' ') continue;
      int last = kLineEdge;
      const Score prefix = LineScore(bytesAt(start), static_cast<std::size_t>(c - start), d, false, &last);
      if (prefix == kNoScore || !ReadableAfter(last, kEndMark - d)) continue;
      Edge edge = lineEdge(p, start, d, length, EdgeKind::cutByAppend);
      edge.to = c;
      edge.textBytes = static_cast<std::int32_t>(c - start);
      edge.score = prefix + kTextModel[last][kEndMark - d] + kDifferenceScore + kWrittenOverEndMarkScore -
                   Nats(std::log(static_cast<double>(std::max<std::int64_t>(1, countLinesRead_))));
      add(edge);
    }
  }

  void proposePadding(std::int64_t p) {
    if (at(p) != kEndMark) return;
    const bool runStart = p == 0 || (p > base_ ? at(p - 1) != kEndMark : byteBeforeBase_ != kEndMark);
    if (!runStart && p != paddingResume_) return;
    std::int64_t q = p;
    while (q < end() && q - p < kLongestEdge && at(q) == kEndMark) ++q;
    if (q - p == kLongestEdge) paddingResume_ = q;
    add({.from = p, .to = q, .score = kPaddingScore, .kind = EdgeKind::padding});
  }

  // The codes of a line edge's text: its bytes lowered by the difference, with the CRs lost
  // before LFs put back.
  std::string textOf(const Edge& edge) const {
    if (edge.lostCrs == 0) return Lowered(bytesAt(edge.textStart), static_cast<std::size_t>(edge.textBytes), edge.difference);
    std::string text;
    text.reserve(static_cast<std::size_t>(edge.textBytes + edge.lostCrs));
    int next = 0;
    for (std::int32_t i = 0; i < edge.textBytes; ++i) {
      if (next < edge.lostCrs && edge.lostCrAt[next] == i) {
        text += static_cast<char>(kCr - edge.difference);
        ++next;
      }
      text += static_cast<char>(at(edge.textStart + i) - edge.difference);
    }
    return text;
  }

  static bool IsLine(EdgeKind kind) {
    return kind == EdgeKind::pair || kind == EdgeKind::cutByAppend || kind == EdgeKind::cutAtEnd;
  }

  // Whether an edge may still be on a reading within the certain margin of the best: once its
  // end is reached, against the best way there; before, against the bound that unreadable
  // bytes give from `now`.
  bool stillLikely(Edge& edge, std::int64_t now) {
    if (edge.pruned) return false;
    const Score through = forwardAt(edge.from) + edge.score;
    if (edge.to <= now) {
      edge.pruned = through < forwardAt(edge.to) - kCertainMargin;
      return !edge.pruned;
    }
    return through >= forwardAt(now) - kUnreadableByteCost * (edge.to - now) - kCertainMargin;
  }

  // Settles before the last position at or before `now` that no likely edge crosses; false
  // when there is none after the window's start.
  bool settleBefore(std::int64_t now) {
    std::int64_t groupFrom = -1, groupTo = -1, cut = now;
    for (Edge& edge : edges_) {
      if (!stillLikely(edge, now)) continue;
      if (edge.from >= groupTo) groupFrom = edge.from;
      groupTo = std::max(groupTo, edge.to);
      if (groupFrom < now && now < groupTo) cut = groupFrom;
    }
    if (cut <= base_) return false;
    settle(cut, false);
    return true;
  }

  // No cut after a long stretch: the readings through `now` are taken as all there are.
  void forceSettle(std::int64_t now) {
    for (Edge& edge : edges_) {
      if (edge.from < now && edge.to > now) edge.pruned = true;
    }
    for (std::int64_t q = now + 1; q <= end(); ++q) {
      forwardAt(q) = kNoScore;
      bestInAt(q) = kDropped;
    }
    settle(now, true);
  }

  struct PathLine {
    std::size_t edge = 0;
    Score rival = kNoScore;                   // the best reading without this line
    std::vector<std::pair<Score, std::size_t>> alternatives;  // other line edges, best first
  };

  void settle(std::int64_t cut, bool forced) {
    const auto size = static_cast<std::size_t>(cut - base_);
    // The best reading from each position to the cut: the edges from their last start back,
    // and between starts the bytes read as unreadable.
    std::vector<Score> backward(size + 1, kNoScore);
    backward[size] = 0;
    std::size_t known = size;  // backward[known] and after are settled
    auto unreadableDownTo = [&](std::size_t i) {
      for (Score score = backward[known]; known > i;) backward[--known] = score -= kUnreadableByteCost;
    };
    for (std::size_t e = edges_.size(); e-- > 0;) {
      Edge& edge = edges_[e];
      if (edge.from >= cut || edge.to > cut || !stillLikely(edge, cut)) continue;
      const auto i = static_cast<std::size_t>(edge.from - base_);
      if (i < known) unreadableDownTo(i);
      backward[i] = std::max(backward[i], edge.score + backward[static_cast<std::size_t>(edge.to - base_)]);
    }
    unreadableDownTo(0);

    // The best reading up to the cut, from its end back.
    std::vector<std::int32_t> path;
    for (std::int64_t pos = cut; pos > base_;) {
      const std::int32_t via = bestInAt(pos);
      path.push_back(via);
      pos = via == kSkip ? pos - 1 : edges_[static_cast<std::size_t>(via)].from;
    }
    std::reverse(path.begin(), path.end());

    // Each line's rivals: every other reading of a byte range that holds its first byte.
    std::vector<PathLine> lines;
    std::vector<std::int64_t> lineStarts;
    for (const std::int32_t via : path) {
      if (via == kSkip || !IsLine(edges_[static_cast<std::size_t>(via)].kind)) continue;
      const Edge& edge = edges_[static_cast<std::size_t>(via)];
      PathLine line;
      line.edge = static_cast<std::size_t>(via);
      line.rival = forwardAt(edge.from) - kUnreadableByteCost + backward[static_cast<std::size_t>(edge.from + 1 - base_)];
      lines.push_back(line);
      lineStarts.push_back(edge.from);
    }
    for (std::size_t e = 0; e < edges_.size() && edges_[e].from < cut; ++e) {
      const Edge& edge = edges_[e];
      if (edge.to > cut || edge.pruned) continue;
      const Score through = forwardAt(edge.from) + edge.score + backward[static_cast<std::size_t>(edge.to - base_)];
      auto first = std::lower_bound(lineStarts.begin(), lineStarts.end(), edge.from);
      for (auto it = first; it != lineStarts.end() && *it < edge.to; ++it) {
        PathLine& line = lines[static_cast<std::size_t>(it - lineStarts.begin())];
        if (line.edge == e) continue;
        line.rival = std::max(line.rival, through);
        if (IsLine(edge.kind)) line.alternatives.emplace_back(through, e);
      }
    }

    const Score total = forwardAt(cut);
    std::size_t lineIndex = 0;
    std::int64_t unreadableFrom = -1;
    std::int64_t pos = base_;
    auto endUnreadable = [&] {
      if (unreadableFrom >= 0) sink_.unreadable(unreadableFrom, pos);
      unreadableFrom = -1;
    };
    for (const std::int32_t via : path) {
      if (via == kSkip) {
        if (unreadableFrom < 0) unreadableFrom = pos;
        ++pos;
        continue;
      }
      const Edge& edge = edges_[static_cast<std::size_t>(via)];
      if (edge.kind == EdgeKind::cutHeader) {
        if (unreadableFrom < 0) unreadableFrom = pos;
        pos = edge.to;
        continue;
      }
      endUnreadable();
      switch (edge.kind) {
        case EdgeKind::extension:
          startCoding(edge);
          break;
        case EdgeKind::padding:
          sink_.padding(edge.from, edge.to);
          break;
        default:
          emitLine(lines[lineIndex++], total, forced && edge.to > cut - kLongestEdge);
          break;
      }
      pos = edge.to;
    }
    endUnreadable();
    drop(cut);
  }

  void startCoding(const Edge& edge) {
    CodingStart coding;
    coding.firstByte = edge.from;
    coding.extension = std::string(reinterpret_cast<const char*>(bytesAt(edge.from)), 4);
    sink_.startCoding(coding);
  }

  void emitLine(PathLine& line, Score total, bool marginUnknown) {
    const Edge& edge = edges_[line.edge];
    RecoveredLine out;
    out.byte = edge.from;
    out.text = textOf(edge);
    out.length = edge.kind == EdgeKind::pair ? static_cast<int>(out.text.size()) : edge.length;
    out.margin = InNats(total - line.rival);
    if (edge.kind != EdgeKind::pair) out.state = LineState::partial;
    else if (marginUnknown || total - line.rival < kCertainMargin) out.state = LineState::uncertain;
    std::sort(line.alternatives.begin(), line.alternatives.end(), std::greater<>());
    for (const auto& [score, e] : line.alternatives) {
      if (static_cast<int>(out.alternatives.size()) == kMostAlternatives) break;
      std::string text = textOf(edges_[e]);
      if (text == out.text) continue;
      if (std::any_of(out.alternatives.begin(), out.alternatives.end(),
                      [&](const Alternative& a) { return a.text == text; }))
        continue;
      out.alternatives.push_back({std::move(text), InNats(total - score)});
    }
    sink_.line(out);
  }

  // Forgets everything before the cut.
  void drop(std::int64_t cut) {
    const auto gone = static_cast<std::size_t>(cut - base_);
    if (gone == 0) return;
    byteBeforeBase_ = bytes_[gone - 1];
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(gone));
    forward_.erase(forward_.begin(), forward_.begin() + static_cast<std::ptrdiff_t>(gone));
    bestIn_.erase(bestIn_.begin(), bestIn_.begin() + static_cast<std::ptrdiff_t>(gone));
    const auto kept = std::find_if(edges_.begin(), edges_.end(), [&](const Edge& e) { return e.from >= cut; });
    const auto removed = static_cast<std::int32_t>(kept - edges_.begin());
    edges_.erase(edges_.begin(), kept);
    for (std::int32_t& via : bestIn_) {
      if (via >= 0) via = via >= removed ? via - removed : kDropped;
    }
    base_ = cut;
  }

  Source& source_;
  Sink& sink_;
  std::vector<std::uint8_t> bytes_;
  std::int64_t base_ = 0;
  bool sourceDone_ = false;
  bool lfFile_ = false;
  std::uint8_t byteBeforeBase_ = 0;
  std::int64_t paddingResume_ = -1;
  std::int64_t countLinesRead_ = 0;
  std::vector<Score> forward_;       // best score of a reading of the bytes before each position
  std::vector<std::int32_t> bestIn_;  // how that reading reaches it
  std::vector<Edge> edges_;          // in the order of their starts
};

}  // namespace

void RecoverC11(Source& source, Sink& sink) { C11Reader(source, sink).run(); }

}  // namespace coding::recovery

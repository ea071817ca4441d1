// The recovery of a .c11 file: a graph over its byte positions whose edges are the lines the
// format allows (an extension line, a pair of a count line and a coded line, a line cut by an
// appended coding or by the end, padding) and unreadable bytes between them; one best-path pass
// forward, and at every position that every likely reading passes, the part before it settled
// (a pass backward gives each line its margin) and handed on, so that memory stays bounded.
// Best readings are kept only where edges end (the nodes): the unreadable bytes from one to a
// later position cost kUnreadableByteCost each, which is counted, not walked.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/simd.h"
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
  Score before = kNoScore;  // the best reading up to its start
  std::int64_t beforeVia = -1;  // its last step: an edge, or (-1) unreadable bytes from a node
  std::int64_t beforeFrom = 0;
  Score reached = kNoScore;  // the best reading up to its end, once that is known
  std::int64_t toNode = 0;   // the node of its end, once that is known
  Score after = kNoScore;    // the best reading from its end to the settling cut
  Score afterFirstByte = kNoScore;  // the best from the byte after its start to the cut
};

bool IsLineEdgeByte(std::uint8_t b) { return b == kCr || b == kLf; }

// The first byte in [from, to) that an edge may start at or after (a blank, a dot, an end mark,
// a CR or an LF), or `to`. Sixteen bytes at a time where the processor allows it; else eight: a
// word holds one of them when one of its bytes XOR the byte sought is zero (the classic test for
// a zero byte).
const std::uint8_t* FirstEdgeStart(const std::uint8_t* from, const std::uint8_t* to) {
#if ZOVAVERE_SSE2
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    auto is = [&](std::uint8_t b) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(b))); };
    const __m128i starts = _mm_or_si128(_mm_or_si128(is(' '), is('.')), _mm_or_si128(is(kEndMark), _mm_or_si128(is(kCr), is(kLf))));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(starts)); mask != 0) return from + std::countr_zero(mask);
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  for (; to - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    if ((zeroByte(word ^ (kOnes * ' ')) | zeroByte(word ^ (kOnes * '.')) | zeroByte(word ^ (kOnes * kEndMark)) |
         zeroByte(word ^ (kOnes * kCr)) | zeroByte(word ^ (kOnes * kLf))) != 0)
      break;
  }
  while (from < to && *from != ' ' && *from != '.' && *from != kEndMark && !IsLineEdgeByte(*from)) ++from;
  return from;
}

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

// The differences 1-kLargestDifference that divide a count of up to seven digits, as one byte
// (0 or 1) each: d divides n exactly when n * ceil(2^32 / d) wraps below ceil(2^32 / d), which
// holds for n below 2^25. One multiplication a difference, all of them in a loop without a
// branch that the compiler vectorises.
constexpr int kDifferenceSlots = 128;
struct DivisibilityTable {
  std::array<std::uint32_t, kDifferenceSlots> factor{};
  DivisibilityTable() {
    for (int d = 1; d < kDifferenceSlots; ++d) factor[static_cast<std::size_t>(d)] = UINT32_MAX / static_cast<std::uint32_t>(d) + 1;
  }
};
const DivisibilityTable kDivisibility;

void DifferencesDividing(std::uint32_t n, std::array<std::uint8_t, kDifferenceSlots>& divides) {
  for (std::size_t d = 0; d < kDifferenceSlots; ++d) {
    const std::uint32_t factor = kDivisibility.factor[d];
    divides[d] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n * factor) <= static_cast<std::uint32_t>(factor - 1));
  }
  divides[0] = 0;
  divides[kDifferenceSlots - 1] = 0;  // above kLargestDifference
}

// Calls take(d) for each difference marked, smallest first, eight marks a word.
template <typename Take>
void ForEachMarked(const std::array<std::uint8_t, kDifferenceSlots>& marks, int lowest, int highest, Take take) {
  for (int word = lowest / 8; word <= highest / 8; ++word) {
    std::uint64_t bytes;
    std::memcpy(&bytes, marks.data() + 8 * word, 8);
    for (; bytes != 0; bytes &= bytes - 1) {
      const int d = 8 * word + std::countr_zero(bytes) / 8;
      if (d >= lowest && d <= highest) take(d);
    }
  }
}

// A character that a file name's last four characters may hold, looked up.
struct NameCharacterTable {
  std::array<bool, 256> is{};
  NameCharacterTable() {
    for (int c = 33; c < 256; ++c) is[static_cast<std::size_t>(c)] = c != 127 && std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr;
  }
};
const NameCharacterTable kNameCharacters;
bool IsNameCharacter(std::uint8_t c) { return kNameCharacters.is[c]; }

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

// The differences a count line is tried with, smallest first.
struct Differences {
  std::array<std::uint8_t, kLargestDifference> d{};
  int count = 0;
  void add(int difference) { d[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(difference); }
};

class C11Reader {
 public:
  C11Reader(Source& source, Sink& sink) : source_(source), sink_(sink) {}

  void run() {
    fill(2 * kLongestEdge);
    lfFile_ = MostLineEndsAreLf();
    lineEndsKnown_ = true;
    findAppendMarks();
    std::int64_t lastLook = 0;
    for (std::int64_t p = 0;;) {
      fill(p + kLongestEdge + 16);
      arrive(p);
      if (p - lastLook >= kSettleStep) {
        lastLook = p;
        if (!settleBefore(p) && p - base_ > kForcedSettle) forceSettle(p);
      }
      if (p >= end()) break;
      proposeExtension(p);
      proposePairs(p);
      proposePadding(p);
      p = nextPosition(p, lastLook + kSettleStep);
    }
    settle(end(), false);
  }

 private:
  static constexpr std::int64_t kSkip = -1;  // reached over unreadable bytes

  // The window of bytes [base_, end()); the bytes before base_ are kept, unread, until they are
  // many, so that a settling moves none.
  std::uint8_t at(std::int64_t pos) const { return bytes_[static_cast<std::size_t>(pos - base_) + dead_]; }
  const std::uint8_t* bytesAt(std::int64_t pos) const { return bytes_.data() + dead_ + (pos - base_); }
  std::int64_t end() const { return base_ + static_cast<std::int64_t>(bytes_.size() - dead_); }
  // Whether the file ends at pos (only known once the source is read out).
  bool endsAt(std::int64_t pos) const { return sourceDone_ && pos == end(); }
  bool beyondEnd(std::int64_t pos) const { return sourceDone_ && pos > end(); }

  void fill(std::int64_t upTo) {
    if (sourceDone_ || end() >= upTo) return;
    if (dead_ > bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dead_));
      dead_ = 0;
    }
    while (!sourceDone_ && end() < upTo) {
      char chunk[64 * 1024];
      const std::size_t got = source_.read(chunk, sizeof chunk);
      if (got == 0) {
        sourceDone_ = true;
        break;
      }
      bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
    if (lineEndsKnown_) findAppendMarks();
  }

  bool MostLineEndsAreLf() const {
    std::int64_t alone = 0, withCr = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (bytes_[i] != kLf) continue;
      (i > 0 && bytes_[i - 1] == kCr ? withCr : alone) += 1;
    }
    return alone > withCr;
  }

  // The next position where something happens: an edge may start there (a blank, a dot, an end
  // mark, or the byte after a line end), an edge ends there, or a settling is due. The bytes
  // between are only read as unreadable, which costs nothing to pass.
  std::int64_t nextPosition(std::int64_t p, std::int64_t settleAt) {
    if (IsLineEdgeByte(at(p))) return p + 1;
    const std::int64_t limit = std::min(settleAt, ends_.empty() ? INT64_MAX : ends_.front().to);
    for (std::int64_t q = p + 1;;) {
      const std::int64_t stop = std::min(limit, end());
      q = FirstEdgeStart(bytesAt(q), bytesAt(stop)) - bytesAt(q) + q;
      if (q < stop || stop == limit || sourceDone_) return q;
      fill(q + kLongestEdge + 16);
    }
  }

  // The bytes from the last position where a reading arrived to p are read as unreadable: the
  // best reading up to p is the best of the edges that end at p and of the best position
  // before, less the unreadable bytes since.
  void arrive(std::int64_t p) {
    Score best = p == 0 ? 0 : kNoScore;
    std::int64_t via = kSkip;
    arrived_.clear();
    while (!ends_.empty() && ends_.front().to == p) {
      const std::int64_t id = ends_.front().edge;
      std::pop_heap(ends_.begin(), ends_.end(), std::greater<>());
      ends_.pop_back();
      if (id < edgeBase_) continue;  // dropped, and far less likely than reading its bytes as unreadable
      const Edge& edge = edgeById(id);
      arrived_.push_back(id);
      if (edge.before + edge.score > best) {
        best = edge.before + edge.score;
        via = id;
      }
    }
    const Score unread = reach_ == kNoScore ? kNoScore : reach_ - kUnreadableByteCost * p;
    if (best < unread || (best == unread && via == kSkip)) {
      best = unread;
      via = kSkip;
    }
    forward_ = best;
    way_ = {best, via, reachFrom_};
    if (arrived_.empty() && p != 0) return;
    const std::int64_t node = nodeBase_ + static_cast<std::int64_t>(nodes_.size());
    for (const std::int64_t id : arrived_) {
      edgeById(id).reached = best;
      edgeById(id).toNode = node;
    }
    nodes_.push_back({p, best, via, reachFrom_, 0, 0});
    if (reach_ == kNoScore || best + kUnreadableByteCost * p >= reach_) {
      reach_ = best + kUnreadableByteCost * p;
      reachFrom_ = node;
    }
    nodes_.back().reach = reach_;
    nodes_.back().reachFrom = reachFrom_;
  }

  // The best reading up to pos (at or after the window's start, at most the position arrived at)
  // and its last step: an edge, or unreadable bytes from a node.
  struct Way {
    Score score = kNoScore;
    std::int64_t via = kSkip;
    std::int64_t from = 0;  // the node where the unreadable bytes start
  };
  Way wayTo(std::int64_t pos) const {
    auto node = std::upper_bound(nodes_.begin(), nodes_.end(), pos, [](std::int64_t p, const Node& n) { return p < n.pos; });
    if (node == nodes_.begin()) return {};
    --node;
    if (node->pos == pos) return {node->forward, node->via, node->skipFrom};
    return {node->reach - kUnreadableByteCost * pos, kSkip, node->reachFrom};
  }

  Edge& edgeById(std::int64_t id) { return edges_[static_cast<std::size_t>(id - edgeBase_)]; }

  void add(Edge edge) {
    if (edge.score <= kNoScore) return;
    edge.before = forward_;
    edge.beforeVia = way_.via;
    edge.beforeFrom = way_.from;
    edges_.push_back(edge);
    ends_.push_back({edge.to, edgeBase_ + static_cast<std::int64_t>(edges_.size()) - 1});
    std::push_heap(ends_.begin(), ends_.end(), std::greater<>());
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
      else score = IsCommonExtension(bytesAt(p + 1)) ? kCommonExtensionScore : kOtherExtensionScore;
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
    Differences differences;
    if (!differencesAtLineEnds(start, count, lowest, highest, differences)) {
      std::array<std::uint8_t, kDifferenceSlots> divides;
      DifferencesDividing(static_cast<std::uint32_t>(count), divides);
      ForEachMarked(divides, lowest, highest, [&](int d) { differences.add(d); });
    }
    for (int i = 0; i < differences.count; ++i) {
      const int d = differences.d[static_cast<std::size_t>(i)];
      const auto length = static_cast<std::int32_t>(count / d);
      proposeWholeLine(p, start, d, length);
      if (beyondEnd(start + length)) proposeCutAtEnd(p, start, d, length);
      if (lfFile_ && d <= kLargestLfDifference) proposeLostCarriageReturns(p, start, d, length);
      if (d <= kLargestCutDifference) proposeCutByAppend(p, start, d, length);
    }
  }

  // In a file of CR LF line ends, away from its end and from any place where a later coding may
  // start, a line can only be whole: it ends at one of the next kMostCodedLineEnds + 1 CR LF
  // pairs. The differences that make it end there are listed, and no other needs trying; false
  // where every divisor of the count must be tried.
  bool differencesAtLineEnds(std::int64_t start, std::int64_t count, int lowest, int highest,
                             Differences& differences) const {
    const std::int64_t reach = start + std::min<std::int64_t>(count, kLongestLine);
    if (lfFile_ || (sourceDone_ && reach + 2 >= end())) return false;
    const auto mark = std::lower_bound(appendMarks_.begin(), appendMarks_.end(), start);
    if (mark != appendMarks_.end() && *mark < reach) return false;
    int found = 0;
    for (const std::uint8_t* at = bytesAt(start); found <= kMostCodedLineEnds; ++at) {
      at = static_cast<const std::uint8_t*>(std::memchr(at, kCr, static_cast<std::size_t>(bytesAt(reach + 1) - at)));
      if (at == nullptr) break;
      if (at[1] != kLf) continue;
      ++found;
      const std::int64_t length = at - bytesAt(start);
      if (length == 0 || count % length != 0) continue;
      const std::int64_t d = count / length;
      if (d >= lowest && d <= highest) differences.add(static_cast<int>(d));
    }
    // Each further line end makes the line longer: its difference smaller. Smallest first.
    std::reverse(differences.d.begin(), differences.d.begin() + differences.count);
    return true;
  }

  Edge lineEdge(std::int64_t p, std::int64_t start, int d, std::int32_t length, EdgeKind kind) const {
    return {.from = p, .kind = kind, .difference = static_cast<std::int16_t>(d), .length = length,
            .textStart = start, .textBytes = length};
  }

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
      // Every raw byte must lower to a code before the CRs are put back. The bytes as they are
      // are scored once: a CR put back before an LF changes only the pair there (the code
      // before and the LF become that code, the CR and the LF), and none makes a line readable
      // or unreadable, so each choice's score is that score and the changes of its LFs.
      if (!std::all_of(bytesAt(start), bytesAt(stop), [d](std::uint8_t b) { return b > d; })) continue;
      const Score asTheyAre = LineScore(bytesAt(start), static_cast<std::size_t>(stop - start), d, true);
      if (asTheyAre == kNoScore) continue;
      std::array<Score, kMostLineFeedsTried> change{};
      const int cr = kCr - d, lf = kLf - d;
      for (std::size_t f = 0; f < feeds.size(); ++f) {
        const int before = feeds[f] == 0 ? kLineEdge : at(start + feeds[f] - 1) - d;
        change[f] = ScoreChangeOfPutting(before, cr, lf);
      }
      // Every choice of `lost` of the LFs, as a bit mask.
      for (unsigned mask = 0; mask < (1u << feeds.size()); ++mask) {
        if (std::popcount(mask) != lost) continue;
        Edge edge = lineEdge(p, start, d, length, EdgeKind::pair);
        edge.to = stop + lineEnd;
        edge.textBytes = static_cast<std::int32_t>(stop - start);
        edge.score = asTheyAre + kDifferenceScore;
        for (std::size_t f = 0; f < feeds.size(); ++f) {
          if ((mask & (1u << f)) == 0) continue;
          edge.lostCrAt[edge.lostCrs++] = feeds[f];
          edge.score += change[f];
        }
        add(edge);
      }
    }
  }

  // A later coding written over a coded 26 (a text code of 26 - d) in the last bytes of the
  // file: its extension line stands inside where this line should be, followed by a count line.
  void proposeCutByAppend(std::int64_t p, std::int64_t start, int d, std::int32_t length) {
    const std::int64_t from = std::max(start, start + length + 2 - kEndMarkSearch);
    const std::int64_t to = std::min(start + length, end());
    for (auto mark = std::lower_bound(appendMarks_.begin(), appendMarks_.end(), from);
         mark != appendMarks_.end() && *mark < to; ++mark) {
      const std::int64_t c = *mark;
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

  // Where a later coding may start over a line: a dot, three name characters, a line end and
  // the blank of a count line. Found in the bytes as they come (those whose count line's blank
  // is in), so that a line looks up the few in its last bytes.
  void findAppendMarks() {
    const std::int64_t last = end() - 7;
    std::int64_t c = std::max(marksFound_, base_);
    for (; c <= last; ++c) {
      const void* dot = std::memchr(bytesAt(c), '.', static_cast<std::size_t>(last + 1 - c));
      if (dot == nullptr) break;
      c = static_cast<const std::uint8_t*>(dot) - bytesAt(base_) + base_;
      bool name = true;
      for (int i = 1; i < 4; ++i) name = name && IsNameCharacter(at(c + i));
      const int lineEnd = name ? lineEndAt(c + 4) : 0;
      if (lineEnd != 0 && at(c + 4 + lineEnd) == ' ') appendMarks_.push_back(c);
    }
    marksFound_ = std::max(marksFound_, last + 1);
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
  bool stillLikely(Edge& edge, std::int64_t now) const {
    if (edge.pruned) return false;
    const Score through = edge.before + edge.score;
    if (edge.to <= now) {
      edge.pruned = through < edge.reached - kCertainMargin;
      return !edge.pruned;
    }
    return through >= forward_ - kUnreadableByteCost * (edge.to - now) - kCertainMargin;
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

  // No cut after a long stretch: the readings through `now` are taken as all there are. Every
  // edge still to end crosses it.
  void forceSettle(std::int64_t now) {
    for (const End& end : ends_) {
      if (end.edge >= edgeBase_) edgeById(end.edge).pruned = true;
    }
    ends_.clear();
    settle(now, true);
  }

  // The best reading from each likely edge's end to the cut, and from the byte after its start:
  // the edges from their last start back, each start's best kept less kUnreadableByteCost a
  // byte of its position as a maximum over the starts from it on, so that the best from any
  // position is that maximum plus its own position's cost. The nodes (where edges end) take the
  // maximum over the starts at or after them, once every such start is in.
  void readingsAfter(std::int64_t cut) {
    Score fromStarts = -kUnreadableByteCost * cut;  // the cut itself, where the best reading is empty
    std::int64_t groupFrom = -1;
    Score groupBest = kNoScore;
    std::size_t node = nodes_.size();
    for (std::size_t e = edges_.size(); e-- > 0;) {
      Edge& edge = edges_[e];
      if (edge.from >= cut || edge.to > cut || !stillLikely(edge, cut)) continue;
      if (edge.from != groupFrom) {
        if (groupFrom >= 0) fromStarts = std::max(fromStarts, groupBest - kUnreadableByteCost * groupFrom);
        for (; node > 0 && nodes_[node - 1].pos > edge.from; --node) {
          nodes_[node - 1].after = fromStarts + kUnreadableByteCost * nodes_[node - 1].pos;
        }
        groupFrom = edge.from;
        groupBest = kNoScore;
      }
      edge.afterFirstByte = fromStarts + kUnreadableByteCost * (edge.from + 1);
      edge.after = nodes_[static_cast<std::size_t>(edge.toNode - nodeBase_)].after;
      groupBest = std::max(groupBest, edge.score + edge.after);
    }
  }

  // The best reading up to the cut, from its end back through each step's way in; its score.
  Score bestPath(std::int64_t cut) {
    path_.clear();
    Way way = wayTo(cut);
    const Score total = way.score;
    for (std::int64_t pos = cut; pos > base_;) {
      if (way.via != kSkip && way.via >= edgeBase_) {
        const Edge& edge = edgeById(way.via);
        path_.push_back({way.via, edge.from, pos});
        pos = edge.from;
        way = {edge.before, edge.beforeVia, edge.beforeFrom};
        continue;
      }
      // Unreadable bytes from a node (from the window's start when it is before it).
      if (way.from < nodeBase_ || nodes_[static_cast<std::size_t>(way.from - nodeBase_)].pos <= base_) {
        path_.push_back({kSkip, base_, pos});
        break;
      }
      const Node& node = nodes_[static_cast<std::size_t>(way.from - nodeBase_)];
      path_.push_back({kSkip, node.pos, pos});
      pos = node.pos;
      way = {node.forward, node.via, node.skipFrom};
    }
    std::reverse(path_.begin(), path_.end());
    return total;
  }

  struct PathStep {
    std::int64_t edge = kSkip;  // or unreadable bytes [from, to)
    std::int64_t from = 0;
    std::int64_t to = 0;
  };

  struct PathLine {
    std::size_t edge = 0;
    Score rival = kNoScore;                   // the best reading without this line
    std::vector<std::pair<Score, std::size_t>> alternatives;  // other line edges, best first
  };

  void settle(std::int64_t cut, bool forced) {
    readingsAfter(cut);
    const Score total = bestPath(cut);

    // Each line's rivals: every other reading of a byte range that holds its first byte.
    std::vector<PathLine> lines;
    std::vector<std::int64_t> lineStarts;
    for (const PathStep& step : path_) {
      if (step.edge == kSkip || !IsLine(edgeById(step.edge).kind)) continue;
      const Edge& edge = edgeById(step.edge);
      PathLine line;
      line.edge = static_cast<std::size_t>(step.edge - edgeBase_);
      line.rival = edge.before - kUnreadableByteCost + edge.afterFirstByte;
      lines.push_back(line);
      lineStarts.push_back(edge.from);
    }
    std::size_t first = 0;  // the first line starting at or after the edge's start
    for (std::size_t e = 0; e < edges_.size() && edges_[e].from < cut; ++e) {
      const Edge& edge = edges_[e];
      while (first < lineStarts.size() && lineStarts[first] < edge.from) ++first;
      if (edge.to > cut || edge.pruned) continue;
      const Score through = edge.before + edge.score + edge.after;
      for (std::size_t l = first; l < lineStarts.size() && lineStarts[l] < edge.to; ++l) {
        PathLine& line = lines[l];
        if (line.edge == e) continue;
        line.rival = std::max(line.rival, through);
        if (IsLine(edge.kind)) line.alternatives.emplace_back(through, e);
      }
    }

    std::size_t lineIndex = 0;
    std::int64_t unreadableFrom = -1;
    std::int64_t pos = base_;
    auto endUnreadable = [&] {
      if (unreadableFrom >= 0) sink_.unreadable(unreadableFrom, pos);
      unreadableFrom = -1;
    };
    for (const PathStep& step : path_) {
      const Edge* edge = step.edge == kSkip ? nullptr : &edgeById(step.edge);
      if (edge == nullptr || edge->kind == EdgeKind::cutHeader) {
        if (unreadableFrom < 0) unreadableFrom = pos;
        pos = step.to;
        continue;
      }
      endUnreadable();
      switch (edge->kind) {
        case EdgeKind::extension:
          startCoding(*edge);
          break;
        case EdgeKind::padding:
          sink_.padding(edge->from, edge->to);
          break;
        default:
          emitLine(lines[lineIndex++], total, forced && edge->to > cut - kLongestEdge);
          break;
      }
      pos = edge->to;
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

  // Forgets everything before the cut: the bytes (left in place until they are many), the edges
  // that start before it, and the positions arrived at before it but the last, which the
  // unreadable bytes after it may still start from.
  void drop(std::int64_t cut) {
    const auto gone = static_cast<std::size_t>(cut - base_);
    if (gone == 0) return;
    byteBeforeBase_ = at(cut - 1);
    dead_ += gone;
    const auto kept = std::find_if(edges_.begin(), edges_.end(), [&](const Edge& e) { return e.from >= cut; });
    edgeBase_ += kept - edges_.begin();
    edges_.erase(edges_.begin(), kept);
    const auto after = std::lower_bound(nodes_.begin(), nodes_.end(), cut, [](const Node& n, std::int64_t p) { return n.pos < p; });
    if (after != nodes_.begin()) {
      nodeBase_ += std::prev(after) - nodes_.begin();
      nodes_.erase(nodes_.begin(), std::prev(after));
    }
    appendMarks_.erase(appendMarks_.begin(), std::lower_bound(appendMarks_.begin(), appendMarks_.end(), cut));
    base_ = cut;
  }

  // A position that a reading arrives at by an edge (or the file's start): the best reading up
  // to it, and the best up to it or before it plus kUnreadableByteCost a byte of its position,
  // from which the best reading of any later position over unreadable bytes follows.
  struct Node {
    std::int64_t pos = 0;
    Score forward = kNoScore;
    std::int64_t via = kSkip;
    std::int64_t skipFrom = 0;  // via kSkip: the node where the unreadable bytes start
    Score reach = kNoScore;
    std::int64_t reachFrom = 0;
    Score after = kNoScore;  // the best reading from it to the settling cut
  };
  // An edge's end not reached yet.
  struct End {
    std::int64_t to = 0;
    std::int64_t edge = 0;
    auto operator<=>(const End&) const = default;
  };

  Source& source_;
  Sink& sink_;
  std::vector<std::uint8_t> bytes_;
  std::size_t dead_ = 0;   // bytes_ before the window's start
  std::int64_t base_ = 0;
  bool sourceDone_ = false;
  bool lfFile_ = false;
  std::uint8_t byteBeforeBase_ = 0;
  std::int64_t paddingResume_ = -1;
  std::int64_t countLinesRead_ = 0;
  Score forward_ = kNoScore;       // the best reading up to the position arrived at
  Score reach_ = kNoScore;         // the best of those of the nodes so far, plus their positions' cost
  std::int64_t reachFrom_ = 0;     // and its node
  Way way_;                        // how the best reading reaches the position arrived at
  std::vector<Node> nodes_;        // in order
  std::int64_t nodeBase_ = 0;      // the number of nodes dropped: nodes_[0]'s number
  std::vector<Edge> edges_;        // in the order of their starts
  std::int64_t edgeBase_ = 0;      // the number of edges dropped: edges_[0]'s number
  std::vector<End> ends_;          // a heap, nearest first
  std::vector<std::int64_t> arrived_;
  std::vector<PathStep> path_;     // of a settling, kept for its room
  bool lineEndsKnown_ = false;
  std::vector<std::int64_t> appendMarks_;  // in order
  std::int64_t marksFound_ = 0;    // the bytes before have been looked at
};

}  // namespace

void RecoverC11(Source& source, Sink& sink) { C11Reader(source, sink).run(); }

}  // namespace coding::recovery

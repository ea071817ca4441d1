// Every score and limit of the recovery decoder, in one place. Scores are log-likelihoods in
// fixed point (kTextModelScale units a nat); a reading's score is the sum of its edges'.
#pragma once

#include <cmath>
#include <cstdint>

#include "coding/text_model.h"

namespace coding::recovery {

using Score = std::int64_t;

constexpr Score Nats(double nats) { return static_cast<Score>(nats * kTextModelScale + (nats < 0 ? -0.5 : 0.5)); }
inline double InNats(Score score) { return static_cast<double>(score) / kTextModelScale; }

inline constexpr Score kNoScore = INT64_MIN / 4;  // an impossible reading

// A line is certain only when the best reading without it is this much less likely.
inline constexpr Score kCertainMargin = Nats(12);
// Bytes that fit nothing, each: a "line" that reads worse than stray bytes is never certain.
inline constexpr Score kUnreadableByteCost = Nats(7);

// .c11
inline constexpr Score kDifferenceScore = Nats(-4.836282);  // ln 1/126, the draw of a difference
inline constexpr Score kFirstExtensionScore = 0;
inline constexpr Score kCommonExtensionScore = Nats(-4);   // a later coding, .txt and the like
inline constexpr Score kOtherExtensionScore = Nats(-11);   // a later coding, any other ".xyz"
inline constexpr Score kExtensionWithoutDotScore = Nats(-15);
inline constexpr Score kOddNameCharacterScore = Nats(-2);  // each, not a letter or a digit
inline constexpr Score kWrittenOverEndMarkScore = Nats(-8);  // less ln(pairs read so far)
inline constexpr Score kPaddingScore = Nats(-1);           // a run of end marks
inline constexpr Score kCutLineScore = Nats(-1);           // a count or extension line cut by the end
inline constexpr Score kCutAtEndScore = Nats(-8);          // a coded line cut by the end (its rest unscored)
inline constexpr int kLongestLine = 32767;
inline constexpr int kLargestDifference = 126;
inline constexpr int kLargestCutDifference = 25;  // a coded 26 needs a text code of 1-25
inline constexpr int kLargestLfDifference = 9;     // a coded LF needs a text code of 1-9
inline constexpr int kMostLostCarriageReturns = 3;
inline constexpr int kMostCodedLineEnds = 3;        // CR LF inside one coded line (each a rare pair)
inline constexpr int kMostLineFeedsTried = 8;      // of one coded line, for lost CRs
inline constexpr int kEndMarkSearch = 128;         // the appending open looks this far back
// An edge reaches at most this far: a count line of eight bytes and its line end, a coded
// line and its line end.
inline constexpr std::int64_t kLongestEdge = 32777;
// Settling: looked for after this much, forced (the margins near it then unknown) after that.
inline constexpr std::int64_t kSettleStep = 64 * 1024;
inline constexpr std::int64_t kForcedSettle = 4 * 1024 * 1024;
inline constexpr int kMostAlternatives = 4;

// .cod
inline constexpr Score kStrayPairScore = Nats(-7);         // a pair the offset cannot decode
inline constexpr double kUnlikeTextPerCharacter = -4.5;    // nats: a line ranked on its own
inline constexpr double kStrayLinePerCharacter = -7;       // nats: a line that reads as stray bytes
inline constexpr int kShortLine = 8;                       // short and odd after unreadable bytes
inline constexpr Score kOffsetChangeCost = Nats(30);
inline constexpr Score kOtherOffsetPerCharacter = Nats(1);  // a line alone under another offset
inline constexpr std::size_t kLongestCodLine = 64 * 1024;  // longer lines are taken in pieces

}  // namespace coding::recovery

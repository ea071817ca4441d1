// The number reader: the number written at the start of a text, as a typed number answer and
// TextToNumber read it (decimal with blanks ignored inside it, &H and &O whole numbers, an
// exponent, a type mark).
#pragma once

#include <cstddef>
#include <string_view>

#include "services/runtime_error.h"

namespace services {

struct NumberReading {
  double value = 0;     // 0 when no number stands there
  std::size_t end = 0;  // the first character the reader did not take
};

// Reads one number from the start of the text. Error 6 for a magnitude beyond the double
// range (or a &H/&O number beyond 32 bits), 13 for a type mark the number does not satisfy.
NumberReading ReadNumber(std::string_view text, const Where& where = Where::current());

// The double-precision value of the number written at the start of the text (0 when none).
// Error 6 beyond the double-precision range, 13 for a type mark the number does not satisfy.
double TextToNumber(std::string_view text, const Where& where = Where::current());

}  // namespace services

// Feeds the number reader (TextToNumber, and the typed number's reading) arbitrary texts and
// checks the value, the first character left and the error against the model of the rules.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/number_model.h"
#include "fuzz/support.h"
#include "services/number_reader.h"
#include "services/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fuzz::ModelNumber expected = fuzz::ModelReadNumber(text);
  services::NumberReading reading;
  const int error = fuzz::ErrorOf([&] { reading = services::ReadNumber(text); });
  if (error != expected.error) {
    fuzz::Fail("error " + std::to_string(error) + ", the rules give " + std::to_string(expected.error), text);
  }
  if (error != 0) return 0;
  // The same value: equal, or both zero of either sign.
  if (!(reading.value == expected.value)) {
    char both[96];
    std::snprintf(both, sizeof both, "%.17g, the rules give %.17g", reading.value, expected.value);
    fuzz::Fail(std::string("value ") + both, text);
  }
  if (reading.end != expected.end) {
    fuzz::Fail("ends at " + std::to_string(reading.end) + ", the rules give " + std::to_string(expected.end), text);
  }
  return 0;
}

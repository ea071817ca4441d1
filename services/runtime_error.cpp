// The error table, the report line and the throws that end the program.
#include "services/runtime_error.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace services {
namespace {

struct ErrorText {
  int error;
  const char* message;
};

constexpr ErrorText kErrors[] = {
    {5, "Illegal function call"},  {6, "Overflow"},
    {7, "Out of memory"},          {11, "Division by zero"},
    {13, "Type mismatch"},         {14, "Out of string space"},
    {24, "Device timeout"},        {25, "Device fault"},
    {27, "Out of paper"},          {52, "Bad file name or number"},
    {53, "File not found"},        {54, "Bad file mode"},
    {55, "File already open"},     {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},             {62, "Input past end of file"},
    {64, "Bad file name"},         {67, "Too many files"},
    {68, "Device unavailable"},    {70, "Permission denied"},
    {71, "Disk not ready"},        {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

constexpr std::string_view kModuleName = "DIDEZ2  ";  // always 8 characters
}  // namespace

Location LocationOf(const Where& where) {
  std::string_view file = where.file_name();
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char c) { hash = (hash ^ c) * 16777619u; };
  for (const char c : file) mix(static_cast<unsigned char>(c));
  for (std::uint32_t value : {where.line(), where.column()}) {
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(value >> (8 * i)));
  }
  return {static_cast<std::uint16_t>(hash >> 16), static_cast<std::uint16_t>(hash & 0xFFFF)};
}

const char* ErrorMessage(int error) {
  for (const ErrorText& entry : kErrors) {
    if (entry.error == error) return entry.message;
  }
  return "Unprintable error";
}

std::string ReportLine(int error, Location location) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", location.block, location.offset);
  std::string line = ErrorMessage(error);
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += address;
  return line;
}

void RaiseRuntimeError(int error, const Where& where) {
  throw ProgramEnd{EndReason::runtimeError, error, LocationOf(where), 0};
}

void EndProgram(int exitStatus) { throw ProgramEnd{EndReason::normal, 0, {}, exitStatus}; }

void BreakProgram() { throw ProgramEnd{EndReason::breakKey, 0, {}, 0}; }

void QuitProgram(int exitStatus) { throw ProgramEnd{EndReason::hostQuit, 0, {}, exitStatus}; }

}  // namespace services

#pragma once
// The run's open files: every input and output file is one stream for the whole run,
// found again by its role and number, and closed at the end of the run.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "io/text_input.hpp"
#include "io/text_output.hpp"

namespace zelm {

// Roles of the run's files; readers and writers add theirs as they are built.
// A role with many files (gauges, records) tells them apart by number.
enum class FileRole : int {
  console,
  master_control,
  configuration,
  basin_parameters,
  stream_quality,
  forecast_statistics,
  plant_database,
  tillage_database,
  pesticide_database,
  fertilizer_database,
  urban_database,
  septic_database,
  land_use_schedule,
  output_std,
  output2_std,
  input_std,
};

class FileTable {
 public:
  FileTable();

  // Opens a stream under its role and number; a stream already open there is closed first.
  TextInput& open_input(FileRole role, int number, const std::string& path);
  TextOutput& open_output(FileRole role, int number, const std::string& path);
  // An output kept in memory (tests).
  TextOutput& open_memory_output(FileRole role, int number, const std::string& name);
  // An input held in memory (tests).
  TextInput& open_text_input(FileRole role, int number, const std::string& name, std::string text);

  // nullptr when nothing is open under the role and number.
  TextInput* find_input(FileRole role, int number = 0);
  TextOutput* find_output(FileRole role, int number = 0);
  // The open stream; asking for one that is not open is a fault of the program (std::logic_error).
  TextInput& input(FileRole role, int number = 0);
  TextOutput& output(FileRole role, int number = 0);

  // Back to the first line of an open input, then past its header lines.
  void rewind(FileRole role, int number, int header_lines);

  void close(FileRole role, int number = 0);
  // Flushes and closes every file (the console is flushed and stays).
  void close_all();

  // Standard output, or a memory stream when a test asks for one.
  TextOutput& console() { return *console_; }
  void capture_console();

 private:
  using Key = std::pair<int, int>;
  std::map<Key, std::unique_ptr<TextInput>> inputs_;
  std::map<Key, std::unique_ptr<TextOutput>> outputs_;
  std::unique_ptr<TextOutput> console_;
};

}  // namespace zelm

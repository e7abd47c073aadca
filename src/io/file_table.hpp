#pragma once
// The run's open files: every input and output file is one stream for the whole run,
// found again by its role and number, and closed at the end of the run.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // Result files opened with the master control file.
  output_hru,
  outputb_hru,
  output_pst,
  output_sub,
  outputb_sub,
  output_rch,
  output_rsv,
  outputb_rch,
  output_sed,
  bmp_sedfil_out,
  bmp_ri_out,
  output_wql,
  hourq_out,
  rch_dat,
  hru_dat,
  sub_dat,
  rsv_dat,
  hyd_out,
  chan_deg,
  zelm_qst,
  output_swr,
  output_snu,
  output_snw,
  output_vel,
  output_dep,
  output_mgt,
  output_wtr,
  output_pot,
  output2_rch,
  output2_hru,
  output2_rsv,
  septic_out,
  subbasin_file,
  // The files a subbasin file names, and those of each of its HRUs; read one at a time.
  weather_generator_file,
  pond_wetland_file,
  urban_structure_file,
  water_use_file,
  elevation_band_file,
  septic_file,
  hru_override_file,
  hru_general_file,
  soil_chemistry_file,
  management_file,
  soil_file,
  groundwater_file,
  practice_file,
  // Soil carbon results, created by the basin parameter reader.
  carbon_profile,
  carbon_daily,
  // Files of the watershed configuration's commands. The record streams go by record number,
  // the save streams by file number and a reservoir's outflow files by reservoir number.
  reach_file,
  reach_quality_file,
  reservoir_file,
  reservoir_quality_file,
  reservoir_monthly_outflow,
  reservoir_daily_outflow,
  point_source_file,
  record_subdaily,
  record_daily,
  record_dated,
  save_loads,
  save_concentrations,
  hru_group_file,
  // Measured weather: gauge files by file number, the others one each.
  precip_gauge_file,
  tmp_gauge_file,
  solar_file,
  humidity_file,
  wind_file,
  pet_file,
  deposition_file,
  // The HRU fractions of a land-use update, read in the day loop.
  land_use_fraction_file,
};

// Where a file name was read: the file and the line that hold it.
struct NameSource {
  std::string file;
  int line = 0;
};

// The last line read from `in`, or a given line of it.
NameSource source_of(const TextInput& in);
NameSource source_of(const TextInput& in, int line);

// What opening a named input does when the file is not there: create it empty (the input
// convention), or only read it as empty (the file's reader tells the user it is missing).
enum class IfMissing { create_empty, read_empty };

// Every name read from an input goes through the table: it must stay inside the run
// directory (no absolute name, no ".." part), a result file may not take the name of a file
// the run reads or of another result file, and an input may not be read from a result file.
// Each refusal is an input error at the line the name was read from.
class FileTable {
 public:
  using Key = std::pair<int, int>;
  FileTable();

  // The run directory: relative paths are taken from it (empty: the current directory).
  void set_directory(std::string dir) { directory_ = std::move(dir); }
  const std::string& directory() const { return directory_; }
  // A path as the files are opened: relative paths joined to the run directory.
  std::string path(const std::string& name) const;

  // Opens a stream under its role and number; a stream already open there is closed first.
  // For the run's own names (not read from an input).
  TextInput& open_input(FileRole role, int number, const std::string& path);
  TextOutput& open_output(FileRole role, int number, const std::string& path);
  // A file named by an input at `at`. A blank name reads as empty and creates nothing.
  TextInput& open_named_input(FileRole role, int number, const std::string& name, const NameSource& at,
                              IfMissing if_missing = IfMissing::create_empty);
  TextOutput& open_named_output(FileRole role, int number, const std::string& name, const NameSource& at);
  // A name read now and opened later (or by a later part of the run): checked and remembered
  // as read. A blank name is not checked.
  void check_input_name(const std::string& name, const NameSource& at);
  // Where a name checked before was first named (the name itself, line 0, if it was not).
  NameSource source_of_name(const std::string& name) const;

  // When the named input last opened under the role and number was not found or is empty:
  // a text to add to an error that its emptiness caused, saying which file and where it was
  // named. Empty otherwise.
  std::string not_found_note(FileRole role, int number = 0) const;

  // While set, the named inputs read are kept, up to a bound, and later opens of one take it
  // from memory: the counting pass reads ahead what the readers read again, and many HRUs
  // share a file. forget_contents() lets them go.
  void keep_contents(bool keep) { keep_contents_ = keep; }
  bool keeps_contents() const { return keep_contents_; }
  void forget_contents();
  // How often a file the run reads was read from the disk (checks that each is read once).
  int disk_reads(const std::string& name) const;
  static constexpr std::size_t content_cache_limit = std::size_t{64} << 20;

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
  TextOutput& console() { return main_ != nullptr ? *buffered_.front().buffer : *console_; }
  void capture_console();

  // Makes this the table of a worker of a parallel day: every output open in `main` (the
  // console too) is taken by a memory buffer of the same role and number, made at its first
  // use and kept for the run, which the commit appends to the main output in table order.
  void buffer_outputs_of(FileTable& main);
  struct Buffered {
    Key key;
    TextOutput* target;
    std::unique_ptr<TextOutput> buffer;
  };
  std::vector<Buffered>& buffered() { return buffered_; }
  // The writes to the buffers, in the order they were made.
  std::vector<JournalEntry>& journal() { return journal_; }

 private:
  // What the run does with a name, by the name as resolved in the run directory.
  struct Known {
    NameSource source;  // where it was first named
    bool read = false;
    bool created = false;  // not found, and created empty by this run
    bool written = false;
    Key writer{};
    int disk_reads = 0;
  };
  // Opens from the kept contents; false when the file is not kept.
  bool read_kept(TextInput& in, const std::string& full) const;
  void read_disk(TextInput& in, const std::string& full, Known& known);
  void keep(const std::string& full, const TextInput& in, bool found);
  // The name resolved in the run directory; refuses one that leaves it.
  std::string resolve(const std::string& name, const NameSource& at) const;
  Known& note_read(const std::string& key, const NameSource& at, const std::string& name);
  void note_written(const std::string& key, Key writer, const NameSource* at, const std::string& name);

  std::map<std::string, Known> names_;
  struct Kept {
    std::shared_ptr<const std::string> content;
    bool found;
  };
  std::map<std::string, Kept> contents_;
  std::size_t cached_bytes_ = 0;
  bool keep_contents_ = false;
  std::map<Key, std::string> not_found_;
  std::map<Key, std::unique_ptr<TextInput>> inputs_;
  std::map<Key, std::unique_ptr<TextOutput>> outputs_;
  std::unique_ptr<TextOutput> console_;
  std::string directory_;
  FileTable* main_ = nullptr;  // set in a worker's table
  std::vector<Buffered> buffered_;
  std::vector<JournalEntry> journal_;
};

}  // namespace zelm

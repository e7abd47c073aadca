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
};

class FileTable {
 public:
  FileTable();

  // The run directory: relative paths are taken from it (empty: the current directory).
  void set_directory(std::string dir) { directory_ = std::move(dir); }
  const std::string& directory() const { return directory_; }
  // A path as the files are opened: relative paths joined to the run directory.
  std::string path(const std::string& name) const;

  // Opens a stream under its role and number; a stream already open there is closed first.
  TextInput& open_input(FileRole role, int number, const std::string& path);
  TextOutput& open_output(FileRole role, int number, const std::string& path);
  // An input file named by another input: a file that does not exist is created empty,
  // so that its reader meets the end of the file at once. A blank name reads as empty
  // and creates nothing.
  TextInput& open_named_input(FileRole role, int number, const std::string& name);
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
  std::string directory_;
};

}  // namespace zelm

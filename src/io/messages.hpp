/*
 * Holds the wording of console lines and errors as constants grouped by the part of a run they
 * concern, with no logic of its own. Many are fragments: a closing colon, "found" or noun leaves
 * room for a value, and an opening blank, comma or semicolon continues what stands before it.
 * Changing such an edge changes how the joined sentence reads. Being inline, each constant has a
 * single definition however many source files include the header.
 */
#pragma once
// Every text the system prints on the console or in an error, in one place.
namespace zelm::msg {

// Names the state store, while memory_exhausted covers a run that can't go on. Both are literals
// in static storage, so reaching them takes no heap memory at a moment when none may be left.
inline constexpr const char* out_of_memory = "Out of memory: the state store cannot be allocated";
inline constexpr const char* memory_exhausted = "Out of memory: the run cannot go on";
// Ends in a colon to introduce a description of the fault. unknown_exception is a phrase that fits
// there when an exception has no text to show.
inline constexpr const char* program_fault = "Program fault, the run stops:";
inline constexpr const char* unknown_exception = "an exception of unknown type";
inline constexpr const char* restore_without_saved_state = "the initial state is restored but was never saved";
// The wording covers 0, negative numbers and fractions such as 2.5 alike.
inline constexpr const char* bad_thread_count = "the number of threads is not a whole number of 1 or more:";
inline constexpr const char* copy_extents_differ = "cannot copy between arrays of different extents:";

// Reading.
inline constexpr const char* end_of_file = "end of file where a line is required";
// The free-format reader adds a blank and the token in double quotes: 1.5 read into an int gives
// cannot read an integer from "1.5".
inline constexpr const char* bad_integer = "cannot read an integer from";
// Serves float and double, and also covers numbers out of range: 1e39 read into a float by
// read_free ends here. ListRead reports nothing in that case and just stops its read.
inline constexpr const char* bad_real = "cannot read a number from";
// The opening semicolon makes this and file_empty tails for a message that already says what went
// wrong.
inline constexpr const char* file_not_found = "; the file was not found";
inline constexpr const char* file_empty = "; the file is empty";
// A named input that was not found or is empty, in the message of an error its emptiness
// caused: <error>; "<name>" was not found, named in "<file>", line <n>
inline constexpr const char* named_file_not_found = "was not found, named in";
// Takes the same place as named_file_not_found, between the quoted name and the quoted file, so
// the two must stay interchangeable in grammar.
inline constexpr const char* named_file_empty = "is empty, named in";

// File names read from the inputs.
inline constexpr const char* name_outside_directory = "file name outside the run directory:";
// Describes the same clash as input_named_like_result from the other side: here the result file is
// the one reported, there the input file. result_named_twice is for two results sharing a name.
inline constexpr const char* result_named_like_input = "result file named like a file the run reads:";
inline constexpr const char* result_named_twice = "result file named like another result file of the run:";
inline constexpr const char* input_named_like_result = "input file named like a result file of the run:";

// Writing.
inline constexpr const char* cannot_create = "cannot create the file";
inline constexpr const char* cannot_write = "cannot write the file";
inline constexpr const char* blank_file_name = "blank file name where a file is required";
// A count of 0 fits neither this text nor count_too_large.
inline constexpr const char* count_below_zero = "count below 0:";
inline constexpr const char* count_too_large = "count too large for the tables:";
inline constexpr const char* record_above_capacity = "record number above the capacity of its table:";

// The basin parameter file and the databases.
inline constexpr const char* bflo_dist_range = " The range of BFLO_DIST in bsn file should be 0-1";
// The codes are part of the literal, after a tab. sed_d50_not_positive speaks of models 1 and 2,
// which are Brownlie and Yang here, so a renumbering has to reach both texts.
inline constexpr const char* erosion_model_choice =
    " Error in choosing channel erosion model:\t0-Bagnold, 1-Brownlie, 2-Yang";
inline constexpr const char* check_bsn_file = " Check *.bsn file to correct the error";
inline constexpr const char* sed_d50_not_positive =
    "the median bed particle size must be above 0 for channel erosion models 1 and 2, found";
// Rules out one single value, not a range: 0.94 and 0.96 both satisfy the wording.
inline constexpr const char* snow_cover_half_frac =
    "the snow cover at half of the full-cover snow water must differ from 0.95, found";
// The 30 is fixed in the literal and doesn't follow the size of the list; a change of that size
// has to be made here by hand.
inline constexpr const char* too_many_urban_codes = "more urban land codes than the list holds (30):";
inline constexpr const char* no_wq_file = "(no in-stream water-quality file named)";
// Breaks off after "the", as database_record_repeated does, so the sentence needs the name of the
// database after it.
inline constexpr const char* database_record_outside = "record number outside the table of the";
inline constexpr const char* database_record_repeated = "record number given twice in the";
// The line number is written into the text and has to change if the entry moves within file.cio.
inline constexpr const char* septic_database_missing =
    "the septic database named on line 78 of file.cio does not exist";
inline constexpr const char* curve_not_fitted = "curve cannot be fitted through its points for plant record";
inline constexpr const char* stomatal_vpd_point =
    "the vapour pressure deficit of the conductance curve must differ from 1 for plant record";
// Both limits belong to the accepted range, so 0 and 101 are the nearest numbers this text fits.
inline constexpr const char* land_use_entry_outside = "update number outside 1 to 100:";
inline constexpr const char* land_use_month_outside = "month outside 0 to 12:";

// The subbasin file and the files of its HRUs.
inline constexpr const char* subbasin_area_default_head = " Subbasin area of 0 km2 or less in ";
inline constexpr const char* subbasin_area_default_line = ", line ";
inline constexpr const char* subbasin_area_default_value = ": ";
inline constexpr const char* subbasin_area_default_tail = "; 1 km2 used";
inline constexpr const char* latitude_outside = "latitude outside -90 to 90:";
// Equal depths count as well: below a layer ending at 300, a bottom of 300 fits this text just as
// 250 does.
inline constexpr const char* depth_not_below_last = "layer bottom not deeper than the layer above it:";
inline constexpr const char* hru_beyond_count = "HRU beyond the counted number of HRUs:";
inline constexpr const char* command_slot_outside = "output slot of the subbasin command outside the hydrograph table:";
inline constexpr const char* group_outside = "landscape group outside the HRU group table:";
inline constexpr const char* septic_file_missing = "the septic system file does not exist";
inline constexpr const char* urban_structure_file_missing = "the urban stormwater structure file does not exist";
// The three pieces are numbered in reading order; the last ends in a colon and a blank, ready for
// the subbasin.
inline constexpr const char* dp_spillway_error_1 = "Error.. Could not estimate emergency spillway volume";
inline constexpr const char* dp_spillway_error_2 = "Please enter necessary data in *.pnd input file";
inline constexpr const char* dp_spillway_error_3 = "for subbasin : ";
// Five pieces in reading order, with the subbasin due after the second. The fourth and fifth begin
// with a blank because they continue the sentence begun in the third.
inline constexpr const char* bmp_fraction_warning_1 = "Urban BMP Warning!!";
inline constexpr const char* bmp_fraction_warning_2 = "In subbasin ";
inline constexpr const char* bmp_fraction_warning_3 = "The fraction runoff draining to urban BMPs";
inline constexpr const char* bmp_fraction_warning_4 = " are larger than one, so the fraction values";
inline constexpr const char* bmp_fraction_warning_5 = " were automatically reassigned";
inline constexpr const char* sedfil_sized = "This SED-FIL size is automatically estimated based on WQV.";
inline constexpr const char* bmp_without_urban_area = "stormwater basins without treated urban area are not sized; subbasin";
inline constexpr const char* septic_area_not_positive =
    "drain field area of an operating septic system must be above 0, found";
// Has the same words as land_use_month_outside but is a separate constant, so rewording one leaves
// the other as it was. Month 0 is inside this range, unlike in record_month_outside, which starts
// at 1.
inline constexpr const char* month_outside = "month outside 0 to 12:";
inline constexpr const char* waterway_without_slope = "grassed waterway without a slope (the HRU is flat):";
// Codes 0 and 17 are both inside the range. A further operation code would need the upper limit
// raised here too.
inline constexpr const char* operation_code_outside = "operation code outside 0 to 17:";
inline constexpr const char* source_number_outside = "irrigation source number outside its table:";
inline constexpr const char* duration_not_positive = "duration of a continuous application must be 1 day or more, found";
inline constexpr const char* irrigation_efficiency_negative = "irrigation efficiency below 0:";
// The subbasin goes between head and tail: "in Subbasin 3 do not add up". The tail holds a bare
// percent sign, so it must be passed as data and not as a printf format.
inline constexpr const char* band_fractions_head = "ERROR: Elevation Band Fractions in Subbasin ";
inline constexpr const char* band_fractions_tail = " do not add up to 100% of subbasin area!";

// The watershed configuration and the reach, reservoir, record and HRU group files it names.
// A number outside its table reads "<what> outside its table (1 to n): <value>".
inline constexpr const char* outside_its_table = "outside its table";
// The nouns from here on have no verb and no colon because outside_its_table supplies the rest:
// reach_number with a table of 20 and a value of 25 reads "reach number outside its table (1 to
// 20): 25".
inline constexpr const char* slot_number = "hydrograph slot";
inline constexpr const char* subbasin_number = "subbasin number";
inline constexpr const char* reach_number = "reach number";
inline constexpr const char* reservoir_number = "reservoir number";
inline constexpr const char* record_number = "record number";
inline constexpr const char* save_file_number = "save file number";
inline constexpr const char* transfer_number = "transfer number";
inline constexpr const char* transfer_destination = "transfer destination";
inline constexpr const char* transfer_source_slot = "transfer source slot";
inline constexpr const char* group_number = "HRU group number";
inline constexpr const char* reservoir_subbasin = "subbasin of the reservoir";
inline constexpr const char* already_used = "already used by an earlier command:";
inline constexpr const char* unknown_command_code = "command code the system does not know:";
inline constexpr const char* too_many_commands = "more command lines than the command table holds:";
inline constexpr const char* group_before_subbasin = "HRU group command before the command of its subbasin:";
inline constexpr const char* group_read_twice = "a second HRU group file for group";
inline constexpr const char* group_not_read = "HRU group apply names a group that no group file has given: group";
inline constexpr const char* reach_above_subbasins = "reach number above the number of subbasins";
// With transfer_to_both this covers the two ways a destination number fails to pick one target: it
// matches neither a reach nor a reservoir, or it matches both.
inline constexpr const char* transfer_to_nothing = "transfer destination names no reach or reservoir:";
inline constexpr const char* transfer_to_both = "transfer destination is both a reach and a reservoir number:";
inline constexpr const char* routing_method_outside = "channel routing method must be 0 or 1:";
// The record files the routing commands read day by day.
inline constexpr const char* record_other_day = "record dated for another day than the one simulated:";
// An equal date counts too: after a record of day 40, another of day 40 or 39 in the same year
// fits this text, and day 41 doesn't.
inline constexpr const char* record_out_of_order = "record dated on or before the record used last:";
inline constexpr const char* outflow_file_blank = "no outflow file named for reservoir outflow method";
inline constexpr const char* record_month_outside = "record month outside 1 to 12:";
inline constexpr const char* record_repeated = "a second record for";
inline constexpr const char* channel_width_not_positive = "channel width must be above 0, found";
inline constexpr const char* channel_depth_not_positive = "channel depth must be above 0, found";
inline constexpr const char* configuration_without_commands =
    "no command in the watershed configuration (an empty file, or a name that is not a file)";
inline constexpr const char* configuration_is_directory = "the watershed configuration named is a directory:";

// The master control file.
inline constexpr const char* selection_outside_columns = "selection names a column beyond its table:";
// The first entry is left out of the wording: 2, -1 fits it through its second entry, while -1, 2
// doesn't.
inline constexpr const char* selection_entry_below_zero = "selection entry below 0 after its first entry:";
// A 0 closes the list, so in 3, 5, 0, 7 the 7 is the entry meant.
inline constexpr const char* selection_entry_after_gap = "selection entry after a 0 that ends the list:";
inline constexpr const char* print_list_beyond_hrus = "printed-HRU list names an HRU beyond the basin's HRUs:";

// The simulated period and the dated switches of the time loop.
inline constexpr const char* begin_day_beyond_year = "first simulated day beyond the end of its year:";
inline constexpr const char* end_day_beyond_year = "last simulated day beyond the end of its year:";
inline constexpr const char* forecast_region_outside = "forecast region outside the forecast tables:";
inline constexpr const char* fraction_file_missing = "the HRU fraction file of a land-use update cannot be opened";

// Measured weather, forecast statistics and deposition files.
inline constexpr const char* weather_start_not_found = "no record of the first simulated day, year and day";
inline constexpr const char* weather_file_ends = "the file ends before the run does; record expected for year and day";
inline constexpr const char* weather_date_out_of_step = "record out of step with the simulated days; expected year and day";
inline constexpr const char* gauge_outside = "gauge outside the gauges of the master control file:";
inline constexpr const char* gauge_table_outside = "gauges of the file beyond the gauge tables:";
inline constexpr const char* measured_series_without_file = "measured series without its file:";
inline constexpr const char* deposition_too_long = "deposition series longer than its table, months:";
// Joins with the two labels below, whose outer blanks separate words and numbers: "do not match
// for simulation year: 1990 and julian date: 32".
inline constexpr const char* precip_dates_mismatch = "ERROR: Precipitation data dates do not match for";
inline constexpr const char* simulation_year_label = " simulation year: ";
inline constexpr const char* julian_date_label = " and julian date: ";

// Console lines of the run.
inline constexpr const char* reading_line = " Program reading from file.cio . . . executing";
inline constexpr const char* completion_line = " Execution successfully completed ";
inline constexpr const char* unit_hydrograph_too_long = "Unit Hydrograph duration is too long";
// Yang is model 2 in erosion_model_choice.
inline constexpr const char* yang_model_failed = " Error in implementing Yang erosion model";

}  // namespace zelm::msg

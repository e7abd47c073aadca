#pragma once
// Where the values of a result record start, by their position in the record (1 for the
// first printed value), for the forms of record the file's header announces. The column
// dictionaries print these, so a program can cut a record at them.
namespace zelm {

// "output.hru": 44 characters before the values (51 in the calendar form); ten columns a
// value, the values at positions 67 and 68 with a blank before each.
constexpr int hru_value_start(int position, bool calendar) {
  return (calendar ? 52 : 45) + 10 * (position - 1) + (position >= 67 ? 1 : 0) + (position >= 68 ? 1 : 0);
}

// "output.sub": 34 characters before the values (41 in the calendar form); ten columns a
// value, the value at position 19 with a blank before it.
constexpr int sub_value_start(int position, bool calendar) {
  return (calendar ? 42 : 35) + 10 * (position - 1) + (position >= 19 ? 1 : 0);
}

// "output.rch": twelve columns a value after 37 characters (day of year, month or year in
// the time field), 44 in the calendar form (43 in that of the alternate layouts, with one
// blank before the month) and 43 in the sub-daily form.
enum class ReachRecordForm { day_of_year, calendar, calendar_alternate, subdaily };
constexpr int rch_value_start(int position, ReachRecordForm form) {
  const int first = form == ReachRecordForm::calendar ? 45
                    : form == ReachRecordForm::subdaily || form == ReachRecordForm::calendar_alternate ? 44
                                                                                                       : 38;
  return first + 12 * (position - 1);
}

// "output.rsv": "RES   ", i8, 1x and the i4 time field, then twelve columns a value.
constexpr int res_value_start(int column) { return 20 + 12 * (column - 1); }

}  // namespace zelm

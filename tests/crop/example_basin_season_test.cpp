// The example basin's three years of field operations and plant growth, checked against its
// management files and databases: the management log holds every scheduled operation in order
// with its date and values; every crop planted is harvested or killed; yields, biomass and leaf
// area stay finite and within what the plants allow; the perennials and the forests go dormant
// every autumn and wake every spring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A field of a fixed-column line; blank or missing reads as 0.
double number(const std::string& l, std::size_t at, std::size_t width) {
  if (l.size() <= at) return 0.0;
  const std::string f = trim(l.substr(at, width));
  return f.empty() ? 0.0 : std::stod(f);
}

int day_of_year(int month, int day) {  // 2001 to 2003 have 365 days
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return before[month - 1] + day;
}

// One operation line of a management file, read by its own columns.
struct Operation {
  int month = 0, day = 0, code = 0, p1 = 0, p2 = 0;
  double hu = 0.0, r1 = 0.0, r3 = 0.0;
};

// An HRU's management: its label in the log, its first land cover and its operations by year
// of the schedule (a blank line ends a year; the list repeats).
struct Management {
  std::string sub, seq;
  int initial_plant = 0;
  std::vector<std::vector<Operation>> years;
};

Management read_management(const fs::path& file) {
  Management m;
  const std::string stem = file.stem().string();
  m.sub = stem.substr(0, 5);
  m.seq = stem.substr(5, 4);
  const auto lines = lines_of(file);
  if (static_cast<int>(number(lines.at(3), 0, 16)) == 1) m.initial_plant = static_cast<int>(number(lines.at(4), 0, 16));
  m.years.emplace_back();
  for (std::size_t n = 30; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    if (trim(l).empty()) {
      m.years.emplace_back();
      continue;
    }
    Operation op;
    op.month = static_cast<int>(number(l, 1, 2));
    op.day = static_cast<int>(number(l, 4, 2));
    op.hu = number(l, 7, 8);
    op.code = static_cast<int>(number(l, 16, 2));
    op.p1 = static_cast<int>(number(l, 19, 4));
    op.p2 = static_cast<int>(number(l, 24, 3));
    op.r1 = number(l, 31, 12);
    op.r3 = number(l, 51, 11);
    m.years.back().push_back(op);
  }
  while (!m.years.empty() && m.years.back().empty()) m.years.pop_back();
  return m;
}

// The databases' names (and a few values) by record number.
struct Databases {
  std::map<int, std::string> plant, fert, till, pest;
  std::map<int, int> plant_class;
  std::map<int, double> max_lai, min_lai, leaf_fall, dieoff, till_mix;
};

Databases read_databases(const fs::path& dir) {
  Databases d;
  const auto plants = lines_of(dir / "plant.dat");
  for (std::size_t n = 0; n + 1 < plants.size(); n += 5) {
    std::istringstream head(plants[n]), growth(plants[n + 1]);
    int k = 0, cls = 0;
    std::string code;
    head >> k >> code >> cls;
    double rue = 0, hi = 0, lai = 0;
    growth >> rue >> hi >> lai;
    d.plant[k] = code;
    d.plant_class[k] = cls;
    d.max_lai[k] = lai;
    std::istringstream limits(plants[n + 3]), trees(plants[n + 4]);
    double skip = 0, min_lai = 0;
    for (int i = 0; i < 9; ++i) limits >> skip;
    limits >> min_lai;
    d.min_lai[k] = min_lai;
    double leaf = 0, years = 0, most = 0, extinction = 0, dieoff = 0;
    trees >> leaf >> years >> most >> extinction >> dieoff;
    d.leaf_fall[k] = leaf;
    d.dieoff[k] = dieoff <= 1e-6 ? 1.0 : dieoff;  // none given: the whole biomass dies back
  }
  for (const std::string& l : lines_of(dir / "fert.dat")) {
    std::istringstream in(l);
    int k = 0;
    std::string name;
    if (in >> k >> name) d.fert[k] = name;
  }
  for (const std::string& l : lines_of(dir / "till.dat")) {
    std::istringstream in(l);
    int k = 0;
    std::string name;
    double mix = 0;
    if (in >> k >> name >> mix) {
      d.till[k] = name;
      d.till_mix[k] = mix;
    }
  }
  for (const std::string& l : lines_of(dir / "pest.dat"))
    if (l.size() > 20) d.pest[std::stoi(l.substr(0, 3))] = trim(l.substr(3, 15));
  return d;
}

// A record of the management log.
struct LogRecord {
  std::string sub, seq, name, label;
  int year = 0, month = 0, day = 0;
  double phubase = 0, phuacc = 0, bio = 0, yield = 0, irrigation = 0, amount = 0, mix = 0;
  double n_stress_days = 0;  // of a harvest: the crop's nitrogen stress days since planting
};

std::vector<LogRecord> read_log(const fs::path& file) {
  std::vector<LogRecord> out;
  const auto lines = lines_of(file);
  for (std::size_t n = 5; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    if (l.size() < 128) {
      ADD_FAILURE() << "short management log record: " << l;
      continue;
    }
    // The continuous pesticide record's HRU field is three columns wider than the others'.
    const std::size_t w = l.size() >= 61 && trim(l.substr(46, 15)) == "CONT PEST" ? 3 : 0;
    if (l.size() < 128 + w) {
      ADD_FAILURE() << "short management log record: " << l;
      continue;
    }
    LogRecord r;
    r.sub = l.substr(0, 5);
    r.seq = trim(l.substr(6, 4 + w));
    r.year = static_cast<int>(number(l, 10 + w, 6));
    r.month = static_cast<int>(number(l, 16 + w, 6));
    r.day = static_cast<int>(number(l, 22 + w, 6));
    r.name = trim(l.substr(28 + w, 15));
    r.label = trim(l.substr(43 + w, 15));
    r.phubase = number(l, 58 + w, 10);
    r.phuacc = number(l, 68 + w, 10);
    r.bio = number(l, 88 + w, 10);
    r.yield = number(l, 128 + w, 10);
    r.irrigation = number(l, 138 + w, 10);
    r.amount = number(l, 148 + w, 10);
    r.mix = number(l, 158 + w, 10);
    r.n_stress_days = number(l, 168 + w, 10);
    out.push_back(r);
  }
  return out;
}

// The label of a scheduled operation's record; none for the operations that only set up an
// automatic or continuous action, which log each of its applications instead.
const char* label_of(int code) {
  switch (code) {
    case 1: return "PLANT";
    case 2: return "IRRIGATE";
    case 3: return "FERT";
    case 4: return "PEST";
    case 5: return "HARV/KILL";
    case 6: return "TILLAGE";
    case 7: return "HARVEST ONLY";
    case 8: return "KILL";
    case 9: return "GRAZE";
    case 10:
    case 11:
    case 14:
    case 15: return nullptr;
    default: return "?";
  }
}

// The action of the operation code that sets it up, by the label of the records it logs.
int setup_code_of(const std::string& label) {
  if (label == "AUTOIRR") return 10;
  if (label == "AUTOFERT") return 11;
  if (label == "CONT FERT") return 14;
  if (label == "CONT PEST") return 15;
  return 0;
}

enum class RecordKind { scheduled, dormancy, automatic };

RecordKind kind_of(const LogRecord& r) {
  if (r.label == "START-DORM" || r.label == "END-DORM") return RecordKind::dormancy;
  return setup_code_of(r.label) != 0 ? RecordKind::automatic : RecordKind::scheduled;
}

// A crop's season as the log tells it: planted (or growing at the start), then ended by a
// harvest and kill or a kill.
struct Season {
  std::string plant;
  int start_year = 0, start_day = 0;
  std::optional<int> end_year, end_day;
  std::string ended_by;
  double biomass_at_end_kgha = 0, yield_kgha = 0, n_stress_days = 0;
};

// Daily plant values of one HRU from "output.hru": biomass t/ha and leaf area, by (year, day).
using PlantDays = std::map<std::pair<int, int>, std::pair<double, double>>;

// One run of the example basin per test, with daily HRU records (the warm-up year printed
// too) and the management log.
class ExampleBasinSeason : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<testing::TestDirectory>("example_basin_season");
    testing::copy_example_basin(dir());
    const fs::path cio = dir() / "file.cio";
    testing::set_input_value(cio, 59, "print frequency", "1");
    testing::set_input_value(cio, 60, "warm-up years not printed", "0");
    testing::set_input_value(cio, 83, "management log", "1");
    if (HasFatalFailure()) return;
    testing::run_example_basin(dir());
  }

  fs::path dir() const { return dir_->path(); }
  std::vector<Management> managements() const {
    std::vector<Management> out;
    for (const auto& e : fs::directory_iterator(dir()))
      if (e.path().extension() == ".mgt" && e.path().stem().string().find_first_not_of("0123456789") == std::string::npos)
        out.push_back(read_management(e.path()));  // the HRUs' files, not the log
    std::sort(out.begin(), out.end(),
              [](const Management& a, const Management& b) { return a.sub + a.seq < b.sub + b.seq; });
    return out;
  }
  static std::vector<LogRecord> records_of(const std::vector<LogRecord>& log, const Management& m,
                                           RecordKind kind) {
    std::vector<LogRecord> out;
    for (const LogRecord& r : log)
      if (r.sub == m.sub && r.seq == m.seq && kind_of(r) == kind) out.push_back(r);
    return out;
  }
  // Biomass (t/ha) and leaf area of an HRU's daily records, by year and day.
  PlantDays plant_days(const std::string& gis) const {
    PlantDays out;
    int year = 2000, last = 1000;
    for (const std::string& l : lines_of(dir() / "output.hru")) {
      if (l.size() != 826 || l.substr(10, 9) != gis) continue;
      const int day = std::stoi(l.substr(30, 4));
      if (day < last) ++year;
      last = day;
      out[{year, day}] = {std::stod(l.substr(44 + 630, 10)), std::stod(l.substr(44 + 640, 10))};
    }
    return out;
  }
  // Fertiliser N that reached an HRU's soil over its daily records, kg/ha.
  double fertiliser_n(const std::string& gis) const {
    double n = 0;
    for (const std::string& l : lines_of(dir() / "output.hru"))
      if (l.size() == 826 && l.substr(10, 9) == gis) n += std::stod(l.substr(44 + 300, 10));
    return n;
  }

 private:
  std::unique_ptr<testing::TestDirectory> dir_;
};

TEST_F(ExampleBasinSeason, TheLogHoldsEveryScheduledOperationInOrderWithItsDateAndValues) {
  const Databases db = read_databases(dir());
  const auto log = read_log(dir() / "output.mgt");
  const auto all = managements();
  ASSERT_EQ(all.size(), 7u);
  int checked = 0;
  std::map<std::string, int> automatic;  // records of the automatic and continuous actions, by label
  for (const Management& m : all) {
    SCOPED_TRACE("HRU " + m.sub + " " + m.seq);
    const auto records = records_of(log, m, RecordKind::scheduled);
    std::size_t k = 0;
    std::string plant = m.initial_plant > 0 ? db.plant.at(m.initial_plant) : "";
    for (int y = 0; y < 3; ++y) {
      const int year = 2001 + y;
      for (const Operation& op : m.years[static_cast<std::size_t>(y) % m.years.size()]) {
        if (label_of(op.code) == nullptr) continue;
        SCOPED_TRACE("operation " + std::string(label_of(op.code)) + " of year " + std::to_string(year));
        ASSERT_LT(k, records.size()) << "missing from the log";
        const LogRecord& r = records[k++];
        EXPECT_EQ(r.label, label_of(op.code));
        EXPECT_EQ(r.year, year);
        if (op.month > 0) {
          EXPECT_EQ(r.month, op.month);
          EXPECT_EQ(r.day, day_of_year(op.month, op.day));
        } else {
          // By heat units: in its year's season, or at the year-end step on the day after the
          // year's last.
          EXPECT_TRUE(r.day <= 365 || (r.day == 366 && r.month == 1)) << r.day;
        }
        switch (op.code) {
          case 1:
            plant = db.plant.at(op.p1);
            EXPECT_EQ(r.name, plant);
            break;
          case 2:
            EXPECT_EQ(r.name, "");
            EXPECT_NEAR(r.irrigation, op.r1, 0.005);
            break;
          case 3:
            EXPECT_EQ(r.name, db.fert.at(op.p1));
            EXPECT_NEAR(r.amount, op.r1, 0.005);
            break;
          case 4:
            EXPECT_EQ(r.name, db.pest.at(op.p1));
            EXPECT_NEAR(r.amount, op.r1, 0.005);
            break;
          case 5:
          case 7:
            EXPECT_EQ(r.name, plant);
            break;
          case 6:
            EXPECT_EQ(r.name, db.till.at(op.p1));
            EXPECT_NEAR(r.mix, db.till_mix.at(op.p1), 0.005);
            break;
          case 9:
            EXPECT_NEAR(r.amount, op.r3 > 0.0 ? op.r3 : 0.95 * op.r1, 0.005);
            break;
          default:
            break;
        }
        ++checked;
      }
    }
    EXPECT_EQ(k, records.size()) << "the log holds operations the schedule does not";

    // The automatic and continuous applications belong to an HRU whose schedule sets them up.
    std::map<int, int> setups;
    for (const auto& ops : m.years)
      for (const Operation& op : ops) ++setups[op.code];
    for (const LogRecord& r : records_of(log, m, RecordKind::automatic)) {
      ++automatic[r.label];
      EXPECT_GT(setups[setup_code_of(r.label)], 0) << r.label << " " << r.year << " day " << r.day;
      EXPECT_TRUE(r.year >= 2001 && r.year <= 2003 && r.day >= 1 && r.day <= 366) << r.label;
    }
  }
  // The operations of the seven files over three years that log a record of their own.
  EXPECT_EQ(checked, 73);
  // Each automatic and continuous action the example sets up applies at least once.
  for (const char* label : {"AUTOIRR", "AUTOFERT", "CONT FERT", "CONT PEST"}) EXPECT_GT(automatic[label], 0) << label;
}

TEST_F(ExampleBasinSeason, EveryCropPlantedIsHarvestedOrKilledWithAPlausibleYield) {
  const Databases db = read_databases(dir());
  const auto log = read_log(dir() / "output.mgt");
  int seasons_seen = 0, growing_seasons = 0;
  for (const Management& m : managements()) {
    SCOPED_TRACE("HRU " + m.sub + " " + m.seq);
    std::vector<Season> seasons;
    if (m.initial_plant > 0) seasons.push_back({db.plant.at(m.initial_plant), 2001, 0, {}, {}, "", 0, 0});
    for (const LogRecord& r : records_of(log, m, RecordKind::scheduled)) {
      if (r.label == "PLANT") {
        if (!seasons.empty()) {
          EXPECT_TRUE(seasons.back().end_day.has_value()) << "planted over a growing crop, " << r.year << " day " << r.day;
        }
        seasons.push_back({r.name, r.year, r.day, {}, {}, "", 0, 0});
        continue;
      }
      const bool harvest = r.label == "HARV/KILL" || r.label == "HARVEST ONLY";
      if (harvest || r.label == "KILL") {
        ASSERT_FALSE(seasons.empty());
        Season& s = seasons.back();
        EXPECT_FALSE(s.end_day.has_value()) << r.label << " without a crop, " << r.year << " day " << r.day;
        if (harvest) {
          EXPECT_TRUE(std::isfinite(r.yield) && std::isfinite(r.bio));
          EXPECT_GE(r.yield, 0.0);
          // A harvest in the season finds something to take; at the year-end step a dormant
          // pasture may have none left.
          if (r.day <= 365 || r.bio > 0.0) {
            EXPECT_GT(r.yield, 0.0) << r.label << " " << r.year << " day " << r.day;
          }
          if (r.label == "HARV/KILL") {
            EXPECT_LE(r.yield, r.bio + 0.01);
          }
          s.yield_kgha += r.yield;
          s.n_stress_days = std::max(s.n_stress_days, r.n_stress_days);
        }
        if (r.label != "HARVEST ONLY") {
          s.end_year = r.year;
          s.end_day = r.day;
          s.ended_by = r.label;
          s.biomass_at_end_kgha = r.bio;  // a harvest and kill logs the biomass it found
        }
      }
    }
    // Each season but a last one still growing at the end of the run was ended.
    for (std::size_t i = 0; i + 1 < seasons.size(); ++i) EXPECT_TRUE(seasons[i].end_day.has_value()) << seasons[i].plant;

    // Along every season of an annual crop the daily records hold finite biomass and a leaf area
    // within the plant's largest, fall to nothing once the crop is ended, and, where the crop
    // grew to a ton or more, rise to a peak that the harvest or kill finds.
    const PlantDays days = plant_days(m.sub + m.seq);
    ASSERT_EQ(days.size(), 3u * 365u);
    const bool fertilised = fertiliser_n(m.sub + m.seq) > 0.0;
    for (const Season& s : seasons) {
      if (!s.end_day || s.start_day == 0) continue;
      ++seasons_seen;
      SCOPED_TRACE(s.plant + " planted " + std::to_string(s.start_year) + " day " + std::to_string(s.start_day));
      int plant = 0;
      for (const auto& [k, code] : db.plant)
        if (code == s.plant) plant = k;
      double peak_bio = 0, peak_lai = 0;
      for (auto it = days.find({s.start_year, s.start_day}); it != days.end(); ++it) {
        const auto [bio, lai] = it->second;
        EXPECT_TRUE(std::isfinite(bio) && std::isfinite(lai));
        EXPECT_GE(bio, 0.0);
        EXPECT_GE(lai, 0.0);
        EXPECT_LE(lai, db.max_lai.at(plant) + 0.0005);
        EXPECT_LE(bio, 40.0);
        if (it->first == std::pair{*s.end_year, *s.end_day}) {
          EXPECT_EQ(bio, 0.0);
          EXPECT_EQ(lai, 0.0);
          break;
        }
        peak_bio = std::max(peak_bio, bio);
        peak_lai = std::max(peak_lai, lai);
      }
      if (peak_bio >= 1.0) {
        ++growing_seasons;
        EXPECT_GT(peak_lai, 1.0);
        if (s.ended_by == "HARV/KILL") {
          EXPECT_NEAR(s.biomass_at_end_kgha / 1000.0, peak_bio, 0.05 * peak_bio);
        }
        // Field yields: at least half a ton (a double-cropped soybean after wheat makes about
        // one), at most 15 t/ha for grain corn on fertilised land and 5 for soybeans. A crop
        // other than a legume on land that no fertiliser N reached lives on the soil's own
        // nitrogen: it may fall short, but only after a month or more of nitrogen stress.
        const bool legume = db.plant_class.at(plant) >= 1 && db.plant_class.at(plant) <= 3;
        if (legume || fertilised || s.n_stress_days < 30.0) {
          EXPECT_GE(s.yield_kgha, 500.0) << s.n_stress_days << " days of nitrogen stress";
        }
        EXPECT_LE(s.yield_kgha, s.plant == "SOYB" ? 5000.0 : 15000.0);
      }
    }
  }
  // The corn of the first year on HRUs 1 and 4 and the soybeans of the second grow well; the
  // later crops other than legumes depend on the nitrogen that fertiliser brings.
  EXPECT_GE(seasons_seen, 7);
  EXPECT_GE(growing_seasons, 4);
}

TEST_F(ExampleBasinSeason, PerennialsAndForestsGoDormantEveryAutumnAndWakeEverySpring) {
  const Databases db = read_databases(dir());
  const auto log = read_log(dir() / "output.mgt");
  int covers = 0;
  for (const Management& m : managements()) {
    SCOPED_TRACE("HRU " + m.sub + " " + m.seq);
    const auto records = records_of(log, m, RecordKind::dormancy);
    // Whatever goes dormant wakes before it goes dormant again.
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_NE(records[i].label, records[i - 1].label);
    if (m.initial_plant <= 0) continue;
    const int cls = db.plant_class.at(m.initial_plant);
    if (cls != 3 && cls != 6 && cls != 7) continue;
    ++covers;
    // Going dormant, a tree sheds its leaf share of the biomass and keeps its least leaf area; a
    // perennial loses its die-off share and keeps its leaf area.
    const PlantDays days = plant_days(m.sub + m.seq);
    const int p = m.initial_plant;
    const double kept = cls == 7 ? 1.0 - db.leaf_fall.at(p) : 1.0 - db.dieoff.at(p);
    for (const LogRecord& r : records) {
      if (r.label != "START-DORM" || r.day <= 1) continue;
      SCOPED_TRACE("dormant on " + std::to_string(r.year) + " day " + std::to_string(r.day));
      const auto [bio_before, lai_before] = days.at({r.year, r.day - 1});
      const auto [bio, lai] = days.at({r.year, r.day});
      EXPECT_NEAR(bio, r.bio / 1000.0, 0.0006);
      EXPECT_GE(bio, kept * bio_before - 0.001);
      EXPECT_LE(bio, kept * bio_before * 1.01 + 0.001);  // the day's own growth comes first
      if (cls == 7) {
        EXPECT_NEAR(lai, db.min_lai.at(p), 0.0005);
      } else {
        EXPECT_GE(lai, std::min(lai_before, db.min_lai.at(p)) - 0.0005);
      }
    }
    for (int year = 2001; year <= 2003; ++year) {
      int wakes = 0, sleeps = 0;
      for (const LogRecord& r : records) {
        if (r.year != year) continue;
        EXPECT_EQ(r.name, db.plant.at(m.initial_plant));
        if (r.label == "END-DORM") {
          ++wakes;
          EXPECT_LT(r.day, 150);
        } else if (r.day > 1) {  // the run starts in winter: dormant on its first day
          ++sleeps;
          EXPECT_GT(r.day, 250);
        }
      }
      EXPECT_EQ(wakes, 1) << year;
      EXPECT_EQ(sleeps, 1) << year;
    }
  }
  EXPECT_EQ(covers, 5);  // two forests and three pastures
}

}  // namespace
}  // namespace zelm

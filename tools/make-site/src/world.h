// The sample workshop: its people, sections, customers, jobs, orders and articles, built once
// from a fixed seed and then written into the databases of the site.
#pragma once

#include "make_site/make_site.h"

#include <db/db.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace make_site {

struct Operator {
    std::string code, name, first, tel, notes;
    bool active = true;
    double costCost = 0, costSale = 0;
    std::string section;  // where the operator mostly works
};

struct Section {
    std::string code, label, note, imput;
    double costCost = 0, costSale = 0, capa = 0;
    bool productive = true;
};

struct Event {
    std::string code, label, notes;
    bool worked = false;
};

struct Customer {
    std::string code, name;
};

struct Job {
    std::string number;
    bool noDelivery = false;  // no planned delivery date written
    std::string state;  // TETAT_CODE
    int customer = 0;
    std::string counterMark, work, vehicle, registration, site, typeOfWork, user1, user2, newWork, repair;
    db::Date created, deposit, delivery;
    double plannedHours = 0;
    int vehicles = 1;
    std::string calandre;
};

struct StandardJob {
    std::string number, customerCode, customerName, work;
};

struct Article {
    std::string code, label, type, subType, unit, family;
    double available = 0, price = 0, averageCost = 0;
    bool routed = false;
};

struct RoutingLine {
    std::string article, variant;
    int number = 0;
    std::string section, label, note, supplier;
    double prep = 0, perPiece = 0, cycleDays = 0;
    int cycleWorkDays = 0;
};

struct Order {
    std::string number, article, variant, standardJob, closed, user1, user2;
    db::Date date, start, end, material;
    double quantity = 0, made = 0;
};

struct Supplier {
    std::string code, name, tel, fax, city;
};

struct CalendarDay {
    db::Date date;
    double rate = 1;
};

struct Volumes {
    int operators, sections, customers, jobs, standardJobs, orders, articles, madeArticles, routedArticles,
        operationsPerRouting, suppliers;
    int calendarMonthsBack;  // calendar from the 1st of January of the year this many months back
    int hoursMonthsBack;     // done hours from this many months back up to today
    int plannedMonthsAhead;  // planned hours over this many months after today
    int calendarMonthsAhead;
    int minRowsPerDay, maxRowsPerDay;  // done rows per operator and working day
};

struct World {
    Size size = Size::Demo;
    Volumes volumes{};
    db::Date today;
    db::Date calendarStart, calendarEnd, hoursStart, plannedEnd;
    std::vector<Operator> operators;  // without "****"
    std::vector<Section> sections;    // without "*"
    std::vector<Event> events;
    std::vector<Customer> customers;
    std::vector<Job> jobs;
    std::vector<StandardJob> standardJobs;
    std::vector<Article> articles;
    std::vector<RoutingLine> routings;
    std::vector<Order> orders;
    std::vector<Supplier> suppliers;
    std::vector<CalendarDay> calendar;
};

World BuildWorld(Size size, db::Date today);

// Calendar helpers.
db::Date AddMonths(db::Date d, int months);
const char* WeekdayAbbrev(db::Date d);  // "Dim", "Lun", ... as the calendar window writes them

// Writers of each database of the site.
// Returns the rows written into THEU; *importFile (when given) receives the hours import file's
// bytes: the hours of the last two working days in the import's fixed-width records.
// *archive (when given) receives a month of done hours before the period, as an archive file holds
// them.
// The demo's planning board cases (planning_data.cpp), the rows written; nothing on other sizes.
long WritePlanningData(db::Database& database, const World& world);
long WriteProductionData(db::Database& database, const World& world, bool profiles,
                         std::string* importFile = nullptr, db::Database* archive = nullptr);
// What the hours rows of THEU hold of one number (THEU_NumAff): its sections, its first day,
// whether hours were done on it (a THEU_NbrHRea neither empty nor 0).
struct NumberUse {
    std::vector<std::string> sections;  // each once
    db::Date first{};
    bool done = false;
};
using NumberUses = std::unordered_map<std::string, NumberUse>;
// Planned hours to edit on the planning board, on numbers that have no hours yet; written once
// the hours are, from what they hold (`used`, as the hours writer kept it). Returns the rows
// written.
long WritePlanningEditData(db::Database& database, const World& world, const NumberUses& used);
void WriteCommercialData(db::Database& database, const World& world);
void WriteStockData(db::Database& database, const World& world);
void WritePurchasingData(db::Database& database, const World& world);
void WriteTranslationData(db::Database& database, int language);
void WriteReleaseNotesData(db::Database& database, const World& world);

}  // namespace make_site

/*
 * Makes up, in memory, all the data of a site for a given size and day: calendar, sections,
 * operators, customers, jobs, articles, routings, orders and suppliers. BuildWorld works in that
 * order because later parts refer to earlier ones by index or code. Its random values come from
 * one generator with a fixed seed, so the same size and day give the same world. The sequence is
 * shared: a draw added, removed or moved changes every value drawn after it. The tables of names
 * and codes below are the raw material, and some of their codes must agree with each other.
 */
#include "world.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

namespace make_site {

// The state moves on by a constant at each call and the lines below only mix a copy of it, so the
// sequence depends on the seed and the number of calls alone. Overflow is harmless: unsigned
// arithmetic wraps.
std::uint64_t Random::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::Between(int lo, int hi) {
    // An empty or reversed range gives lo without a draw, so the sequence does not move on.
    if (hi <= lo) return lo;
    // Both ends are included: Between(2, 4) has a span of 3 and gives 2, 3 or 4.
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(Next() % span);
}

// Keeps the upper 53 bits, as many as a double holds exactly, and divides by 2 to the power 53.
// The result can be 0 but stays below 1.
double Random::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

// The day is lowered until the month has it: 31 March less one month gives 28 or 29 February. The
// result is built from year, month and day, so a time of day is lost.
db::Date AddMonths(db::Date d, int months) {
    int y = d.Year(), m = d.Month() - 1 + months, day = d.Day();
    // Here m counts from 0, and division in C++ rounds towards zero, hence the - 11 for negative
    // months. January less one month gives m = -1: the year moves by -12 / 12 = -1, and the next
    // line turns -1 into 11, then 12 for December.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12 + 1;
    while (!db::Date::IsValidYmd(y, m, day)) --day;
    return db::Date::FromYmd(y, m, day);
}

const char* WeekdayAbbrev(db::Date d) {
    static constexpr std::array<const char*, 7> names{"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
    // Weekday() counts from 1 for Sunday, the array from 0.
    return names[static_cast<std::size_t>(d.Weekday() - 1)];
}

namespace {

// Fills with zeros but does not cut: Pad(7, 3) is "007" and Pad(12345, 4) is "12345". Codes of
// fixed length therefore depend on the caller keeping the number small enough.
std::string Pad(int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

double Round(double v, double step) { return std::round(v / step) * step; }

// Demo: 12 active operators, 6 sections, 40 jobs, 30 orders, 40 articles of which 12 are made
// here and 9 have a routing of 4 operations (one in two variants). Bench: 200 operators over five
// years (about a million hours rows), 20,000 jobs, 5,000 orders, 50,000 articles.
constexpr Volumes kDemo{12, 6, 20, 40, 8, 30, 40, 12, 9, 4, 8, 12, 4, 2, 6, 1, 4};
// Values go by position, so a new member of Volumes needs its value at the same place in both
// lists. The number of sections may not pass the 15 of kSections, nor the demo's operators the 12
// of kPeople: both tables are read by index without a check.
constexpr Volumes kBench{200, 15, 2000, 20000, 300, 5000, 50000, 2000, 1500, 6, 500, 60, 60, 2, 6, 3, 5};

struct Person {
    const char* code;
    const char* name;
    const char* first;
};
// A code in lower case and a name with an apostrophe, as sites have them.
constexpr std::array<Person, 12> kPeople{{{"DUPO", "Dupont", "Jean"},       {"MART", "Martin", "Sophie"},
                                          {"BERN", "Bernard", "Luc"},       {"PETI", "Petit", "Nicolas"},
                                          {"ROBE", "Robert", "Christophe"}, {"RICH", "Richard", "Julien"},
                                          {"DURA", "Durand", "Pascal"},     {"LERO", "Leroy", "Mickaël"},
                                          {"MORE", "Moreau", "Sébastien"},  {"DALM", "D'Almeida", "Paulo"},
                                          {"laur", "Laurent", "Thierry"},   {"LEFE", "Lefèvre", "Céline"}}};
constexpr std::array<const char*, 24> kSurnames{
    "Bonnet", "Dupuis", "Lambert", "Fontaine", "Rousseau", "Vincent", "Muller", "Lefebvre",
    "Faure",  "André",  "Mercier", "Blanc",    "Guérin",   "Boyer",   "Garnier", "Chevalier",
    "François", "Legrand", "Gauthier", "Perrin", "Robin", "Clément", "Morin", "Nicolas"};
constexpr std::array<const char*, 20> kFirstNames{
    "Paul", "Marc", "Pierre", "Louis", "Hugo", "Thomas", "Alain", "Patrick", "Eric", "Stéphane",
    "Olivier", "David", "Laurent", "Yannick", "Jérôme", "Nathalie", "Sandrine", "Mehdi", "Bruno", "Rémi"};

// A capacity of 0 has a meaning: BuildWorld marks such a section as not productive and assigns no
// operator to it by rotation.
struct SectionSeed {
    const char* code;
    const char* label;
    double capa, cost, sale;
};
// The demo takes the first six; quality control has no capacity of its own.
constexpr std::array<SectionSeed, 15> kSections{{{"TOL", "Tôlerie", 30, 41, 62},
                                                 {"PEI", "Peinture", 22.5, 43, 66},
                                                 {"MEC", "Mécanique", 15, 40, 61},
                                                 {"SEL", "Sellerie", 7.5, 38, 56},
                                                 {"MON", "Montage", 22.5, 39, 58},
                                                 {"CTL", "Contrôle qualité", 0, 45, 68},
                                                 {"ELE", "Electricité", 7.5, 42, 64},
                                                 {"SOU", "Soudure", 15, 41, 62},
                                                 {"USI", "Usinage", 15, 44, 67},
                                                 {"PRE", "Préparation", 15, 37, 55},
                                                 {"VIT", "Vitrage", 7.5, 39, 58},
                                                 {"HYD", "Hydraulique", 7.5, 43, 65},
                                                 {"FRI", "Froid", 7.5, 44, 66},
                                                 {"GAR", "Garnissage", 7.5, 38, 56},
                                                 {"LAV", "Lavage", 15, 30, 45}}};

constexpr std::array<const char*, 20> kCustomers{
    "Transports Girard",  "Ambulances du Centre", "SARL Bâtiment Moreau", "Mairie de Joué-lès-Tours",
    "Location Loire Utilitaires", "Boulangerie Petit", "Déménagements Rapides", "Taxis Tourangeaux",
    "Conseil Départemental", "Maraîchers Val de Loire", "Pompes Funèbres Leclerc", "Garage de la Gare",
    "Cars Fil Vert",      "Plomberie Martineau",  "Distribution Centre Frais", "SDIS 37",
    "Les Jardins de Touraine", "Traiteur Bellanger", "Auto-École du Lac", "Electricité Renaud"};
constexpr std::array<const char*, 12> kVehicles{
    "Renault Master", "Iveco Daily",   "Mercedes Sprinter", "Peugeot Boxer", "Citroën Jumper", "Renault Trucks T",
    "Volvo FH",       "Scania R450",   "MAN TGX",           "DAF XF",        "Ford Transit",   "Fiat Ducato"};
constexpr std::array<const char*, 12> kWorks{
    "Réparation carrosserie sinistre", "Peinture complète",       "Aménagement fourgon atelier",
    "Remplacement hayon",              "Redressage châssis",      "Pose caisse frigorifique",
    "Sellerie cabine",                 "Faisceau électrique arrière", "Remise en état après choc",
    "Pose galerie et échelle",         "Carrosserie ambulance",   "Débosselage et retouches"};
// These codes must be the ones WriteCommercialData puts in TTYP; BuildWorld also tests for "AME".
constexpr std::array<const char*, 4> kTypes{"CAR", "PEI", "AME", "REP"};
constexpr std::array<const char*, 3> kSites{"Tours", "Blois", "Amboise"};

// Articles made here: families whose codes the article-code composer builds (constant, length or
// load in 4 digits, a finish in 2 letters). Articles bought: materials and parts.
struct FamilySeed {
    const char* code;
    const char* label;
    const char* unit;
};
constexpr std::array<FamilySeed, 2> kMadeFamilies{{{"CAI", "Caisse", "U"}, {"HAY", "Hayon", "U"}}};
// Each finish has two letters, the length the TFAM_DETAIL rows for CAI and HAY give to that part
// of the code.
constexpr std::array<const char*, 4> kFinishes{"AL", "AC", "GA", "IN"};
constexpr std::array<FamilySeed, 4> kBoughtFamilies{{{"TOL", "Tôle acier", "M2"},
                                                     {"PEI", "Peinture", "L"},
                                                     {"VIS", "Visserie", "U"},
                                                     {"ELE", "Faisceau", "U"}}};
constexpr std::array<const char*, 8> kArticleWords{"standard", "renforcé", "galvanisé", "inox", "alu",
                                                   "grand modèle", "petit modèle", "sur mesure"};

// The sections named below are all among the first six of kSections, the only ones a demo has. An
// operation in a later section would leave demo routings pointing at a section that does not
// exist.
struct OpSeed {
    const char* label;
    const char* section;
};
// In the order of the work; a routing takes some of them in this order.
constexpr std::array<OpSeed, 8> kRoutingOps{{{"Découpe", "TOL"},
                                             {"Pliage", "TOL"},
                                             {"Soudure", "TOL"},
                                             {"Usinage", "MEC"},
                                             {"Peinture", "PEI"},
                                             {"Sellerie", "SEL"},
                                             {"Montage", "MON"},
                                             {"Contrôle final", "CTL"}}};

constexpr std::array<const char*, 10> kSupplierNames{
    "Aciers du Centre", "Peintures Loire", "Visserie Touraine", "Traitement Surface 37", "Electro Faisceaux",
    "Vitrages Auto Service", "Hydraulique Ouest", "Caoutchouc Technique", "Galva Centre", "Outillage Pro"};
constexpr std::array<const char*, 6> kCities{"Tours", "Orléans", "Blois", "Châteauroux", "Le Mans", "Poitiers"};

// Fixed dates only: holidays that move with Easter count as ordinary days in the calendar.
bool IsHoliday(db::Date d) {
    const int m = d.Month(), day = d.Day();
    return (m == 1 && day == 1) || (m == 5 && (day == 1 || day == 8)) || (m == 7 && day == 14) ||
           (m == 8 && day == 15) || (m == 11 && (day == 1 || day == 11)) || (m == 12 && day == 25);
}

// First day on or after d with the weekday w (1 = Sunday .. 7 = Saturday).
db::Date NextWeekday(db::Date d, int w) {
    while (d.Weekday() != w) d = d.AddDays(1);
    // Reached after at most six steps, provided w is 1 to 7; with another number the loop would
    // not end.
    return d;
}

std::string Registration(Random& r) {
    // 23 letters, without I, O and U; the 22 below is the last index and must follow a change of
    // this list. A result looks like "AB-012-CD".
    static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTVWXYZ";
    auto l = [&] { return letters[r.Between(0, 22)]; };
    std::string s;
    s += l();
    s += l();
    s += '-' + Pad(r.Between(1, 999), 3) + '-';
    s += l();
    s += l();
    return s;
}

std::string Phone(Random& r) {
    return "02 47 " + Pad(r.Between(10, 99), 2) + " " + Pad(r.Between(10, 99), 2) + " " + Pad(r.Between(10, 99), 2);
}

void BuildCalendar(World& w) {
    // Holidays and one Wednesday of the past are left out (gaps); the first Saturday of each month
    // is worked half a day; one weekday a few weeks ahead and the 26th of December are in the
    // calendar with a rate of 0.
    const db::Date pastGap = NextWeekday(w.today.AddDays(-40), 4);
    // A Monday 30 to 36 days ahead, left out of the calendar like the holidays.
    const db::Date futureGap = NextWeekday(w.today.AddDays(30), 2);
    // A Friday 15 to 21 days ahead, kept in the calendar with the rate 0.
    const db::Date zeroDay = NextWeekday(w.today.AddDays(15), 6);
    for (db::Date d = w.calendarStart; d <= w.calendarEnd; d = d.AddDays(1)) {
        const int wd = d.Weekday();
        // A skipped day has no row at all, unlike a day with the rate 0. The test comes before the
        // Saturday rule, so a first Saturday that is a holiday is lost and not moved to the next
        // week.
        if (d == pastGap || d == futureGap || IsHoliday(d)) continue;
        if (wd == 7) {
            // The days 1 to 7 hold each weekday once, so a Saturday among them is the first of its
            // month.
            if (d.Day() <= 7) w.calendar.push_back({d, 0.5});
            continue;
        }
        if (wd == 1) continue;
        const bool zero = d == zeroDay || (d.Month() == 12 && d.Day() == 26);
        w.calendar.push_back({d, zero ? 0.0 : 1.0});
    }
}

}  // namespace

// Any size but Demo gets the bench volumes, so a caller that wants an empty site must not come
// here; MakeSite uses World{} for that.
World BuildWorld(Size size, db::Date today) {
    World w;
    w.size = size;
    w.volumes = size == Size::Demo ? kDemo : kBench;
    const Volumes& v = w.volumes;
    const bool demo = size == Size::Demo;
    w.today = today.DayOnly();
    // Demo: from the 1st of January of last year; bench: five years back.
    w.calendarStart = demo ? db::Date::FromYmd(w.today.Year() - 1, 1, 1) : AddMonths(w.today, -v.calendarMonthsBack);
    w.calendarEnd = AddMonths(w.today, v.calendarMonthsAhead);
    w.hoursStart = AddMonths(w.today, -v.hoursMonthsBack);
    // Hours may not begin before the calendar does; jobs and orders are spread from this date too,
    // so the limit must be set before them.
    if (w.hoursStart < w.calendarStart) w.hoursStart = w.calendarStart;
    w.plannedEnd = AddMonths(w.today, v.plannedMonthsAhead);
    BuildCalendar(w);

    Random r(demo ? 0x4B4F5256ull : 0x42454E43ull);

    for (int i = 0; i < v.sections; ++i) {
        const auto& s = kSections[static_cast<std::size_t>(i)];
        // The seed lists capacity, cost, sale, while Section takes cost, sale, capacity: mind the
        // order when editing either. The last value is the productive flag.
        Section sec{s.code, s.label, "", "ATELIE", s.cost, s.sale, s.capa, s.capa > 0};
        if (sec.code == "CTL") sec.note = "Capacité non suivie";
        if (sec.code == "SEL") sec.imput = "SOUSTR";
        w.sections.push_back(sec);
    }
    // Operators are shared out over this list by a remainder, so at least one section must have a
    // capacity above 0.
    std::vector<std::string> productive;
    for (const auto& s : w.sections)
        if (s.productive) productive.push_back(s.code);

    w.events = {{"CP", "Congés payés", "", false},
                {"MAL", "Maladie", "Sur justificatif", false},
                {"FOR", "Formation", "Plan de formation", true},
                {"RTT", "Réduction du temps de travail", "", false},
                {"ABS", "Absence autorisée", "", false},
                {"DELG", "Heures de délégation", "Mandat CSE", true}};

    // Operators: the named workshop in the demo, generated people on the bench.
    for (int i = 0; i < v.operators; ++i) {
        Operator op;
        if (demo) {
            const auto& p = kPeople[static_cast<std::size_t>(i)];
            op.code = p.code;
            op.name = p.name;
            op.first = p.first;
        } else {
            op.code = "O" + Pad(i + 1, 3);
            op.name = r.Pick(kSurnames);
            op.first = r.Pick(kFirstNames);
        }
        op.tel = Phone(r);
        // Sections are dealt out in turn. The demo has five productive ones (TOL, PEI, MEC, SEL,
        // MON), so operators 0, 5 and 10 go to TOL.
        op.section = productive[static_cast<std::size_t>(i) % productive.size()];
        op.costCost = Round(30 + r.Unit() * 12, 0.5);
        // A cost of 33.5 gives 50.25, rounded to 50.5.
        op.costSale = Round(op.costCost * 1.5, 0.5);
        w.operators.push_back(op);
    }
    if (demo) {
        // One who has left: inactive, hours only at the start of the period.
        Operator gone{"FOUR", "Fournier", "Gérard", Phone(r), "Parti en retraite", false, 36, 54, "TOL"};
        // Added after the loop, so a demo holds one operator more than v.operators says.
        w.operators.push_back(gone);
        // These notes fit the sections dealt out above: operator 0 is in TOL and operator 1 in
        // PEI. Reordering kSections or kPeople would break the match.
        w.operators[0].notes = "Chef d'équipe tôlerie";
        w.operators[1].notes = "Peintre, habilitée cabine";
    }

    for (int i = 0; i < v.customers; ++i) {
        Customer c{"C" + Pad(i + 1, 4), ""};
        // Names of the table are used once each; past its end a name is drawn and the index added,
        // which keeps the names distinct.
        c.name = i < static_cast<int>(kCustomers.size()) ? kCustomers[static_cast<std::size_t>(i)]
                                                          : std::string(r.Pick(kCustomers)) + " " + std::to_string(i);
        w.customers.push_back(c);
    }

    for (int i = 0; i < v.standardJobs; ++i) {
        StandardJob s;
        s.number = "S" + Pad(101 + i, 4);
        const auto& c = w.customers[static_cast<std::size_t>(i % v.customers)];
        s.customerCode = c.code;
        s.customerName = c.name;
        s.work = std::string("Série ") + kVehicles[static_cast<std::size_t>(i) % kVehicles.size()];
        w.standardJobs.push_back(s);
    }

    // Jobs: created from a month before the hours begin up to today; mostly one vehicle.
    const int jobSpan = w.today.days - w.hoursStart.days + 30;
    for (int i = 0; i < v.jobs; ++i) {
        Job j;
        // The letter changes fastest: 0 gives A1000, 25 gives Z1000 and 26 gives A1001, so no two
        // jobs share a number.
        j.number = std::string(1, static_cast<char>('A' + i % 26)) + Pad(1000 + i / 26, 4);
        j.customer = r.Between(0, v.customers - 1);
        // The jobs are spread evenly in order of i, so they come out sorted by creation date. The
        // quotient stays below jobSpan, which puts the last one no later than the day before
        // today.
        j.created = w.hoursStart.AddDays(-30 + static_cast<int>((static_cast<long long>(i) * jobSpan) / v.jobs));
        j.deposit = j.created.AddDays(r.Between(0, 6));
        j.delivery = j.deposit.AddDays(r.Between(10, 75));
        j.vehicle = r.Pick(kVehicles);
        j.registration = Registration(r);
        j.work = r.Pick(kWorks);
        j.typeOfWork = r.Pick(kTypes);
        j.site = r.Pick(kSites);
        j.plannedHours = Round(20 + r.Unit() * 180, 0.5);
        j.counterMark = r.Chance(0.3) ? "Flotte " + std::string(r.Pick(kSites)) : "";
        j.user1 = "Ch. " + std::to_string(r.Between(1, 40));
        // Of newWork and repair exactly one is filled, depending on the type of work.
        j.newWork = j.typeOfWork == "AME" ? "Atelier" : "";
        j.repair = j.typeOfWork == "AME" ? "" : "Atelier";
        j.calandre = r.Chance(0.5) ? "Standard" : "";
        // With demo true the && stops before Chance, so no draw is made; swapping the two tests
        // would change the demo data that follows.
        if (!demo && r.Chance(0.02)) j.vehicles = r.Between(2, 4);
        // A delivery today or later means the job is still in progress. For a past one the state
        // is drawn, with F listed twice to weigh more; E is in the list too, so some jobs are
        // late.
        if (j.delivery >= w.today) j.state = "E";
        else j.state = r.Pick(std::array<const char*, 5>{"F", "F", "V", "S", "E"});
        w.jobs.push_back(j);
    }
    if (demo) {
        // Special jobs: settled ("S"), blocked for booking ("B"), two with several vehicles, one
        // without a planned delivery date.
        w.jobs[1].state = "S";
        w.jobs[2].state = "B";
        // The fixed indexes, up to 36, need a demo of at least 37 jobs. Delivery is moved to 20 or
        // 35 days ahead so that it agrees with the state E.
        for (const std::size_t k : {std::size_t{3}, std::size_t{30}}) {
            w.jobs[k].vehicles = 3;
            w.jobs[k].delivery = w.today.AddDays(k == 3 ? 20 : 35);
            w.jobs[k].state = "E";
        }
        w.jobs[3].counterMark = "Flotte Ambulances";
        w.jobs[3].work = "Carrosserie ambulance";
        w.jobs[30].work = "Pose caisse frigorifique";
        // The job keeps its date in memory; the flag makes WriteCommercialData leave the planned
        // date out, and the state E leaves out the exit date as well.
        w.jobs[36].noDelivery = true;
        w.jobs[36].state = "E";
    }

    // Articles: the made ones first (some with a routing), then the bought ones.
    for (int i = 0; i < v.articles; ++i) {
        Article a;
        if (i < v.madeArticles) {
            const auto& f = kMadeFamilies[static_cast<std::size_t>(i) % kMadeFamilies.size()];
            const int k = i / static_cast<int>(kMadeFamilies.size());
            // Families alternate and k counts within a family. In the demo, article 0 is
            // CAI2400AL, article 1 HAY0500AL and article 2 CAI2800AC. On the bench the measure is
            // k itself, which keeps the codes distinct where the finish repeats every four.
            const int measure = demo ? (std::string(f.code) == "CAI" ? 2400 + 400 * k : 500 + 250 * k) : k;
            a.family = f.code;
            a.code = std::string(f.code) + Pad(measure, 4) + kFinishes[static_cast<std::size_t>(k) % kFinishes.size()];
            a.label = std::string(f.label) + " " + (std::string(f.code) == "CAI" ? "L. " : "charge ") +
                      std::to_string(measure) + (std::string(f.code) == "CAI" ? " mm" : " kg");
            a.type = "F";
            a.unit = f.unit;
        } else {
            const int j = i - v.madeArticles;
            const auto& f = kBoughtFamilies[static_cast<std::size_t>(j) % kBoughtFamilies.size()];
            a.family = f.code;
            // Numbers run within a family: the first four articles are all 00001, each under
            // another family code, and the fifth is TOL00002.
            a.code = std::string(f.code) + Pad(j / static_cast<int>(kBoughtFamilies.size()) + 1, 5);
            a.label = std::string(f.label) + " " + r.Pick(kArticleWords);
            a.type = "A";
            a.unit = f.unit;
        }
        a.available = Round(r.Unit() * 500, 1);
        a.averageCost = Round(1 + r.Unit() * 400, 0.01);
        a.price = Round(a.averageCost * 1.4, 0.01);
        w.articles.push_back(a);
    }
    // Routings of the first made articles; the third is sold at a flat rate, the first has a
    // second variant.
    auto addRouting = [&](const Article& a, const std::string& variant) {
        std::vector<std::size_t> steps(kRoutingOps.size());
        for (std::size_t k = 0; k < steps.size(); ++k) steps[k] = k;
        // Steps are struck out at random until the wanted number is left. Erasing keeps the others
        // in place, so a routing stays in the order of the work.
        while (static_cast<int>(steps.size()) > v.operationsPerRouting)
            steps.erase(steps.begin() + r.Between(0, static_cast<int>(steps.size()) - 1));
        // Operations are numbered in tens: the four of a demo routing are 10, 20, 30 and 40.
        int number = 10;
        for (const std::size_t op : steps) {
            RoutingLine l;
            l.article = a.code;
            l.variant = variant;
            l.number = number;
            number += 10;
            l.section = kRoutingOps[op].section;
            l.label = kRoutingOps[op].label;
            l.prep = Round(0.25 + r.Unit() * 1.25, 0.0001);
            l.perPiece = Round(0.05 + r.Unit() * 1.95, 0.0001);
            l.cycleDays = Round(0.5 + r.Unit() * 2, 0.01);
            l.cycleWorkDays = r.Between(1, 5);
            if (l.label == "Peinture" && r.Chance(0.3)) {
                // Refers to a supplier made at the end of BuildWorld, so there must be at least
                // four of them.
                l.supplier = "F0004";
                l.note = "Sous-traité";
            }
            w.routings.push_back(l);
        }
    };
    // The second limit keeps routings off bought articles, which follow the made ones in the list.
    for (int i = 0; i < v.routedArticles && i < v.madeArticles; ++i) {
        auto& a = w.articles[static_cast<std::size_t>(i)];
        a.routed = true;
        addRouting(a, "00");
        // The second variant draws its own steps, so it may hold other operations than "00".
        if (i == 0) addRouting(a, "01");
        if (i == 2) a.subType = "FOR";
    }

    // Orders: made articles, most with a routing, one in ten without.
    std::vector<const Article*> routedArticles, plainArticles;
    for (int i = 0; i < v.madeArticles; ++i) {
        // A reference, not a copy: the lists built here keep the address of each article, and the
        // order loop compares it with that of the first. w.articles must not grow from here on, or
        // the pointers would dangle.
        const auto& a = w.articles[static_cast<std::size_t>(i)];
        (a.routed ? routedArticles : plainArticles).push_back(&a);
    }
    const int orderSpan = w.plannedEnd.days - w.hoursStart.days;
    for (int i = 0; i < v.orders; ++i) {
        Order o;
        o.number = Pad(240001 + i, 6);
        // Orders 7, 17, 27 and so on take an article without a routing, if there is one. The other
        // orders need at least one routed article, since the pick below does not test for an empty
        // list.
        const bool plain = !plainArticles.empty() && i % 10 == 7;
        const auto& pool = plain ? plainArticles : routedArticles;
        const Article* a = pool[static_cast<std::size_t>(r.Between(0, static_cast<int>(pool.size()) - 1))];
        o.article = a->code;
        // Only the first article has a variant "01", so only its orders may draw one.
        o.variant = a == &w.articles.front() && r.Chance(0.5) ? "01" : "00";
        o.standardJob = w.standardJobs[static_cast<std::size_t>(r.Between(0, v.standardJobs - 1))].number;
        // Starts run evenly from the first hours to the end of the planned period, so the later
        // orders lie in the future.
        o.start = w.hoursStart.AddDays(static_cast<int>((static_cast<long long>(i) * orderSpan) / v.orders));
        o.date = o.start.AddDays(-r.Between(3, 15));
        o.end = o.start.AddDays(r.Between(5, 25));
        o.material = o.start.AddDays(-r.Between(0, 3));
        o.quantity = r.Between(5, 200);
        // An order that ended before today is made in full, one not yet started has 0, and one
        // under way has a part rounded down to whole pieces: 50 pieces at 0.37 is 18.5, so 18.
        o.made = o.end < w.today ? o.quantity : (o.start < w.today ? std::floor(o.quantity * r.Unit()) : 0);
        // Orders that ended within the last ten days are made in full but stay open.
        if (o.end < w.today.AddDays(-10)) o.closed = "C";
        o.user1 = "Lot " + std::to_string(r.Between(100, 999));
        w.orders.push_back(o);
    }

    for (int i = 0; i < v.suppliers; ++i) {
        Supplier s;
        // The fourth supplier becomes F0004, the code the subcontracted painting steps use.
        s.code = "F" + Pad(i + 1, 4);
        s.name = i < static_cast<int>(kSupplierNames.size()) ? kSupplierNames[static_cast<std::size_t>(i)]
                                                              : std::string(r.Pick(kSupplierNames)) + " " + std::to_string(i);
        s.tel = Phone(r);
        s.fax = Phone(r);
        s.city = r.Pick(kCities);
        w.suppliers.push_back(s);
    }
    return w;
}

}  // namespace make_site

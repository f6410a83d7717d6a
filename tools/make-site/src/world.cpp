#include "world.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

namespace make_site {

std::uint64_t Random::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::Between(int lo, int hi) {
    if (hi <= lo) return lo;
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(Next() % span);
}

double Random::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

db::Date AddMonths(db::Date d, int months) {
    int y = d.Year(), m = d.Month() - 1 + months, day = d.Day();
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12 + 1;
    while (!db::Date::IsValidYmd(y, m, day)) --day;
    return db::Date::FromYmd(y, m, day);
}

const char* WeekdayAbbrev(db::Date d) {
    static constexpr std::array<const char*, 7> names{"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
    return names[static_cast<std::size_t>(d.Weekday() - 1)];
}

namespace {

std::string Pad(int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

double Round(double v, double step) { return std::round(v / step) * step; }

constexpr Volumes kDemo{14, 20, 80, 8, 40, 300, 40, 10, 12, 4, 2, 6, 1, 3};
constexpr Volumes kBench{200, 2000, 20000, 200, 5000, 50000, 5000, 300, 54, 54, 2, 6, 3, 6};

struct Person {
    const char* code;
    const char* name;
    const char* first;
};
constexpr std::array<Person, 15> kPeople{{{"DUPO", "Dupont", "Jean"},       {"MART", "Martin", "Sophie"},
                                          {"BERN", "Bernard", "Luc"},       {"PETI", "Petit", "Nicolas"},
                                          {"ROBE", "Robert", "Christophe"}, {"RICH", "Richard", "Julien"},
                                          {"DURA", "Durand", "Pascal"},     {"LERO", "Leroy", "Mickaël"},
                                          {"MORE", "Moreau", "Sébastien"},  {"SIMO", "Simon", "Karim"},
                                          {"LAUR", "Laurent", "Thierry"},   {"LEFE", "Lefèvre", "Céline"},
                                          {"MICH", "Michel", "Franck"},     {"GARC", "Garcia", "Antoine"},
                                          {"FOUR", "Fournier", "Gérard"}}};
constexpr std::array<const char*, 24> kSurnames{
    "Bonnet", "Dupuis", "Lambert", "Fontaine", "Rousseau", "Vincent", "Muller", "Lefebvre",
    "Faure",  "André",  "Mercier", "Blanc",    "Guérin",   "Boyer",   "Garnier", "Chevalier",
    "François", "Legrand", "Gauthier", "Perrin", "Robin", "Clément", "Morin", "Nicolas"};
constexpr std::array<const char*, 20> kFirstNames{
    "Paul", "Marc", "Pierre", "Louis", "Hugo", "Thomas", "Alain", "Patrick", "Eric", "Stéphane",
    "Olivier", "David", "Laurent", "Yannick", "Jérôme", "Nathalie", "Sandrine", "Mehdi", "Bruno", "Rémi"};

struct SectionSeed {
    const char* code;
    const char* label;
    double capa, cost, sale;
};
constexpr std::array<SectionSeed, 9> kSections{{{"TOL", "Tôlerie", 30, 41, 62},
                                                {"PEI", "Peinture", 22.5, 43, 66},
                                                {"MEC", "Mécanique", 15, 40, 61},
                                                {"SEL", "Sellerie", 7.5, 38, 56},
                                                {"ELE", "Electricité", 7.5, 42, 64},
                                                {"SOU", "Soudure", 15, 41, 62},
                                                {"USI", "Usinage", 15, 44, 67},
                                                {"MON", "Montage", 22.5, 39, 58},
                                                {"CTL", "Contrôle qualité", 0, 45, 68}}};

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
constexpr std::array<const char*, 5> kTypes{"CAR", "PEI", "AME", "REP", "SEL"};
constexpr std::array<const char*, 3> kSites{"Tours", "Blois", "Amboise"};

struct FamilySeed {
    const char* code;
    const char* label;
    const char* type;
    const char* unit;
};
constexpr std::array<FamilySeed, 6> kFamilies{{{"TOL", "Tôle acier", "MP", "M2"},
                                               {"PEI", "Peinture", "MP", "L"},
                                               {"VIS", "Visserie", "MP", "U"},
                                               {"CAI", "Caisse", "PF", "U"},
                                               {"HAY", "Hayon", "PF", "U"},
                                               {"ELE", "Faisceau", "SF", "U"}}};
constexpr std::array<const char*, 8> kArticleWords{"standard", "renforcé", "galvanisé", "inox", "alu",
                                                   "grand modèle", "petit modèle", "sur mesure"};

struct OpSeed {
    const char* label;
    const char* section;
};
constexpr std::array<OpSeed, 8> kRoutingOps{{{"Découpe", "TOL"},
                                             {"Pliage", "TOL"},
                                             {"Soudure", "SOU"},
                                             {"Usinage", "USI"},
                                             {"Ebavurage", "USI"},
                                             {"Peinture", "PEI"},
                                             {"Montage", "MON"},
                                             {"Contrôle final", "CTL"}}};

constexpr std::array<const char*, 10> kSupplierNames{
    "Aciers du Centre", "Peintures Loire", "Visserie Touraine", "Traitement Surface 37", "Electro Faisceaux",
    "Vitrages Auto Service", "Hydraulique Ouest", "Caoutchouc Technique", "Galva Centre", "Outillage Pro"};
constexpr std::array<const char*, 6> kCities{"Tours", "Orléans", "Blois", "Châteauroux", "Le Mans", "Poitiers"};

bool IsHoliday(db::Date d) {
    const int m = d.Month(), day = d.Day();
    return (m == 1 && day == 1) || (m == 5 && (day == 1 || day == 8)) || (m == 7 && day == 14) ||
           (m == 8 && day == 15) || (m == 11 && (day == 1 || day == 11)) || (m == 12 && day == 25);
}

// First day on or after d with the weekday w (1 = Sunday .. 7 = Saturday).
db::Date NextWeekday(db::Date d, int w) {
    while (d.Weekday() != w) d = d.AddDays(1);
    return d;
}

std::string Registration(Random& r) {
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
    const db::Date futureGap = NextWeekday(w.today.AddDays(30), 2);
    const db::Date zeroDay = NextWeekday(w.today.AddDays(15), 6);
    for (db::Date d = w.calendarStart; d <= w.calendarEnd; d = d.AddDays(1)) {
        const int wd = d.Weekday();
        if (d == pastGap || d == futureGap || IsHoliday(d)) continue;
        if (wd == 7) {
            if (d.Day() <= 7) w.calendar.push_back({d, 0.5});
            continue;
        }
        if (wd == 1) continue;
        const bool zero = d == zeroDay || (d.Month() == 12 && d.Day() == 26);
        w.calendar.push_back({d, zero ? 0.0 : 1.0});
    }
}

}  // namespace

World BuildWorld(Size size, db::Date today) {
    World w;
    w.size = size;
    w.volumes = size == Size::Demo ? kDemo : kBench;
    const Volumes& v = w.volumes;
    w.today = today.DayOnly();
    // Demo: from the 1st of January of last year; bench: five years in all.
    w.calendarStart = size == Size::Demo ? db::Date::FromYmd(w.today.Year() - 1, 1, 1)
                                         : AddMonths(w.today, -v.calendarMonthsBack);
    w.calendarEnd = AddMonths(w.today, v.calendarMonthsAhead);
    w.hoursStart = AddMonths(w.today, -v.hoursMonthsBack);
    if (w.hoursStart < w.calendarStart) w.hoursStart = w.calendarStart;
    w.plannedEnd = AddMonths(w.today, v.plannedMonthsAhead);
    BuildCalendar(w);

    Random r(size == Size::Demo ? 0x4B4F5256ull : 0x42454E43ull);

    for (const auto& s : kSections) {
        Section sec{s.code, s.label, "", "ATELIE", s.cost, s.sale, s.capa, true};
        if (sec.code == "CTL") sec.note = "Capacité non suivie";
        if (sec.code == "SEL") sec.imput = "SOUSTR";
        w.sections.push_back(sec);
    }
    const std::array<const char*, 7> productive{"TOL", "PEI", "MEC", "SEL", "ELE", "SOU", "MON"};

    w.events = {{"CP", "Congés payés", "", false},
                {"MAL", "Maladie", "Sur justificatif", false},
                {"FOR", "Formation", "Plan de formation", true},
                {"RTT", "Réduction du temps de travail", "", false},
                {"AT", "Accident du travail", "", false},
                {"ABS", "Absence autorisée", "", false},
                {"DEL", "Délégation", "Heures de délégation", true}};

    // Operators: the named workshop first; the bench adds generated people.
    for (int i = 0; i < v.operators; ++i) {
        Operator op;
        if (i < static_cast<int>(kPeople.size()) && size == Size::Demo) {
            op.code = kPeople[static_cast<std::size_t>(i)].code;
            op.name = kPeople[static_cast<std::size_t>(i)].name;
            op.first = kPeople[static_cast<std::size_t>(i)].first;
        } else {
            op.code = "O" + Pad(i + 1, 3);
            op.name = r.Pick(kSurnames);
            op.first = r.Pick(kFirstNames);
        }
        op.tel = Phone(r);
        op.section = productive[static_cast<std::size_t>(i) % productive.size()];
        op.costCost = Round(30 + r.Unit() * 12, 0.5);
        op.costSale = Round(op.costCost * 1.5, 0.5);
        w.operators.push_back(op);
    }
    if (size == Size::Demo) {
        // One who has left: inactive, hours only at the start of the period.
        Operator gone{"FOUR", "Fournier", "Gérard", Phone(r), "Parti en retraite", false, 36, 54, "TOL"};
        w.operators.push_back(gone);
        w.operators[0].notes = "Chef d'équipe tôlerie";
        w.operators[1].notes = "Peintre, habilitée cabine";
    }

    for (int i = 0; i < v.customers; ++i) {
        Customer c{"C" + Pad(i + 1, 4), ""};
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

    // Jobs: created over the whole period of hours and a month either side; mostly one vehicle.
    const int jobSpan = w.plannedEnd.days - w.hoursStart.days + 30;
    for (int i = 0; i < v.jobs; ++i) {
        Job j;
        j.number = std::string(1, static_cast<char>('A' + i % 26)) + Pad(1000 + i / 26, 4);
        j.customer = r.Between(0, v.customers - 1);
        j.created = w.hoursStart.AddDays(-30 + static_cast<int>((static_cast<long long>(i) * jobSpan) / v.jobs));
        j.deposit = j.created.AddDays(r.Between(0, 6));
        j.delivery = j.deposit.AddDays(r.Between(10, 45));
        j.vehicle = r.Pick(kVehicles);
        j.registration = Registration(r);
        j.work = r.Pick(kWorks);
        j.typeOfWork = r.Pick(kTypes);
        j.site = r.Pick(kSites);
        j.plannedHours = Round(20 + r.Unit() * 180, 0.5);
        j.counterMark = r.Chance(0.3) ? "Flotte " + std::string(r.Pick(kSites)) : "";
        j.user1 = "Ch. " + std::to_string(r.Between(1, 40));
        j.newWork = j.typeOfWork == "AME" ? "Atelier" : "";
        j.repair = j.typeOfWork == "AME" ? "" : "Atelier";
        j.calandre = r.Chance(0.5) ? "Standard" : "";
        if (r.Chance(0.06)) j.vehicles = r.Between(2, 4);
        if (j.delivery > w.today) j.state = "E";
        else j.state = r.Pick(std::array<const char*, 5>{"T", "T", "F", "V", "E"});
        w.jobs.push_back(j);
    }
    if (size == Size::Demo) {
        // Special jobs: closed for good ("S"), blocked for booking ("B"), several vehicles.
        w.jobs[1].state = "S";
        w.jobs[2].state = "B";
        w.jobs[3].vehicles = 3;
        w.jobs[3].delivery = w.today.AddDays(20);
        w.jobs[3].state = "E";
        w.jobs[3].counterMark = "Flotte Ambulances";
        w.jobs[3].work = "Carrosserie ambulance";
    }

    // Articles: every family, codes family + 5 digits; the finished ones with a routing.
    for (int i = 0; i < v.articles; ++i) {
        const auto& f = kFamilies[static_cast<std::size_t>(i) % kFamilies.size()];
        Article a;
        a.family = f.code;
        a.code = std::string(f.code) + Pad(i / static_cast<int>(kFamilies.size()) + 1, 5);
        a.label = std::string(f.label) + " " + r.Pick(kArticleWords);
        a.type = f.type;
        a.unit = f.unit;
        a.subType = r.Chance(0.02) ? "FOR" : "";
        a.available = Round(r.Unit() * 500, 1);
        a.averageCost = Round(1 + r.Unit() * 400, 0.01);
        a.price = Round(a.averageCost * 1.4, 0.01);
        w.articles.push_back(a);
    }
    int routed = 0;
    for (auto& a : w.articles) {
        if (routed >= v.routedArticles) break;
        if (a.type == "MP") continue;
        a.routed = true;
        ++routed;
        const int n = r.Between(3, 6);
        std::set<std::size_t> used;
        int number = 10;
        for (int k = 0; k < n; ++k) {
            std::size_t op = static_cast<std::size_t>(r.Between(0, static_cast<int>(kRoutingOps.size()) - 1));
            if (!used.insert(op).second) continue;
            RoutingLine l;
            l.article = a.code;
            l.variant = "00";
            l.number = number;
            number += 10;
            l.section = kRoutingOps[op].section;
            l.label = kRoutingOps[op].label;
            l.prep = Round(0.25 + r.Unit() * 1.25, 0.0001);
            l.perPiece = Round(0.05 + r.Unit() * 1.95, 0.0001);
            l.cycleDays = Round(0.5 + r.Unit() * 2, 0.01);
            l.cycleWorkDays = r.Between(1, 5);
            if (l.label == "Peinture" && r.Chance(0.3)) {
                l.supplier = "F0004";
                l.note = "Sous-traité";
            }
            w.routings.push_back(l);
        }
    }

    std::vector<const Article*> routedArticles;
    for (const auto& a : w.articles)
        if (a.routed) routedArticles.push_back(&a);
    const int orderSpan = w.plannedEnd.days - w.hoursStart.days;
    for (int i = 0; i < v.orders; ++i) {
        Order o;
        o.number = Pad(240001 + i, 6);
        o.article = routedArticles[static_cast<std::size_t>(r.Between(0, static_cast<int>(routedArticles.size()) - 1))]->code;
        o.variant = "00";
        o.standardJob = w.standardJobs[static_cast<std::size_t>(r.Between(0, v.standardJobs - 1))].number;
        o.start = w.hoursStart.AddDays(static_cast<int>((static_cast<long long>(i) * orderSpan) / v.orders));
        o.date = o.start.AddDays(-r.Between(3, 15));
        o.end = o.start.AddDays(r.Between(5, 25));
        o.material = o.start.AddDays(-r.Between(0, 3));
        o.quantity = r.Between(5, 200);
        o.made = o.end < w.today ? o.quantity : (o.start < w.today ? std::floor(o.quantity * r.Unit()) : 0);
        if (o.end < w.today.AddDays(-10)) o.closed = "C";
        o.user1 = "Lot " + std::to_string(r.Between(100, 999));
        w.orders.push_back(o);
    }

    for (int i = 0; i < v.suppliers; ++i) {
        Supplier s;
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

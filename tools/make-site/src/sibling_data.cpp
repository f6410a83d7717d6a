// The rows of the other products' databases: commercial, stock, purchasing, translations and
// release notes.
#include "world.h"
#include "writer.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace make_site {

namespace {
// An empty string becomes a default db::Value, as the other optional columns here get when they
// have no data; any other string is stored as it stands.
db::Value Opt(const std::string& s) { return s.empty() ? db::Value() : db::Value(s); }
}  // namespace

// Each table has a block of its own, so its Inserter has committed and is gone before the next one
// opens on the same database. The codes in TETAT and TTYP are the ones BuildWorld gives jobs as
// state and type of work, so a new code there needs a row here.
void WriteCommercialData(db::Database& database, const World& w) {
    {
        Inserter out(database, "TETAT", {"TETAT_CODE", "TETAT_Libelle", "TETAT_Bloque_Palusk"});
        // Only a job in dispute is closed to the terminal.
        out.Add({"E", "En cours", false});
        out.Add({"B", "Bloquée (litige)", true});
        out.Add({"F", "Facturée", false});
        out.Add({"V", "Vérifiée", false});
        out.Add({"S", "Soldée", false});
        out.Commit();
    }
    {
        Inserter out(database, "TPAR", {"TPAR_AFFUSER1_LIB", "TPAR_AFFUSER2_LIB"});
        out.Add({"Chantier", {}});
        out.Commit();
    }
    {
        Inserter out(database, "TTYP", {"TTYP_Code", "TTYP_Libelle"});
        out.Add({"CAR", "Carrosserie"});
        out.Add({"PEI", "Peinture"});
        out.Add({"AME", "Aménagement"});
        out.Add({"REP", "Réparation mécanique"});
        out.Commit();
    }
    {
        Inserter out(database, "TIMP", {"TIMP_CODE", "TIMP_LIBELLE"});
        out.Add({"ATELIE", "Atelier"});
        out.Add({"GARANT", "Garantie"});
        out.Add({"INTERN", "Travaux internes"});
        out.Add({"SOUSTR", "Sous-traitance"});
        out.Add({"FRAGEN", "Frais généraux"});
        out.Commit();
    }
    {
        Inserter out(database, "TAFS", {"TAFS_NumAff", "TAFS_CODCLI", "TAFS_NOMCLIENT", "TAFS_LibOpe"});
        for (const auto& s : w.standardJobs) out.Add({s.number, s.customerCode, s.customerName, s.work});
        out.Commit();
    }
    {
        Inserter out(database, "TAFF",
                     {"TAFF_NumAff", "TAFF_Etat", "TAFF_NomClient", "TAFF_CODCLI", "TAFF_CM", "TAFF_LibOpe",
                      "TAFF_NatVeh", "TAFF_Immatr", "TAFF_DatCrea", "TAFF_DatDepot", "TAFF_DatlivrPrev",
                      "TAFF_TmpsPrev", "TAFF_USER1", "TAFF_USER2", "TAFF_LieuN", "TAFF_LieuR", "TAFF_QTE",
                      "TAFF_SITE", "TAFF_TypTrav", "TAFF_Cal", "TAFF_DatSortieEff"});
        for (const auto& j : w.jobs) {
            // The customer is an index into w.customers, not a code, and is not checked here:
            // BuildWorld must keep it in range.
            const auto& c = w.customers[static_cast<std::size_t>(j.customer)];
            // A job in state F, V or S has left, and its delivery date doubles as the effective
            // exit date; E and B leave that column without a value. The trailing underscore keeps
            // the name apart from the Inserter out.
            const bool out_ = j.state == "F" || j.state == "V" || j.state == "S";
            // Values go by position and must follow the column list above. With 3 vehicles there
            // is no single registration, so that column gets no value, TAFF_QTE is 3 and
            // TAFF_DETAIL gets three rows. newWork and repair do not pass through Opt, so an empty
            // one stays an empty string.
            out.Add({j.number, j.state, c.name, c.code, Opt(j.counterMark), j.work, j.vehicle,
                     j.vehicles > 1 ? db::Value() : db::Value(j.registration), j.created, j.deposit,
                     j.noDelivery ? db::Value() : db::Value(j.delivery), j.plannedHours, Opt(j.user1), Opt(j.user2),
                     j.newWork, j.repair, j.vehicles, j.site,
                     j.typeOfWork, Opt(j.calandre), out_ ? db::Value(j.delivery) : db::Value()});
        }
        out.Commit();
    }
    {
        Inserter out(database, "TAFF_DETAIL", {"TAFF_DETAIL_NumAff", "TAFF_DETAIL_NumLig"});
        for (const auto& j : w.jobs)
            for (int line = 1; line <= j.vehicles && j.vehicles > 1; ++line) out.Add({j.number, line});
        out.Commit();
    }
}

void WriteStockData(db::Database& database, const World& w) {
    {
        Inserter out(database, "TPARA",
                     {"TPARA_LABIMP1", "TPARA_LABIMP2", "TPARA_NBRDEC", "TPARA_GestLots", "TPARA_MultiEmpl"});
        out.Add({"Chantier", "Client", 2, false, false});
        out.Commit();
    }
    {
        Inserter out(database, "TFAM", {"TFAM_CODE", "TFAM_LIBELLE"});
        out.Add({"CAI", "Caisses"});
        out.Add({"HAY", "Hayons"});
        out.Add({"TUB", "Tubes"});
        out.Commit();
    }
    {
        // How the article-code composer builds a code of each family: the family code, then a
        // number and a finish of fixed length ("CAI" + "2800" + "AC"), or a number with two
        // decimals and a material ("TUB" + "012.50" + "IN").
        Inserter out(database, "TFAM_DETAIL",
                     {"TFAM_DETAIL_CODE", "TFAM_DETAIL_ORDRE", "TFAM_DETAIL_TYPE", "TFAM_DETAIL_LONG",
                      "TFAM_DETAIL_NBRDEC", "TFAM_DETAIL_TITRE"});
        out.Add({"CAI", 1, "N", 4, 0, "Longueur (mm)"});
        out.Add({"CAI", 2, "C", 2, 0, "Finition"});
        out.Add({"HAY", 1, "N", 4, 0, "Charge (kg)"});
        out.Add({"HAY", 2, "C", 2, 0, "Finition"});
        // The length counts the point and the decimals: 12.5 with length 6 and 2 decimals is
        // "012.50", six characters.
        out.Add({"TUB", 1, "N", 6, 2, "Diamètre (mm)"});
        out.Add({"TUB", 2, "C", 2, 0, "Matière"});
        out.Commit();
    }
    {
        Inserter out(database, "TARTI",
                     {"TARTI_CODART", "TARTI_LIBART", "TARTI_TYPE", "TARTI_SOUS_TYPE", "TARTI_UNST_LIB",
                      "TARTI_QTEDISP", "TARTI_PVU1", "TARTI_PMP"});
        for (const auto& a : w.articles)
            out.Add({a.code, a.label, a.type, Opt(a.subType), a.unit, a.available, a.price, a.averageCost});
        // This tube is not in w.articles, so no order or routing of the world refers to it; it
        // gives the TUB family an article. Its price is 1.4 times its cost (7.0 gives 9.8), the
        // ratio BuildWorld uses.
        out.Add({"TUB012.50IN", "Tube inox diamètre 12,5 mm", "F", db::Value(), "M", 120.0, 9.8, 7.0});
        out.Commit();
    }
    {
        // No lots on this site (TARTIS stays empty), one storage site.
        Inserter out(database, "TSite", {"TSite_Code"});
        out.Add({"TOURS"});
        out.Commit();
    }
}

void WritePurchasingData(db::Database& database, const World& w) {
    Inserter out(database, "TFOU", {"TFOU_CodFourn", "TFOU_RSFourn", "TFOU_CmdeVille", "TFOU_CorrTel1", "TFOU_CorrFAX1"});
    for (const auto& s : w.suppliers) out.Add({s.code, s.name, s.city, s.tel, s.fax});
    out.Commit();
}

namespace {
// Both pointers are read as strings below, so a missing translation has to be "" and not a null
// pointer.
struct Translation {
    const char* french;
    const char* other;  // "" = not translated
};
#include "translations.inc"
}  // namespace

// Language 0 inserts nothing. For language 2 the rows fill T_VALEUR and T_TRAD2, and no other
// language column is named in the insert. The range is checked before the Inserter is made, so a
// refused number inserts nothing either.
void WriteTranslationData(db::Database& database, int language) {
    if (language == 0) return;
    if (language < 1 || language > 9) throw std::invalid_argument("language out of 1..9");
    const std::string column = "T_TRAD" + std::to_string(language);
    Inserter out(database, "TTRAD", {"T_VALEUR", column});
    for (const auto& t : kTranslations) out.Add({t.french, std::string(t.other)});
    out.Commit();
}

void WriteReleaseNotesData(db::Database& database, const World& w) {
    {
        Inserter out(database, "TNUMAPPLI", {"NUMAPPLI", "MODULE"});
        out.Add({6, "KORVATEL - Temps et planning"});
        out.Add({7, "PALUSK - Terminal d'atelier"});
        out.Commit();
    }
    // Several notes of one revision; the latest revision first when shown.
    Inserter out(database, "TEVOLUTION", {"NUMAPPLI", "REVISION", "DATE", "DETAIL"});
    // Dates count back from the world's day, so the notes have the same age whenever the site is
    // made. Notes of one revision share one date, and their first column must be a number put in
    // TNUMAPPLI above.
    const db::Date d = w.today;
    out.Add({6, 14, d.AddDays(-400), "Impression de l'état préparatoire de paye du lundi au samedi."});
    out.Add({6, 15, d.AddDays(-200), "Planning : déplacement des périodes planifiées par glisser-déposer."});
    out.Add({6, 15, d.AddDays(-200), "Saisie des temps : recopie de la ligne précédente par F5."});
    out.Add({6, 16, d.AddDays(-30), "Suivi des opérations en cours : clôture de toutes les opérations."});
    out.Add({6, 16, d.AddDays(-30), "Intégration des pointages d'une autre source."});
    out.Add({6, 16, d.AddDays(-30), "Importation des temps depuis un fichier ASCII à enregistrements de longueur fixe."});
    out.Add({7, 8, d.AddDays(-380), "Saisie du numéro de véhicule pour les affaires multi-véhicules."});
    out.Add({7, 9, d.AddDays(-150), "Refus du pointage sur une affaire bloquée."});
    out.Add({7, 10, d.AddDays(-30), "Clôture des opérations en cours opérateur par opérateur."});
    out.Add({7, 10, d.AddDays(-30), "Affichage du total des heures de la journée de l'opérateur."});
    out.Commit();
}

}  // namespace make_site

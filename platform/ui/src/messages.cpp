/*
 * Turns a message id into the French text and error number the user interface reports. One
 * constant table holds both, and each function here reaches it through the same lookup by
 * position. The text can be had alone, the number alone, or both thrown together as one of two
 * exception types. Texts carry markers %1 to %3, which the caller's values fill in order. Nothing
 * is changed at run time, so calls need no set order.
 */
#include "messages.h"

#include <cstddef>

#include "db/db.h"
#include "text/fill.h"
#include "ui/base.h"

namespace ui::detail {

namespace {

// clang-format off
constexpr text::Message<Msg> kMessages[] = {
    // Windows and the application
    {Msg::NoApplication,           91,  "Variable objet non définie : aucune application n'est ouverte."},
    {Msg::UnknownControlKind,      0,   "Type de contrôle inconnu."},
    {Msg::ContainerNotDeclared,    0,   "Fenêtre %1 : le conteneur %2 de %3 n'est pas déclaré avant lui."},
    {Msg::NoSuchControl,           730, "La fenêtre %1 n'a pas de contrôle %2 du type demandé."},
    {Msg::Unloaded,                364, "L'objet a été déchargé : %1"},
    {Msg::AlreadyShown,            400, "Feuille déjà affichée ; affichage modal impossible"},
    {Msg::NoDialogsForPopupMenu,   0,   "Aucun service de dialogue pour afficher un menu contextuel."},
    {Msg::NoDialogsForMessage,     0,   "Aucun service de dialogue pour afficher le message : %1"},
    {Msg::NoDialogsForInputBox,    0,   "Aucun service de dialogue pour afficher la boîte de saisie : %1"},
    {Msg::NoModalLoop,             0,   "Aucune boucle modale pour afficher %1 en modal."},
    // Properties of the controls
    {Msg::BadValue,                380, "Valeur de propriété non valide"},
    {Msg::BadIndex,                381, "Index de tableau de propriétés non valide"},
    {Msg::TextReadOnly,            383, "Propriété 'Text' en lecture seule"},
    {Msg::DeviceUnavailable,       68,  "Périphérique non disponible"},
    {Msg::PathNotFound,            76,  "Chemin d'accès introuvable"},
    // Printing
    {Msg::PrinterError,            482, "Erreur d'imprimante"},
    {Msg::PrintCancelled,          482, "Impression annulée"},
    // Data-bound controls
    {Msg::NoRecordset,             91,  "La source de données %1 n'a pas de jeu d'enregistrements."},
    {Msg::NoOpenDatabase,          91,  "La source de données %1 n'a pas de base ouverte."},
    {Msg::NoDatabaseNamed,         db::err::FileNotFound,    "Aucune base de données n'est indiquée pour la source de données %1."},
    {Msg::TypeMismatch,            db::err::TypeMismatch,    "Type de données incompatible : %1"},
    {Msg::UnknownField,            db::err::ItemNotFound,    "Champ inconnu : %1"},
    {Msg::NoCurrentRecord,         db::err::NoCurrentRecord, "Aucun enregistrement en cours."},
    {Msg::EntryNotSaved,           0,   "(%1): Erreur de saisie, les données n'ont pas été enregistrées."},
    // Grids
    {Msg::OutOfRange,              0,   "La valeur doit être comprise entre %1 et %2."},
};
// clang-format on

static_assert(text::In_Id_Order(kMessages, Msg::OutOfRange),
              "the table holds every message once, in the order of Msg");

// The id's value is the row's index, with no search and no bounds check: a message added to Msg
// needs its row at the same position in the table.
const text::Message<Msg>& Of(Msg m) { return kMessages[static_cast<std::size_t>(m)]; }

}  // namespace

// OutOfRange with the values "1" and "10" gives "La valeur doit être comprise entre 1 et 10."
std::string Describe(Msg m, std::initializer_list<std::string_view> values) { return text::Fill(Of(m).text, values); }

// A number does not identify a message: 91 stands on three rows, 482 on two, and 0 on many.
int NumberOf(Msg m) { return Of(m).number; }

// Never returns. The text is built before the throw, so the values may view the caller's locals.
void Raise(Msg m, std::initializer_list<std::string_view> values) { throw Error(Of(m).number, Describe(m, values)); }

// Same lookup as Raise, but thrown as db::Error, for handlers that catch that type. The caller
// picks the type; the row does not decide it.
void RaiseData(Msg m, std::initializer_list<std::string_view> values) {
    throw db::Error(Of(m).number, Describe(m, values));
}

}  // namespace ui::detail

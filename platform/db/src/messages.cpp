/*
 * Turns a message identifier and a few values into a French description, and throws it with its
 * error number when asked. Both come from one constant table that the identifier indexes directly:
 * Of finds the row, Describe fills in its text, NumberOf gives its number, and Raise puts the two
 * into an Error. The order of the table is checked while compiling, which is why the lookup has no
 * search and no bounds test. Longer messages are built from shorter ones: a caller describes a
 * piece first, then passes the result as a value of the outer message. The table is constant, so
 * calls leave no state behind.
 */
#include "messages.h"

#include <cstddef>
#include <iterator>

#include "db/db.h"

namespace db::detail {

namespace {

// One row of the table. It has to stay usable in constant expressions, because kMessages is
// constexpr and InEnumOrder reads it while compiling; a member that allocates, such as a
// std::string, would stop that. The rows are filled by position, so the order of the members here
// is the order inside the braces of each row, and moving a member means rewriting the rows.
struct Entry {
    // Repeats the row's own position as an enumerator. The lookup in Of does not read it; it is
    // here so that InEnumOrder can compare it with the index and catch a row put in the wrong
    // place.
    Msg id;
    // Several messages may share a number: NoFileName, FileNotFound, PathNotFound and CannotOpen
    // all carry err::FileNotFound. A number therefore tells the kind of error but not which
    // message was raised, and code that needs the exact message has to keep the Msg.
    int number;  // 0: a piece of another description
    // A view of a string literal, so it stays valid for the whole run. The marks %1 to %9 stand
    // for the caller's values by number, not by place, so a rewording may move or repeat them
    // without a change to the callers. Changing which number means what does need each caller of
    // that message changed too.
    std::string_view text;
};

// clang-format off
constexpr Entry kMessages[] = {
    // Files
    {Msg::NoFileName,              err::FileNotFound,   "Aucun nom de fichier n'est donné."},
    {Msg::FileNotFound,            err::FileNotFound,   "Fichier '%1' introuvable."},
    {Msg::PathNotFound,            err::FileNotFound,   "Chemin d'accès '%1' introuvable."},
    {Msg::DatabaseExists,          err::FileExists,     "La base de données '%1' existe déjà."},
    {Msg::NotADatabase,            err::NotADatabase,   "Format de base de données '%1' non reconnu."},
    {Msg::InUseByOthers,           err::FileInUse,      "Impossible d'utiliser '%1' ; fichier déjà utilisé (d'autres utilisateurs l'ont ouvert)."},
    {Msg::InUseExclusively,        err::FileInUse,      "Impossible d'utiliser '%1' ; fichier déjà utilisé (ouvert en mode exclusif par un autre utilisateur)."},
    {Msg::CannotOpen,              err::FileNotFound,   "Impossible d'ouvrir un fichier de la base de données."},
    {Msg::DeleteRefused,           err::PermissionDenied, "Permission refusée : impossible de supprimer '%1' (%2)."},
    {Msg::DeleteNotAFile,          err::PathFileAccess, "Erreur d'accès au chemin/fichier : '%1' est un dossier, pas une base de données."},
    {Msg::DeleteFailed,            err::PathFileAccess, "Erreur d'accès au chemin/fichier : impossible de supprimer '%1' (%2)."},
    {Msg::RenameFailed,            err::PathFileAccess, "Erreur d'accès au chemin/fichier : impossible de renommer '%1' en '%2' (%3)."},
    {Msg::CauseRights,             0,                   "droits insuffisants sur le fichier ou son dossier"},
    {Msg::CauseReadOnlyMedium,     0,                   "support en lecture seule"},
    {Msg::CauseBusy,               0,                   "fichier occupé par le système"},
    {Msg::CauseMissing,            0,                   "fichier introuvable"},
    {Msg::CauseFolder,             0,                   "c'est un dossier"},
    {Msg::CauseDisk,               0,                   "erreur de lecture ou d'écriture sur le disque"},
    {Msg::CauseSystem,             0,                   "erreur système %1"},
    // Databases, tables, fields, indexes
    {Msg::DatabaseNotOpen,         err::NotOpen,        "La base de données n'est pas ouverte."},
    {Msg::ReadOnly,                err::NotUpdatable,   "Mise à jour impossible ; la base de données ou l'objet est en lecture seule."},
    {Msg::InvalidName,             err::SyntaxError,    "Nom de %1 incorrect."},
    {Msg::NameOfIndex,             0,                   "l'index"},
    {Msg::NameOfTable,             0,                   "la table"},
    {Msg::NameOfField,             0,                   "champ"},
    {Msg::TableNotFound,           err::TableNotFound,  "Le moteur de base de données ne peut pas trouver la table ou la requête source '%1'."},
    {Msg::TableExists,             err::AlreadyExists,  "La table '%1' existe déjà."},
    {Msg::FieldExists,             err::AlreadyExists,  "Le champ '%1' existe déjà dans la table '%2'."},
    {Msg::ObjectExists,            err::AlreadyExists,  "L'objet '%1' existe déjà."},
    {Msg::TableWithoutFields,      err::SyntaxError,    "La table '%1' n'a aucun champ."},
    {Msg::IndexExists,             err::IndexExists,    "L'index '%1' existe déjà dans la table '%2'."},
    {Msg::PrimaryKeyExists,        err::IndexExists,    "La table '%1' a déjà une clé primaire."},
    {Msg::IndexWithoutFields,      err::SyntaxError,    "Un index doit porter sur au moins un champ."},
    {Msg::FieldNotInTable,         err::ItemNotFound,   "Le champ '%1' n'existe pas dans la table '%2'."},
    {Msg::ItemNotFoundTable,       err::ItemNotFound,   "Élément non trouvé dans cette collection : table '%1'."},
    {Msg::ItemNotFoundField,       err::ItemNotFound,   "Élément non trouvé dans cette collection : champ '%1'."},
    {Msg::ItemNotFoundPosition,    err::ItemNotFound,   "Élément non trouvé dans cette collection : champ numéro %1."},
    {Msg::ItemNotFoundAttached,    err::ItemNotFound,   "Élément non trouvé dans cette collection : '%1'."},
    {Msg::DuplicateOutput,         err::AlreadyExists,  "Destination de sortie '%1' en double."},
    {Msg::IntoWithoutFields,       err::SyntaxError,    "SELECT ... INTO sans aucun champ."},
    // Statements and transactions
    {Msg::WrongParameterCount,     err::TooFewParameters, "Nombre de valeurs incorrect : %1 attendue(s), %2 donnée(s)."},
    {Msg::UnknownName,             err::TooFewParameters, "Paramètres insuffisants : nom inconnu '%1'."},
    {Msg::CannotExecuteSelect,     err::CannotExecuteSelect, "Impossible d'exécuter une requête Sélection."},
    {Msg::EmptyStatement,          err::SyntaxError,    "Instruction vide."},
    {Msg::NoTransaction,           err::NoTransaction,  "Validation ou annulation sans transaction commencée."},
    // Recordsets
    {Msg::RecordsetNotOpen,        err::NotOpen,        "Le jeu d'enregistrements n'est pas ouvert."},
    {Msg::NoCurrentRecord,         err::NoCurrentRecord, "Aucun enregistrement en cours."},
    {Msg::RecordDeleted,           err::RecordDeleted,  "L'enregistrement est supprimé."},
    {Msg::InvalidBookmark,         err::NoCurrentRecord, "Signet incorrect."},
    {Msg::InvalidBookmarkOrDeleted, err::RecordDeleted, "Signet incorrect, ou l'enregistrement est supprimé."},
    {Msg::UpdateWithoutEdit,       err::UpdateWithoutEdit, "Mise à jour ou annulation sans AddNew ni Edit."},
    {Msg::FieldNotUpdatable,       err::NotUpdatable,   "Le champ '%1' ne peut pas être mis à jour."},
    {Msg::NullInKey,               err::NullInKey,      "Un index ou une clé primaire ne peut pas contenir de valeur Null (champ '%1')."},
    {Msg::TableRecordsetNoParameters, err::TooFewParameters, "Un jeu d'enregistrements de type table ne prend aucune valeur."},
    {Msg::TableNameNoParameters,   err::TooFewParameters, "Un nom de table ne prend aucune valeur."},
    {Msg::TableRecordsetNeedsTable, err::NotSupported,  "Un jeu d'enregistrements de type table demande un nom de table, pas une requête."},
    {Msg::RecordsetNeedsSelect,    err::NotSupported,   "Un jeu d'enregistrements demande une requête Sélection ou un nom de table."},
    {Msg::FindOnTable,             err::NotSupported,   "Opération non autorisée pour ce type d'objet (recherche sur une table)."},
    {Msg::IndexOnQuery,            err::NotSupported,   "Opération non autorisée pour ce type d'objet (index)."},
    {Msg::SeekOnQuery,             err::NotSupported,   "Opération non autorisée pour ce type d'objet (Seek)."},
    {Msg::SeekWithoutIndex,        err::NotSupported,   "Opération incorrecte sans index en cours."},
    {Msg::SeekOperator,            err::SyntaxError,    "Seek prend =, >=, >, <= ou <, pas '%1'."},
    {Msg::SeekKeyCount,            err::TypeMismatch,   "Seek demande de 1 à %1 valeurs de clé."},
    {Msg::NotAnIndex,              err::ItemNotFound,   "'%1' n'est pas un index de la table '%2'."},
    {Msg::IndexFieldGone,          err::ItemNotFound,   "L'index '%1' nomme un champ qui n'existe plus."},
    {Msg::CriteriaNamesFile,       err::SyntaxError,    "Un critère ne peut pas nommer un autre fichier."},
    {Msg::ValueTooLarge,           err::General,        "Une valeur est trop grande pour être conservée."},
    // Values
    {Msg::InvalidDate,             err::TypeMismatch,   "Date incorrecte : %1/%2/%3."},
    {Msg::InvalidTime,             err::TypeMismatch,   "Heure incorrecte."},
    {Msg::NotABoolean,             err::TypeMismatch,   "Type incompatible : '%1' n'est pas une valeur Oui/Non."},
    {Msg::NotANumber,              err::TypeMismatch,   "Type incompatible : '%1' n'est pas un nombre."},
    {Msg::NotADate,                err::TypeMismatch,   "Type incompatible : '%1' n'est pas une date."},
    {Msg::NumberNotADate,          err::TypeMismatch,   "Type incompatible : le nombre n'est pas une date."},
    {Msg::WholeNumberOverflow,     err::TypeMismatch,   "Dépassement de capacité : le nombre ne tient pas dans un nombre entier."},
    {Msg::FieldConversion,         err::TypeMismatch,   "Erreur de conversion de type : '%1' n'est pas %2 (champ '%3')."},
    {Msg::FieldOverflow,           err::TypeMismatch,   "Dépassement de capacité du champ numérique (champ '%1')."},
    {Msg::KindNumber,              0,                   "un nombre"},
    {Msg::KindYesNo,               0,                   "une valeur Oui/Non"},
    {Msg::KindWholeNumber,         0,                   "un nombre entier"},
    {Msg::KindDate,                0,                   "une date"},
    // Rows refused by the engine
    {Msg::Duplicate,               err::DuplicateKey,   "Les modifications n'ont pas été effectuées car elles entraîneraient des doublons dans l'index ou la clé primaire (%1)."},
    {Msg::NullRequired,            err::Required,       "Le champ '%1' ne peut pas contenir de valeur Null."},
    {Msg::RelatedRecordRequired,   err::RelatedRecordRequired, "Impossible d'ajouter ou de modifier un enregistrement car un enregistrement lié est requis."},
    {Msg::FieldTooSmall,           err::FieldTooSmall,  "Le champ '%1' est trop petit pour accepter la quantité de données que vous essayez d'ajouter."},
    {Msg::ZeroLength,              err::ZeroLengthNotAllowed, "Le champ '%1' ne peut pas être une chaîne de longueur nulle."},
    {Msg::Locked,                  err::Locked,         "Mise à jour impossible ; les données sont actuellement verrouillées par un autre programme."},
    {Msg::EngineReadOnly,          err::NotUpdatable,   "Mise à jour impossible ; la base de données ou l'objet est en lecture seule."},
    {Msg::Corrupt,                 err::NotADatabase,   "Format de base de données non reconnu ou fichier endommagé."},
    {Msg::TypeMismatch,            err::TypeMismatch,   "Type de données incompatible."},
    {Msg::EngineSyntax,            err::SyntaxError,    "Erreur de syntaxe (%1) dans l'instruction '%2'."},
    {Msg::EngineRefused,           err::General,        "Instruction refusée par le moteur de base de données (%1)."},
    {Msg::EngineFailure,           err::General,        "Erreur du moteur de base de données : %1."},
    // What the engine's own codes mean
    {Msg::EngineInternal,          0,                   "erreur interne"},
    {Msg::EnginePermission,        0,                   "accès refusé"},
    {Msg::EngineAborted,           0,                   "opération abandonnée"},
    {Msg::EngineNoMemory,          0,                   "mémoire insuffisante"},
    {Msg::EngineInterrupted,       0,                   "opération interrompue"},
    {Msg::EngineDisk,              0,                   "erreur de lecture ou d'écriture sur le disque"},
    {Msg::EngineFull,              0,                   "le disque ou la base de données est plein"},
    {Msg::EngineProtocol,          0,                   "erreur du protocole de verrouillage"},
    {Msg::EngineStructureChanged,  0,                   "la structure de la base de données a changé"},
    {Msg::EngineTooBig,            0,                   "texte ou valeur trop grand"},
    {Msg::EngineMisuse,            0,                   "appel incorrect du moteur"},
    {Msg::EngineLargeFile,         0,                   "fichier trop grand pour ce système"},
    {Msg::EngineAuthorization,     0,                   "autorisation refusée"},
    {Msg::EngineOther,             0,                   "code %1"},
    // The dialect
    {Msg::SyntaxIn,                err::SyntaxError,    "Erreur de syntaxe (%1) %2 dans la requête '%3'."},
    {Msg::NotSupportedIn,          err::SyntaxError,    "%1 n'est pas accepté par cette couche de base de données, dans la requête '%2'."},
    {Msg::SyntaxAt,                err::SyntaxError,    "Erreur de syntaxe dans la requête : %1 à la position %2."},
    {Msg::NearToken,               0,                   "près de '%1'"},
    {Msg::AtTheEnd,                0,                   "à la fin"},
    {Msg::ExpectedWord,            0,                   "%1 attendu"},
    {Msg::ExpectedSymbol,          0,                   "'%1' attendu"},
    {Msg::ExpectedExpression,      0,                   "expression attendue"},
    {Msg::ExpectedName,            0,                   "%1 attendu"},
    {Msg::NameAfterDot,            0,                   "un nom après '.'"},
    {Msg::TableName,               0,                   "un nom de table"},
    {Msg::TableNameAfterDot,       0,                   "un nom de table après '.'"},
    {Msg::AnAlias,                 0,                   "un alias"},
    {Msg::AnAliasAfterAs,          0,                   "un alias après AS"},
    {Msg::AFieldName,              0,                   "un nom de champ"},
    {Msg::AFieldListOrFrom,        0,                   "une liste de champs ou FROM"},
    {Msg::NestedTooDeeply,         0,                   "expression trop imbriquée"},
    {Msg::ExpressionTooLong,       0,                   "expression trop longue"},
    {Msg::JoinsTooDeep,            0,                   "jointures trop imbriquées"},
    {Msg::InvalidDateLiteral,      0,                   "date incorrecte #%1#"},
    {Msg::StarOnlyInSelect,        0,                   "'.*' ne se met que dans une liste de sélection"},
    {Msg::ColumnNamedTooDeep,      0,                   "un champ se nomme au plus table.champ"},
    {Msg::TableNamedTooDeep,       0,                   "une table se nomme au plus [fichier].table"},
    {Msg::WrongArgumentCount,      0,                   "nombre d'arguments incorrect pour %1"},
    {Msg::ExpectedFileAfterIn,     0,                   "'fichier' attendu après IN"},
    {Msg::FileGivenTwice,          0,                   "une table donnée à la fois avec [fichier]. et IN"},
    {Msg::JoinWithoutKind,         0,                   "JOIN sans INNER, LEFT ni RIGHT"},
    {Msg::JoinWithoutOn,           0,                   "JOIN sans ON"},
    {Msg::FileStarInSelect,        0,                   "[fichier].table.* dans une liste de sélection : nommer la table seule"},
    {Msg::AliasNeedsAs,            0,                   "un alias demande AS"},
    {Msg::IntoInInsert,            0,                   "INTO dans un INSERT ... SELECT"},
    {Msg::ExpectedSelectOrValues,  0,                   "SELECT ou VALUES attendu"},
    {Msg::TextAfterStatement,      0,                   "texte inattendu après l'instruction"},
    {Msg::EmptyCriteria,           0,                   "critère vide"},
    {Msg::ExpectedStatement,       0,                   "SELECT, INSERT, UPDATE ou DELETE attendu"},
    {Msg::NulCharacter,            0,                   "caractère NUL"},
    {Msg::InvalidUtf8,             0,                   "texte qui n'est pas de l'UTF-8 valide"},
    {Msg::UnterminatedName,        0,                   "[nom] non terminé"},
    {Msg::EmptyBrackets,           0,                   "[] vide"},
    {Msg::UnterminatedText,        0,                   "texte non terminé"},
    {Msg::UnterminatedDate,        0,                   "#date# non terminée"},
    {Msg::UnexpectedCharacter,     0,                   "caractère inattendu '%1'"},
    {Msg::RefusedInList,           0,                   "IN (liste)"},
    {Msg::RefusedIntegerDivision,  0,                   "la division entière '\\'"},
    {Msg::RefusedPower,            0,                   "la puissance '^'"},
    {Msg::RefusedSubQuery,         0,                   "une sous-requête (SELECT dans une expression)"},
    {Msg::RefusedSubQueryInFrom,   0,                   "une sous-requête dans FROM"},
    {Msg::RefusedBangReference,    0,                   "les références avec '!'"},
    {Msg::RefusedAggregateDistinct, 0,                  "%1(DISTINCT ...)"},
    {Msg::RefusedFunction,         0,                   "la fonction %1"},
    {Msg::RefusedConnection,       0,                   "IN avec un texte de connexion"},
    {Msg::RefusedJoinKind,         0,                   "%1 JOIN"},
    {Msg::RefusedUpdateJoin,       0,                   "UPDATE d'une jointure"},
    {Msg::RefusedDeleteJoin,       0,                   "DELETE d'une jointure"},
    {Msg::RefusedSeveralStatements, 0,                  "plusieurs instructions dans un même texte"},
    {Msg::RefusedDefinition,       0,                   "la définition de données en SQL (%1)"},
    {Msg::MalformedTranslation,    err::General,        "Instruction traduite mal formée."},
    {Msg::NoSchemaForFile,         err::General,        "Aucune base de données donnée pour le fichier %1."},
    {Msg::CannotRegister,          err::General,        "Impossible d'inscrire %1 auprès du moteur : %2"},
    // Said by the dialect's functions while a statement runs; the engine hands them back
    {Msg::FunctionTypeMismatch,    0,                   "type de données incompatible dans %1"},
    {Msg::FunctionBadArgument,     0,                   "argument incorrect pour %1"},
};
// clang-format on

constexpr bool InEnumOrder() {
    // A row in the wrong place, a gap or a duplicate shows up as the first id that differs from
    // its index. With ids 0, 1, 3 the test fails at index 2, since 3 is not 2; with ids 0, 1, 1 it
    // fails at the same index, since 1 is not 2.
    for (std::size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
    // The loop can't notice rows left off the end, because the rows that remain still match their
    // indexes; this comparison does. It takes FunctionBadArgument as the last enumerator, so a
    // message added after it in Msg needs its name put here, along with its row at the end of the
    // table.
    return std::size(kMessages) == static_cast<std::size_t>(Msg::FunctionBadArgument) + 1;
}
// Makes a misplaced or forgotten row a build error. Without it, one row inserted out of order
// would shift the rows behind it, and callers would get the text and number of a neighbouring
// message with nothing to show for it at run time.
static_assert(InEnumOrder(), "the table holds every message once, in the order of Msg");

// The enumerator's value is the array index, which the check above makes valid for every
// enumerator up to FunctionBadArgument. There is no test at run time, so a Msg made by casting
// some other integer would read outside the table. The reference is to static data and may be
// kept.
const Entry& Of(Msg m) { return kMessages[static_cast<std::size_t>(m)]; }

}  // namespace

// Copies the text of the message while replacing each mark with the value of that number. For
// NotAnIndex with the values "Nom" and "Clients" it gives "'Nom' n'est pas un index de la table
// 'Clients'." The values are views that are read during the call and copied into the result, so
// temporaries made in the argument list are good enough.
std::string Describe(Msg m, std::initializer_list<std::string_view> values) {
    const std::string_view text = Of(m).text;
    std::string out;
    // Leaves room for the text and some 32 bytes of values, so that common messages are built
    // without growing the string. It is no limit: longer values make the string grow as usual.
    out.reserve(text.size() + 32);
    // Goes byte by byte, which is harmless to accented letters in UTF-8: each byte of such a
    // letter is 0x80 or above and can't be taken for '%' or a digit, and the bytes are copied in
    // order.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A mark is '%' followed by one digit from 1 to 9. The length is tested before the next
        // character is read, so a '%' at the very end is copied as it is, and so is one followed
        // by 0 or by a letter. Two digits don't make a larger number: "%12" is mark 1 followed by
        // the character 2.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Marks count from 1 and values from 0, so "%1" gives 0 and "%3" gives '3' - '1' = 2.
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            // A mark without a value is dropped from the result instead of failing, so a caller
            // that passes too few values gets a sentence with a hole in it; values without a mark
            // are ignored. The inserted value is not scanned again: a file name that contains "%1"
            // comes out unchanged, and a piece with a mark of its own, such as "code %1", must be
            // described with its value before it is passed on.
            if (n < values.size()) out += values.begin()[n];
            // Steps over the digit; the loop's own increment steps over the '%'. Without this,
            // "%1" would leave a stray 1 after the value.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Gives 0 for the pieces that are meant to go inside another description, so a caller can tell
// them from messages that are errors in their own right.
int NumberOf(Msg m) { return Of(m).number; }

// Does not return. The description is built before the throw and the Error receives it as a
// finished string, so the values may be temporaries of the caller's expression. The number comes
// from the same row as the text, which keeps the two in step; a piece would be thrown with number
// 0, and is therefore passed as a value instead, as Mismatch in names.cpp does with the Kind
// messages.
void Raise(Msg m, std::initializer_list<std::string_view> values) { throw Error(Of(m).number, Describe(m, values)); }

}  // namespace db::detail

// What every database of a site must hold, written from the table catalogue: one line per table,
// its fields and its indexes in a short notation.
//
//   fields:  Name:Type[size][!][z][=default]   ! required, z zero length allowed
//            types Text Memo Date Double Int Long Bool Auto
//   indexes: Name[*|+](Field,Field)             * primary (and unique), + unique
#pragma once

#include <db/db.h>

#include <optional>
#include <string>
#include <vector>

namespace schema_test {

// Describes the tables of a site's databases as data, so that a test can compare a real database
// with them. A line names a database and a table and gives the fields and indexes as text in the
// notation above. The schema test picks the lines of one database, splits the text into expected
// fields and indexes, and looks each up in the table's definition. It also compares the numbers of
// fields and indexes and the set of table names, so an addition to a database fails the test until
// it is written here.
struct TableExpectation {
    // Needed beside the table's name to tell the lines apart: TPAR stands once under production
    // and once under commercial, with different fields.
    const char* database;  // "production", "paths", "commercial", "stock", "purchasing", "translation", "notes"
    // The test compares the set of table names in upper case, so a difference in letter case alone
    // is not reported there.
    const char* table;
    // Fields are parted by commas, so a default cannot hold one. The size follows the type, the
    // marks ! and z follow the size, and the default comes last: TOPE_IdZappette:Text50z='' is a
    // text of 50 characters, not required, zero length allowed, whose default is the empty string,
    // which is not the same as having no default. A Text field must give its size, since a missing
    // one is read as 0 and never equals the stored size. Names must match the database to the
    // letter, case included.
    const char* fields;
    // Indexes are parted by semicolons and their fields by commas, in key order:
    // PrimaryKey*(TMACRO_Id); NTX_FORM(TMACRO_Form) gives a primary index and a plain one. The
    // mark stands right before the bracket. An empty string states that the table has no index,
    // and the test fails if it finds one. Letter case is ignored in these field names: NTX_DATE
    // says THEU_DATE where the field is THEU_Date.
    const char* indexes;
};

// Returns the one list by reference. As an inline function with a static inside, it gives the same
// object to every source that includes it, and pointers to its lines stay good for the whole run;
// the schema test keeps such pointers.
inline const std::vector<TableExpectation>& Catalogue() {
    // Built on the first call. Adjacent literals are joined into one string, so a line of fields
    // that goes on in the next literal must end with its comma: without it the type of one field
    // would run into the name of the following one. The order of the lines is free, as they are
    // chosen by database name, and so is the order of the fields in a line, as they are looked up
    // by name. The order inside an index is not: its fields are compared by position.
    static const std::vector<TableExpectation> c{
        // Production database: this system's tables, the orders, the scratch templates.
        {"production", "TPAR",
         "TPAR_Ver:Text10, TPAR_TITRESOC:Text60, TPAR_PlanPrev:Bool=False, TPAR_HoraireTheo:Double, "
         "TPAR_VerrouTempsSaisi:Bool=False, TPAR_Graph_Maxjours:Int, TPAR_Graph_NbrFrac:Int, "
         "TPAR_Graph_LargFrac:Double, TPAR_TxActiv_DIM:Double, TPAR_TxActiv_LUN:Double, TPAR_TxActiv_MAR:Double, "
         "TPAR_TxActiv_MER:Double, TPAR_TxActiv_JEU:Double, TPAR_TxActiv_VEN:Double, TPAR_TxActiv_SAM:Double",
         ""},
        {"production", "TZPR2", "TZPR_PROFIL:Text8!, TZPR_MDP:Text128!, TZPR_NOTE:Text50",
         "PrimaryKey*(TZPR_PROFIL,TZPR_MDP)"},
        {"production", "TZMN2", "TZMN_PROFIL:Text8!, TZMN_NOM:Text40!, TZMN_ACCES:Int!",
         "PrimaryKey*(TZMN_PROFIL,TZMN_NOM)"},
        {"production", "TZCH2",
         "TZCH_PROFIL:Text8!, TZCH_FRMNOM:Text40!, TZCH_CHPNOM:Text40!, TZCH_CHPTAG:Text100, TZCH_ACCES:Int!",
         "PrimaryKey*(TZCH_PROFIL,TZCH_FRMNOM,TZCH_CHPNOM)"},
        {"production", "TMACRO",
         "TMACRO_Id:Auto, TMACRO_NomMacro:Text50!, TMACRO_Form:Text40='*', TMACRO_Detail:Text255z",
         "PrimaryKey*(TMACRO_Id); NTX_FORM(TMACRO_Form)"},
        {"production", "TOPE",
         "TOPE_CodOpe:Text4!, TOPE_NomOpe:Text20, TOPE_Prenom:Text15, TOPE_Tel:Text20, TOPE_Notes:Text100, "
         "TOPE_Actif:Bool=True, TOPE_CoutHRevient:Double, TOPE_CoutHVente:Double, TOPE_IdZappette:Text50z=''",
         "PrimaryKey*(TOPE_CodOpe)"},
        {"production", "TSEC",
         "TSEC_CodSec:Text3!, TSEC_LibSec:Text20, TSEC_CoutHRevient:Double, TSEC_CoutHVente:Double, "
         "TSEC_capa:Double, TSEC_pcmax:Double, TSEC_Note:Text100, TSEC_Imput:Text6z=''",
         "PrimaryKey*(TSEC_CodSec)"},
        {"production", "TEVP",
         "TEVP_Code:Text4!, TEVP_Libelle:Text30, TEVP_Travaille:Bool=False, TEVP_Notes:Text100, TEVP_Imput:Text6z=''",
         "PrimaryKey*(TEVP_Code)"},
        {"production", "TCAL", "TCAL_DATE:Date!, TCAL_LIB:Text3, TCAL_TxActiv:Double", "PrimaryKey*(TCAL_DATE)"},
        {"production", "TGAM",
         "TGAM_CodArt:Text20!, TGAM_VarGam:Text10!, TGAM_NumOpe:Int!, TGAM_CodSec:Text3, TGAM_LibOpe:Text20, "
         "TGAM_TmpPrep:Double, TGAM_TmpPie:Double, TGAM_Note:Text20, TGAM_DureeCycle:Double, TGAM_JoursCycle:Long, "
         "TGAM_CodFourn:Text12",
         "PrimaryKey*(TGAM_CodArt,TGAM_VarGam,TGAM_NumOpe)"},
        {"production", "THEU",
         "THEU_Date:Date!, THEU_CodOpe:Text4!, THEU_NumAff:Text8!, THEU_CodSec:Text3!, THEU_NbrHRea:Double, "
         "THEU_NbrHPlan:Double, THEU_EvenPaye:Text4z, THEU_Notes:Text50z, THEU_Cloture:Bool=False",
         "PrimaryKey*(THEU_Date,THEU_CodOpe,THEU_NumAff,THEU_CodSec)"},
        {"production", "THEU_DETAIL",
         "THEU_Date:Date, THEU_CodOpe:Text4z='', THEU_Numaff:Text6z='', THEU_CodSec:Text3z='', THEU_Hdeb:Date, "
         "THEU_Hfin:Date, THEU_Duree:Double, THEU_EvenPaye:Text3z='', THEU_Notes:Text60z=''",
         "NTX_DATE(THEU_DATE,THEU_CodOpe,THEU_Numaff,THEU_CodSec,THEU_Hdeb)"},
        {"production", "TPALUSK",
         "CODOPE:Text4!, AFFOF:Text8!, CODSEC:Text3z, DATDEB:Date!, HEUDEB:Date!, DATFIN:Date, HEUFIN:Date, "
         "TPALUSK_Id:Auto",
         "PrimaryKey*(TPALUSK_Id); NTX_DATDEB(DATDEB,HEUDEB); NTX_CODOPE(CODOPE)"},
        {"production", "TOFA",
         "TOFA_NumOF:Text6!, TOFA_Date:Date, TOFA_CodArt:Text20, TOFA_VarGam:Text10, TOFA_Qte:Double, "
         "TOFA_QteReel:Double, TOFA_IMPUT:Text8, TOFA_EtatCloture:Text1, TOFA_User1:Text20, TOFA_User2:Text20, "
         "TOFA_DebPrev:Date, TOFA_FinPrev:Date, TOFA_DatDispoMat:Date",
         "PrimaryKey*(TOFA_NumOF)"},
        {"production", "TMP_HTMPS",
         "THEU_Date:Date, THEU_NumAff:Text8, THEU_CodSec:Text3, THEU_NbrHPlan:Double, THEU_NbrHRea:Double, "
         "THEU_EvenPaye:Text4z, THEU_Notes:Text50z, THEU_CodOpe:Text4, TOPE_NomOpe:Text20, TOPE_Prenom:Text15, "
         "TAFF_TypTrav:Text3, TAFF_CM:Text30, TAFF_Cal:Text10, TAFF_CODCLI:Text12, TMP_CODART:Text50z, "
         "TMP_QTEOF:Double, TMP_NBRHGAMME:Double",
         ""},
        {"production", "TMP_PAYE",
         "THEU_Date:Date, THEU_CodOpe:Text4, NomPrenom:Text36, DATE1:Date, JOUR1:Double=0, DATE2:Date, "
         "JOUR2:Double=0, DATE3:Date, JOUR3:Double=0, DATE4:Date, JOUR4:Double=0, DATE5:Date, JOUR5:Double=0, "
         "DATE6:Date, JOUR6:Double=0, THEU_NbrHRea:Double, THEU_EvenPaye:Text4z",
         ""},
        {"production", "TMP_PLANQ",
         "THEU_Date:Date, THEU_NumAff:Text8, THEU_CodSec:Text3, THEU_NbrHPlan:Double, THEU_NbrHRea:Double, "
         "THEU_EvenPaye:Text4z, THEU_Notes:Text50z, THEU_CodOpe:Text4, TOPE_NomOpe:Text20, TOPE_Prenom:Text15, "
         "TSEC_CodSec:Text3, TSEC_LibSec:Text20",
         ""},
        {"production", "TMP_CHA",
         "TCHA_CodSec:Text5!, TCHA_Date:Date!, TCHA_Charof:Double, TCHA_Capa:Double, TCHA_NumAff:Text8, "
         "TCHA_Sem:Int, TCHA_semlivr:Int, TCHA_TotPlan:Double",
         ""},
        {"production", "TMP_CAL",
         "TMPCAL_CODOPE:Text4, TMPCAL_AFFOF:Text8, TMPCAL_CODSEC:Text3z, TMPCAL_Date:Date, TMPCAL_DUREE:Double", ""},
        {"production", "TMP_TRAD", "T_ABREGE:Text20, T_VALEUR:Text255, T_TRAD:Text255", ""},

        // Paths database.
        {"paths", "TPATH", "TPATH_CODE:Int!, TPATH_NOMMDB:Text255, TPATH_path:Text255", "PrimaryKey*(TPATH_CODE)"},

        // Commercial database.
        {"commercial", "TAFF",
         "TAFF_NumAff:Text5!, TAFF_Etat:Text1, TAFF_NomClient:Text40, TAFF_CODCLI:Text12, TAFF_CM:Text30, "
         "TAFF_LibOpe:Text60, TAFF_NatVeh:Text30, TAFF_Immatr:Text15, TAFF_DatCrea:Date, TAFF_DatDepot:Date, "
         "TAFF_DatlivrPrev:Date, TAFF_DatSortieEff:Date, TAFF_TmpsPrev:Double, TAFF_USER1:Text20, "
         "TAFF_USER2:Text20, TAFF_LieuN:Text30z, TAFF_LieuR:Text30z, TAFF_QTE:Int, TAFF_SITE:Text10, "
         "TAFF_TypTrav:Text3, TAFF_Cal:Text10",
         "PrimaryKey*(TAFF_NumAff)"},
        {"commercial", "TAFF_DETAIL", "TAFF_DETAIL_NumAff:Text5!, TAFF_DETAIL_NumLig:Int!",
         "PrimaryKey*(TAFF_DETAIL_NumAff,TAFF_DETAIL_NumLig)"},
        {"commercial", "TAFS", "TAFS_NumAff:Text5!, TAFS_CODCLI:Text12, TAFS_NOMCLIENT:Text40, TAFS_LibOpe:Text60",
         "PrimaryKey*(TAFS_NumAff)"},
        {"commercial", "TETAT", "TETAT_CODE:Text1!, TETAT_Libelle:Text30, TETAT_Bloque_Palusk:Bool=False",
         "PrimaryKey*(TETAT_CODE)"},
        {"commercial", "TPAR", "TPAR_AFFUSER1_LIB:Text20, TPAR_AFFUSER2_LIB:Text20", ""},
        {"commercial", "TTYP", "TTYP_Code:Text3!, TTYP_Libelle:Text30", "PrimaryKey*(TTYP_Code)"},
        {"commercial", "TIMP", "TIMP_CODE:Text6!, TIMP_LIBELLE:Text30", "PrimaryKey*(TIMP_CODE)"},

        // Stock database. TMVTS, TARTIS and TSite: only the fields that make their keys.
        {"stock", "TPARA",
         "TPARA_LABIMP1:Text20, TPARA_LABIMP2:Text20, TPARA_NBRDEC:Int, TPARA_GestLots:Bool=False, "
         "TPARA_MultiEmpl:Bool=False",
         ""},
        {"stock", "TARTI",
         "TARTI_CODART:Text20!, TARTI_LIBART:Text50, TARTI_TYPE:Text1, TARTI_SOUS_TYPE:Text3, TARTI_PMP:Double, "
         "TARTI_PVU1:Double, TARTI_QTEDISP:Double, TARTI_UNST_LIB:Text10",
         "PrimaryKey*(TARTI_CODART)"},
        {"stock", "TFAM", "TFAM_CODE:Text20!, TFAM_LIBELLE:Text50", "PrimaryKey*(TFAM_CODE)"},
        {"stock", "TFAM_DETAIL",
         "TFAM_DETAIL_CODE:Text20!, TFAM_DETAIL_ORDRE:Int!, TFAM_DETAIL_TYPE:Text1, TFAM_DETAIL_LONG:Int, "
         "TFAM_DETAIL_NBRDEC:Int, TFAM_DETAIL_TITRE:Text30",
         "PrimaryKey*(TFAM_DETAIL_CODE,TFAM_DETAIL_ORDRE)"},
        {"stock", "TMVTS", "TMVTS_Id:Auto", "PrimaryKey*(TMVTS_Id)"},
        {"stock", "TARTIS", "TARTIS_CODART:Text20!, TARTIS_SITE:Text10!, TARTIS_NUMLOT:Text20!",
         "PrimaryKey*(TARTIS_CODART,TARTIS_SITE,TARTIS_NUMLOT)"},
        {"stock", "TSite", "TSite_Code:Text10!", "PrimaryKey*(TSite_Code)"},

        // Purchasing database.
        {"purchasing", "TFOU",
         "TFOU_CodFourn:Text12!, TFOU_RSFourn:Text40, TFOU_CmdeVille:Text30, TFOU_CorrTel1:Text20, "
         "TFOU_CorrFAX1:Text20",
         "PrimaryKey*(TFOU_CodFourn)"},

        // Translation database.
        {"translation", "TTRAD",
         "T_VALEUR:Text255!, T_TRAD1:Text255z, T_TRAD2:Text255z, T_TRAD3:Text255z, T_TRAD4:Text255z, "
         "T_TRAD5:Text255z, T_TRAD6:Text255z, T_TRAD7:Text255z, T_TRAD8:Text255z, T_TRAD9:Text255z",
         "NTX_VALEUR+(T_VALEUR)"},

        // Release notes.
        {"notes", "TNUMAPPLI", "NUMAPPLI:Long!, MODULE:Text50", "PrimaryKey*(NUMAPPLI)"},
        {"notes", "TEVOLUTION", "NUMAPPLI:Long!, REVISION:Long!, DATE:Date, DETAIL:Memo",
         "NTX_NUMAPPLI(NUMAPPLI,REVISION)"},
    };
    return c;
}

}  // namespace schema_test

// Statements of the dialect run on a fixture, checked by the rows they give back.
#include <gtest/gtest.h>

#include "db/db.h"
#include "jet_fixture.h"
#include "jet_sql.h"

namespace dbsql_test {
namespace {

using Rows = std::vector<std::string>;

struct RowCase {
    const char* what;
    std::vector<std::string> before;  // statements run first (dialect)
    std::string query;                // dialect
    std::vector<Param> params;
    Rows rows;                        // in order
};

const std::vector<RowCase>& Cases() {
    static const std::vector<RowCase> kCases = {
        // Dates
        {"day equality, mm/dd/yyyy", {},
         "SELECT THEU_CodOpe From THEU Where ((THEU.THEU_Date = #03/15/2024#)) ORDER BY THEU.THEU_CodOpe;", {},
         {"A1", "B2"}},
        {"m/d/yyyy and comparison", {},
         "select THEU_NumAff from THEU where THEU.THEU_DATE >= #3/17/2024# order by THEU_NumAff", {},
         {"*CP", "J200", "J300 "}},
        {"m/d/yy", {}, "select THEU_NumAff from THEU where [THEU_DATE] = #3/18/24#", {}, {"J300 "}},
        {"two-digit years 1930-2029", {}, "select #1/2/29# as a, #12/31/30# as b, #6/1/99# as c, #2/29/00# as d", {},
         {"2029-01-02 00:00:00|1930-12-31 00:00:00|1999-06-01 00:00:00|2000-02-29 00:00:00"}},
        {"time-only literal on 30/12/1899", {},
         "select CODOPE, #7:30# as T from TPALUSK where HEUDEB < #7:30# and HEUDEB >= #1899-12-30#", {},
         {"ZZ|1899-12-30 07:30:00"}},
        {"date and time literal", {}, "select #3/15/2024 2:05:09 PM# as D", {}, {"2024-03-15 14:05:09"}},
        {"12 AM is midnight, 12 PM is noon", {},
         "select #3/15/2024 12:00:00 AM# as a, #3/15/2024 12:30 PM# as b, #12:15 am# as c, #12:59:59 pm# as d, "
         "#3/15/2024 11:59 PM# as e", {},
         {"2024-03-15 00:00:00|2024-03-15 12:30:00|1899-12-30 00:15:00|1899-12-30 12:59:59|2024-03-15 23:59:00"}},
        {"date range and bound day", {},
         "select THEU_CodOpe from THEU where THEU_Date >= #3/16/2024# and THEU_Date <= ? order by THEU_CodOpe",
         {std::string("2024-03-16 00:00:00")}, {"A1", "C3"}},

        // Booleans: True = -1, False = 0
        {"= true", {}, "select TOPE_CodOpe from TOPE where TOPE_Actif = true order by TOPE_CodOpe", {},
         {"A1", "C3", "E5"}},
        {"= FALSE leaves the Null out", {}, "SELECT TOPE_CODOPE FROM TOPE WHERE TOPE_ACTIF = FALSE", {}, {"B2"}},
        {"bare Boolean", {}, "select TOPE_CodOpe from TOPE where TOPE_Actif order by TOPE_CodOpe", {},
         {"A1", "C3", "E5"}},
        {"not F", {}, "select TOPE_CodOpe from TOPE where not TOPE_Actif", {}, {"B2"}},
        {"where false", {}, "select * from TOPE where false", {}, {}},
        {"where true", {}, "select TOPE_CodOpe from TOPE where true and TOPE_CodOpe = 'a1'", {}, {"A1"}},
        {"order by a Boolean: Null, active, inactive", {},
         "select TOPE_CodOpe from TOPE order by TOPE_ACTIF, TOPE_CODOPE", {}, {"D4", "A1", "C3", "E5", "B2"}},
        {"conditions as values are -1 / 0", {},
         "select TOPE_Actif = True AS A, not TOPE_Actif AS N, IsNull(TOPE_Prenom) as P, true as T from TOPE "
         "where TOPE_CodOpe = 'c3'", {}, {"-1|0|-1|-1"}},

        // Literals
        {"double-quoted text", {}, "select TOPE_CodOpe from TOPE where TOPE_NomOpe = \"dupont\"", {}, {"A1"}},
        {"doubled apostrophe", {}, "select TOPE_CodOpe from TOPE where TOPE_NomOpe='l''hôte'", {}, {"E5"}},
        {"upper-cased query, accented letter upper-cased", {},
         "SELECT TOPE_CODOPE FROM TOPE WHERE TOPE_NOMOPE = 'L''HÔTE' AND TOPE_ACTIF = TRUE", {}, {"E5"}},
        {"accents kept distinct", {}, "select TOPE_CodOpe from TOPE where TOPE_NomOpe = 'L''Hote'", {}, {}},
        {"empty literal column, aliases in any case, DESC, trailing ;", {},
         "select TOFA_NUMOF as col1, TOFA_CODART AS col2, '' as col3 from TOFA order by TOFA_NUMOF Desc;", {},
         {"123457|ART2|", "123456|ART1|"}},
        {"double blanks and '9'and", {},
         "select  distinct THEU_NumAff  from THEU where left(THEU.THEU_Numaff,1) > '9'and THEU.THEU_Date <= #3/17/2024#",
         {}, {"J100", "J200"}},
        {"numbers", {}, "select 5/2 as a, 2.5*2 as b, -3 + 1 as c, .5 as d", {}, {"2.5|5|-2|0.5"}},
        {"bound values in order", {},
         "select TOPE_CodOpe from TOPE where TOPE_NomOpe = ? and TOPE_Actif = ?",
         {std::string("DUPONT"), -1LL}, {"A1"}},

        // DISTINCTROW, DELETE forms, UPDATE, INSERT
        {"DISTINCTROW *", {},
         "SELECT DISTINCTROW * From THEU Where ((THEU.THEU_Date = #03/18/2024#)) and ((THEU_NbrHRea <> 0)) "
         "ORDER BY THEU.THEU_CodOpe;", {},
         {"2024-03-18 00:00:00|B2|J300 |XXX|1|1|0|Null"}},
        {"DISTINCTROW with GROUP BY", {}, "select distinctrow TOPE_Actif from TOPE group by TOPE_Actif;", {},
         {"Null", "-1", "0"}},
        {"delete *", {"delete * from TSEC where TSEC_CodSec = 'tol'"},
         "select TSEC_CodSec from TSEC order by TSEC_CodSec", {}, {"MEC", "PEI"}},
        {"DELETE DISTINCTROW T.*, T.F", {
             "DELETE DISTINCTROW THEU.*, THEU.THEU_DATE From THEU WHERE THEU.THEU_DATE >= #3/16/2024# and "
             "THEU.THEU_DATE <= #3/17/2024#;"},
         "select THEU_NumAff from THEU order by THEU_NumAff", {}, {"J100", "J100", "J300 "}},
        {"DELETE DISTINCTROW T.* FROM T;", {"DELETE DISTINCTROW TSEC.* FROM TSEC;"}, "select * from TSEC", {}, {}},
        {"UPDATE with bound values",
         {"UPDATE THEU SET THEU.THEU_Date = #3/20/2024# WHERE THEU_Date = #3/18/2024# and THEU_NumAff = 'j300 '"},
         "select THEU_Date from THEU where THEU_CodOpe = 'B2' order by THEU_Date", {},
         {"2024-03-15 00:00:00", "2024-03-20 00:00:00"}},
        {"INSERT VALUES",
         {"INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_Capa) VALUES ('ELE', \"Électricité\", 7.5)"},
         "select TSEC_LibSec, TSEC_Capa from TSEC where TSEC_CodSec = 'ele'", {}, {"Électricité|7.5"}},

        // Cross-file statements
        {"INSERT ... SELECT FROM [path].table, & '' <> '', ORDER BY",
         {"INSERT INTO TMP_TRAD ( T_ABREGE, T_VALEUR, T_TRAD ) SELECT Left([T_VALEUR],20) AS Expr1, "
          "TTRAD.T_VALEUR, TTRAD.T_TRAD2 FROM [C:\\MALTRESO\\BDTRAD.MDB].TTRAD where TTRAD.T_TRAD2 & '' <> '' "
          "order by T_VALEUR; "},
         "select * from TMP_TRAD", {}, {"Bonjour|Bonjour|Hello"}},
        {"SELECT INTO IN 'file', then FROM t IN 'file'",
         {"SELECT DISTINCTROW THEU.* INTO THEU IN 'D:\\ARCHIVE.DB' FROM THEU WHERE THEU.THEU_DATE >= #3/17/2024#;"},
         "SELECT DISTINCTROW THEU.THEU_NumAff FROM THEU IN 'archive.db' ORDER BY THEU_NumAff;", {},
         {"*CP", "J200", "J300 "}},
        {"archive, delete, restore with INSERT ... FROM t IN 'file'",
         {"SELECT DISTINCTROW THEU.* INTO THEU IN 'archive.db' FROM THEU WHERE THEU.THEU_DATE <= #3/15/2024#;",
          "DELETE DISTINCTROW THEU.*, THEU.THEU_DATE From THEU WHERE THEU.THEU_DATE <= #3/15/2024#;",
          "INSERT INTO THEU SELECT DISTINCTROW THEU.* FROM THEU IN 'archive.db' ;"},
         "select THEU_CodOpe from THEU where THEU_Date = #3/15/2024# order by 1", {}, {"A1", "B2"}},
        {"SELECT * INTO t IN 'scratch' from t",
         {"SELECT DISTINCTROW * INTO TOFA IN 'bdloc.mdb' from TOFA;"},
         "select TOFA_NumOF from TOFA IN 'BDLOC.MDB' order by TOFA_NumOF", {}, {"123456", "123457"}},
        {"[path].table for two files and a left join on the commercial file", {},
         "SELECT THEU.THEU_NumAff, first(THEU.THEU_Date) as datdeb,Sum(THEU.THEU_NbrHRea) AS Realise, "
         "first(TAFF.TAFF_DatLivrPrev) as DatLivr FROM [/x/main.db].THEU left join [/y/COMM.DB].TAFF "
         "on THEU.THEU_NumAff = TAFF.TAFF_NumAff Where THEU.THEU_nbrhRea <> 0 and "
         "isnull(TAFF.TAFF_DatSortieEff) and left(THEU.THEU_Numaff,1) > '9' And THEU.THEU_Date <= #3/31/2024# "
         "GROUP BY THEU.THEU_NumAff order by THEU.THEU_NumAff, first(THEU.THEU_Date);", {},
         {"J100|2024-03-15 00:00:00|3|2024-04-01 00:00:00", "J300 |2024-03-18 00:00:00|1|Null"}},
        {"chained parenthesised LEFT JOINs over three files and trimmed joins", {},
         "SELECT THEU.THEU_NumAff, TOPE.TOPE_NomOpe, TAFF.TAFF_CodCli, TOFA.TOFA_CodArt "
         "FROM (([main.db].THEU LEFT JOIN [main.db].TOPE ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe) "
         "LEFT JOIN [comm.db].TAFF ON trim(THEU.THEU_NumAff) = TAFF.TAFF_NumAff) "
         "LEFT JOIN TOFA ON trim(THEU.THEU_NumAff) = trim(TOFA.TOFA_NumOF) "
         "WHERE THEU.THEU_Date = #3/18/2024# or THEU.THEU_Date = #3/16/2024# ORDER BY THEU.THEU_NumAff", {},
         {"123456|Martin|Null|ART1", "J200|Dupont|CLI2|Null", "J300 |Durand|CLI3|Null"}},
        {"RIGHT JOIN, grouped, First of the right table", {},
         "SELECT THEU.THEU_CodSec, Sum(THEU.THEU_NbrHPlan) AS SommeDeTHEU_NbrHPlan, First(TSEC.TSEC_Capa) AS "
         "PremierDeTSEC_capa FROM TSEC RIGHT JOIN THEU ON TSEC.TSEC_CodSec = THEU.THEU_CodSec "
         "WHERE THEU.THEU_NbrHPlan <> 0 and THEU.THEU_Cloture = false GROUP BY THEU.THEU_CodSec "
         "ORDER BY THEU.THEU_CodSec", {},
         {"MEC|12|8", "PEI|2|16", "TOL|6|Null", "XXX|1|Null"}},
        {"select a, b, * over LEFT JOIN", {},
         "select TOPE_NOMOPE, TOPE_PRENOM,* from TPALUSK left join TOPE on TPALUSK.CODOPE = TOPE.TOPE_CODOPE "
         "order by DATDEB, HEUDEB", {},
         {"Null|Null|ZZ|2024-03-15 00:00:00|1899-12-30 07:00:00|Null|Null|Null|Null",
          "Dupont|Jean|a1|2024-03-15 00:00:00|1899-12-30 08:00:00|A1|Dupont|Jean|-1"}},
        {"First(IIf(.. Is Null ..)), ORDER BY First(..) DESC, [T].[F]", {},
         "SELECT First(IIf([TAFS].[TAFS_CODCLI] Is Null,[TOFA].[TOFA_IMPUT],[TAFS_NumAff])) AS col1, "
         "First(TOFA.TOFA_CodArt) AS col2, TAFS.TAFS_LibOpe AS col3 FROM TOFA LEFT JOIN [comm.db].TAFS ON "
         "TOFA.TOFA_IMPUT = TAFS.TAFS_Numaff GROUP BY TAFS.TAFS_LibOpe, TOFA.TOFA_IMPUT "
         "ORDER BY First(TOFA.TOFA_NumOF) DESC;", {},
         {"ZZZ|ART2|Null", "J100|ART1|Révision"}},

        // Grouping and aggregates
        {"GROUP BY with HAVING on a grouped column", {},
         "select THEU.THEU_NumAff as NumAff, THEU.THEU_Date as DATEP,  Sum(THEU.THEU_NbrHPlan) AS HEURES  "
         "From THEU Where THEU.THEU_Cloture = false and left(THEU.THEU_NUMAFF,1) <> '*' and "
         "(THEU.THEU_NbrHPlan <> 0 or THEU.THEU_NbrHrea <> 0) GROUP BY THEU.THEU_NumAff, THEU.THEU_Date "
         "having THEU.THEU_DATE >= #03/16/2024#  order by THEU.THEU_NUMAFF,THEU.THEU_DATE", {},
         {"123456|2024-03-16 00:00:00|6", "J200|2024-03-17 00:00:00|8", "J300 |2024-03-18 00:00:00|1"}},
        {"GROUP BY an expression with IIf, Len, Trim and '+'", {},
         "SELECT IIf(Len(trim([THEU_NumAff]))<5,'*'+[THEU_NumAff],[THEU_NumAff]) AS K, Sum(THEU_NbrHRea) AS R "
         "FROM THEU GROUP BY IIf(Len(trim([THEU_NumAff]))<5,'*'+[THEU_NumAff],[THEU_NumAff]) "
         "ORDER BY IIf(Len(trim([THEU_NumAff]))<5,'*'+[THEU_NumAff],[THEU_NumAff])", {},
         {"**CP|7", "*J100|3", "*J200|5", "*J300 |1", "123456|0"}},
        {"First and Last in stored order; ORDER BY an aggregate", {},
         "SELECT THEU.THEU_NumAff, First(THEU.THEU_CodOpe) AS F, last(THEU.THEU_CODOPE) as CODOPE FROM THEU "
         "GROUP BY THEU.THEU_NumAff ORDER BY First(THEU.THEU_Date) DESC, THEU.THEU_NumAff", {},
         {"J300 |B2|B2", "*CP|A1|A1", "123456|C3|C3", "J200|A1|****", "J100|A1|B2"}},
        {"Sum of only Nulls is Null", {},
         "select Sum(THEU_NbrHPlan) AS S, Max(THEU_NbrHPlan) as M, First(THEU_NbrHPlan) as F from THEU "
         "where THEU_NumAff = '*cp'", {}, {"Null|Null|Null"}},
        {"aggregates skip Null; + of a Null is Null", {},
         "select max(THEU_NbrHPlan + THEU_NbrHRea) as MAXH from THEU where THEU_Date >= #3/15/2024# "
         "AND THEU_Date <= #3/18/2024# AND THEU_CODOPE = 'a1' GROUP BY THEU_CODOPE ", {}, {"7"}},
        {"min and max of dates", {}, "select min(THEU_Date) as D, Max(THEU.THEU_Date) as E from THEU", {},
         {"2024-03-15 00:00:00|2024-03-18 00:00:00"}},
        {"max of texts follows the collation", {}, "select max(k) as M, Max(Left(k,1)) as L from TORD", {},
         {"F|F"}},
        {"select distinct", {}, "select distinct THEU_Date from THEU order by THEU_Date;", {},
         {"2024-03-15 00:00:00", "2024-03-16 00:00:00", "2024-03-17 00:00:00", "2024-03-18 00:00:00"}},
        {"GROUP BY ignores letter case, accents kept", {},
         "select count(*) as N from TCASE group by v order by v", {}, {"3", "1", "2"}},

        // Null semantics
        {"<> 0 drops Null rows", {}, "select THEU_NbrHRea from THEU where THEU_NbrHRea <> 0 order by THEU_NbrHRea",
         {}, {"1", "3", "5", "7"}},
        {"F > Null selects nothing", {}, "select THEU_NumAff from THEU where THEU_NbrHRea > Null", {}, {}},
        {"Is Null, Is Not Null", {},
         "select THEU_NumAff from THEU where THEU_NbrHPlan Is Null or THEU_EvenPaye Is Not Null order by THEU_NumAff", {},
         {"*CP", "J200"}},
        {"& takes Null as \"\"; + propagates it; + joins two texts and adds numbers", {},
         "select TOPE_CodOpe & '-' & TOPE_Prenom AS X, TOPE_CodOpe + TOPE_Prenom AS Y, '*' + TOPE_CodOpe as Z, "
         "1 + 2 as N, 1 & 2 as C, 0.5 & '' as H from TOPE where TOPE_CodOpe = 'C3'", {},
         {"C3-|Null|*C3|3|12|0.5"}},

        // Functions
        {"InStr: letter case ignored, accents kept, 0 when absent", {},
         "select TOPE_CodOpe from TOPE where InStr(1, TOPE_Prenom, 'É') <> 0 order by TOPE_CodOpe", {},
         {"B2", "D4", "E5"}},
        {"InStr values", {},
         "select InStr(1,'abcabc','C') as P, instr(4,'abcabc','c') as Q, InStr(1,'abc','z') as R, "
         "InStr(1, Null, 'a') as S, InStr('xÉy', 'éY') as T", {}, {"3|6|0|Null|2"}},
        {"Left, Len, Trim count characters; Trim takes blanks only", {},
         "select Left('Émile',2) AS A, Len('Émile') AS B, '[' & Trim('  a b  ') & ']' AS C, Len(Null) as D, "
         "Left(Null, 2) as E, Len(12.5) as F", {}, {"Ém|5|[a b]|Null|Null|4"}},
        {"Left(F,n) compared as text of the dialect", {},
         "select TOPE_CodOpe from TOPE where Left(TOPE_NomOpe,2) = 'DU' order by TOPE_CodOpe", {}, {"A1", "B2"}},

        // Text comparison and order
        {"ordering: blanks and * before digits, digits before letters, case ignored", {},
         "select k from TORD order by k", {},
         {" x", "*1", "10", "9", "A", "a ", "b", "ç", "d", "e", "é", "F"}},
        {"comparisons ignore letter case, accented ones too", {},
         "select count(*) as N from TCASE where v = 'ABC' or v = 'àbc'", {}, {"5"}},
        {"trailing blanks count", {}, "select THEU_CodOpe from THEU where THEU_NumAff = 'J300'", {}, {}},
        {"comparison of two expressions uses the collation", {},
         "select k from TORD where Left(k,1) >= 'E' and Trim(k) <= 'f' order by k", {}, {"e", "é", "F"}},
    };
    return kCases;
}

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class Rows_ : public ::testing::TestWithParam<RowCase> {};

TEST_P(Rows_, GivesTheRows) {
    const RowCase& c = GetParam();
    JetFixture fx;
    for (const auto& s : c.before) ASSERT_NO_THROW(fx.Run(s)) << s;
    Rows got;
    ASSERT_NO_THROW(got = fx.Run(c.query, c.params)) << c.query;
    EXPECT_EQ(got, c.rows) << c.what << "\n"
                           << db::jet::Translate(c.query).Assemble(std::vector<std::string>(
                                  db::jet::Translate(c.query).files.size(), "x"));
}

std::string CaseName(const ::testing::TestParamInfo<RowCase>& info) {
    std::string n = std::to_string(info.index) + "_";
    for (const char* p = info.param.what; *p && n.size() < 40; ++p)
        n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Jet, Rows_, ::testing::ValuesIn(Cases()), CaseName);

// ---- FindFirst criteria -----------------------------------------------------------------------

struct CriteriaCase {
    std::string query;  // the recordset's source, plain SQLite
    std::string criteria;
    std::vector<Param> params;
    Rows rows;  // the first column of the matching rows, ordered
};

TEST(JetCriteria, KeepTheRowsTheSearchesExpect) {
    const std::string ope = "select TOPE_CodOpe as col1, TOPE_NomOpe, TOPE_Actif from TOPE";
    const std::string heu =
        "select THEU_NumAff as NumAff, THEU_Date as DATEP, THEU_NumAff, THEU_Date as TCAL_Date from THEU";
    const std::vector<CriteriaCase> cases = {
        {ope, "TOPE_NomOpe ='DUPONT'", {}, {"A1"}},
        {ope, "TOPE_NomOpe >= 'p'", {}, {"D4"}},
        {ope, "Left(TOPE_NomOpe,2) ='du'", {}, {"A1", "B2"}},
        {ope, " left(col1,1) = 'b' ", {}, {"B2"}},
        {ope, "TOPE_Actif =True", {}, {"A1", "C3", "E5"}},
        {ope, "TOPE_Actif =False", {}, {"B2"}},
        {ope, "TOPE.TOPE_NomOpe = 'martin'", {}, {"C3"}},
        {ope, "inStr(1,TOPE_NomOpe,'HÔTE') <> 0", {}, {"E5"}},
        {ope, "TOPE_NomOpe = ? and TOPE_Actif = ?", {std::string("l'hôte"), -1LL}, {"E5"}},
        {heu, "NUMAFF = 'j100' and DATEP = #3/15/2024#", {}, {"J100", "J100"}},
        {heu, "THEU_NumAff > 'j200'", {}, {"J300 "}},
        {heu, "TCAL_Date >=#03/18/2024#", {}, {"J300 "}},
        {heu, "DATEP = #03/16/24# ", {}, {"123456", "J200"}},
    };
    JetFixture fx;
    for (const auto& c : cases) {
        Rows got;
        ASSERT_NO_THROW(got = fx.Find(c.query, c.criteria, c.params)) << c.criteria;
        Rows first;
        for (const auto& r : got) first.push_back(r.substr(0, r.find('|')));
        EXPECT_EQ(first, c.rows) << c.criteria << " -> " << db::jet::TranslateCriteria(c.criteria).parts[0];
    }
}

// ---- keys and indexes ------------------------------------------------------------------------

TEST(JetCollation, UniqueKeyRefusesTheSameTextInAnotherLetterCase) {
    JetFixture fx;
    EXPECT_EQ(fx.RawResult("INSERT INTO TEVP VALUES ('É1', 'x')"), SQLITE_CONSTRAINT);
    EXPECT_EQ(fx.RawResult("INSERT INTO TEVP VALUES ('ab', 'x')"), SQLITE_OK);
    EXPECT_EQ(fx.RawResult("INSERT INTO TEVP VALUES ('AB', 'x')"), SQLITE_CONSTRAINT);
    EXPECT_EQ(fx.RawResult("INSERT INTO TEVP VALUES ('e1', 'accent kept')"), SQLITE_OK);
    EXPECT_EQ(fx.RawResult("INSERT INTO TEVP VALUES ('ab ', 'trailing blank')"), SQLITE_OK);
}

TEST(JetCollation, ComparisonsWithAColumnUseItsIndex) {
    JetFixture fx;
    auto plan = [&](const std::string& jet) {
        const auto& st = db::jet::Translate(jet);
        std::string all;
        for (const auto& r : fx.Raw("EXPLAIN QUERY PLAN " + st.Assemble({}))) all += r + "\n";
        return all;
    };
    EXPECT_NE(plan("select * from THEU where THEU_NumAff = 'j100'").find("USING INDEX THEU_NumAff"),
              std::string::npos);
    EXPECT_NE(plan("select * from THEU where THEU.THEU_Date >= #3/16/2024#").find("USING INDEX"),
              std::string::npos);
    EXPECT_NE(plan("select * from TOPE where TOPE_CodOpe > 'b'").find("USING INDEX"), std::string::npos);
}

}  // namespace
}  // namespace dbsql_test

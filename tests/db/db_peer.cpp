// A second program on the same database, for the tests that need another process.
//   db_peer write FILE OPERATOR N        adds N hours rows, one statement each
//   db_peer readwrite FILE OPERATOR N    reads the table and accumulates into its own rows
//   db_peer hold FILE exclusive|shared   opens the file and waits until its standard input closes
//   db_peer halftrans FILE               begins a transaction, deletes every row, says "ready", waits
//   db_peer count FILE                   prints the number of rows of THEU
//   db_peer exec FILE SQL                runs a statement that writes
//   db_peer query FILE SQL               prints the rows of a query, one a line, fields after "|"
//                                        ("~" for Null)
//   db_peer sethours FILE OPERATOR H     sets the done hours of the operator's rows to H
//   db_peer holdwrite FILE               holds the write lock in a transaction until its standard
//                                        input closes, then rolls it back
// Exit status 0 when all went well; the error is printed otherwise.
#include <unistd.h>

#include <iostream>
#include <string>

#include "db/db.h"

namespace {

db::Date Day(int i) { return db::Date::FromYmd(2024, 1, 1).AddDays(i % 300); }

int Run(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string what = argv[1];
    std::string file = argv[2];
    if (what == "write" && argc == 5) {
        auto d = db::Database::Open(file);
        int n = std::stoi(argv[4]);
        for (int i = 0; i < n; ++i)
            d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) "
                      "VALUES (?, ?, ?, 'S1', 1)",
                      {Day(i), std::string(argv[3]), "A" + std::to_string(i)});
        return 0;
    }
    if (what == "readwrite" && argc == 5) {
        auto d = db::Database::Open(file);
        int n = std::stoi(argv[4]);
        std::string ope = argv[3];
        auto list = d.OpenRecordset("THEU", db::RecordsetType::Table);  // long-lived, as a window keeps it
        list.SetIndex("PrimaryKey");
        for (int i = 0; i < n; ++i) {
            // Look up, then add or accumulate, as the terminal does.
            list.Seek("=", {Day(i % 7), ope, "R" + std::to_string(i % 50), "S1"});
            if (list.NoMatch()) {
                list.AddNew();
                list.Set("THEU_Date", Day(i % 7));
                list.Set("THEU_CodOpe", ope);
                list.Set("THEU_NumAff", "R" + std::to_string(i % 50));
                list.Set("THEU_CodSec", "S1");
                list.Set("THEU_NbrHRea", 1.0);
                list.Update();
            } else {
                list.Edit();
                list.Set("THEU_NbrHRea", list.Get("THEU_NbrHRea").AsDouble() + 1);
                list.Update();
            }
            d.ReleaseLocks();
            if (i % 100 == 0) {
                auto count = d.OpenRecordset("SELECT THEU_NumAff FROM THEU WHERE THEU_CodOpe <> ?",
                                             db::RecordsetType::Snapshot, {ope});
                (void)count.RecordCount();
            }
        }
        return 0;
    }
    if (what == "hold" && argc == 4) {
        auto d = db::Database::Open(file, {.exclusive = std::string(argv[3]) == "exclusive"});
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    if (what == "sethours" && argc == 5) {
        auto d = db::Database::Open(file);
        d.Execute("UPDATE THEU SET THEU_NbrHRea = ? WHERE THEU_CodOpe = ?", {std::stod(argv[4]), std::string(argv[3])});
        return 0;
    }
    if (what == "count") {
        auto d = db::Database::Open(file, {.readOnly = true});
        std::cout << d.OpenRecordset("SELECT count(*) AS n FROM THEU", db::RecordsetType::Snapshot).Get("n").AsInt()
                  << std::endl;
        return 0;
    }
    if (what == "exec" && argc == 4) {
        db::Database::Open(file).Execute(argv[3]);
        return 0;
    }
    if (what == "query" && argc == 4) {
        auto d = db::Database::Open(file, {.readOnly = true});
        for (auto rs = d.OpenRecordset(argv[3], db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i)
                std::cout << (i ? "|" : "") << (rs.Get(i).IsNull() ? std::string("~") : rs.Get(i).AsText());
            std::cout << "\n";
        }
        std::cout.flush();
        return 0;
    }
    if (what == "holdwrite") {
        auto d = db::Database::Open(file);
        d.BeginTrans();
        d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, 'HOLD', 'X', 'S1')",
                  {Day(0)});
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        d.Rollback();
        return 0;
    }
    if (what == "halftrans") {
        auto d = db::Database::Open(file);
        d.BeginTrans();
        d.Execute("DELETE FROM THEU");
        d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, 'HALF', 'X', 'S1')",
                  {Day(0)});
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);  // killed here
        d.CommitTrans();
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const db::Error& e) {
        std::cerr << "db_peer: " << e.what() << std::endl;
        return 1;
    }
}

// The data-source control (a query on a database file, its live recordset, the controls bound to
// it) and the data-bound drop-down list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/db.h"
#include "ui/controls.h"

namespace db {
class Database;
class Recordset;
struct Bookmark;
}  // namespace db

namespace ui {

// Recordset types of the data-source control, numbered as the platform numbers them.
inline constexpr int vbRSTypeTable = 0, vbRSTypeDynaset = 1, vbRSTypeSnaspShot = 2;
// Validate actions and Error responses.
inline constexpr int vbDataActionCancel = 0, vbDataActionMoveFirst = 1,
                     vbDataActionMovePrevious = 2, vbDataActionMoveNext = 3,
                     vbDataActionMoveLast = 4, vbDataActionAddNew = 5, vbDataActionUpdate = 6,
                     vbDataActionDelete = 7, vbDataActionFind = 8, vbDataActionBookmark = 9,
                     vbDataActionClose = 10, vbDataActionUnload = 11;
inline constexpr int vbDataErrContinue = 0, vbDataErrDisplay = 1;

// A text typed in a control or cell as the value of a field of that type (numbers with "," or
// "."); a text the field cannot hold throws db::Error(TypeMismatch).
db::Value ToFieldValue(const std::string& text, db::FieldType type);
// The refused-edit code (edit_error::...) of a database error, and the message a refused row shows.
int EditErrorCode(int dbError);
std::string EditErrorMessage(int code);

class DataSource : public Control {
public:
    DataSource(Form& f, const ControlDesign& d);
    ~DataSource() override;

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& path);  // takes effect at the next Refresh
    const std::string& RecordSource() const { return recordSource_; }
    void SetRecordSource(const std::string& sql);   // SQL, a bare table name, or "" (no rows)
    // The values of the "?" marks of a SQL record source, bound as values at the next Refresh.
    void SetRecordSource(const std::string& sql, std::vector<db::Value> params);
    int RecordsetType() const { return recordsetType_; }
    void SetRecordsetType(int v) { recordsetType_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool v) { exclusive_ = v; }

    // Re-runs the query and reloads every bound control and grid. On an empty DatabaseName or a
    // failing query the control is left empty and usable (no rows) and the failure is thrown to
    // the code that asked (ui::Error with the engine's number and description).
    void Refresh();
    // The same when the window opens its data sources itself: a failure raises
    // Error(number, Response), and with Response left at vbDataErrDisplay the window shows it.
    void RefreshReporting();
    bool HasRecordset() const;
    db::Recordset& Recordset();       // the live recordset; an error when there is none
    db::Database& Database();         // the open database; an error when there is none
    // The database named, opened as Refresh opens it when it is not open yet: for a window that
    // prepares it (attaches another file) before its first query. No name: the error above;
    // a file that does not open: its db::Error.
    db::Database& OpenedDatabase();
    int RecordCount() const;          // 0 when there is no recordset

    // Moves through the data source: Validate, write changed bound controls, move, Reposition.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void GoTo(const db::Bookmark& b);
    // Finds the first, or the next after the current record, that meets a criteria text in the
    // engine's dialect (Validate and the bound controls' write as for a move). Without a match
    // the data source stays on the record it was on and NoMatch is true. A refused criteria is
    // thrown to the caller (ui::Error); the record stays as well.
    // The values of its "?" marks are bound, never put into the text: a typed value is searched
    // as typed.
    void FindFirst(const std::string& criteria, const std::vector<db::Value>& params = {});
    void FindNext(const std::string& criteria, const std::vector<db::Value>& params = {});
    bool NoMatch() const { return noMatch_; }
    // As GoTo; false when Validate cancelled the move or a changed bound control could not be
    // written (the data source then stays where it was).
    bool MoveTo(const db::Bookmark& b);
    // Writes the bound controls' values to the current record (Edit/Update) when any changed;
    // while adding, appends the new record from every bound control and makes it current (a
    // new record nothing was typed into is dropped instead).
    // False when the database refused the record (after its message; the typing stays).
    bool UpdateRecord();
    // Reloads the bound controls from the current record.
    void UpdateControls();
    // Adding a record through the bound controls: AddNew empties them (a field's default shows
    // where it has one) and nothing is written until UpdateRecord; CancelUpdate drops the new
    // record (or the pending edits) and reloads the controls from the current record.
    void AddNew();
    void CancelUpdate();
    bool Adding() const { return adding_; }
    // Deletes the current record; the bound controls then show nothing until a move.
    void Delete();
    // Releases the recordset and the database (the window unloads).
    void Close();

    // Events
    Event<int&, int&> Validate;  // Action, Save
    Event<int, int&> Error;      // DataErr, Response
    Event<> Reposition;

    // --- Runtime side ---
    void Bind(Control& c);
    void Unbind(Control& c);
    void BindGrid(Grid& g);
    void UnbindGrid(Grid& g);
    // Runs Validate for an action; returns false when the handler cancelled it.
    bool RunValidate(int action, bool save);
    // Reports a database error through Error(number, Response) and, unless suppressed, a box.
    void ReportError(int number, const std::string& description);
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    bool WriteBound();
    void LoadBound();
    void KeepAsRead();
    template <class F> bool Moving(int action, F&& move);
    void Find(const std::string& criteria, bool next, const std::vector<db::Value>& params);
    void Open(bool report);
    void OpenNamed();  // db_ on databaseName_, opened when it is not
    void FollowInGrids();
    bool AppendNew();
    std::string databaseName_, recordSource_;
    std::vector<db::Value> params_;
    int recordsetType_ = vbRSTypeDynaset;
    bool readOnly_ = false, exclusive_ = false, noMatch_ = false;
    bool adding_ = false;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Recordset> rs_;
    std::vector<Control*> bound_;
    std::vector<Grid*> grids_;
    // The current record's fields as the bound controls were loaded from them: a write goes only
    // over a record that still holds them.
    std::vector<std::pair<int, db::Value>> asRead_;
};

// Data-bound drop-down list: rows from a row-source data control, several columns shown,
// value = the bound column (first by default); typing allowed; Delete empties.
class DataCombo : public Control {
public:
    DataCombo(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    DataSource* RowSource() const { return rowSource_; }
    void SetRowSource(DataSource* ds);   // nullptr detaches (before unload)
    // Fields shown, in order; the first is the ListField unless BoundColumn says otherwise.
    const std::vector<std::string>& Columns() const { return columns_; }
    void SetColumns(std::vector<std::string> fields);
    const std::string& BoundColumn() const { return boundColumn_; }
    void SetBoundColumn(const std::string& f) { boundColumn_ = f; }
    // Rows read from the row source when it refreshes (or at SetRowSource).
    void ReloadRows();
    int ListCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::string>& RowCells(int row) const { return rows_.at(row).cells; }
    std::string Text() const override { return text_; }   // the displayed text
    void SetText(const std::string& v) override;          // fires Change
    std::string BoundText() const override { return boundText_; }  // value of the bound column
    void SetBoundText(const std::string& v);              // chooses the row with this value
    void LoadBoundText(const std::string& v) override;
    bool MatchedWithList() const { return matched_ >= 0; }
    int SelectedRow() const { return matched_; }
    // Chooses a row as the user does: text, value, the row source positioned on its record.
    bool ChooseRow(int row);
    bool ChooseText(const std::string& text);  // by displayed text or value
    Event<> Click;
    Event<> Change;
    bool DefaultKey(KeyStroke& k) override;    // Delete empties; Up/Down move; typing edits
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    struct Row {
        std::vector<std::string> cells;
        std::string bound;
        std::int64_t bookmark = -1;  // the row source's bookmark id
    };
    DataSource* rowSource_ = nullptr;
    std::vector<std::string> columns_;
    std::string boundColumn_;
    std::vector<Row> rows_;
    std::string text_, boundText_;
    int matched_ = -1;
};

}  // namespace ui

/*
 * Ties form controls and grids to database records. A DataSource opens a recordset, puts the
 * current record's fields into its bound controls, and writes changed controls back before a move
 * or a find, or when asked. Grids read their rows from that same recordset and write a row back
 * cell by cell, while a DataCombo copies the records of its row source into a list of its own.
 * They share one record cursor, so the order of loading matters, and several steps keep a bookmark
 * to put the cursor back. Typed text becomes a field value through ToFieldValue, and stored values
 * come back as text for display.
 */
#include "ui/data.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "db/db.h"
#include "grid_impl.h"
#include "messages.h"
#include "ui/app.h"
#include "ui/form.h"

namespace ui {

namespace {

bool Is(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// Strips spaces only, not tabs or line ends. A text of nothing but spaces comes back empty, which
// the number and date cases below turn into a default value instead of an error.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

// A text typed in a control or cell, as the value for a field of this type.
db::Value ToFieldValue(const std::string& raw, db::FieldType type) {
    std::string t = Trim(raw);
    using FT = db::FieldType;
    switch (type) {
    case FT::Text:
    case FT::Memo:
        // Text is stored from raw, not from the trimmed copy, so leading and trailing spaces
        // survive. An empty entry gives a default db::Value, not a text of length zero.
        return raw.empty() ? db::Value() : db::Value(raw);
    case FT::Boolean:
        // Whatever is not one of these four spellings is false, the empty text included; unlike
        // numbers and dates, this case raises no mismatch.
        return t == "1" || t == "-1" || EqualsNoCase(t, "True") || EqualsNoCase(t, "Vrai");
    case FT::Byte:
    case FT::Integer:
    case FT::Long: {
        if (t.empty()) return {};
        size_t pos = 0;
        long long v = 0;
        try {
            v = std::stoll(t, &pos);
        } catch (...) {
            // stoll throws when there is no leading number or when it overflows. Since t is not
            // empty here, a position of 0 can't equal its size, so both failures end in the same
            // mismatch error as trailing characters: "12a" stops at 2 of 3.
            pos = 0;
        }
        if (pos != t.size()) detail::RaiseData(detail::Msg::TypeMismatch, {raw});
        return db::Value(v);
    }
    case FT::Currency:
    case FT::Single:
    case FT::Double:
    case FT::Decimal: {
        if (t.empty()) return {};
        // Both decimal signs are accepted: "3,5" is read as 3.5. Thousands separators are not:
        // "1,234.5" becomes "1.234.5", where reading stops after 5 of 7 characters and the
        // mismatch is raised.
        for (auto& c : t)
            if (c == ',') c = '.';
        size_t pos = 0;
        double v = 0;
        try {
            v = std::stod(t, &pos);
        } catch (...) {
            pos = 0;
        }
        if (pos != t.size()) detail::RaiseData(detail::Msg::TypeMismatch, {raw});
        return db::Value(v);
    }
    case FT::Date: {
        if (t.empty()) return {};
        int d = 0, m = 0, y = 0, hh = 0, mm = 0, ss = 0;
        // Day comes first and the time may be left out, in whole or in part: "5/3/2024 14:30"
        // fills five fields and leaves the seconds at 0. "2024-03-05" fills only one, because the
        // dash is not a slash, and goes on to ParseIso.
        int n = std::sscanf(t.c_str(), "%d/%d/%d %d:%d:%d", &d, &m, &y, &hh, &mm, &ss);
        if (n >= 3 && db::Date::IsValidYmd(y, m, d)) return db::Date::FromYmdHms(y, m, d, hh, mm, ss);
        if (auto iso = db::Date::ParseIso(t)) return *iso;
        detail::RaiseData(detail::Msg::TypeMismatch, {raw});
    }
    }
    // Field types without a case above get the text just as it was typed.
    return db::Value(raw);
}

// Turns the database's error numbers into the smaller set handed to a grid's EditError handler. A
// missing value, a null in a key and a refused empty text all count as Required; numbers not
// listed become Refused.
int EditErrorCode(int dbError) {
    switch (dbError) {
    case db::err::DuplicateKey: return edit_error::DuplicateKey;
    case db::err::TypeMismatch: return edit_error::TypeMismatch;
    case db::err::FieldTooSmall: return edit_error::TooLong;
    case db::err::Required:
    case db::err::NullInKey:
    case db::err::ZeroLengthNotAllowed: return edit_error::Required;
    default: return edit_error::Refused;
    }
}

// SaveRow shows this text only when the EditError handler put up no message box of its own.
std::string EditErrorMessage(int code) {
    return detail::Describe(detail::Msg::EntryNotSaved, {std::to_string(code)});
}

namespace {

// A number that is neither the table nor the snapshot constant opens a dynaset.
db::RecordsetType ToDbType(int t) {
    return t == vbRSTypeTable ? db::RecordsetType::Table
         : t == vbRSTypeSnaspShot ? db::RecordsetType::Snapshot
                                  : db::RecordsetType::Dynaset;
}

// Takes a reference, so a caller must know that the recordset exists before asking; HasRecordset
// is tested first for that reason.
bool HasCurrent(const db::Recordset& rs) { return rs.IsOpen() && !rs.EOF() && !rs.BOF(); }

// A field's value as a bound grid cell shows it.
std::string CellTextOf(const db::Value& v, const CellFormat& f) {
    if (v.IsNull()) return {};
    // ToFieldValue reads "1" as true and "0" as false, so a check box cell survives the way back
    // to the field.
    if (f.type == cell::CheckBox) return v.AsBool() ? "1" : "0";
    std::string t = v.AsText();
    // The comma is for display only: 3.5 shows as "3,5", and ToFieldValue turns it back into a dot
    // when the row is saved.
    if ((f.type == cell::Float && f.floatDecimalChar == ',') || (f.type == cell::Number && f.numberDecimal == ","))
        std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DataSource
// ---------------------------------------------------------------------------------------------

DataSource::DataSource(Form& f, const ControlDesign& d) : Control(f, Kind::DataSource, d) {}
DataSource::~DataSource() = default;

void DataSource::SetDatabaseName(const std::string& path) { databaseName_ = path; }
// The parameters belonged to the former query, so they go with it. Setting a source opens nothing:
// the recordset in use stays until the next Refresh.
void DataSource::SetRecordSource(const std::string& sql) {
    recordSource_ = sql;
    params_.clear();
}
void DataSource::SetRecordSource(const std::string& sql, std::vector<db::Value> params) {
    recordSource_ = sql;
    params_ = std::move(params);
}

bool DataSource::HasRecordset() const { return rs_ && rs_->IsOpen(); }

// Raises an error instead of returning nothing, so code that can do without a recordset must ask
// HasRecordset first.
db::Recordset& DataSource::Recordset() {
    if (!HasRecordset()) detail::Raise(detail::Msg::NoRecordset, {Name()});
    return *rs_;
}

db::Database& DataSource::Database() {
    if (!db_ || !db_->IsOpen()) detail::Raise(detail::Msg::NoOpenDatabase, {Name()});
    return *db_;
}

// Keeps an open database of the same name, so a refresh doesn't connect again. The exclusive and
// read-only options therefore count only when a database is really opened: after Close, or after
// the name changed. If opening throws, db_ still holds what it held before.
void DataSource::OpenNamed() {
    if (db_ && db_->IsOpen() && db_->Name() == databaseName_) return;
    db::OpenOptions o;
    o.exclusive = exclusive_;
    o.readOnly = readOnly_;
    db_ = std::make_unique<db::Database>(db::Database::Open(databaseName_, o));
}

db::Database& DataSource::OpenedDatabase() {
    if (databaseName_.empty()) detail::Raise(detail::Msg::NoOpenDatabase, {Name()});
    OpenNamed();
    return *db_;
}

int DataSource::RecordCount() const { return HasRecordset() ? static_cast<int>(rs_->RecordCount()) : 0; }

// The Error handler runs first and can change the response; the message box appears only if it
// still asks for display.
void DataSource::ReportError(int number, const std::string& description) {
    int response = vbDataErrDisplay;
    Error(number, response);
    if (response == vbDataErrDisplay) Parent().app().MsgBox(description);
}

void DataSource::Refresh() { Open(false); }
void DataSource::RefreshReporting() { Open(true); }

// Both refreshes end here and differ only in how a failure comes out: through ReportError, or as
// an exception. An empty record source is no failure; it just leaves the data source without a
// recordset.
void DataSource::Open(bool report) {
    adding_ = false;
    // The old recordset is dropped before OpenNamed, which may replace the database it was opened
    // from.
    rs_.reset();
    noMatch_ = false;
    int failure = 0;
    std::string description;
    if (!recordSource_.empty()) {
        if (databaseName_.empty()) {
            failure = detail::NumberOf(detail::Msg::NoDatabaseNamed);
            description = detail::Describe(detail::Msg::NoDatabaseNamed, {Name()});
        } else {
            try {
                OpenNamed();
                db::RecordsetOptions ro;
                ro.readOnly = readOnly_;
                // A grid filled at once reads every record: they are read as the set opens, in one pass.
                ro.readAll = std::any_of(grids_.begin(), grids_.end(), [](const Grid* g) { return !g->VirtualMode(); });
                rs_ = std::make_unique<db::Recordset>(
                    db_->OpenRecordset(recordSource_, ToDbType(recordsetType_), params_, ro));
            } catch (const db::Error& e) {
                rs_.reset();
                failure = e.Number();
                description = e.Description();
            }
        }
    }
    if (failure && report) ReportError(failure, description);
    // These steps run after a failure too, so that nothing goes on showing records of the former
    // set. Grids come first because filling one walks the recordset and leaves it on the first
    // record; combos put the cursor back; the bound controls are read last, from where the cursor
    // finally stands.
    for (Grid* g : grids_) g->LoadFromDataSource();
    for (Control* c : Parent().Controls())
        if (auto* dc = dynamic_cast<DataCombo*>(c); dc && dc->RowSource() == this) dc->ReloadRows();
    LoadBound();
    Reposition();
    // Thrown only now, once grids, combos and controls agree with the missing recordset.
    if (failure && !report) throw ui::Error(failure, description);
}

// The recordset is released before the database it reads from. Grids and bound controls are not
// told, and keep what they show.
void DataSource::Close() {
    rs_.reset();
    db_.reset();
}

// Keeps each field of the current record by index, bound or not, for WriteBound to hand to Edit,
// so that a change made by another program in between can be noticed. If one field can't be read
// the whole copy is dropped, since a partial one would be compared as if it were complete.
void DataSource::KeepAsRead() {
    asRead_.clear();
    if (!HasRecordset() || !HasCurrent(*rs_) || bound_.empty()) return;
    try {
        for (int i = 0; i < rs_->FieldCount(); ++i) asRead_.emplace_back(i, rs_->Get(i));
    } catch (const db::Error&) {
        asRead_.clear();
    }
}

void DataSource::LoadBound() {
    const char separator = Parent().app().DecimalSeparator();
    KeepAsRead();
    for (Control* c : bound_) {
        // Stays empty when there is no current record or the field can't be read, so the control
        // is blanked rather than left with the previous record's text.
        std::string v;
        if (HasRecordset() && HasCurrent(*rs_)) {
            try {
                const int idx = rs_->FieldIndex(c->DataField());
                db::Value val = idx >= 0 ? rs_->Get(idx) : rs_->Get(c->DataField());
                v = val.IsNull() ? std::string() : val.AsText();
                // Decimal numbers show the user's decimal separator, as they are read back.
                if (val.kind() == db::Value::Kind::Double && separator != '.')
                    std::replace(v.begin(), v.end(), '.', separator);
            } catch (const db::Error& e) {
                ReportError(e.Number(), e.Description());
            }
        }
        c->LoadBoundText(v);
    }
}

void DataSource::UpdateControls() { LoadBound(); }

// True means that nothing holds the caller back, which includes having no record or no changed
// control. False means that the write was refused and reported.
bool DataSource::WriteBound() {
    if (!HasRecordset() || !HasCurrent(*rs_)) return true;
    bool any = std::any_of(bound_.begin(), bound_.end(), [](Control* c) { return c->DataChanged(); });
    if (!any) return true;
    try {
        // Without a copy from KeepAsRead the edit starts plainly, with nothing to compare the
        // record against.
        if (asRead_.empty()) rs_->Edit();
        else rs_->Edit(asRead_);
        for (Control* c : bound_) {
            if (!c->DataChanged()) continue;
            int idx = rs_->FieldIndex(c->DataField());
            if (idx < 0) detail::RaiseData(detail::Msg::UnknownField, {c->DataField()});
            rs_->Set(idx, ToFieldValue(c->BoundText(), rs_->Field(idx).type));
        }
        rs_->Update();
    } catch (const db::Error& e) {
        // The cancel may fail in its turn; that second error is swallowed so that the first one,
        // which explains the refusal, gets reported. The changed marks are left alone, so unless
        // the conflict below reloads the controls, the typed text stays and can be corrected.
        try {
            rs_->CancelUpdate();
        } catch (...) {
        }
        ReportError(e.Number(), e.Description());
        // Another program changed the record since it was read: the controls show it as stored.
        if (e.Number() == db::err::WriteConflict) LoadBound();
        return false;
    }
    for (Control* c : bound_) c->SetDataChanged(false);
    KeepAsRead();  // what was written is what the controls hold now
    return true;
}

bool DataSource::UpdateRecord() { return adding_ ? AppendNew() : WriteBound(); }

// Only prepares the controls: no record stays open in the recordset. Each bound field's default is
// read from a new record that is cancelled at once, and the real one is made by AppendNew when
// UpdateRecord finds adding_ set.
void DataSource::AddNew() {
    if (!HasRecordset()) detail::Raise(detail::Msg::NoRecordset, {Name()});
    adding_ = true;
    for (Control* c : bound_) {
        std::string v;
        if (const int idx = rs_->FieldIndex(c->DataField()); idx >= 0) {
            // The field's default, as a new record would get it.
            try {
                rs_->AddNew();
                const db::Value d = rs_->Get(idx);
                rs_->CancelUpdate();
                if (!d.IsNull()) v = d.AsText();
            } catch (const db::Error&) {
                try {
                    rs_->CancelUpdate();
                } catch (...) {
                }
            }
        }
        c->LoadBoundText(v);
    }
}

bool DataSource::AppendNew() {
    // A new record nothing was typed into is dropped, as moving away from it does.
    if (std::none_of(bound_.begin(), bound_.end(), [](Control* c) { return c->DataChanged(); })) {
        // Puts the current record's values back into the controls in place of the defaults that
        // AddNew showed.
        CancelUpdate();
        return true;
    }
    try {
        rs_->AddNew();
        for (Control* c : bound_) {
            const int idx = rs_->FieldIndex(c->DataField());
            if (idx < 0) detail::RaiseData(detail::Msg::UnknownField, {c->DataField()});
            const std::string text = c->BoundText();
            if (text.empty() && !c->DataChanged()) continue;  // the field keeps its default
            rs_->Set(idx, ToFieldValue(text, rs_->Field(idx).type));
        }
        rs_->Update();
    } catch (const db::Error& e) {
        // adding_ stays set after a refusal, so the next UpdateRecord tries to add the record
        // again instead of editing the current one.
        try {
            rs_->CancelUpdate();
        } catch (...) {
        }
        ReportError(e.Number(), e.Description());
        return false;
    }
    adding_ = false;
    // Taken before the grids reload, because filling them moves the cursor through the records.
    // The cursor is then set on the added record before the controls are read, so they show it as
    // stored.
    const db::Bookmark added = rs_->LastModified();
    for (Control* c : bound_) c->SetDataChanged(false);
    for (Grid* g : grids_) g->LoadFromDataSource();
    rs_->SetBookmark(added);
    LoadBound();
    Reposition();
    FollowInGrids();
    return true;
}

// Typed text is lost on purpose: LoadBound overwrites the controls from the current record. The
// edit mode is tested because a record being added by AddNew has no edit open in the recordset.
void DataSource::CancelUpdate() {
    adding_ = false;
    if (HasRecordset() && rs_->GetEditMode() != db::EditMode::None) rs_->CancelUpdate();
    LoadBound();
}

// Clears the bound controls but does not move to another record or reload the grids; that is left
// to the caller.
void DataSource::Delete() {
    if (!HasRecordset() || !HasCurrent(*rs_)) detail::RaiseData(detail::Msg::NoCurrentRecord);
    rs_->Delete();
    for (Control* c : bound_) c->LoadBoundText({});
}

// Only a cancelled action is reported back; what the handler does to the save flag is not.
bool DataSource::RunValidate(int action, bool save) {
    int a = action, s = save ? -1 : 0;
    Validate(a, s);
    return a != vbDataActionCancel;
}

// The common path of the moves, in a fixed order: Validate, then save, then move. The handler can
// cancel, or set the save flag to 0, and then typed text is lost when LoadBound reads the next
// record. A refused save returns false and leaves the cursor alone. An error in the move itself is
// reported, and the controls are still read again from wherever the cursor stands.
template <class F>
bool DataSource::Moving(int action, F&& move) {
    if (!HasRecordset()) return false;
    bool changed = std::any_of(bound_.begin(), bound_.end(), [](Control* c) { return c->DataChanged(); });
    int a = action, s = changed ? -1 : 0;
    Validate(a, s);
    if (a == vbDataActionCancel) return false;
    if (s && !UpdateRecord()) return false;
    adding_ = false;
    try {
        move(*rs_);
    } catch (const db::Error& e) {
        ReportError(e.Number(), e.Description());
    }
    LoadBound();
    Reposition();
    FollowInGrids();
    return true;
}

void DataSource::FollowInGrids() {
    if (!HasRecordset() || !HasCurrent(*rs_)) return;
    const std::int64_t at = rs_->GetBookmark().id;
    for (Grid* g : grids_) g->FollowRecord(at);
}

void DataSource::FindFirst(const std::string& criteria, const std::vector<db::Value>& params) {
    Find(criteria, false, params);
}
void DataSource::FindNext(const std::string& criteria, const std::vector<db::Value>& params) {
    Find(criteria, true, params);
}

// Validates and saves as Moving does, but a search that finds nothing returns to the record it
// started from and leaves the controls untouched. An error also goes back first, and is then
// thrown to the caller instead of shown.
void DataSource::Find(const std::string& criteria, bool next, const std::vector<db::Value>& params) {
    if (!HasRecordset()) detail::Raise(detail::Msg::NoRecordset, {Name()});
    bool changed = std::any_of(bound_.begin(), bound_.end(), [](Control* c) { return c->DataChanged(); });
    int a = vbDataActionFind, s = changed ? -1 : 0;
    Validate(a, s);
    if (a == vbDataActionCancel) return;
    if (s && !UpdateRecord()) return;
    db::Recordset& rs = *rs_;
    // Empty when the search starts with no current record; there is then no place to go back to.
    std::optional<db::Bookmark> was;
    if (HasCurrent(rs)) was = rs.GetBookmark();
    auto back = [&] {
        if (was) rs.SetBookmark(*was);
    };
    try {
        if (next) rs.FindNext(criteria, params);
        else rs.FindFirst(criteria, params);
    } catch (const db::Error& e) {
        back();
        throw ui::Error(e.Number(), e.Description());
    }
    noMatch_ = rs.NoMatch();
    if (noMatch_) {
        back();
        return;
    }
    LoadBound();
    Reposition();
    FollowInGrids();
}

void DataSource::MoveFirst() {
    Moving(vbDataActionMoveFirst, [](db::Recordset& rs) {
        if (rs.RecordCount() > 0) rs.MoveFirst();
    });
}
void DataSource::MoveLast() {
    Moving(vbDataActionMoveLast, [](db::Recordset& rs) {
        if (rs.RecordCount() > 0) rs.MoveLast();
    });
}
void DataSource::MoveNext() {
    Moving(vbDataActionMoveNext, [](db::Recordset& rs) {
        if (rs.RecordCount() == 0) return;
        rs.MoveNext();
        // Stepping past the end would leave no current record to show. On record 5 of 5, MoveNext
        // reaches EOF and this returns to 5; MovePrevious does the same at the start.
        if (rs.EOF()) rs.MoveLast();
    });
}
void DataSource::MovePrevious() {
    Moving(vbDataActionMovePrevious, [](db::Recordset& rs) {
        if (rs.RecordCount() == 0) return;
        rs.MovePrevious();
        if (rs.BOF()) rs.MoveFirst();
    });
}
void DataSource::GoTo(const db::Bookmark& b) { MoveTo(b); }
bool DataSource::MoveTo(const db::Bookmark& b) {
    return Moving(vbDataActionBookmark, [&](db::Recordset& rs) { rs.SetBookmark(b); });
}

// Binding twice has no effect, so a control is not loaded or written twice. The list holds plain
// addresses and owns nothing: a control has to be unbound before it is destroyed.
void DataSource::Bind(Control& c) {
    if (std::find(bound_.begin(), bound_.end(), &c) == bound_.end()) bound_.push_back(&c);
}
void DataSource::Unbind(Control& c) { bound_.erase(std::remove(bound_.begin(), bound_.end(), &c), bound_.end()); }
void DataSource::BindGrid(Grid& g) {
    if (std::find(grids_.begin(), grids_.end(), &g) == grids_.end()) grids_.push_back(&g);
}
void DataSource::UnbindGrid(Grid& g) { grids_.erase(std::remove(grids_.begin(), grids_.end(), &g), grids_.end()); }

PropValue DataSource::GetProp(std::string_view n) const {
    if (Is(n, "DatabaseName")) return databaseName_;
    if (Is(n, "RecordSource")) return recordSource_;
    if (Is(n, "RecordsetType")) return recordsetType_;
    if (Is(n, "ReadOnly")) return readOnly_;
    if (Is(n, "Exclusive")) return exclusive_;
    return Control::GetProp(n);
}
void DataSource::SetProp(std::string_view n, const PropValue& v) {
    // Setting these properties opens nothing by itself. A record source set by name goes through
    // the form without parameters, so earlier ones are cleared.
    if (Is(n, "DatabaseName")) SetDatabaseName(v.AsText());
    else if (Is(n, "RecordSource")) SetRecordSource(v.AsText());
    else if (Is(n, "RecordsetType")) SetRecordsetType(v.AsInt());
    else if (Is(n, "ReadOnly")) SetReadOnly(v.AsBool());
    else if (Is(n, "Exclusive")) SetExclusive(v.AsBool());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Grid: bound mode
// ---------------------------------------------------------------------------------------------

void Grid::SetDataSource(DataSource* ds) {
    if (dataSource_ == ds) return;
    if (dataSource_) dataSource_->UnbindGrid(*this);
    dataSource_ = ds;
    if (ds) {
        ds->BindGrid(*this);
        // If the recordset isn't open yet, the grid is filled later, when DataSource::Open goes
        // through its bound grids.
        if (ds->HasRecordset()) LoadFromDataSource();
    }
}

// Moves the grid's cursor to the row that shows this record. Nothing happens when no row holds it
// or when the cursor is already there.
void Grid::FollowRecord(std::int64_t bookmark) {
    if (bookmark < 0) return;
    const auto& rows = impl_->rows;
    const auto holds = [&](std::int64_t r) {
        return r >= 1 && r <= maxRows_ && rows[static_cast<std::size_t>(r)].bookmark == bookmark;
    };
    // A query's records are shown in their order, one a row: the row after the bookmark holds it
    // unless rows were added or deleted since.
    int at = holds(bookmark + 1) ? static_cast<int>(bookmark + 1) : 0;
    for (int r = 1; r <= maxRows_ && !at; ++r)
        if (holds(r)) at = r;
    if (!at || at == activeRow_) return;
    // The move may not succeed, so the grid scrolls only if the cursor really arrived on the row
    // and its cell is out of view.
    MoveCursor(activeCol_ >= 1 ? activeCol_ : 1, at, false);
    if (activeRow_ == at && !CellShown(activeCol_, at)) SetTopRow(at);
}

// The recordset must already stand on this row's record, and fieldIdx must have been built by
// LoadFromDataSource.
void Grid::FillRow(int r) {
    GridCells& cells = impl_->MakeCells(r);
    cells.Reserve(static_cast<std::size_t>(maxCols_) + 1);  // every bound cell is written
    KeepAsRead(r);
    db::Recordset& rs = dataSource_->Recordset();
    for (int c = 1; c <= maxCols_; ++c) {
        const int idx = impl_->fieldIdx[static_cast<std::size_t>(c)];
        // A column without a field, or whose field the recordset doesn't have, is left to the
        // DataFill handler.
        if (idx < 0) continue;
        const db::Value& v = rs.Get(idx);
        // The cell found once, for its format and its text.
        GridCell& cell = cells.At(c);
        cell.text = CellTextOf(v, impl_->RowFormat(&cell, c));
    }
    // A second pass, so that a handler working on one column finds the bound cells of the row
    // already filled.
    for (int c = 1; c <= maxCols_ && DataFill; ++c) {
        bool cancel = false;
        DataFill(c, r, 0, true, cancel);
    }
}

// One number stands for the whole record as it was read. SaveRow passes it to Edit, which can then
// refuse if the record has changed since.
void Grid::KeepAsRead(int r) {
    const std::uint64_t read = dataSource_->Recordset().Fingerprint();
    GridRowExtra& x = impl_->MakeExtra(r);
    x.read = read;
    x.hasRead = true;
}

void Grid::FetchRow(int r) {
    GridRow& gr = impl_->rows[static_cast<std::size_t>(r)];
    // Cleared before anything is read, so the row no longer counts as waiting while FillRow and
    // its DataFill handler run.
    gr.pending = false;
    if (!dataSource_ || !dataSource_->HasRecordset() || gr.bookmark < 0) return;
    db::Recordset& rs = dataSource_->Recordset();
    // Showing a row must not change the data source's current record, so the place is kept here
    // and restored at the end, even if the read failed.
    std::optional<db::Bookmark> was;
    if (!rs.EOF() && !rs.BOF()) {
        try {
            was = rs.GetBookmark();
        } catch (const db::Error&) {
        }
    }
    try {
        rs.SetBookmark(db::Bookmark{gr.bookmark});
        FillRow(r);
    } catch (const db::Error&) {
        // Gone meanwhile: the row stays empty until the data source is read again.
    }
    if (was) {
        try {
            rs.SetBookmark(*was);
        } catch (const db::Error&) {
        }
    }
}

void Grid::LoadFromDataSource() {
    // An edit in progress is dropped, not committed: the row it belonged to is about to go.
    if (editMode_) {
        editMode_ = false;
    }
    // The rows are made anew, each once, as the records are walked: the header row stays.
    auto& rows = impl_->rows;
    impl_->KeepHeaderExtra();
    rows.resize(1);
    selectedRows_ = 0;
    impl_->fetch = nullptr;
    int count = 0;
    if (dataSource_ && dataSource_->HasRecordset()) {
        db::Recordset& rs = dataSource_->Recordset();
        count = static_cast<int>(rs.RecordCount());
        if (virtualMode_ && virtualMaxRows_ >= 0) count = std::min(count, virtualMaxRows_);
        // Virtual mode makes each row as its record is passed (nothing reads the grid meanwhile);
        // filled rows are all there before the first fill, whose handler may read any of them.
        if (virtualMode_) {
            rows.reserve(static_cast<std::size_t>(count) + 1);
        } else {
            rows.resize(static_cast<std::size_t>(count) + 1);
            impl_->extras.reserve(impl_->extras.size() + static_cast<std::size_t>(count));  // each row has cells
        }
        // Set before the filling starts, so that a DataFill handler already sees the final number
        // of rows.
        maxRows_ = count;
        // Columns count from 1 and slot 0 is unused. Looking the fields up once here spares a
        // search by name for each cell of each row.
        impl_->fieldIdx.assign(static_cast<std::size_t>(maxCols_) + 1, -1);
        for (int c = 1; c <= maxCols_; ++c)
            if (!impl_->cols[c].dataField.empty()) impl_->fieldIdx[static_cast<std::size_t>(c)] = rs.FieldIndex(impl_->cols[c].dataField);
        // Whatever stops the walk, the grid keeps its count of rows.
        struct Whole {
            std::vector<GridRow>& rows;
            std::size_t size;
            ~Whole() { rows.resize(size); }
        } whole{rows, static_cast<std::size_t>(count) + 1};
        if (count > 0 && virtualMode_) {
            // Only the records' places: a row's values are read when it is first used.
            rs.EachBookmark([&](const db::Bookmark& b) {
                GridRow& gr = rows.emplace_back();
                gr.bookmark = b.id;
                gr.pending = true;
                // The header takes one place in rows, so the walk ends at count + 1 entries. With
                // a count of 3, sizes 2 and 3 go on and size 4 stops, which also enforces the
                // virtual row limit.
                return static_cast<int>(rows.size()) <= count;
            });
        } else if (count > 0) {
            rs.MoveFirst();
            for (int r = 1; r <= count && !rs.EOF(); ++r) {
                rows[static_cast<std::size_t>(r)].bookmark = rs.GetBookmark().id;
                FillRow(r);
                rs.MoveNext();
            }
            if (rs.RecordCount() > 0) rs.MoveFirst();
        }
        // Installed only after the walk, so no row can be fetched while the list is still growing.
        if (virtualMode_) impl_->fetch = [this](int r) { FetchRow(r); };
    }
    maxRows_ = count;
    rows.resize(static_cast<std::size_t>(count) + 1);
    // The active column outlives rows that went away: the toolbar still acts on it.
    if (activeRow_ > maxRows_) activeRow_ = maxRows_ > 0 ? maxRows_ : -1;
    changeMade_ = false;
    Notify(Prop::Layout);
    NotifyCells(-1, -1, -1, -1);
}

bool Grid::SaveActiveRow() { return SaveRow(activeRow_); }

// The return value says whether the cursor may leave the row: true also when there was nothing to
// write, false when the handler cancelled or the write was refused. While a save is running, a
// nested call returns at once, since a handler or message box may lead back here.
bool Grid::SaveRow(int row) {
    if (!dataSource_ || row < 1 || row > maxRows_ || writing_) return true;
    // Text still in the editor has to reach the cell first, or the test of the changed mark below
    // could miss it.
    if (editMode_ && row == activeRow_) CommitEdit();
    if (!impl_->rows[row].changed) return true;
    if (!dataSource_->HasRecordset()) return true;
    writing_ = true;
    // Clears the flag on each way out, exceptions included; left set, it would make later saves
    // return without writing.
    struct Reset {
        bool& b;
        ~Reset() { b = false; }
    } reset{writing_};
    GridRow& gr = impl_->rows[row];
    {
        // The handler may cancel the move (the cursor stays) or drop the write (Save = 0): the
        // row keeps what was typed, loses its changed mark, and the cursor moves on.
        int action = vbDataActionUpdate, save = -1;
        dataSource_->Validate(action, save);
        if (action == vbDataActionCancel) return false;
        if (save == 0) {
            gr.changed = false;
            changeMade_ = false;
            for (int r = 1; r <= maxRows_; ++r)
                if (impl_->rows[r].changed) changeMade_ = true;
            return true;
        }
    }
    db::Recordset& rs = dataSource_->Recordset();
    // A negative bookmark marks a row that has no record in the table yet.
    bool adding = gr.bookmark < 0;
    // A row read from its record writes only the cells changed since, over the record as read.
    const GridRowExtra* extra = impl_->Extra(row);
    const bool asRead = !adding && extra && extra->hasRead;
    const std::uint64_t read = asRead ? extra->read : 0;
    try {
        if (!adding) {
            rs.SetBookmark(db::Bookmark{gr.bookmark});
            if (asRead) rs.Edit(read);
            else rs.Edit();
        } else {
            rs.AddNew();
        }
        for (int c = 1; c <= maxCols_; ++c) {
            const std::string& field = impl_->cols[c].dataField;
            if (field.empty()) continue;
            int idx = rs.FieldIndex(field);
            if (idx < 0) detail::RaiseData(detail::Msg::UnknownField, {field});
            const GridCell* cellp = impl_->CellPtr(c, row);
            std::string text = cellp ? cellp->text : std::string();
            // Empty cells of a new record are not written, so their fields can take the table's
            // defaults, which are read back after the update.
            if (adding && text.empty()) continue;
            // The record reads as it did (else the edit was refused): a cell that still shows its
            // value was not changed.
            if (asRead && text == CellTextOf(rs.Get(idx), Format(c, row))) continue;
            db::FieldType type = rs.Field(idx).type;
            db::Value nv = ToFieldValue(text, type);
            if (!adding) {
                db::Value old = rs.Get(idx);
                // Compares values, not spelling: "3,50" typed over 3.5 gives the same number and
                // is not written. The next line does the same for values of different kinds whose
                // text is equal.
                if (old == nv) continue;
                if (!old.IsNull() && !nv.IsNull() && old.AsText() == nv.AsText()) continue;
            }
            rs.Set(idx, nv);
        }
        rs.Update();
        if (adding) {
            gr.bookmark = rs.LastModified().id;
            // The cells left empty show what the table gave the new record (its defaults).
            rs.SetBookmark(db::Bookmark{gr.bookmark});
            for (int c = 1; c <= maxCols_; ++c) {
                const std::string& field = impl_->cols[c].dataField;
                const GridCell* cellp = impl_->CellPtr(c, row);
                if (field.empty() || (cellp && !cellp->text.empty())) continue;
                const int idx = rs.FieldIndex(field);
                if (std::string t = CellTextOf(rs.Get(idx), Format(c, row)); !t.empty()) {
                    impl_->CellRef(c, row).text = std::move(t);
                    NotifyCells(c, row, c, row);
                }
            }
        }
        // Without this, the next save of the row would be compared with the record as it was
        // before this write.
        KeepAsRead(row);  // the record as it is stored now is what the row was read from
    } catch (const db::Error& e) {
        try {
            rs.CancelUpdate();
        } catch (...) {
        }
        App& app = Parent().app();
        if (e.Number() == db::err::WriteConflict && !adding) {
            // Another program changed the record since the row was read: nothing is written, the
            // row shows the record as it is stored now, and the grid says why.
            try {
                rs.SetBookmark(db::Bookmark{gr.bookmark});
                FillRow(row);
            } catch (const db::Error&) {
            }
            gr.changed = false;
            changeMade_ = false;
            for (int r = 1; r <= maxRows_; ++r)
                if (impl_->rows[r].changed) changeMade_ = true;
            NotifyCells(0, row, maxCols_, row);
            app.MsgBox(e.Description(), vbExclamation);
            return false;
        }
        int code = EditErrorCode(e.Number());
        // If the count of boxes hasn't moved after EditError, the handler showed nothing and the
        // standard message is given. The row keeps its changed mark here, so leaving it again
        // tries the write again.
        long long before = app.MessageBoxesShown();
        EditError(activeCol_ >= 1 ? activeCol_ : 1, row, code);
        if (app.MessageBoxesShown() == before)
            app.MsgBox(EditErrorMessage(code));
        return false;
    }
    gr.changed = false;
    // The flag covers the whole grid, so it is worked out again from the remaining rows instead of
    // just being cleared.
    changeMade_ = false;
    for (int r = 1; r <= maxRows_; ++r)
        if (impl_->rows[r].changed) changeMade_ = true;
    return true;
}

void Grid::DoDeleteRow(int row) {
    if (editMode_ && activeRow_ == row) {
        editMode_ = false;
    }
    GridRow& gr = impl_->rows[row];
    // The record goes before the row, so an error leaves the grid as it was. Without automatic
    // saving, or for a row never stored, only the grid's own row is removed.
    if (dAutoSave_ && dataSource_ && gr.bookmark >= 0 && dataSource_->HasRecordset()) {
        db::Recordset& rs = dataSource_->Recordset();
        rs.SetBookmark(db::Bookmark{gr.bookmark});
        rs.Delete();  // a refusal raises its error to the caller; the row stays
    }
    auto& rows = impl_->rows;
    if (rows[static_cast<std::size_t>(row)].selected) --selectedRows_;
    impl_->DropExtra(rows[static_cast<std::size_t>(row)]);
    rows.erase(rows.begin() + row);
    rows.push_back(GridRow{});  // the row count stays: an empty row comes in at the end
    // An active row below the deleted one moves up with its content: deleting row 3 turns active
    // row 5 into 4. If the deleted row was the active one, the number stays and now points at the
    // row that followed.
    if (activeRow_ > row) --activeRow_;
    NotifyCells(0, row, maxCols_, maxRows_);
}

// ---------------------------------------------------------------------------------------------
// DataCombo
// ---------------------------------------------------------------------------------------------

DataCombo::DataCombo(Form& f, const ControlDesign& d) : Control(f, Kind::DataCombo, d), text_(d.caption) {
    for (const auto& c : d.columns)
        if (!c.dataField.empty()) columns_.push_back(c.dataField);
}

// The combo is not registered with the data source; DataSource::Open finds it among the form's
// controls by comparing RowSource.
void DataCombo::SetRowSource(DataSource* ds) {
    rowSource_ = ds;
    ReloadRows();
}

void DataCombo::SetColumns(std::vector<std::string> fields) {
    columns_ = std::move(fields);
    ReloadRows();
}

// Copies the texts of the whole row source, so later matching needs no database access. The walk
// borrows the source's cursor and puts it back. The shown text is left alone; only the matched row
// is looked up again.
void DataCombo::ReloadRows() {
    rows_.clear();
    matched_ = -1;
    if (rowSource_ && rowSource_->HasRecordset()) {
        db::Recordset& rs = rowSource_->Recordset();
        if (rs.RecordCount() > 0) {
            db::Bookmark keep = rs.GetBookmark();
            // Without a bound column, the first listed column gives the bound value as well.
            std::string boundField = boundColumn_.empty() && !columns_.empty() ? columns_[0] : boundColumn_;
            for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
                Row r;
                for (const auto& f : columns_) {
                    db::Value v = rs.Get(f);
                    r.cells.push_back(v.IsNull() ? std::string() : v.AsText());
                }
                if (!boundField.empty()) {
                    db::Value v = rs.Get(boundField);
                    r.bound = v.IsNull() ? std::string() : v.AsText();
                }
                r.bookmark = rs.GetBookmark().id;
                rows_.push_back(std::move(r));
            }
            rs.SetBookmark(keep);
        }
    }
    for (int i = 0; i < ListCount(); ++i)
        if (!boundText_.empty() && rows_[i].bound == boundText_) matched_ = i;
    Notify(Prop::List);
}

// Looks for an exact match in the first column. With a row showing "Paris" and bound to "7",
// typing "Paris" stores "7", while "Par" matches nothing and is itself stored as the bound text.
void DataCombo::SetText(const std::string& v) {
    if (text_ == v) return;
    text_ = v;
    matched_ = -1;
    for (int i = 0; i < ListCount(); ++i)
        if (!rows_[i].cells.empty() && rows_[i].cells[0] == v) {
            matched_ = i;
            break;
        }
    boundText_ = matched_ >= 0 ? rows_[matched_].bound : v;
    SetDataChanged(true);
    Notify(Prop::Text);
    Change();
}

// A value found in the list is chosen as if by the user, with Click and a move of the row source.
// One that isn't found is shown as it is and kept.
void DataCombo::SetBoundText(const std::string& v) {
    for (int i = 0; i < ListCount(); ++i)
        if (rows_[i].bound == v) {
            ChooseRow(i);
            return;
        }
    boundText_ = v;
    text_ = v;
    matched_ = -1;
    SetDataChanged(true);
    Notify(Prop::Text);
    Change();
}

// The value comes from the record, not from the user: the changed mark is cleared, Change isn't
// raised and the row source doesn't move. A value missing from the list is shown as its own text.
void DataCombo::LoadBoundText(const std::string& v) {
    boundText_ = v;
    matched_ = -1;
    text_ = v;
    for (int i = 0; i < ListCount(); ++i)
        if (rows_[i].bound == v) {
            matched_ = i;
            if (!rows_[i].cells.empty()) text_ = rows_[i].cells[0];
            break;
        }
    SetDataChanged(false);
    Notify(Prop::Text);
}

bool DataCombo::ChooseRow(int row) {
    if (row < 0 || row >= ListCount()) return false;
    matched_ = row;
    std::string t = rows_[row].cells.empty() ? rows_[row].bound : rows_[row].cells[0];
    bool changed = t != text_ || boundText_ != rows_[row].bound;
    text_ = t;
    boundText_ = rows_[row].bound;
    // Sets the row source on the chosen record directly, without its Validate or Reposition, so
    // controls bound to that source are not reloaded by this line.
    if (rowSource_ && rowSource_->HasRecordset()) rowSource_->Recordset().SetBookmark(db::Bookmark{rows_[row].bookmark});
    if (changed) {
        SetDataChanged(true);
        Notify(Prop::Text);
    }
    // Choosing the same row again still raises Click, but Change only comes when the text or bound
    // value differs. Both run after the state is set, so handlers read the new values.
    Click();
    if (changed) Change();
    return true;
}

bool DataCombo::ChooseText(const std::string& text) {
    for (int i = 0; i < ListCount(); ++i)
        if (rows_[i].bound == text || std::find(rows_[i].cells.begin(), rows_[i].cells.end(), text) != rows_[i].cells.end())
            return ChooseRow(i);
    return false;
}

bool DataCombo::DefaultKey(KeyStroke& k) {
    if (k.ch == 0 && k.keyCode == key::Delete) {
        SetText("");
        return true;
    }
    // At the end of the list ChooseRow refuses, but the key still counts as handled. With no
    // match, matched_ is -1, so Down picks row 0; Up does nothing there or on the first row.
    if (k.ch == 0 && k.keyCode == key::Down) return ChooseRow(matched_ + 1) || true;
    if (k.ch == 0 && k.keyCode == key::Up) return matched_ > 0 ? ChooseRow(matched_ - 1) : true;
    // Edits whole code points, so that Backspace takes off "é" at once instead of half of its two
    // UTF-8 bytes. Each key goes through SetText, which looks for a match again.
    auto u = Utf32(text_);
    if (k.ch == 8) {
        if (!u.empty()) u.pop_back();
    } else if (k.ch >= 32 && (k.shift & kCtrlMask) == 0) {
        u += k.ch;
    } else {
        return false;
    }
    SetText(Utf8(u));
    return true;
}

PropValue DataCombo::GetProp(std::string_view n) const {
    if (Is(n, "BoundText")) return boundText_;
    if (Is(n, "BoundColumn")) return boundColumn_;
    if (Is(n, "MatchedWithList")) return MatchedWithList();
    return Control::GetProp(n);
}
void DataCombo::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "BoundColumn")) SetBoundColumn(v.AsText());
    else if (Is(n, "BoundText")) SetBoundText(v.AsText());
    else if (Is(n, "ListField")) {
        // Changes only the first column's field; the rows already copied keep their texts until
        // the next ReloadRows.
        if (columns_.empty()) columns_.push_back(v.AsText());
        else columns_[0] = v.AsText();
    } else Control::SetProp(n, v);
}

}  // namespace ui

#include "store/dataset.h"

#include <algorithm>
#include <cmath>

#include "store/connection_string.h"
#include "store/like.h"
#include "store/statement.h"
#include "store/text.h"
#include "store/value_text.h"

namespace store {

namespace {

const jet::Value kNull{};

std::string inQuotes(std::u16string_view s) { return "\"" + toUtf8(s) + "\""; }

std::size_t findColumn(const jet::Table& table, std::u16string_view name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (equalsFolded(name, std::string_view(table.columns[i].name))) return i;
    throw Error("the table \"" + table.name + "\" has no column " + inQuotes(name));
}

// Sort keys: Null first, then numbers, then text, then bytes, as ascending order puts them.
struct SortKey {
    int rank = 0;
    double number = 0;
    std::u16string_view text;
    const jet::Value* value = nullptr;
};

struct NumberOf {
    double operator()(bool b) const { return b ? -1.0 : 0.0; }  // Yes is -1 to the engine
    double operator()(jet::Currency x) const {
        return static_cast<double>(x.tenThousandths) / 10000.0;
    }
    double operator()(jet::DateTime x) const { return x.oleDays; }
    double operator()(std::uint8_t x) const { return x; }
    double operator()(std::int16_t x) const { return x; }
    double operator()(std::int32_t x) const { return x; }
    double operator()(float x) const { return static_cast<double>(x); }
    double operator()(double x) const { return x; }
    double operator()(const auto&) const { return 0.0; }
};

SortKey sortKey(const jet::Value& v) {
    SortKey key;
    key.value = &v;
    if (std::holds_alternative<std::monostate>(v)) return key;
    if (const auto* s = std::get_if<std::u16string>(&v)) {
        key.rank = 2;
        key.text = *s;
        return key;
    }
    if (std::holds_alternative<jet::Guid>(v) || std::holds_alternative<jet::Bytes>(v)) {
        key.rank = 3;
        return key;
    }
    key.rank = 1;
    key.number = std::visit(NumberOf{}, v);
    return key;
}

SortKey keyAt(const LoadedTable& t, std::uint32_t row, std::size_t column) {
    if (const NumberColumn* n = t.numbers[column].get()) {
        if (n->rank[row] == 0) return {};
        if (n->rank[row] == 1) return {1, n->value[row], {}, nullptr};
    } else if (const FoldedTextColumn* f = t.folded[column].get()) {
        if (f->kind[row] == FoldedTextColumn::Null) return {};
        if (f->kind[row] == FoldedTextColumn::Text) return {2, 0, f->text(row), nullptr};
    }
    return sortKey(t.value(row, column));
}

std::vector<std::uint8_t> bytesOf(const jet::Value* v) {
    if (const auto* g = std::get_if<jet::Guid>(v)) return {g->bytes.begin(), g->bytes.end()};
    if (const auto* b = std::get_if<jet::Bytes>(v)) return *b;
    return {};
}

int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
        case 1:
            return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        case 2:
            return compareFolded(a.text, b.text);
        case 3: {
            const auto x = bytesOf(a.value);
            const auto y = bytesOf(b.value);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        default:
            return 0;
    }
}

bool likeValue(const LikePattern& pattern, const jet::Value& v) {
    if (const auto* s = std::get_if<std::u16string>(&v)) return pattern.matches(*s);
    if (std::holds_alternative<std::monostate>(v)) return false;
    return pattern.matches(valueText(v));  // the engine compares other values as their text
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() : Connection(&openJetFile) {}

Connection::Connection(TableSourceOpener opener) : opener_(std::move(opener)) {}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // A listener failed while the queries closed; nothing is left to tell.
    }
    for (Query* q : queries_) q->connection_ = nullptr;
}

void Connection::SetConnectionString(std::u16string text) {
    if (Connected())
        throw Error("the connection string cannot be changed while the connection is open");
    connectionString_ = std::move(text);
}

std::filesystem::path Connection::DataSourceFile() const {
    const auto file = ConnectionString::parse(connectionString_).value(u"Data Source");
    return file ? std::filesystem::path(*file) : std::filesystem::path();
}

void Connection::Open() {
    if (Connected()) return;
    const auto settings = ConnectionString::parse(connectionString_);
    const auto provider = settings.value(u"Provider");
    if (!provider || !equalsFolded(*provider, kJetProvider))
        throw Error("the connection string names no supported provider (expected " +
                    toUtf8(kJetProvider) + "): " + inQuotes(connectionString_));
    const auto file = settings.value(u"Data Source");
    if (!file || file->empty())
        throw Error("the connection string names no Data Source: " + inQuotes(connectionString_));
    try {
        source_ = opener_(std::filesystem::path(*file));
    } catch (const std::exception& e) {
        throw Error("cannot open the database " + inQuotes(*file) + ": " + e.what());
    }
    if (!source_) throw Error("cannot open the database " + inQuotes(*file));
}

void Connection::Close() {
    if (!Connected()) return;
    for (std::size_t i = 0; i < queries_.size(); ++i) queries_[i]->Close();
    loaded_.clear();
    source_.reset();
}

std::shared_ptr<const LoadedTable> Connection::Table(std::u16string_view name) {
    Open();
    for (const auto& [loadedName, table] : loaded_)
        if (equalsFolded(loadedName, name)) return table;
    const std::string utf8 = toUtf8(name);
    if (!source_->hasTable(utf8)) throw Error("the database has no table " + inQuotes(name));
    std::shared_ptr<const jet::Table> table;
    try {
        table = source_->readTable(utf8);
    } catch (const std::exception& e) {
        throw Error("cannot read the table " + inQuotes(name) + ": " + e.what());
    }
    if (!table) throw Error("cannot read the table " + inQuotes(name));
    auto loaded = std::make_shared<const LoadedTable>(std::move(table));
    loaded_.emplace_back(std::u16string(name), loaded);
    return loaded;
}

// ---------------------------------------------------------------------------------------------
// SqlLines

void SqlLines::Clear() {
    owner_.statementChanged();
    lines_.clear();
}

void SqlLines::Add(std::u16string_view line) {
    owner_.statementChanged();
    lines_.emplace_back(line);
}

std::u16string SqlLines::Text() const {
    std::u16string text;
    for (const auto& line : lines_) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Connection& connection) : connection_(&connection), sql_(*this) {
    connection.queries_.push_back(this);
}

Query::~Query() {
    active_ = false;
    if (connection_) std::erase(connection_->queries_, this);
    const auto sources = sources_;
    for (DataSource* s : sources) {
        s->dataSet_ = nullptr;
        try {
            s->notify(DataEvent::DataSetChanged);
        } catch (...) {
            // Nothing is left to tell.
        }
    }
}

void Query::statementChanged() {
    Close();
    parameter_.reset();
}

void Query::SetParameter(std::u16string value) { parameter_ = std::move(value); }

void Query::Open() {
    if (active_) return;
    if (!connection_) throw Error("the query has no connection");
    connection_->Open();
    const std::u16string text = sql_.Text();
    const Statement st = parseStatement(text);
    auto loaded = connection_->Table(st.table);
    const jet::Table& table = *loaded->table;

    std::vector<std::size_t> fields;
    if (st.allColumns) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) fields.push_back(i);
    } else {
        for (const auto& name : st.columns) fields.push_back(findColumn(table, name));
    }

    const std::size_t rowCount = table.rows.size();
    std::vector<std::uint32_t> rows;
    if (st.where) {
        const std::size_t column = findColumn(table, st.where->column);
        if (st.where->parameter && !parameter_)
            throw Error("no value given for the parameter of " + inQuotes(text));
        const LikePattern pattern(st.where->parameter ? *parameter_ : st.where->literal);
        if (const FoldedTextColumn* f = loaded->folded[column].get()) {
            for (std::size_t r = 0; r < rowCount; ++r) {
                const bool hit = f->kind[r] == FoldedTextColumn::Text
                                     ? pattern.matchesFolded(f->text(r))
                                     : f->kind[r] == FoldedTextColumn::Other &&
                                           likeValue(pattern, loaded->value(r, column));
                if (hit) rows.push_back(static_cast<std::uint32_t>(r));
            }
        } else {
            for (std::size_t r = 0; r < rowCount; ++r)
                if (likeValue(pattern, loaded->value(r, column)))
                    rows.push_back(static_cast<std::uint32_t>(r));
        }
    } else {
        rows.resize(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) rows[r] = static_cast<std::uint32_t>(r);
    }

    if (st.orderBy) {
        const std::size_t column = findColumn(table, st.orderBy->column);
        const bool desc = st.orderBy->descending;
        std::vector<std::pair<SortKey, std::uint32_t>> keyed;
        keyed.reserve(rows.size());
        for (std::uint32_t r : rows) keyed.emplace_back(keyAt(*loaded, r, column), r);
        // Rows are mostly stored in key order already: check before sorting.
        bool ascending = true;
        bool strictlyAscending = true;
        bool descending = true;
        for (std::size_t i = 1; i < keyed.size(); ++i) {
            const int c = compareKeys(keyed[i - 1].first, keyed[i].first);
            if (c > 0) ascending = false;
            if (c >= 0) strictlyAscending = false;
            if (c < 0) descending = false;
            if (!ascending && !descending) break;
        }
        if (desc && strictlyAscending) {
            std::reverse(rows.begin(), rows.end());
        } else if (!(desc ? descending : ascending)) {
            std::stable_sort(keyed.begin(), keyed.end(), [desc](const auto& a, const auto& b) {
                const int c = compareKeys(a.first, b.first);
                return desc ? c > 0 : c < 0;
            });
            for (std::size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].second;
        }
    }

    table_ = std::move(loaded);
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    active_ = true;
    notify(DataEvent::Opened);
}

void Query::Close() {
    if (!active_) return;
    active_ = false;
    table_.reset();
    fields_.clear();
    rows_.clear();
    current_ = 0;
    bof_ = eof_ = true;
    notify(DataEvent::Closed);
}

void Query::requireActive() const {
    if (!active_) throw Error("the operation needs an open query");
}

std::size_t Query::checkedField(int field) const {
    requireActive();
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
        throw Error("the result has no field " + std::to_string(field));
    return static_cast<std::size_t>(field);
}

const jet::Value& Query::cell(std::size_t resultRow, std::size_t field) const {
    return table_->value(rows_[resultRow], fields_[field]);
}

int Query::RecordCount() const {
    requireActive();
    return static_cast<int>(rows_.size());
}

bool Query::Eof() const {
    requireActive();
    return eof_;
}

bool Query::Bof() const {
    requireActive();
    return bof_;
}

int Query::RecNo() const {
    requireActive();
    return rows_.empty() ? 0 : static_cast<int>(current_) + 1;
}

void Query::SetRecNo(int n) {
    requireActive();
    if (rows_.empty()) return;
    const std::size_t target =
        static_cast<std::size_t>(std::clamp(n, 1, static_cast<int>(rows_.size())) - 1);
    bof_ = eof_ = false;
    if (target == current_) return;
    current_ = target;
    notify(DataEvent::Moved);
}

void Query::First() {
    requireActive();
    const std::size_t before = current_;
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    if (before != current_) notify(DataEvent::Moved);
}

void Query::Last() {
    requireActive();
    const std::size_t before = current_;
    current_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.empty();
    if (before != current_) notify(DataEvent::Moved);
}

int Query::MoveBy(int distance) {
    requireActive();
    if (distance == 0) return 0;
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return 0;
    }
    int moved = 0;
    if (distance > 0) {
        bof_ = false;
        const std::size_t room = rows_.size() - 1 - current_;
        const std::size_t step = std::min(room, static_cast<std::size_t>(distance));
        current_ += step;
        moved = static_cast<int>(step);
        eof_ = step < static_cast<std::size_t>(distance);
    } else {
        eof_ = false;
        const std::size_t want = static_cast<std::size_t>(-static_cast<long long>(distance));
        const std::size_t step = std::min(current_, want);
        current_ -= step;
        moved = -static_cast<int>(step);
        bof_ = step < want;
    }
    if (moved != 0) notify(DataEvent::Moved);
    return moved;
}

int Query::FieldCount() const { return active_ ? static_cast<int>(fields_.size()) : 0; }

std::u16string Query::FieldName(int field) const {
    return fromUtf8(table_->table->columns[fields_[checkedField(field)]].name);
}

jet::ColumnType Query::FieldType(int field) const {
    return table_->table->columns[fields_[checkedField(field)]].type;
}

const jet::Value& Query::FieldValue(int field) const {
    const std::size_t f = checkedField(field);
    return rows_.empty() ? kNull : cell(current_, f);
}

std::u16string Query::FieldText(int field) const { return valueText(FieldValue(field)); }

int Query::FindField(std::u16string_view name) const {
    if (!active_) return -1;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (equalsFolded(name, std::string_view(table_->table->columns[fields_[i]].name)))
            return static_cast<int>(i);
    return -1;
}

std::u16string Query::FieldByName(std::u16string_view name) const {
    requireActive();
    const int field = FindField(name);
    if (field < 0) throw Error("the result has no field " + inQuotes(name));
    return FieldText(field);
}

const jet::Value& Query::RowValue(int row, int field) const {
    const std::size_t f = checkedField(field);
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        throw Error("the result has no row " + std::to_string(row));
    return cell(static_cast<std::size_t>(row), f);
}

std::u16string Query::RowText(int row, int field) const { return valueText(RowValue(row, field)); }

void Query::notify(DataEvent event) {
    const auto sources = sources_;
    for (DataSource* s : sources) s->notify(event);
}

// ---------------------------------------------------------------------------------------------
// DataSource

DataSource::DataSource(Query* dataSet) { SetDataSet(dataSet); }

DataSource::~DataSource() {
    if (dataSet_) std::erase(dataSet_->sources_, this);
}

void DataSource::SetDataSet(Query* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) std::erase(dataSet_->sources_, this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.push_back(this);
    notify(DataEvent::DataSetChanged);
}

int DataSource::Subscribe(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void DataSource::Unsubscribe(int id) noexcept {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void DataSource::notify(DataEvent event) {
    // A listener may subscribe or unsubscribe while being told.
    const auto listeners = listeners_;
    for (const auto& entry : listeners) {
        const bool stillSubscribed =
            std::any_of(listeners_.begin(), listeners_.end(),
                        [&](const auto& e) { return e.first == entry.first; });
        if (stillSubscribed) (*entry.second)(event);
    }
}

}  // namespace store

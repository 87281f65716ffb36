#include "pg_bulk_copy.h"

#include "pg_catalog.h"
#include "store/store_error.h"

namespace qrvn::pg {

namespace {

// Buffered rows are handed to libpq in pieces of about this size.
constexpr std::size_t kSendBytes = 256 * 1024;

// The start of COPY's binary form: its signature, no flags, no header extension.
constexpr char kCopyHeader[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0";
constexpr std::size_t kCopyHeaderLength = 19;

void AppendInt16(int value, std::string& bytes) {
    bytes.push_back(static_cast<char>((value >> 8) & 0xff));
    bytes.push_back(static_cast<char>(value & 0xff));
}

void AppendInt32(std::size_t value, std::string& bytes) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

}  // namespace

BulkCopy::BulkCopy(Connection& connection, const TableShape& table, const TableDescriptor& layout)
    : connection_(connection),
      table_(table),
      layout_(layout),
      copy_("COPY " + connection.Qualified(table.name) + " (" + connection.Quoted(RowIdColumn) + ", " +
            QuotedList(connection, table.columnNames) + ") FROM STDIN (FORMAT binary)"),
      lockAndBegin_(connection.BeginWrite() + "; SET LOCAL synchronous_commit TO off; LOCK TABLE " + connection.Qualified(table.name) +
                    " IN SHARE ROW EXCLUSIVE MODE") {}

BulkCopy::~BulkCopy() { connection_.GroupEnded(*this); }

std::int64_t BulkCopy::Insert(const std::vector<std::string>& values) {
    if (state_ == State::Full) Commit(false);
    if (state_ == State::None) BeginGroup();
    const std::int64_t rowid = nextId_++;
    AppendRow(rowid, values);
    if (buffer_.size() >= kSendBytes) Send();
    if (nextId_ == endId_) EndCopy();
    return rowid;
}

void BulkCopy::BeginGroup() {
    // Another table's group on the connection ends first: its COPY would refuse every
    // other statement, the query of this table's sequence included.
    connection_.OpenGroup(*this);
    if (sequence_.empty()) {
        const Result sequence = connection_.Run("SELECT pg_catalog.pg_get_serial_sequence($1, $2)",
                                                Params().Text(connection_.Qualified(table_.name)).Text(RowIdColumn),
                                                {Column::Text});
        if (sequence.Rows() != 1 || sequence.IsNull(0, 0)) throw StoreError(StoreCode::NeedsRepair);
        sequence_ = sequence.Bytes(0, 0);
    }
    // Until the group commits no other session inserts (each would take a row id of its
    // own from the sequence): so the group takes its row ids at once, as a block.
    connection_.Execute(lockAndBegin_.c_str());
    state_ = State::Copying;
    CheckTableUnchanged(connection_, table_, layout_);
    const Result last = connection_.Run(
        "SELECT pg_catalog.setval($1::pg_catalog.regclass, pg_catalog.nextval($1::pg_catalog.regclass) "
        "OPERATOR(pg_catalog.+) $2)",
        Params().Text(sequence_).Number(static_cast<std::int64_t>(kGroupRows) - 1), {Column::Bigint});
    endId_ = last.Number(0, 0) + 1;
    nextId_ = endId_ - static_cast<std::int64_t>(kGroupRows);
    connection_.Check(PQexec(connection_.Raw(), copy_.c_str()));
    buffer_.assign(kCopyHeader, kCopyHeaderLength);
}

void BulkCopy::AppendRow(std::int64_t rowid, const std::vector<std::string>& values) {
    AppendInt16(static_cast<int>(1 + values.size()), buffer_);
    AppendInt32(8, buffer_);
    AppendNumber(rowid, buffer_);
    for (const std::string& value : values) {
        AppendInt32(value.size(), buffer_);
        buffer_ += value;
    }
}

void BulkCopy::Send() {
    if (PQputCopyData(connection_.Raw(), buffer_.data(), static_cast<int>(buffer_.size())) != 1) Fail();
    buffer_.clear();
}

void BulkCopy::EndCopy() {
    AppendInt16(-1, buffer_);
    Send();
    if (PQputCopyEnd(connection_.Raw(), nullptr) != 1) Fail();
    connection_.Check(PQgetResult(connection_.Raw()));
    while (PGresult* rest = PQgetResult(connection_.Raw())) PQclear(rest);
    state_ = State::Full;
}

void BulkCopy::Commit(bool synced) {
    connection_.GroupEnded(*this);
    state_ = State::None;
    connection_.Execute(synced ? "SET LOCAL synchronous_commit TO on; COMMIT" : "COMMIT");
}

void BulkCopy::Finish() { End(true); }

void BulkCopy::EndForAnother() { End(false); }

void BulkCopy::End(bool synced) {
    if (state_ == State::Copying) EndCopy();
    if (state_ == State::Full) Commit(synced);
}

void BulkCopy::Abandon() {
    state_ = State::None;
    buffer_.clear();
}

void BulkCopy::Fail() {
    // The server's report of the failure, if it sent one, gives the message.
    connection_.Check(PQgetResult(connection_.Raw()));
    // libpq refused the data yet the server reported no failure: the connection is unusable.
    throw StoreError(StoreCode::BadFileNameOrNumber);
}

}  // namespace qrvn::pg

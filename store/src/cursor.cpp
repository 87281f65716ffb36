/*
 * Walks a table's records in the order of one index, reading them in batches from a RowSource
 * through the queries made for that order. A cursor moves within its batch while the batch is
 * still fresh. Once the batch runs out or goes stale, it asks for the next batch after or before
 * the current row's place. The batch holds that place even when the cursor sits in a gap, so Mark
 * and Return can save and restore it. A repeated seek is answered from a cached result while the
 * source's generation is unchanged.
 */
#include "cursor.h"

#include <algorithm>

#include "order_key.h"
#include "store/store_error.h"

namespace qrvn {

// Starts in the order of the null index, with no position.
Cursor::Cursor(RowSource& source, const TableShape& table) : source_(source), table_(table) { SetOrder(IndexShape{}); }

// Resets the position, the batch's generation and the cached seek, since rows read in another
// order cannot be reused.
void Cursor::SetOrder(const IndexShape& index) {
    index_ = index;
    queries_ = source_.InOrderOf(index_);
    position_ = Position::None;
    generation_ = 0;
    sought_.reset();
}

// count is how many rows the query put in rows_. Descending reads are reversed so rows_ always
// ascends. A short batch means the query reached the end in its direction: for example, limit 50
// and count 20 going forward sets reachesLast_.
void Cursor::Take(std::size_t count, std::size_t limit, bool ascending, Position ifNone) {
    sought_.reset();
    if (count == 0) {
        position_ = ifNone;
        return;
    }
    rows_.resize(count);
    if (!ascending) std::reverse(rows_.begin(), rows_.end());
    at_ = ascending ? 0 : count - 1;
    const bool reachesEnd = count < limit;
    reachesFirst_ = !ascending && reachesEnd;
    reachesLast_ = ascending && reachesEnd;
    generation_ = source_.Generation();
    position_ = Position::OnRecord;
}

// The current row's order keys and row id, from which the After and Before queries continue.
OrderPlace Cursor::CurrentPlace() const {
    const Row& current = CurrentRowValues();
    OrderPlace place{{}, current.rowid};
    for (const std::size_t column : index_.keyColumns) place.keys.push_back(OrderKey(current.values[column]));
    return place;
}

void Cursor::First() {
    const std::size_t limit = source_.ReadAhead();
    Take(queries_->First(limit, rows_), limit, true, Position::AfterLast);
    // The batch starts at the first record whatever its length.
    reachesFirst_ = true;
}

void Cursor::Last() {
    const std::size_t limit = source_.ReadAhead();
    Take(queries_->Last(limit, rows_), limit, false, Position::AfterLast);
    reachesLast_ = true;
}

void Cursor::Next() { Step(true); }

void Cursor::Previous() { Step(false); }

// A position past the end in the direction of travel stays put. No position, or a position past
// the other end, restarts from that end.
void Cursor::Step(bool forward) {
    const Position ahead = forward ? Position::AfterLast : Position::BeforeFirst;
    const Position behind = forward ? Position::BeforeFirst : Position::AfterLast;
    if (position_ == ahead) return;
    if (position_ == Position::None || position_ == behind) {
        forward ? First() : Last();
        return;
    }
    if (position_ == Position::OnRecord && Fresh()) {
        if (forward ? at_ + 1 < rows_.size() : at_ > 0) {
            forward ? ++at_ : --at_;
            return;
        }
        if (forward ? reachesLast_ : reachesFirst_) {
            position_ = ahead;
            return;
        }
    }
    // Reached on a stale or used-up batch, or from a gap, which continues from the row kept at the
    // gap.
    const OrderPlace place = CurrentPlace();
    const std::size_t limit = source_.ReadAhead();
    Take(forward ? queries_->After(place, limit, rows_) : queries_->Before(place, limit, rows_), limit, forward,
         ahead);
}

void Cursor::Seek(const std::vector<std::string>& keys) {
    if (index_.IsNull()) throw StoreError(StoreCode::InvalidOnNullIndex);
    // Fewer keys than key columns seek on a leading part of the key. Each key is cut to its
    // column's width before it becomes an order key.
    if (keys.empty() || keys.size() > index_.keyColumns.size()) throw StoreError(StoreCode::TypeMismatch);
    std::vector<std::string> orderKeys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t width = table_.widths[index_.keyColumns[i]];
        orderKeys.push_back(OrderKey(std::string_view(keys[i]).substr(0, width)));
    }
    // The same seek again, while what the last one read is still current and kept: its
    // answer again, without a query.
    if (sought_ && sought_->keys == orderKeys && sought_->generation == source_.Generation()) {
        // The found row was first in the ascending batch. A seek never starts at the first record.
        at_ = 0;
        reachesFirst_ = false;
        reachesLast_ = sought_->reachesLast;
        position_ = sought_->found ? Position::OnRecord : Position::AfterLast;
        return;
    }
    const std::size_t limit = source_.SeekReadAhead();
    Take(queries_->AtOrAfter(orderKeys, rows_), limit, true, Position::AfterLast);
    sought_ = Sought{std::move(orderKeys), position_ == Position::OnRecord, reachesLast_, source_.Generation()};
}

std::optional<std::int64_t> Cursor::CurrentRow() const {
    if (position_ != Position::OnRecord) return std::nullopt;
    return CurrentRowValues().rowid;
}

const Row* Cursor::FreshCurrent() const {
    return position_ == Position::OnRecord && Fresh() ? &CurrentRowValues() : nullptr;
}

// Generation 0 keeps this single row from counting as a fresh batch for stepping.
void Cursor::Place(const Row& row) {
    sought_.reset();
    rows_.assign(1, row);
    at_ = 0;
    reachesFirst_ = reachesLast_ = false;
    generation_ = 0;
    position_ = Position::OnRecord;
}

void Cursor::LeaveGap() {
    if (position_ == Position::OnRecord) position_ = Position::InGap;
}

Cursor::Mark Cursor::Where() const {
    Mark mark{static_cast<int>(position_), 0, {}};
    if (rows_.empty()) return mark;
    mark.rowid = CurrentRowValues().rowid;
    for (const std::size_t column : index_.keyColumns) mark.keyValues.push_back(CurrentRowValues().values[column]);
    return mark;
}

// Only the key values and the row id are rebuilt, and the other columns stay empty. That is enough
// for CurrentPlace to continue stepping from the marked place.
void Cursor::Return(const Mark& mark) {
    Row row{mark.rowid, std::vector<std::string>(table_.columnNames.size())};
    for (std::size_t i = 0; i < index_.keyColumns.size() && i < mark.keyValues.size(); ++i) {
        row.values[index_.keyColumns[i]] = mark.keyValues[i];
    }
    Place(row);
    position_ = static_cast<Position>(mark.position);
}

}  // namespace qrvn

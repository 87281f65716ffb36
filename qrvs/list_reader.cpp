#include "qrvs/list_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qrvn::quick {

namespace {

// Input is read this much at a time, and the buffer never holds less.
constexpr std::size_t ReadChunk = std::size_t{1} << 18;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The end of the unquoted text from i: the next comma or line feed, or end.
std::size_t UnquotedEnd(const char* data, std::size_t i, std::size_t end) {
    while (i < end && data[i] != ',' && data[i] != '\n') ++i;
    return i;
}

// The end of a field's text that stops at stop: without the carriage return of a CR LF.
std::size_t WithoutCarriageReturn(const char* data, std::size_t from, std::size_t stop, std::size_t end) {
    return stop < end && data[stop] == '\n' && stop > from && data[stop - 1] == '\r' ? stop - 1 : stop;
}

}  // namespace

ListReader::ListReader(int fd, std::size_t recordLimit) : fd_(fd), recordLimit_(recordLimit) {}

bool ListReader::Next() {
    for (;;) {
        if (!begun_) {
            if (end_ - start_ < ByteOrderMark.size() && !atEnd_) {
                Fill();
                continue;
            }
            begun_ = true;
            byteOrderMark_ = std::string_view(buffer_).substr(start_, end_ - start_).starts_with(ByteOrderMark);
            if (byteOrderMark_) start_ += ByteOrderMark.size();
        }
        if (start_ == end_) {
            if (atEnd_) return false;
            Fill();
            continue;
        }
        // An empty line is no record.
        if (buffer_[start_] == '\n') {
            ++start_;
            ++line_;
            continue;
        }
        if (buffer_[start_] == '\r') {
            if (start_ + 1 == end_ && !atEnd_) {
                Fill();
                continue;
            }
            if (start_ + 1 < end_ && buffer_[start_ + 1] == '\n') {
                start_ += 2;
                ++line_;
                continue;
            }
        }
        if (ParseRecord()) return true;
        if (end_ - start_ >= recordLimit_) {
            throw ListError(ListErrorCode::RecordTooLong, "line " + std::to_string(line_) + ": a row longer than " +
                                                              std::to_string(recordLimit_ >> 20) + " MB");
        }
        Fill();
    }
}

bool ListReader::ParseRecord() {
    spans_.clear();
    unquoted_.clear();
    const char* const data = buffer_.data();
    std::size_t i = start_;
    std::size_t lines = 0;
    for (;;) {
        if (i < end_ && data[i] == '"') {
            // Its text goes to unquoted_ piece by piece once it is more than the one slice
            // between its quotes: a doubled quote, or text after the closing quote.
            const std::size_t copyStart = unquoted_.size();
            bool copied = false;
            std::size_t from = i + 1;
            std::size_t j = from;
            for (;;) {
                while (j < end_ && data[j] != '"') lines += data[j++] == '\n';
                if (j == end_ && !atEnd_) return false;
                if (j + 1 == end_ && !atEnd_) return false;  // a doubled quote, or not?
                if (j + 1 < end_ && data[j + 1] == '"') {
                    unquoted_.append(data + from, j + 1 - from);
                    copied = true;
                    from = j += 2;
                    continue;
                }
                break;  // the closing quote, or the end of the input
            }
            const std::size_t textEnd = j;
            i = std::min(j + 1, end_);
            const std::size_t stop = UnquotedEnd(data, i, end_);
            if (stop == end_ && !atEnd_) return false;
            const std::size_t afterEnd = WithoutCarriageReturn(data, i, stop, end_);
            if (!copied && afterEnd == i) {
                spans_.push_back({false, from, textEnd - from});
            } else {
                unquoted_.append(data + from, textEnd - from);
                unquoted_.append(data + i, afterEnd - i);
                spans_.push_back({true, copyStart, unquoted_.size() - copyStart});
            }
            i = stop;
        } else {
            const std::size_t stop = UnquotedEnd(data, i, end_);
            if (stop == end_ && !atEnd_) return false;
            spans_.push_back({false, i, WithoutCarriageReturn(data, i, stop, end_) - i});
            i = stop;
        }
        if (i < end_ && data[i] == ',') {
            ++i;
            continue;
        }
        if (i < end_) {  // the line feed
            ++i;
            ++lines;
        }
        break;
    }
    recordLine_ = line_;
    line_ += lines;
    start_ = i;
    fields_.clear();
    for (const Span& span : spans_) {
        fields_.emplace_back((span.unquoted ? unquoted_.data() : data) + span.offset, span.size);
    }
    return true;
}

void ListReader::Fill() {
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    // A record begun that is longer than a read gets at least as much again before it
    // is parsed again, so that it is parsed only a few times however little each read
    // gives (a pipe gives 64 kB); otherwise one read is enough.
    const std::size_t begun = end_;
    const std::size_t wanted = std::max(ReadChunk, begun);
    if (buffer_.size() - end_ < wanted) buffer_.resize(end_ + wanted);
    const std::size_t filled = end_ + wanted;
    while (end_ < filled) {
        const ssize_t n = read(fd_, buffer_.data() + end_, filled - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ListError(ListErrorCode::ReadFailed, std::strerror(errno));
        if (n == 0) {
            atEnd_ = true;
            return;
        }
        end_ += static_cast<std::size_t>(n);
        if (begun < ReadChunk) return;
    }
}

}  // namespace qrvn::quick

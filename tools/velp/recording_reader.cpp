/*
 * Cuts a byte stream into speed, pause and sound records. Each call of next() takes a two-byte
 * first word through read_exactly(), which refills the shared block as needed, and that word
 * decides how many bytes follow. The end of the source between records is a normal end; anywhere
 * inside one it is a fault.
 */
#include "recording_reader.h"

#include <algorithm>

bool RecordingReader::read_exactly(std::uint8_t* buffer, std::uint32_t bytes, bool& at_end) {
    std::uint32_t done = 0;
    at_end = false;
    while (done < bytes) {
        if (block_used_ == block_.size()) {
            if (source_ended_) {
                // Only an end before the first byte asked for counts as clean: one byte of a
                // two-byte word leaves done at 1, so next() reports a cut.
                at_end = !read_failed_ && done == 0;
                return false;
            }
            block_.resize(read_block_bytes);
            const std::int64_t n = source_(block_.data(), read_block_bytes);
            // A short read only shrinks the block; the loop then asks the source for more.
            block_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            block_used_ = 0;
            if (n <= 0) {
                source_ended_ = true;
                read_failed_ = n < 0;
            }
            continue;
        }
        // A record may straddle blocks: with one byte left of two wanted, this copies one, and the
        // next turn refills.
        const auto n = static_cast<std::uint32_t>(
            std::min<std::size_t>(bytes - done, block_.size() - block_used_));
        std::copy_n(block_.data() + block_used_, n, buffer + done);
        block_used_ += n;
        done += n;
        offset_ += n;
    }
    return true;
}

RecordingReader::Result RecordingReader::next(VelpRecord& record) {
    record_start_ = offset_;
    fault_ = Fault::none;
    std::uint8_t head[2];
    bool at_end = false;
    const auto cut_off = [this] { return fail(read_failed_ ? Fault::read_error : Fault::cut_off); };
    if (!read_exactly(head, 2, at_end)) return at_end && !read_failed_ ? Result::end : cut_off();
    const std::uint16_t first = record_word(head);
    if (first == record_tag_speed || first == record_tag_pause) {
        std::uint8_t value[tagged_record_bytes - 2];
        if (!read_exactly(value, sizeof value, at_end)) return cut_off();
        const std::uint16_t word = record_word(value);
        record.kind = first == record_tag_speed ? VelpRecord::Kind::speed : VelpRecord::Kind::pause;
        // Both fields take the same word, signed and unsigned; kind says which one counts.
        record.speed_number = static_cast<std::int16_t>(word);
        record.pause_ms = word;
        return Result::record;
    }
    if (first >= unknown_tag_first) return fail(Fault::unknown_tag);
    if (first >= sound_record_limit) return fail(Fault::sound_too_long);
    record.kind = VelpRecord::Kind::sound;
    // The limit test above bounds this allocation. A count of 0 gives an empty sound without
    // touching the source.
    record.samples.resize(first);
    if (!read_exactly(record.samples.data(), first, at_end)) return cut_off();
    return Result::record;
}

const char* RecordingReader::describe(Fault fault) {
    switch (fault) {
    case Fault::cut_off:
        return "the file ends inside a record";
    case Fault::sound_too_long:
        return "a sound record longer than 1,999 bytes";
    case Fault::unknown_tag:
        return "an unknown record tag";
    case Fault::read_error:
        return "the file could not be read";
    case Fault::none:
        break;
    }
    return "no fault";
}

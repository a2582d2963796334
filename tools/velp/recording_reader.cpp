#include "recording_reader.h"

bool RecordingReader::read_exactly(std::uint8_t* buffer, std::uint32_t bytes, bool& at_end) {
    std::uint32_t done = 0;
    at_end = false;
    while (done < bytes) {
        const std::int64_t n = source_(buffer + done, bytes - done);
        if (n <= 0) {
            read_failed_ = n < 0;
            at_end = n == 0 && done == 0;
            return false;
        }
        done += static_cast<std::uint32_t>(n);
        offset_ += static_cast<std::uint64_t>(n);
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
        record.speed_number = static_cast<std::int16_t>(word);
        record.pause_ms = word;
        return Result::record;
    }
    if (first >= unknown_tag_first) return fail(Fault::unknown_tag);
    if (first >= sound_record_limit) return fail(Fault::sound_too_long);
    record.kind = VelpRecord::Kind::sound;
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

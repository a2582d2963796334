#include "recording_reader.h"

bool RecordingReader::read_exactly(std::uint8_t* buffer, std::uint32_t bytes, bool& at_end) {
    std::uint32_t done = 0;
    at_end = false;
    while (done < bytes) {
        const std::int64_t n = source_(buffer + done, bytes - done);
        if (n <= 0) {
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
    std::uint8_t head[2];
    bool at_end = false;
    if (!read_exactly(head, 2, at_end)) return at_end ? Result::end : Result::fault;
    const auto first = static_cast<std::uint16_t>(head[0] | head[1] << 8);
    if (first <= 1) {
        std::uint8_t value[2];
        if (!read_exactly(value, 2, at_end)) return Result::fault;
        const auto word = static_cast<std::uint16_t>(value[0] | value[1] << 8);
        record.kind = first == 0 ? VelpRecord::speed : VelpRecord::pause;
        record.speed_number = static_cast<std::int16_t>(word);
        record.pause_ms = word;
        return Result::record;
    }
    if (first >= sound_record_limit) return Result::fault;
    record.kind = VelpRecord::sound;
    record.samples.resize(first);
    if (!read_exactly(record.samples.data(), first, at_end)) return Result::fault;
    return Result::record;
}

# Turns the recorded vocabulary into C++: the packed sample store and the two offset tables.
# Run as: cmake -DSTORE=... -DOFFSETS=... -DOUT=... -P embed_store.cmake
file(READ "${STORE}" store_hex HEX)
string(LENGTH "${store_hex}" hex_length)
math(EXPR store_bytes "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," store_bytes_list "${store_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " store_bytes_list "${store_bytes_list}")

file(STRINGS "${OFFSETS}" offset_lines)
set(starts "")
set(ends "")
set(count 0)
foreach(line IN LISTS offset_lines)
    if(line MATCHES "^([0-9]+),([^,]*),([0-9]+),([0-9]+)$")
        string(APPEND starts "${CMAKE_MATCH_3}, ")
        string(APPEND ends "${CMAKE_MATCH_4}, ")
        math(EXPR count "${count} + 1")
    endif()
endforeach()

file(WRITE "${OUT}.tmp" "// Made at build time from the recorded vocabulary; do not edit.
#include <cstdint>

extern const std::uint8_t sample_store[${store_bytes}] = {
    ${store_bytes_list}
};
extern const std::uint16_t word_start[${count}] = {${starts}};
extern const std::uint16_t word_end[${count}] = {${ends}};
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")

# Checks that each table of the vocabulary's names (a CSV whose second column is the name, in
# the store's order) lists word_table's recorded words in word_table's order.
# Run as: cmake -DWORDS=words.txt -DTABLES="a.csv;b.csv" -DSTAMP=... -P check_word_names.cmake
# (words.txt: what `murml --words` prints)
file(STRINGS "${WORDS}" words)
foreach(table IN LISTS TABLES)
    file(STRINGS "${table}" rows)
    list(REMOVE_AT rows 0) # the heading
    set(names "")
    foreach(row IN LISTS rows)
        string(REPLACE "," ";" fields "${row}")
        list(GET fields 1 name)
        list(APPEND names "${name}")
    endforeach()
    if(NOT names STREQUAL words)
        list(LENGTH names count)
        message(FATAL_ERROR "${table}: its ${count} names are not word_table's, in its order")
    endif()
endforeach()
file(TOUCH "${STAMP}")
